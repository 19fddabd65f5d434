// Reads a GIF stream the way the GIF unpacks it: GIFtags and the register writes they carry, in
// PACKED, REGLIST and IMAGE mode. The stream runs on across transfers (an IMAGE tag may be sent
// alone and its data in the next transfer), so the walker keeps its place between calls.
#pragma once

#include <cstdint>

enum class GifFlg : uint8_t { packed = 0, reglist = 1, image = 2, disable = 3 };

struct GifTag {
    uint64_t word0 = 0;
    uint64_t word1 = 0;
    uint32_t nloop = 0; // NLOOP (bits 0-14)
    bool eop = false;   // EOP (bit 15)
    bool pre = false;   // PRE (bit 46)
    uint32_t prim = 0;  // PRIM (bits 47-57)
    GifFlg flg = GifFlg::packed;
    uint32_t nreg = 0; // NREG (bits 60-63), 0 read as 16
    uint64_t regs = 0; // REGS, 4 bits per descriptor
};

GifTag gif_tag_decode(uint64_t word0, uint64_t word1);
// Name of a PACKED/REGLIST register descriptor ("A+D", "RGBAQ").
const char *gif_descriptor_name(uint32_t descriptor);
const char *gif_flg_name(GifFlg flg);

// How a register write reached the GS.
enum class GifWriteVia : uint8_t {
    ad,          // PACKED A+D entry
    packed,      // PACKED entry of another descriptor, converted to the register's value
    reglist,     // REGLIST word
    tag_prim,    // a PACKED tag with PRE = 1
};

// Called by gif_walk for what it finds; each member may be left empty.
struct GifVisitor {
    virtual ~GifVisitor() = default;
    // A GIFtag; qword: index of the tag's quadword in the current transfer.
    virtual void on_tag(const GifTag &tag, uint32_t qword) { (void)tag, (void)qword; }
    // A general-register write, by A+D address.
    virtual void on_write(uint64_t address, uint64_t value, GifWriteVia via)
    {
        (void)address, (void)value, (void)via;
    }
    // Quadwords of IMAGE (or DISABLE) data in this transfer for the open tag.
    virtual void on_image(uint32_t qwords) { (void)qwords; }
    // A PACKED descriptor with no register behind it (NOP, or the reserved 0xB).
    virtual void on_skip(uint32_t descriptor) { (void)descriptor; }
};

struct GifWalker {
    bool open = false;   // a tag's data is still expected
    GifTag tag;
    uint64_t items_left = 0;      // PACKED: quadwords, REGLIST: words, IMAGE: quadwords
    uint32_t reg_index = 0;       // next descriptor
    uint32_t q_bits = 0x3F800000; // internal Q from PACKED ST, as a float bit pattern (1.0)
};

// Feeds one transfer of qword_count quadwords (two 64-bit words each).
void gif_walk(GifWalker &w, const uint64_t *words, uint32_t qword_count, GifVisitor &visitor);
