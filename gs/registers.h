// GS register addresses and value builders. Each register value is built by one small pure
// function named after the register, so the library, its tests and the trace tool share them.
// Fields carry the hardware's own names. Arguments are placed without masking unless noted.
#pragma once

#include <cstdint>

// A+D addresses of the general registers the library writes.
enum GsRegister : uint64_t {
    gs_reg_prim = 0x00,
    gs_reg_rgbaq = 0x01,
    gs_reg_st = 0x02,
    gs_reg_uv = 0x03,
    gs_reg_xyzf2 = 0x04,
    gs_reg_xyz2 = 0x05,
    gs_reg_tex0_1 = 0x06,
    gs_reg_tex0_2 = 0x07,
    gs_reg_clamp_1 = 0x08,
    gs_reg_clamp_2 = 0x09,
    gs_reg_fog = 0x0A,
    gs_reg_xyzf3 = 0x0C,
    gs_reg_xyz3 = 0x0D,
    gs_reg_ad = 0x0E,
    gs_reg_nop = 0x0F,
    gs_reg_tex1_1 = 0x14,
    gs_reg_tex1_2 = 0x15,
    gs_reg_tex2_1 = 0x16,
    gs_reg_tex2_2 = 0x17,
    gs_reg_xyoffset_1 = 0x18,
    gs_reg_xyoffset_2 = 0x19,
    gs_reg_prmodecont = 0x1A,
    gs_reg_prmode = 0x1B,
    gs_reg_texclut = 0x1C,
    gs_reg_scanmsk = 0x22,
    gs_reg_miptbp1_1 = 0x34,
    gs_reg_miptbp1_2 = 0x35,
    gs_reg_miptbp2_1 = 0x36,
    gs_reg_miptbp2_2 = 0x37,
    gs_reg_texa = 0x3B,
    gs_reg_fogcol = 0x3D,
    gs_reg_texflush = 0x3F,
    gs_reg_scissor_1 = 0x40,
    gs_reg_scissor_2 = 0x41,
    gs_reg_alpha_1 = 0x42,
    gs_reg_alpha_2 = 0x43,
    gs_reg_dimx = 0x44,
    gs_reg_dthe = 0x45,
    gs_reg_colclamp = 0x46,
    gs_reg_test_1 = 0x47,
    gs_reg_test_2 = 0x48,
    gs_reg_pabe = 0x49,
    gs_reg_fba_1 = 0x4A,
    gs_reg_fba_2 = 0x4B,
    gs_reg_frame_1 = 0x4C,
    gs_reg_frame_2 = 0x4D,
    gs_reg_zbuf_1 = 0x4E,
    gs_reg_zbuf_2 = 0x4F,
    gs_reg_bitbltbuf = 0x50,
    gs_reg_trxpos = 0x51,
    gs_reg_trxreg = 0x52,
    gs_reg_trxdir = 0x53,
    gs_reg_hwreg = 0x54,
    gs_reg_signal = 0x60,
    gs_reg_finish = 0x61,
    gs_reg_label = 0x62,
};

// GS primitive types (PRIM bits 0-2).
enum GsPrimType : uint64_t {
    gs_prim_point = 0,
    gs_prim_line = 1,
    gs_prim_line_strip = 2,
    gs_prim_triangle = 3,
    gs_prim_triangle_strip = 4,
    gs_prim_triangle_fan = 5,
    gs_prim_sprite = 6,
};

// TEST ZTST codes.
enum GsZtst : int32_t { gs_ztst_never = 0, gs_ztst_always = 1, gs_ztst_gequal = 2, gs_ztst_greater = 3 };

// PRMODE: IIP (bit 3) Gouraud, TME (bit 4) texture mapping; FGE, ABE, AA1, FST, CTXT, FIX 0.
constexpr uint64_t gs_prmode(int32_t iip, int32_t tme)
{
    return static_cast<uint64_t>(tme) << 4 | static_cast<uint64_t>(iip) << 3;
}

// TEST: ATE (0), ATST (1-3), AREF (4-11), AFAIL (12-13), DATE (14), DATM (15), ZTE (16), ZTST (17-18).
constexpr uint64_t gs_test(int32_t ate, int32_t atst, int32_t aref, int32_t afail, int32_t zte,
                           int32_t ztst)
{
    return static_cast<uint64_t>(ate) | static_cast<uint64_t>(atst) << 1 |
           static_cast<uint64_t>(aref) << 4 | static_cast<uint64_t>(afail) << 12 |
           static_cast<uint64_t>(zte) << 16 | static_cast<uint64_t>(ztst) << 17;
}

// FRAME: FBP (0-8) page, FBW (16-21) width / 64, PSM (24-29), FBMSK (32-63) 0.
constexpr uint64_t gs_frame(uint32_t fbp, uint32_t fbw, uint32_t psm)
{
    return static_cast<uint64_t>(fbp) | static_cast<uint64_t>(fbw) << 16 |
           static_cast<uint64_t>(psm) << 24;
}

// ZBUF: ZBP (0-8) page, PSM (24-27), ZMSK (32) 0.
constexpr uint64_t gs_zbuf(uint32_t zbp, uint32_t psm)
{
    return static_cast<uint64_t>(zbp) | static_cast<uint64_t>(psm) << 24;
}

// XYOFFSET: OFX (0-15), OFY (32-47), 12.4 fixed point; each is a 32-bit product.
constexpr uint64_t gs_xyoffset(uint32_t ofx, uint32_t ofy)
{
    return static_cast<uint64_t>(ofx) | static_cast<uint64_t>(ofy) << 32;
}

// SCISSOR: SCAX0 (0-10), SCAX1 (16-26), SCAY0 (32-42), SCAY1 (48-58).
constexpr uint64_t gs_scissor(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1)
{
    return static_cast<uint64_t>(x0) | static_cast<uint64_t>(x1) << 16 |
           static_cast<uint64_t>(y0) << 32 | static_cast<uint64_t>(y1) << 48;
}

// PMODE: EN1 (0), EN2 (1) read circuits on; CRTMD (2-4) always 1; MMOD (5) 1 = blend with ALP;
// AMOD (6) 1 = alpha from read circuit 2; SLBG (7) 0 = blend with circuit 2; ALP (8-15) fixed alpha.
constexpr uint64_t gs_pmode(uint32_t en1, uint32_t en2, uint32_t crtmd, uint32_t mmod, uint32_t amod,
                            uint32_t slbg, uint32_t alp)
{
    return static_cast<uint64_t>(en1) | static_cast<uint64_t>(en2) << 1 |
           static_cast<uint64_t>(crtmd) << 2 | static_cast<uint64_t>(mmod) << 5 |
           static_cast<uint64_t>(amod) << 6 | static_cast<uint64_t>(slbg) << 7 |
           static_cast<uint64_t>(alp) << 8;
}

// DISPFB: FBP (0-8), FBW (9-14), PSM (15-19), DBX (32-42), DBY (43-53).
constexpr uint64_t gs_dispfb(uint32_t fbp, uint32_t fbw, uint32_t psm)
{
    return static_cast<uint64_t>(fbp) | static_cast<uint64_t>(fbw) << 9 |
           static_cast<uint64_t>(psm) << 15;
}

// DISPLAY: DX (0-11), DY (12-22), MAGH (23-26), MAGV (27-28), DW (32-43), DH (44-54).
constexpr uint64_t gs_display(uint32_t dx, uint32_t dy, uint32_t magh, uint32_t magv, uint32_t dw,
                              uint32_t dh)
{
    return static_cast<uint64_t>(dx) | static_cast<uint64_t>(dy) << 12 |
           static_cast<uint64_t>(magh) << 23 | static_cast<uint64_t>(magv) << 27 |
           static_cast<uint64_t>(dw) << 32 | static_cast<uint64_t>(dh) << 44;
}

// RGBAQ: R (0-7), G (8-15), B (16-23), A (24-31), Q (32-63) as a float bit pattern.
constexpr uint64_t gs_rgbaq(uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t q_bits)
{
    return static_cast<uint64_t>(r) | static_cast<uint64_t>(g) << 8 |
           static_cast<uint64_t>(b) << 16 | static_cast<uint64_t>(a) << 24 |
           static_cast<uint64_t>(q_bits) << 32;
}

// XYZ2/XYZ3: X (0-15), Y (16-31) 12.4 fixed point, Z (32-63).
constexpr uint64_t gs_xyz(uint32_t x, uint32_t y, uint32_t z)
{
    return static_cast<uint64_t>(x) | static_cast<uint64_t>(y) << 16 | static_cast<uint64_t>(z) << 32;
}

// ST: S (0-31), T (32-63) as float bit patterns.
constexpr uint64_t gs_st(uint32_t s_bits, uint32_t t_bits)
{
    return static_cast<uint64_t>(s_bits) | static_cast<uint64_t>(t_bits) << 32;
}

// TEX0: TBP0 (0-13), TBW (14-19), PSM (20-25), TW (26-29), TH (30-33), TCC (34), TFX (35-36).
constexpr uint64_t gs_tex0(int32_t tbp0, int32_t tbw, int32_t psm, int32_t tw, int32_t th,
                           int32_t tcc, int32_t tfx)
{
    return static_cast<uint64_t>(tbp0) | static_cast<uint64_t>(tbw) << 14 |
           static_cast<uint64_t>(psm) << 20 | static_cast<uint64_t>(tw) << 26 |
           static_cast<uint64_t>(th) << 30 | static_cast<uint64_t>(tcc) << 34 |
           static_cast<uint64_t>(tfx) << 35;
}

// TEX1: MMAG (5), MMIN (6-8); LCM, MXL, MTBA, L, K 0.
constexpr uint64_t gs_tex1(int32_t mmag, int32_t mmin)
{
    return static_cast<uint64_t>(mmag) << 5 | static_cast<uint64_t>(mmin) << 6;
}

// CLAMP: WMS (0-1), WMT (2-3); MINU, MAXU, MINV, MAXV 0.
constexpr uint64_t gs_clamp(int32_t wms, int32_t wmt)
{
    return static_cast<uint64_t>(wms) | static_cast<uint64_t>(wmt) << 2;
}

// BITBLTBUF: SBP, SBW, SPSM 0; DBP (32-45), DBW (48-53), DPSM (56-61).
constexpr uint64_t gs_bitbltbuf(uint32_t dbp, uint32_t dbw, uint32_t dpsm)
{
    return static_cast<uint64_t>(dbp) << 32 | static_cast<uint64_t>(dbw) << 48 |
           static_cast<uint64_t>(dpsm) << 56;
}

// TRXPOS: SSAX, SSAY 0; DSAX (32-42), DSAY (48-58), DIR 0.
constexpr uint64_t gs_trxpos(uint32_t dsax, uint32_t dsay)
{
    return static_cast<uint64_t>(dsax) << 32 | static_cast<uint64_t>(dsay) << 48;
}

// TRXREG: RRW (0-11), RRH (32-43).
constexpr uint64_t gs_trxreg(uint32_t rrw, uint32_t rrh)
{
    return static_cast<uint64_t>(rrw) | static_cast<uint64_t>(rrh) << 32;
}

// IMAGE-mode GIFtag word 0 for a chunk of c quadwords: NLOOP c, EOP 1, FLG 2 (IMAGE), NREG 0.
constexpr uint64_t gif_tag_image(uint32_t c) { return 0x0800000000008000ull | c; }
