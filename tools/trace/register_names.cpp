#include "tools/trace/register_names.h"

#include <bit>
#include <cstdio>
#include <span>

#include "gs/platform.h"
#include "gs/registers.h"

namespace {

enum class FieldKind : uint8_t {
    number,  // decimal
    hex,     // hexadecimal
    fixed4,  // 12.4 (or 10.4) fixed point, shown as pixels
    float32, // IEEE single bit pattern
    names,   // index into a name list
    psm,     // pixel storage format code
    zpsm,    // ZBUF's 4-bit format code (PSMZ32 + code)
};

struct Field {
    const char *name;
    uint8_t lo;
    uint8_t width;
    FieldKind kind = FieldKind::number;
    std::span<const char *const> names = {};
    bool always = false; // shown even when 0
    int8_t when = -1;    // if set: shown, even when 0, exactly when the field at this index is 1
};

struct RegisterInfo {
    uint64_t address;
    const char *name;
    std::span<const Field> fields;
};

constexpr const char *prim_types[] = {"POINT",          "LINE",         "LINE_STRIP", "TRIANGLE",
                                      "TRIANGLE_STRIP", "TRIANGLE_FAN", "SPRITE",     "RESERVED"};
constexpr const char *atst_names[] = {"NEVER", "ALWAYS",  "LESS",    "LEQUAL",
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
constexpr const char *xdir_names[] = {"HOST_TO_LOCAL", "LOCAL_TO_HOST", "LOCAL_TO_LOCAL", "DEACTIVATED"};

// Primitive attribute bits shared by PRIM and PRMODE.
#define KILN_PRIM_ATTRIBUTES                                                                         \
    Field{"IIP", 3, 1}, Field{"TME", 4, 1}, Field{"FGE", 5, 1}, Field{"ABE", 6, 1},                  \
        Field{"AA1", 7, 1}, Field{"FST", 8, 1}, Field{"CTXT", 9, 1}, Field{"FIX", 10, 1}

constexpr Field prim_fields[] = {{"PRIM", 0, 3, FieldKind::names, prim_types, true}, KILN_PRIM_ATTRIBUTES};
constexpr Field prmode_fields[] = {KILN_PRIM_ATTRIBUTES};
#undef KILN_PRIM_ATTRIBUTES
constexpr Field rgbaq_fields[] = {{"R", 0, 8},  {"G", 8, 8},
                                  {"B", 16, 8}, {"A", 24, 8},
                                  {"Q", 32, 32, FieldKind::float32, {}, true}};
constexpr Field st_fields[] = {{"S", 0, 32, FieldKind::float32, {}, true},
                               {"T", 32, 32, FieldKind::float32, {}, true}};
constexpr Field uv_fields[] = {{"U", 0, 14, FieldKind::fixed4, {}, true},
                               {"V", 16, 14, FieldKind::fixed4, {}, true}};
constexpr Field xyz_fields[] = {{"X", 0, 16, FieldKind::fixed4, {}, true},
                                {"Y", 16, 16, FieldKind::fixed4, {}, true},
                                {"Z", 32, 32, FieldKind::hex, {}, true}};
constexpr Field xyzf_fields[] = {{"X", 0, 16, FieldKind::fixed4, {}, true},
                                 {"Y", 16, 16, FieldKind::fixed4, {}, true},
                                 {"Z", 32, 24, FieldKind::hex, {}, true},
                                 {"F", 56, 8}};
constexpr Field tex0_fields[] = {{"TBP0", 0, 14, FieldKind::hex}, {"TBW", 14, 6},
                                 {"PSM", 20, 6, FieldKind::psm, {}, true},
                                 {"TW", 26, 4}, {"TH", 30, 4},
                                 {"TCC", 34, 1, FieldKind::names, tcc_names, true},
                                 {"TFX", 35, 2, FieldKind::names, tfx_names, true},
                                 {"CBP", 37, 14, FieldKind::hex}, {"CPSM", 51, 4},
                                 {"CSM", 55, 1}, {"CSA", 56, 5}, {"CLD", 61, 3}};
constexpr Field clamp_fields[] = {{"WMS", 0, 2, FieldKind::names, wrap_names, true},
                                  {"WMT", 2, 2, FieldKind::names, wrap_names, true},
                                  {"MINU", 4, 10}, {"MAXU", 14, 10},
                                  {"MINV", 24, 10}, {"MAXV", 34, 10}};
constexpr Field fog_fields[] = {{"F", 56, 8}};
constexpr Field tex1_fields[] = {{"LCM", 0, 1}, {"MXL", 2, 3},
                                 {"MMAG", 5, 1, FieldKind::names, mmag_names, true},
                                 {"MMIN", 6, 3, FieldKind::names, mmin_names, true},
                                 {"MTBA", 9, 1}, {"L", 19, 2}, {"K", 32, 12}};
constexpr Field tex2_fields[] = {{"PSM", 20, 6, FieldKind::psm, {}, true},
                                 {"CBP", 37, 14, FieldKind::hex}, {"CPSM", 51, 4},
                                 {"CSM", 55, 1}, {"CSA", 56, 5}, {"CLD", 61, 3}};
constexpr Field xyoffset_fields[] = {{"OFX", 0, 16, FieldKind::fixed4, {}, true},
                                     {"OFY", 32, 16, FieldKind::fixed4, {}, true}};
constexpr Field prmodecont_fields[] = {{"AC", 0, 1, FieldKind::number, {}, true}};
constexpr Field texclut_fields[] = {{"CBW", 0, 6}, {"COU", 6, 6}, {"COV", 12, 10}};
constexpr Field scanmsk_fields[] = {{"MSK", 0, 2}};
constexpr Field miptbp1_fields[] = {{"TBP1", 0, 14, FieldKind::hex},  {"TBW1", 14, 6},
                                    {"TBP2", 20, 14, FieldKind::hex}, {"TBW2", 34, 6},
                                    {"TBP3", 40, 14, FieldKind::hex}, {"TBW3", 54, 6}};
constexpr Field miptbp2_fields[] = {{"TBP4", 0, 14, FieldKind::hex},  {"TBW4", 14, 6},
                                    {"TBP5", 20, 14, FieldKind::hex}, {"TBW5", 34, 6},
                                    {"TBP6", 40, 14, FieldKind::hex}, {"TBW6", 54, 6}};
constexpr Field texa_fields[] = {{"TA0", 0, 8}, {"AEM", 15, 1}, {"TA1", 32, 8}};
constexpr Field fogcol_fields[] = {{"FCR", 0, 8}, {"FCG", 8, 8}, {"FCB", 16, 8}};
constexpr Field scissor_fields[] = {{"SCAX0", 0, 11, FieldKind::number, {}, true},
                                    {"SCAX1", 16, 11, FieldKind::number, {}, true},
                                    {"SCAY0", 32, 11, FieldKind::number, {}, true},
                                    {"SCAY1", 48, 11, FieldKind::number, {}, true}};
constexpr Field alpha_fields[] = {{"A", 0, 2, FieldKind::number, {}, true},
                                  {"B", 2, 2, FieldKind::number, {}, true},
                                  {"C", 4, 2, FieldKind::number, {}, true},
                                  {"D", 6, 2, FieldKind::number, {}, true},
                                  {"FIX", 32, 8}};
constexpr Field dthe_fields[] = {{"DTHE", 0, 1, FieldKind::number, {}, true}};
constexpr Field colclamp_fields[] = {{"CLAMP", 0, 1, FieldKind::number, {}, true}};
// The alpha and destination-alpha settings mean something only while their test is on.
constexpr Field test_fields[] = {{"ATE", 0, 1},
                                 {"ATST", 1, 3, FieldKind::names, atst_names, false, 0},
                                 {"AREF", 4, 8, FieldKind::hex, {}, false, 0},
                                 {"AFAIL", 12, 2, FieldKind::names, afail_names, false, 0},
                                 {"DATE", 14, 1},
                                 {"DATM", 15, 1, FieldKind::number, {}, false, 4},
                                 {"ZTE", 16, 1, FieldKind::number, {}, true},
                                 {"ZTST", 17, 2, FieldKind::names, ztst_names, true}};
constexpr Field pabe_fields[] = {{"PABE", 0, 1}};
constexpr Field fba_fields[] = {{"FBA", 0, 1}};
constexpr Field frame_fields[] = {{"FBP", 0, 9, FieldKind::number, {}, true},
                                  {"FBW", 16, 6, FieldKind::number, {}, true},
                                  {"PSM", 24, 6, FieldKind::psm, {}, true},
                                  {"FBMSK", 32, 32, FieldKind::hex}};
constexpr Field zbuf_fields[] = {{"ZBP", 0, 9, FieldKind::number, {}, true},
                                 {"PSM", 24, 4, FieldKind::zpsm, {}, true},
                                 {"ZMSK", 32, 1, FieldKind::number, {}, true}};
constexpr Field bitbltbuf_fields[] = {{"SBP", 0, 14, FieldKind::hex},
                                      {"SBW", 16, 6},
                                      {"SPSM", 24, 6, FieldKind::psm},
                                      {"DBP", 32, 14, FieldKind::hex, {}, true},
                                      {"DBW", 48, 6, FieldKind::number, {}, true},
                                      {"DPSM", 56, 6, FieldKind::psm, {}, true}};
constexpr Field trxpos_fields[] = {{"SSAX", 0, 11}, {"SSAY", 16, 11},
                                   {"DSAX", 32, 11, FieldKind::number, {}, true},
                                   {"DSAY", 48, 11, FieldKind::number, {}, true},
                                   {"DIR", 59, 2}};
constexpr Field trxreg_fields[] = {{"RRW", 0, 12, FieldKind::number, {}, true},
                                   {"RRH", 32, 12, FieldKind::number, {}, true}};
constexpr Field trxdir_fields[] = {{"XDIR", 0, 2, FieldKind::names, xdir_names, true}};
constexpr Field signal_fields[] = {{"ID", 0, 32, FieldKind::hex}, {"IDMSK", 32, 32, FieldKind::hex}};

constexpr RegisterInfo general_registers[] = {
    {gs_reg_prim, "PRIM", prim_fields},
    {gs_reg_rgbaq, "RGBAQ", rgbaq_fields},
    {gs_reg_st, "ST", st_fields},
    {gs_reg_uv, "UV", uv_fields},
    {gs_reg_xyzf2, "XYZF2", xyzf_fields},
    {gs_reg_xyz2, "XYZ2", xyz_fields},
    {gs_reg_tex0_1, "TEX0_1", tex0_fields},
    {gs_reg_tex0_2, "TEX0_2", tex0_fields},
    {gs_reg_clamp_1, "CLAMP_1", clamp_fields},
    {gs_reg_clamp_2, "CLAMP_2", clamp_fields},
    {gs_reg_fog, "FOG", fog_fields},
    {gs_reg_xyzf3, "XYZF3", xyzf_fields},
    {gs_reg_xyz3, "XYZ3", xyz_fields},
    {gs_reg_ad, "A+D", {}},
    {gs_reg_nop, "NOP", {}},
    {gs_reg_tex1_1, "TEX1_1", tex1_fields},
    {gs_reg_tex1_2, "TEX1_2", tex1_fields},
    {gs_reg_tex2_1, "TEX2_1", tex2_fields},
    {gs_reg_tex2_2, "TEX2_2", tex2_fields},
    {gs_reg_xyoffset_1, "XYOFFSET_1", xyoffset_fields},
    {gs_reg_xyoffset_2, "XYOFFSET_2", xyoffset_fields},
    {gs_reg_prmodecont, "PRMODECONT", prmodecont_fields},
    {gs_reg_prmode, "PRMODE", prmode_fields},
    {gs_reg_texclut, "TEXCLUT", texclut_fields},
    {gs_reg_scanmsk, "SCANMSK", scanmsk_fields},
    {gs_reg_miptbp1_1, "MIPTBP1_1", miptbp1_fields},
    {gs_reg_miptbp1_2, "MIPTBP1_2", miptbp1_fields},
    {gs_reg_miptbp2_1, "MIPTBP2_1", miptbp2_fields},
    {gs_reg_miptbp2_2, "MIPTBP2_2", miptbp2_fields},
    {gs_reg_texa, "TEXA", texa_fields},
    {gs_reg_fogcol, "FOGCOL", fogcol_fields},
    {gs_reg_texflush, "TEXFLUSH", {}},
    {gs_reg_scissor_1, "SCISSOR_1", scissor_fields},
    {gs_reg_scissor_2, "SCISSOR_2", scissor_fields},
    {gs_reg_alpha_1, "ALPHA_1", alpha_fields},
    {gs_reg_alpha_2, "ALPHA_2", alpha_fields},
    {gs_reg_dimx, "DIMX", {}},
    {gs_reg_dthe, "DTHE", dthe_fields},
    {gs_reg_colclamp, "COLCLAMP", colclamp_fields},
    {gs_reg_test_1, "TEST_1", test_fields},
    {gs_reg_test_2, "TEST_2", test_fields},
    {gs_reg_pabe, "PABE", pabe_fields},
    {gs_reg_fba_1, "FBA_1", fba_fields},
    {gs_reg_fba_2, "FBA_2", fba_fields},
    {gs_reg_frame_1, "FRAME_1", frame_fields},
    {gs_reg_frame_2, "FRAME_2", frame_fields},
    {gs_reg_zbuf_1, "ZBUF_1", zbuf_fields},
    {gs_reg_zbuf_2, "ZBUF_2", zbuf_fields},
    {gs_reg_bitbltbuf, "BITBLTBUF", bitbltbuf_fields},
    {gs_reg_trxpos, "TRXPOS", trxpos_fields},
    {gs_reg_trxreg, "TRXREG", trxreg_fields},
    {gs_reg_trxdir, "TRXDIR", trxdir_fields},
    {gs_reg_hwreg, "HWREG", {}},
    {gs_reg_signal, "SIGNAL", signal_fields},
    {gs_reg_finish, "FINISH", {}},
    {gs_reg_label, "LABEL", signal_fields},
};

constexpr Field pmode_fields[] = {{"EN1", 0, 1, FieldKind::number, {}, true},
                                  {"EN2", 1, 1, FieldKind::number, {}, true},
                                  {"CRTMD", 2, 3},
                                  {"MMOD", 5, 1},
                                  {"AMOD", 6, 1},
                                  {"SLBG", 7, 1},
                                  {"ALP", 8, 8, FieldKind::hex}};
constexpr Field smode2_fields[] = {{"INT", 0, 1}, {"FFMD", 1, 1}, {"DPMS", 2, 2}};
constexpr Field dispfb_fields[] = {{"FBP", 0, 9, FieldKind::number, {}, true},
                                   {"FBW", 9, 6, FieldKind::number, {}, true},
                                   {"PSM", 15, 5, FieldKind::psm, {}, true},
                                   {"DBX", 32, 11},
                                   {"DBY", 43, 11}};
constexpr Field display_fields[] = {{"DX", 0, 12, FieldKind::number, {}, true},
                                    {"DY", 12, 11, FieldKind::number, {}, true},
                                    {"MAGH", 23, 4, FieldKind::number, {}, true},
                                    {"MAGV", 27, 2, FieldKind::number, {}, true},
                                    {"DW", 32, 12, FieldKind::number, {}, true},
                                    {"DH", 44, 11, FieldKind::number, {}, true}};
constexpr Field bgcolor_fields[] = {{"R", 0, 8, FieldKind::number, {}, true},
                                    {"G", 8, 8, FieldKind::number, {}, true},
                                    {"B", 16, 8, FieldKind::number, {}, true}};
constexpr Field csr_fields[] = {{"SIGNAL", 0, 1}, {"FINISH", 1, 1}, {"HSINT", 2, 1},
                                {"VSINT", 3, 1},  {"EDWINT", 4, 1}, {"FLUSH", 8, 1},
                                {"RESET", 9, 1},  {"NFIELD", 12, 1}, {"FIELD", 13, 1},
                                {"FIFO", 14, 2},  {"REV", 16, 8, FieldKind::hex},
                                {"ID", 24, 8, FieldKind::hex}};

constexpr RegisterInfo priv_registers[] = {
    {gs_priv_pmode, "PMODE", pmode_fields},
    {0x12000010, "SMODE1", {}},
    {0x12000020, "SMODE2", smode2_fields},
    {0x12000030, "SRFSH", {}},
    {0x12000040, "SYNCH1", {}},
    {0x12000050, "SYNCH2", {}},
    {0x12000060, "SYNCV", {}},
    {0x12000070, "DISPFB1", dispfb_fields},
    {0x12000080, "DISPLAY1", display_fields},
    {gs_priv_dispfb2, "DISPFB2", dispfb_fields},
    {gs_priv_display2, "DISPLAY2", display_fields},
    {0x120000B0, "EXTBUF", {}},
    {0x120000C0, "EXTDATA", {}},
    {0x120000D0, "EXTWRITE", {}},
    {gs_priv_bgcolor, "BGCOLOR", bgcolor_fields},
    {gs_priv_csr, "CSR", csr_fields},
    {0x12001010, "IMR", {}},
    {0x12001040, "BUSDIR", {}},
    {0x12001080, "SIGLBLID", signal_fields},
};

const RegisterInfo *find_register(std::span<const RegisterInfo> table, uint64_t address)
{
    for (const RegisterInfo &r : table)
        if (r.address == address)
            return &r;
    return nullptr;
}

uint64_t field_value(const Field &f, uint64_t value)
{
    const uint64_t mask = f.width >= 64 ? ~uint64_t{0} : (uint64_t{1} << f.width) - 1;
    return (value >> f.lo) & mask;
}

void append_field(std::string &out, std::span<const Field> fields, const Field &f, uint64_t value)
{
    const uint64_t v = field_value(f, value);
    if (f.when >= 0) {
        if (field_value(fields[static_cast<size_t>(f.when)], value) == 0)
            return;
    } else if (v == 0 && !f.always) {
        return;
    }
    char text[96];
    switch (f.kind) {
    case FieldKind::number:
        std::snprintf(text, sizeof text, "%s=%llu", f.name, static_cast<unsigned long long>(v));
        break;
    case FieldKind::hex:
        std::snprintf(text, sizeof text, "%s=0x%llx", f.name, static_cast<unsigned long long>(v));
        break;
    case FieldKind::fixed4:
        std::snprintf(text, sizeof text, "%s=%.10g", f.name, static_cast<double>(v) / 16.0);
        break;
    case FieldKind::float32:
        std::snprintf(text, sizeof text, "%s=%g", f.name,
                      static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(v))));
        break;
    case FieldKind::names:
        if (v < f.names.size())
            std::snprintf(text, sizeof text, "%s=%s", f.name, f.names[static_cast<size_t>(v)]);
        else
            std::snprintf(text, sizeof text, "%s=%llu", f.name, static_cast<unsigned long long>(v));
        break;
    case FieldKind::psm:
    case FieldKind::zpsm: {
        const uint32_t code = static_cast<uint32_t>(f.kind == FieldKind::zpsm ? (0x30 | v) : v);
        const char *name = trace_psm_name(code);
        if (name != nullptr)
            std::snprintf(text, sizeof text, "%s=%s", f.name, name);
        else
            std::snprintf(text, sizeof text, "%s=0x%llx", f.name, static_cast<unsigned long long>(v));
        break;
    }
    }
    if (!out.empty())
        out += ' ';
    out += text;
}

std::string decode_fields(const RegisterInfo *info, uint64_t value)
{
    std::string out;
    if (info == nullptr)
        return out;
    for (const Field &f : info->fields)
        append_field(out, info->fields, f, value);
    return out;
}

} // namespace

const char *trace_reg_name(uint64_t address)
{
    const RegisterInfo *r = find_register(general_registers, address);
    return r != nullptr ? r->name : nullptr;
}

const char *trace_priv_reg_name(uint32_t address)
{
    const RegisterInfo *r = find_register(priv_registers, address);
    return r != nullptr ? r->name : nullptr;
}

std::string trace_reg_fields(uint64_t address, uint64_t value)
{
    return decode_fields(find_register(general_registers, address), value);
}

std::string trace_priv_reg_fields(uint32_t address, uint64_t value)
{
    return decode_fields(find_register(priv_registers, address), value);
}

const char *trace_psm_name(uint32_t psm)
{
    switch (psm) {
    case 0x00: return "PSMCT32";
    case 0x01: return "PSMCT24";
    case 0x02: return "PSMCT16";
    case 0x0A: return "PSMCT16S";
    case 0x13: return "PSMT8";
    case 0x14: return "PSMT4";
    case 0x1B: return "PSMT8H";
    case 0x24: return "PSMT4HL";
    case 0x2C: return "PSMT4HH";
    case 0x30: return "PSMZ32";
    case 0x31: return "PSMZ24";
    case 0x32: return "PSMZ16";
    case 0x3A: return "PSMZ16S";
    default: return nullptr;
    }
}
