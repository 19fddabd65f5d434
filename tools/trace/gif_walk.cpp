#include "tools/trace/gif_walk.h"

#include "gs/registers.h"
#include "tools/trace/register_names.h"

namespace {

uint32_t bits(uint64_t v, int lo, int width)
{
    return static_cast<uint32_t>((v >> lo) & ((uint64_t{1} << width) - 1));
}

uint32_t descriptor_at(const GifTag &tag, uint32_t index)
{
    return static_cast<uint32_t>((tag.regs >> (4 * index)) & 0xF);
}

// One PACKED entry: converts the quadword to the register write the GS performs.
void packed_entry(GifWalker &w, uint32_t descriptor, uint64_t lo, uint64_t hi, GifVisitor &v)
{
    switch (descriptor) {
    case 0x0: // PRIM
        v.on_write(gs_reg_prim, lo & 0x7FF, GifWriteVia::packed);
        break;
    case 0x1: // RGBAQ: R, G, B, A in the low byte of each 32-bit lane; Q from the last ST
        v.on_write(gs_reg_rgbaq,
                   gs_rgbaq(bits(lo, 0, 8), bits(lo, 32, 8), bits(hi, 0, 8), bits(hi, 32, 8), w.q_bits),
                   GifWriteVia::packed);
        break;
    case 0x2: // ST, and Q for the next RGBAQ
        w.q_bits = static_cast<uint32_t>(hi);
        v.on_write(gs_reg_st, lo, GifWriteVia::packed);
        break;
    case 0x3: // UV
        v.on_write(gs_reg_uv, bits(lo, 0, 14) | uint64_t{bits(lo, 32, 14)} << 16, GifWriteVia::packed);
        break;
    case 0x4: // XYZF2, or XYZF3 when ADC (bit 111) is set
    case 0xC: {
        const uint64_t value = bits(lo, 0, 16) | uint64_t{bits(lo, 32, 16)} << 16 |
                               uint64_t{bits(hi, 4, 24)} << 32 | uint64_t{bits(hi, 36, 8)} << 56;
        const bool no_kick = descriptor == 0xC || ((hi >> 47) & 1) != 0;
        v.on_write(no_kick ? gs_reg_xyzf3 : gs_reg_xyzf2, value, GifWriteVia::packed);
        break;
    }
    case 0x5: // XYZ2, or XYZ3 when ADC is set
    case 0xD: {
        const uint64_t value = gs_xyz(bits(lo, 0, 16), bits(lo, 32, 16), static_cast<uint32_t>(hi));
        const bool no_kick = descriptor == 0xD || ((hi >> 47) & 1) != 0;
        v.on_write(no_kick ? gs_reg_xyz3 : gs_reg_xyz2, value, GifWriteVia::packed);
        break;
    }
    case 0x6:
    case 0x7:
    case 0x8:
    case 0x9: // TEX0_1, TEX0_2, CLAMP_1, CLAMP_2: the low word as it is
        v.on_write(descriptor, lo, GifWriteVia::packed);
        break;
    case 0xA: // FOG: F from bits 100-107
        v.on_write(gs_reg_fog, uint64_t{bits(hi, 36, 8)} << 56, GifWriteVia::packed);
        break;
    case 0xE: // A+D
        v.on_write(hi & 0xFF, lo, GifWriteVia::ad);
        break;
    default: // 0xB reserved, 0xF NOP
        v.on_skip(descriptor);
        break;
    }
}

void reglist_word(const GifWalker &w, uint64_t word, GifVisitor &v)
{
    const uint32_t descriptor = descriptor_at(w.tag, w.reg_index);
    // A+D and NOP carry nothing in REGLIST mode.
    if (descriptor == 0xE || descriptor == 0xF || descriptor == 0xB)
        v.on_skip(descriptor);
    else
        v.on_write(descriptor, word, GifWriteVia::reglist);
}

void open_tag(GifWalker &w, uint64_t lo, uint64_t hi, uint32_t qword, GifVisitor &v)
{
    w.tag = gif_tag_decode(lo, hi);
    w.reg_index = 0;
    v.on_tag(w.tag, qword);
    if (w.tag.nloop != 0)
        w.q_bits = 0x3F800000;
    if (w.tag.pre && w.tag.flg == GifFlg::packed)
        v.on_write(gs_reg_prim, w.tag.prim, GifWriteVia::tag_prim);
    switch (w.tag.flg) {
    case GifFlg::packed:
        w.items_left = uint64_t{w.tag.nloop} * w.tag.nreg;
        break;
    case GifFlg::reglist:
        w.items_left = uint64_t{w.tag.nloop} * w.tag.nreg;
        break;
    case GifFlg::image:
    case GifFlg::disable:
        w.items_left = w.tag.nloop;
        break;
    }
    w.open = w.items_left != 0;
}

} // namespace

GifTag gif_tag_decode(uint64_t word0, uint64_t word1)
{
    GifTag t;
    t.word0 = word0;
    t.word1 = word1;
    t.nloop = bits(word0, 0, 15);
    t.eop = ((word0 >> 15) & 1) != 0;
    t.pre = ((word0 >> 46) & 1) != 0;
    t.prim = bits(word0, 47, 11);
    t.flg = static_cast<GifFlg>(bits(word0, 58, 2));
    t.nreg = bits(word0, 60, 4);
    if (t.nreg == 0)
        t.nreg = 16;
    t.regs = word1;
    return t;
}

// A register descriptor is the A+D address of the register it writes (0xE and 0xF are the A+D and
// NOP descriptors); 0xB, where no register is, is reserved.
const char *gif_descriptor_name(uint32_t descriptor)
{
    const char *name = trace_reg_name(descriptor & 0xF);
    return name != nullptr ? name : "RESERVED";
}

const char *gif_flg_name(GifFlg flg)
{
    switch (flg) {
    case GifFlg::packed:
        return "PACKED";
    case GifFlg::reglist:
        return "REGLIST";
    case GifFlg::image:
        return "IMAGE";
    case GifFlg::disable:
        return "DISABLE";
    }
    return "?";
}

void gif_walk(GifWalker &w, const uint64_t *words, uint32_t qword_count, GifVisitor &visitor)
{
    uint32_t q = 0;
    while (q < qword_count) {
        const uint64_t lo = words[2 * q];
        const uint64_t hi = words[2 * q + 1];
        if (!w.open) {
            open_tag(w, lo, hi, q, visitor);
            ++q;
            continue;
        }
        switch (w.tag.flg) {
        case GifFlg::packed:
            packed_entry(w, descriptor_at(w.tag, w.reg_index), lo, hi, visitor);
            w.reg_index = (w.reg_index + 1) % w.tag.nreg;
            --w.items_left;
            ++q;
            break;
        case GifFlg::reglist:
            reglist_word(w, lo, visitor);
            w.reg_index = (w.reg_index + 1) % w.tag.nreg;
            --w.items_left;
            if (w.items_left != 0) {
                reglist_word(w, hi, visitor);
                w.reg_index = (w.reg_index + 1) % w.tag.nreg;
                --w.items_left;
            } // else: the high word pads an odd count
            ++q;
            break;
        case GifFlg::image:
        case GifFlg::disable: {
            const uint64_t here = qword_count - q;
            const uint32_t take = static_cast<uint32_t>(w.items_left < here ? w.items_left : here);
            visitor.on_image(take);
            w.items_left -= take;
            q += take;
            break;
        }
        }
        if (w.items_left == 0)
            w.open = false;
    }
}
