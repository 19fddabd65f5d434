// The GS register table. Field names are the hardware's; names lists follow the field's codes.
#include "host/register_table.h"

#include <array>
#include <cstddef>

namespace {

constexpr const char *prim_types[] = {"POINT",          "LINE",         "LINE_STRIP", "TRIANGLE",
                                      "TRIANGLE_STRIP", "TRIANGLE_FAN", "SPRITE",     "RESERVED"};
constexpr const char *atst_names[] = {"NEVER", "ALWAYS", "LESS",    "LEQUAL",
                                      "EQUAL", "GEQUAL", "GREATER", "NOTEQUAL"};
constexpr const char *afail_names[] = {"KEEP", "FB_ONLY", "ZB_ONLY", "RGB_ONLY"};
constexpr const char *ztst_names[] = {"NEVER", "ALWAYS", "GEQUAL", "GREATER"};
constexpr const char *tfx_names[] = {"MODULATE", "DECAL", "HIGHLIGHT", "HIGHLIGHT2"};
constexpr const char *tcc_names[] = {"RGB", "RGBA"};
constexpr const char *mmag_names[] = {"NEAREST", "LINEAR"};
constexpr const char *mmin_names[] = {"NEAREST",
                                      "LINEAR",
                                      "NEAREST_MIPMAP_NEAREST",
                                      "NEAREST_MIPMAP_LINEAR",
                                      "LINEAR_MIPMAP_NEAREST",
                                      "LINEAR_MIPMAP_LINEAR",
                                      "RESERVED6",
                                      "RESERVED7"};
constexpr const char *wrap_names[] = {"REPEAT", "CLAMP", "REGION_CLAMP", "REGION_REPEAT"};
constexpr const char *xdir_names[] = {"HOST_TO_LOCAL", "LOCAL_TO_HOST", "LOCAL_TO_LOCAL",
                                      "DEACTIVATED"};

// PRMODE holds PRIM's attribute bits without the type: its fields are PRIM's after the first.
constexpr GsRegisterField prim_fields[] = {{"PRIM", 0, 3, GsFieldFormat::names, prim_types, true},
                                           {"IIP", 3, 1},
                                           {"TME", 4, 1},
                                           {"FGE", 5, 1},
                                           {"ABE", 6, 1},
                                           {"AA1", 7, 1},
                                           {"FST", 8, 1},
                                           {"CTXT", 9, 1},
                                           {"FIX", 10, 1}};
constexpr std::span<const GsRegisterField> prmode_fields = std::span(prim_fields).subspan(1);
constexpr GsRegisterField rgbaq_fields[] = {{"R", 0, 8},
                                            {"G", 8, 8},
                                            {"B", 16, 8},
                                            {"A", 24, 8},
                                            {"Q", 32, 32, GsFieldFormat::float32, {}, true}};
constexpr GsRegisterField st_fields[] = {{"S", 0, 32, GsFieldFormat::float32, {}, true},
                                         {"T", 32, 32, GsFieldFormat::float32, {}, true}};
constexpr GsRegisterField uv_fields[] = {{"U", 0, 14, GsFieldFormat::fixed4, {}, true},
                                         {"V", 16, 14, GsFieldFormat::fixed4, {}, true}};
constexpr GsRegisterField xyz_fields[] = {{"X", 0, 16, GsFieldFormat::fixed4, {}, true},
                                          {"Y", 16, 16, GsFieldFormat::fixed4, {}, true},
                                          {"Z", 32, 32, GsFieldFormat::hex, {}, true}};
constexpr GsRegisterField xyzf_fields[] = {{"X", 0, 16, GsFieldFormat::fixed4, {}, true},
                                           {"Y", 16, 16, GsFieldFormat::fixed4, {}, true},
                                           {"Z", 32, 24, GsFieldFormat::hex, {}, true},
                                           {"F", 56, 8}};
constexpr GsRegisterField tex0_fields[] = {{"TBP0", 0, 14, GsFieldFormat::hex},
                                           {"TBW", 14, 6},
                                           {"PSM", 20, 6, GsFieldFormat::psm, {}, true},
                                           {"TW", 26, 4},
                                           {"TH", 30, 4},
                                           {"TCC", 34, 1, GsFieldFormat::names, tcc_names, true},
                                           {"TFX", 35, 2, GsFieldFormat::names, tfx_names, true},
                                           {"CBP", 37, 14, GsFieldFormat::hex},
                                           {"CPSM", 51, 4},
                                           {"CSM", 55, 1},
                                           {"CSA", 56, 5},
                                           {"CLD", 61, 3}};
constexpr GsRegisterField clamp_fields[] = {{"WMS", 0, 2, GsFieldFormat::names, wrap_names, true},
                                            {"WMT", 2, 2, GsFieldFormat::names, wrap_names, true},
                                            {"MINU", 4, 10},
                                            {"MAXU", 14, 10},
                                            {"MINV", 24, 10},
                                            {"MAXV", 34, 10}};
constexpr GsRegisterField fog_fields[] = {{"F", 56, 8}};
constexpr GsRegisterField tex1_fields[] = {{"LCM", 0, 1},
                                           {"MXL", 2, 3},
                                           {"MMAG", 5, 1, GsFieldFormat::names, mmag_names, true},
                                           {"MMIN", 6, 3, GsFieldFormat::names, mmin_names, true},
                                           {"MTBA", 9, 1},
                                           {"L", 19, 2},
                                           {"K", 32, 12}};
constexpr GsRegisterField tex2_fields[] = {{"PSM", 20, 6, GsFieldFormat::psm, {}, true},
                                           {"CBP", 37, 14, GsFieldFormat::hex},
                                           {"CPSM", 51, 4},
                                           {"CSM", 55, 1},
                                           {"CSA", 56, 5},
                                           {"CLD", 61, 3}};
constexpr GsRegisterField xyoffset_fields[] = {{"OFX", 0, 16, GsFieldFormat::fixed4, {}, true},
                                               {"OFY", 32, 16, GsFieldFormat::fixed4, {}, true}};
constexpr GsRegisterField prmodecont_fields[] = {{"AC", 0, 1, GsFieldFormat::number, {}, true}};
constexpr GsRegisterField texclut_fields[] = {{"CBW", 0, 6}, {"COU", 6, 6}, {"COV", 12, 10}};
constexpr GsRegisterField scanmsk_fields[] = {{"MSK", 0, 2}};
constexpr GsRegisterField miptbp1_fields[] = {
    {"TBP1", 0, 14, GsFieldFormat::hex},  {"TBW1", 14, 6},
    {"TBP2", 20, 14, GsFieldFormat::hex}, {"TBW2", 34, 6},
    {"TBP3", 40, 14, GsFieldFormat::hex}, {"TBW3", 54, 6}};
constexpr GsRegisterField miptbp2_fields[] = {
    {"TBP4", 0, 14, GsFieldFormat::hex},  {"TBW4", 14, 6},
    {"TBP5", 20, 14, GsFieldFormat::hex}, {"TBW5", 34, 6},
    {"TBP6", 40, 14, GsFieldFormat::hex}, {"TBW6", 54, 6}};
constexpr GsRegisterField texa_fields[] = {{"TA0", 0, 8}, {"AEM", 15, 1}, {"TA1", 32, 8}};
constexpr GsRegisterField fogcol_fields[] = {{"FCR", 0, 8}, {"FCG", 8, 8}, {"FCB", 16, 8}};
constexpr GsRegisterField scissor_fields[] = {{"SCAX0", 0, 11, GsFieldFormat::number, {}, true},
                                              {"SCAX1", 16, 11, GsFieldFormat::number, {}, true},
                                              {"SCAY0", 32, 11, GsFieldFormat::number, {}, true},
                                              {"SCAY1", 48, 11, GsFieldFormat::number, {}, true}};
constexpr GsRegisterField alpha_fields[] = {{"A", 0, 2, GsFieldFormat::number, {}, true},
                                            {"B", 2, 2, GsFieldFormat::number, {}, true},
                                            {"C", 4, 2, GsFieldFormat::number, {}, true},
                                            {"D", 6, 2, GsFieldFormat::number, {}, true},
                                            {"FIX", 32, 8}};
constexpr GsRegisterField dthe_fields[] = {{"DTHE", 0, 1, GsFieldFormat::number, {}, true}};
constexpr GsRegisterField colclamp_fields[] = {{"CLAMP", 0, 1, GsFieldFormat::number, {}, true}};
// The alpha and destination-alpha settings mean something only while their test is on.
constexpr GsRegisterField test_fields[] = {
    {"ATE", 0, 1},
    {"ATST", 1, 3, GsFieldFormat::names, atst_names, false, 0},
    {"AREF", 4, 8, GsFieldFormat::hex, {}, false, 0},
    {"AFAIL", 12, 2, GsFieldFormat::names, afail_names, false, 0},
    {"DATE", 14, 1},
    {"DATM", 15, 1, GsFieldFormat::number, {}, false, 4},
    {"ZTE", 16, 1, GsFieldFormat::number, {}, true},
    {"ZTST", 17, 2, GsFieldFormat::names, ztst_names, true}};
constexpr GsRegisterField pabe_fields[] = {{"PABE", 0, 1}};
constexpr GsRegisterField fba_fields[] = {{"FBA", 0, 1}};
constexpr GsRegisterField frame_fields[] = {{"FBP", 0, 9, GsFieldFormat::number, {}, true},
                                            {"FBW", 16, 6, GsFieldFormat::number, {}, true},
                                            {"PSM", 24, 6, GsFieldFormat::psm, {}, true},
                                            {"FBMSK", 32, 32, GsFieldFormat::hex}};
constexpr GsRegisterField zbuf_fields[] = {{"ZBP", 0, 9, GsFieldFormat::number, {}, true},
                                           {"PSM", 24, 4, GsFieldFormat::zpsm, {}, true},
                                           {"ZMSK", 32, 1, GsFieldFormat::number, {}, true}};
constexpr GsRegisterField bitbltbuf_fields[] = {{"SBP", 0, 14, GsFieldFormat::hex},
                                                {"SBW", 16, 6},
                                                {"SPSM", 24, 6, GsFieldFormat::psm},
                                                {"DBP", 32, 14, GsFieldFormat::hex, {}, true},
                                                {"DBW", 48, 6, GsFieldFormat::number, {}, true},
                                                {"DPSM", 56, 6, GsFieldFormat::psm, {}, true}};
constexpr GsRegisterField trxpos_fields[] = {{"SSAX", 0, 11},
                                             {"SSAY", 16, 11},
                                             {"DSAX", 32, 11, GsFieldFormat::number, {}, true},
                                             {"DSAY", 48, 11, GsFieldFormat::number, {}, true},
                                             {"DIR", 59, 2}};
constexpr GsRegisterField trxreg_fields[] = {{"RRW", 0, 12, GsFieldFormat::number, {}, true},
                                             {"RRH", 32, 12, GsFieldFormat::number, {}, true}};
constexpr GsRegisterField trxdir_fields[] = {
    {"XDIR", 0, 2, GsFieldFormat::names, xdir_names, true}};
constexpr GsRegisterField signal_fields[] = {{"ID", 0, 32, GsFieldFormat::hex},
                                             {"IDMSK", 32, 32, GsFieldFormat::hex}};

constexpr GsGeneralRegisterInfo general_registers[] = {
    {gs_reg_prim, "PRIM", GsRegisterKind::state, prim_fields},
    {gs_reg_rgbaq, "RGBAQ", GsRegisterKind::vertex, rgbaq_fields},
    {gs_reg_st, "ST", GsRegisterKind::vertex, st_fields},
    {gs_reg_uv, "UV", GsRegisterKind::vertex, uv_fields},
    {gs_reg_xyzf2, "XYZF2", GsRegisterKind::vertex, xyzf_fields},
    {gs_reg_xyz2, "XYZ2", GsRegisterKind::vertex, xyz_fields},
    {gs_reg_tex0_1, "TEX0_1", GsRegisterKind::state, tex0_fields},
    {gs_reg_tex0_2, "TEX0_2", GsRegisterKind::state, tex0_fields},
    {gs_reg_clamp_1, "CLAMP_1", GsRegisterKind::state, clamp_fields},
    {gs_reg_clamp_2, "CLAMP_2", GsRegisterKind::state, clamp_fields},
    {gs_reg_fog, "FOG", GsRegisterKind::vertex, fog_fields},
    {gs_reg_xyzf3, "XYZF3", GsRegisterKind::vertex, xyzf_fields},
    {gs_reg_xyz3, "XYZ3", GsRegisterKind::vertex, xyz_fields},
    {gs_reg_ad, "A+D", GsRegisterKind::none, {}},
    {gs_reg_nop, "NOP", GsRegisterKind::none, {}},
    {gs_reg_tex1_1, "TEX1_1", GsRegisterKind::state, tex1_fields},
    {gs_reg_tex1_2, "TEX1_2", GsRegisterKind::state, tex1_fields},
    {gs_reg_tex2_1, "TEX2_1", GsRegisterKind::ignored, tex2_fields},
    {gs_reg_tex2_2, "TEX2_2", GsRegisterKind::ignored, tex2_fields},
    {gs_reg_xyoffset_1, "XYOFFSET_1", GsRegisterKind::state, xyoffset_fields},
    {gs_reg_xyoffset_2, "XYOFFSET_2", GsRegisterKind::state, xyoffset_fields},
    {gs_reg_prmodecont, "PRMODECONT", GsRegisterKind::state, prmodecont_fields},
    {gs_reg_prmode, "PRMODE", GsRegisterKind::state, prmode_fields},
    {gs_reg_texclut, "TEXCLUT", GsRegisterKind::ignored, texclut_fields},
    {gs_reg_scanmsk, "SCANMSK", GsRegisterKind::state, scanmsk_fields},
    {gs_reg_miptbp1_1, "MIPTBP1_1", GsRegisterKind::ignored, miptbp1_fields},
    {gs_reg_miptbp1_2, "MIPTBP1_2", GsRegisterKind::ignored, miptbp1_fields},
    {gs_reg_miptbp2_1, "MIPTBP2_1", GsRegisterKind::ignored, miptbp2_fields},
    {gs_reg_miptbp2_2, "MIPTBP2_2", GsRegisterKind::ignored, miptbp2_fields},
    {gs_reg_texa, "TEXA", GsRegisterKind::state, texa_fields},
    {gs_reg_fogcol, "FOGCOL", GsRegisterKind::state, fogcol_fields},
    {gs_reg_texflush, "TEXFLUSH", GsRegisterKind::accepted, {}},
    {gs_reg_scissor_1, "SCISSOR_1", GsRegisterKind::state, scissor_fields},
    {gs_reg_scissor_2, "SCISSOR_2", GsRegisterKind::state, scissor_fields},
    {gs_reg_alpha_1, "ALPHA_1", GsRegisterKind::state, alpha_fields},
    {gs_reg_alpha_2, "ALPHA_2", GsRegisterKind::state, alpha_fields},
    {gs_reg_dimx, "DIMX", GsRegisterKind::ignored, {}},
    {gs_reg_dthe, "DTHE", GsRegisterKind::state, dthe_fields},
    {gs_reg_colclamp, "COLCLAMP", GsRegisterKind::state, colclamp_fields},
    {gs_reg_test_1, "TEST_1", GsRegisterKind::state, test_fields},
    {gs_reg_test_2, "TEST_2", GsRegisterKind::state, test_fields},
    {gs_reg_pabe, "PABE", GsRegisterKind::state, pabe_fields},
    {gs_reg_fba_1, "FBA_1", GsRegisterKind::state, fba_fields},
    {gs_reg_fba_2, "FBA_2", GsRegisterKind::state, fba_fields},
    {gs_reg_frame_1, "FRAME_1", GsRegisterKind::state, frame_fields},
    {gs_reg_frame_2, "FRAME_2", GsRegisterKind::state, frame_fields},
    {gs_reg_zbuf_1, "ZBUF_1", GsRegisterKind::state, zbuf_fields},
    {gs_reg_zbuf_2, "ZBUF_2", GsRegisterKind::state, zbuf_fields},
    {gs_reg_bitbltbuf, "BITBLTBUF", GsRegisterKind::transfer, bitbltbuf_fields},
    {gs_reg_trxpos, "TRXPOS", GsRegisterKind::transfer, trxpos_fields},
    {gs_reg_trxreg, "TRXREG", GsRegisterKind::transfer, trxreg_fields},
    {gs_reg_trxdir, "TRXDIR", GsRegisterKind::transfer, trxdir_fields},
    {gs_reg_hwreg, "HWREG", GsRegisterKind::ignored, {}},
    {gs_reg_signal, "SIGNAL", GsRegisterKind::accepted, signal_fields},
    {gs_reg_finish, "FINISH", GsRegisterKind::accepted, {}},
    {gs_reg_label, "LABEL", GsRegisterKind::accepted, signal_fields},
};

constexpr GsRegisterField pmode_fields[] = {{"EN1", 0, 1, GsFieldFormat::number, {}, true},
                                            {"EN2", 1, 1, GsFieldFormat::number, {}, true},
                                            {"CRTMD", 2, 3},
                                            {"MMOD", 5, 1},
                                            {"AMOD", 6, 1},
                                            {"SLBG", 7, 1},
                                            {"ALP", 8, 8, GsFieldFormat::hex}};
constexpr GsRegisterField smode2_fields[] = {{"INT", 0, 1}, {"FFMD", 1, 1}, {"DPMS", 2, 2}};
constexpr GsRegisterField dispfb_fields[] = {{"FBP", 0, 9, GsFieldFormat::number, {}, true},
                                             {"FBW", 9, 6, GsFieldFormat::number, {}, true},
                                             {"PSM", 15, 5, GsFieldFormat::psm, {}, true},
                                             {"DBX", 32, 11},
                                             {"DBY", 43, 11}};
constexpr GsRegisterField display_fields[] = {{"DX", 0, 12, GsFieldFormat::number, {}, true},
                                              {"DY", 12, 11, GsFieldFormat::number, {}, true},
                                              {"MAGH", 23, 4, GsFieldFormat::number, {}, true},
                                              {"MAGV", 27, 2, GsFieldFormat::number, {}, true},
                                              {"DW", 32, 12, GsFieldFormat::number, {}, true},
                                              {"DH", 44, 11, GsFieldFormat::number, {}, true}};
constexpr GsRegisterField bgcolor_fields[] = {{"R", 0, 8, GsFieldFormat::number, {}, true},
                                              {"G", 8, 8, GsFieldFormat::number, {}, true},
                                              {"B", 16, 8, GsFieldFormat::number, {}, true}};
constexpr GsRegisterField csr_fields[] = {{"SIGNAL", 0, 1},
                                          {"FINISH", 1, 1},
                                          {"HSINT", 2, 1},
                                          {"VSINT", 3, 1},
                                          {"EDWINT", 4, 1},
                                          {"FLUSH", 8, 1},
                                          {"RESET", 9, 1},
                                          {"NFIELD", 12, 1},
                                          {"FIELD", 13, 1},
                                          {"FIFO", 14, 2},
                                          {"REV", 16, 8, GsFieldFormat::hex},
                                          {"ID", 24, 8, GsFieldFormat::hex}};

constexpr GsPrivRegisterInfo priv_registers[] = {
    {GS_PRIV_PMODE, "PMODE", &GsPrivRegisters::pmode, pmode_fields},
    {GS_PRIV_SMODE1, "SMODE1", &GsPrivRegisters::smode1, {}},
    {GS_PRIV_SMODE2, "SMODE2", &GsPrivRegisters::smode2, smode2_fields},
    {GS_PRIV_SRFSH, "SRFSH", &GsPrivRegisters::srfsh, {}},
    {GS_PRIV_SYNCH1, "SYNCH1", &GsPrivRegisters::synch1, {}},
    {GS_PRIV_SYNCH2, "SYNCH2", &GsPrivRegisters::synch2, {}},
    {GS_PRIV_SYNCV, "SYNCV", &GsPrivRegisters::syncv, {}},
    {GS_PRIV_DISPFB1, "DISPFB1", &GsPrivRegisters::dispfb1, dispfb_fields},
    {GS_PRIV_DISPLAY1, "DISPLAY1", &GsPrivRegisters::display1, display_fields},
    {GS_PRIV_DISPFB2, "DISPFB2", &GsPrivRegisters::dispfb2, dispfb_fields},
    {GS_PRIV_DISPLAY2, "DISPLAY2", &GsPrivRegisters::display2, display_fields},
    {GS_PRIV_EXTBUF, "EXTBUF", &GsPrivRegisters::extbuf, {}},
    {GS_PRIV_EXTDATA, "EXTDATA", &GsPrivRegisters::extdata, {}},
    {GS_PRIV_EXTWRITE, "EXTWRITE", &GsPrivRegisters::extwrite, {}},
    {GS_PRIV_BGCOLOR, "BGCOLOR", &GsPrivRegisters::bgcolor, bgcolor_fields},
    {GS_PRIV_CSR, "CSR", &GsPrivRegisters::csr, csr_fields},
    {GS_PRIV_IMR, "IMR", &GsPrivRegisters::imr, {}},
    {GS_PRIV_BUSDIR, "BUSDIR", &GsPrivRegisters::busdir, {}},
    {GS_PRIV_SIGLBLID, "SIGLBLID", &GsPrivRegisters::siglblid, signal_fields},
};

constexpr uint8_t no_register = 0xFF;

// Table index by A+D address, so that a register write finds its entry without a search.
constexpr std::array<uint8_t, gs_general_register_count> general_index = [] {
  std::array<uint8_t, gs_general_register_count> index{};
  index.fill(no_register);
  for (size_t i = 0; i < std::size(general_registers); ++i) {
    index[general_registers[i].address] = static_cast<uint8_t>(i);
  }
  return index;
}();

}  // namespace

const GsGeneralRegisterInfo *gs_general_register_info(uint64_t address) {
  if (address >= gs_general_register_count) {
    return nullptr;
  }
  const size_t slot = static_cast<size_t>(address);
  if (general_index[slot] == no_register) {
    return nullptr;
  }
  return &general_registers[general_index[slot]];
}

const GsPrivRegisterInfo *gs_priv_register_info(uint64_t address) {
  for (const GsPrivRegisterInfo &r : priv_registers) {
    if (r.address == address) {
      return &r;
    }
  }
  return nullptr;
}
