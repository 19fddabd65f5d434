// Local memory: the hardware's arrangement of pixels, and wrapping inside the 4 MiB.
#include "gs_fixture.h"

namespace {

struct AddressCase {
  const char *what;
  uint32_t psm, base_block, width, x, y;
  uint32_t expected;  // unit index: word for 32-bit formats, halfword for 16-bit ones
};

// Each expected index worked out by hand from the block and pixel tables.
const AddressCase address_cases[] = {
    {"CT32 origin", GS_PSM_CT32, 0, 1, 0, 0, 0},
    {"CT32 second word of block 0", GS_PSM_CT32, 0, 1, 1, 0, 1},
    {"CT32 row 1 column 1", GS_PSM_CT32, 0, 1, 1, 1, 3},
    {"CT32 column 4", GS_PSM_CT32, 0, 1, 4, 0, 8},
    {"CT32 row 2", GS_PSM_CT32, 0, 1, 0, 2, 16},
    {"CT32 (9, 2): block 1, word 17", GS_PSM_CT32, 0, 1, 9, 2, 64 + 17},
    {"CT32 (16, 0): block 4", GS_PSM_CT32, 0, 1, 16, 0, 4 * 64},
    {"CT32 (0, 8): block 2", GS_PSM_CT32, 0, 1, 0, 8, 2 * 64},
    {"CT32 (63, 31): block 31, word 63", GS_PSM_CT32, 0, 1, 63, 31, 31 * 64 + 63},
    {"CT32 next page across", GS_PSM_CT32, 0, 2, 64, 0, 2048},
    {"CT32 next page row, width 2", GS_PSM_CT32, 0, 2, 0, 32, 2 * 2048},
    {"CT32 base block 5", GS_PSM_CT32, 5, 1, 1, 0, 5 * 64 + 1},
    {"Z32 origin is block 24", GS_PSM_Z32, 0, 1, 0, 0, 24 * 64},
    {"Z32 (32, 16) is block 0", GS_PSM_Z32, 0, 1, 32, 16, 0},
    {"Z24 as Z32", GS_PSM_Z24, 0, 1, 8, 0, 25 * 64},
    {"CT16 (8, 0)", GS_PSM_CT16, 0, 1, 8, 0, 1},
    {"CT16 (1, 1)", GS_PSM_CT16, 0, 1, 1, 1, 6},
    {"CT16 (16, 0): block 2", GS_PSM_CT16, 0, 1, 16, 0, 2 * 128},
    {"CT16 (0, 8): block 1", GS_PSM_CT16, 0, 1, 0, 8, 128},
    {"CT16 (0, 32): block 16", GS_PSM_CT16, 0, 1, 0, 32, 16 * 128},
    {"CT16 next page row", GS_PSM_CT16, 0, 1, 0, 64, 4096},
    {"CT16S (32, 0): block 16", GS_PSM_CT16S, 0, 1, 32, 0, 16 * 128},
    {"CT16S (0, 32): block 4", GS_PSM_CT16S, 0, 1, 0, 32, 4 * 128},
    {"Z16 origin is block 24", GS_PSM_Z16, 0, 1, 0, 0, 24 * 128},
    {"Z16S (32, 16): block 0", GS_PSM_Z16S, 0, 1, 32, 16, 0},
    {"CT32 wraps past 4 MiB", GS_PSM_CT32, 16383, 1, 0, 32, (16383 * 64 + 2048) & 0xFFFFF},
    {"CT16 wraps past 4 MiB", GS_PSM_CT16, 16383, 1, 0, 64, (16383 * 128 + 4096) & 0x1FFFFF},
};

TEST(GsLocalMemory, PixelAddressesFollowTheHardwareTables) {
  for (const AddressCase &c : address_cases) {
    EXPECT_EQ(gs_pixel_address(c.psm, c.base_block, c.width, c.x, c.y), c.expected) << c.what;
  }
}

TEST(GsLocalMemory, FastTablesAgreeWithTheTablesEverywhere) {
  const uint32_t formats[] = {GS_PSM_CT32, GS_PSM_CT24, GS_PSM_CT16, GS_PSM_CT16S,
                              GS_PSM_Z32,  GS_PSM_Z24,  GS_PSM_Z16,  GS_PSM_Z16S};
  for (uint32_t psm : formats) {
    const GsSwizzle *sw = gs_swizzle_for(psm);
    ASSERT_NE(sw, nullptr);
    for (uint32_t base : {0u, 7u, 16000u}) {
      for (uint32_t width : {1u, 3u, 10u}) {
        for (uint32_t y = 0; y < 130; y++) {
          for (uint32_t x = 0; x < 200; x++) {
            ASSERT_EQ(gs_swizzle_address(*sw, gs_block_to_units(*sw, base), width, x, y),
                      gs_pixel_address(psm, base, width, x, y))
                << "psm " << psm << " base " << base << " width " << width << " at " << x << ","
                << y;
          }
        }
      }
    }
  }
}

TEST(GsLocalMemory, EveryPixelOfAPageHasItsOwnAddress) {
  for (uint32_t psm : {GS_PSM_CT32, GS_PSM_Z32, GS_PSM_CT16, GS_PSM_CT16S, GS_PSM_Z16, GS_PSM_Z16S}) {
    const GsSwizzle *sw = gs_swizzle_for(psm);
    std::set<uint32_t> seen;
    for (uint32_t y = 0; y < sw->page_height; y++) {
      for (uint32_t x = 0; x < 64; x++) {
        seen.insert(gs_pixel_address(psm, 0, 1, x, y));
      }
    }
    EXPECT_EQ(seen.size(), sw->units_per_page) << psm;
    EXPECT_EQ(*seen.rbegin(), sw->units_per_page - 1) << psm;
  }
}

TEST(GsLocalMemory, PaletteFormatsHaveNoLayoutHere) {
  EXPECT_EQ(gs_swizzle_for(GS_PSM_T8), nullptr);
  EXPECT_EQ(gs_pixel_address(GS_PSM_T4, 0, 1, 3, 3), 0u);
}

TEST_F(GsModelTest, DrawnPixelLandsAtTheHardwareAddress) {
  // A point at (9, 2) in a 32-bit frame at page 3: block 1 of the page, word 17 of the block.
  send_ad(gs, {{gs_reg_frame_1, frame_value(3, 1, GS_PSM_CT32)},
               {gs_reg_prim, gs_prim_point},
               {gs_reg_rgbaq, rgbaq(0x11, 0x22, 0x33, 0x44)},
               {gs_reg_xyz2, xyz(9 * 16, 2 * 16)}});
  const size_t byte = (3 * 2048 + 64 + 17) * 4;
  EXPECT_EQ(gs.local_memory[byte + 0], 0x11);
  EXPECT_EQ(gs.local_memory[byte + 1], 0x22);
  EXPECT_EQ(gs.local_memory[byte + 2], 0x33);
  EXPECT_EQ(gs.local_memory[byte + 3], 0x44);

  // The same point in a 16-bit frame: block 0, halfword 35 (column 9 of row 2).
  send_ad(gs, {{gs_reg_frame_1, frame_value(3, 1, GS_PSM_CT16)},
               {gs_reg_prim, gs_prim_point},
               {gs_reg_rgbaq, rgbaq(0xF8, 0, 0, 0x80)},
               {gs_reg_xyz2, xyz(9 * 16, 2 * 16)}});
  const size_t hbyte = (3 * 4096 + 35) * 2;
  EXPECT_EQ(gs.local_memory[hbyte], 0x1F);
  EXPECT_EQ(gs.local_memory[hbyte + 1], 0x80);
}

TEST_F(GsModelTest, DrawingNearTheEndOfMemoryWrapsToTheStart) {
  // FBP 511 is the last page; the second row of pages lies past 4 MiB and wraps to page 0.
  send_ad(gs, {{gs_reg_frame_1, frame_value(511, 1, GS_PSM_CT32)},
               {gs_reg_prim, gs_prim_point},
               {gs_reg_rgbaq, rgbaq(1, 2, 3, 4)},
               {gs_reg_xyz2, xyz(0, 32 * 16)}});
  EXPECT_EQ(gs_memory_read32(gs, 0), 0x04030201u);
}

}  // namespace
