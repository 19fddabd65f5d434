// Image transfers: the library's texture upload, short and long IMAGE data, 24- and 16-bit
// pixels, and local-to-local copies.
#include "gs_fixture.h"

namespace {

void start_transfer(GsState &gs, uint32_t dbp, uint32_t dbw, uint32_t psm, uint32_t x, uint32_t y,
                    uint32_t w, uint32_t h) {
  send_ad(gs, {{gs_reg_bitbltbuf, bitbltbuf_value(dbp, dbw, psm)},
               {gs_reg_trxpos, trxpos_value(x, y)},
               {gs_reg_trxreg, trxreg_value(w, h)},
               {gs_reg_trxdir, 0}});
}

// An IMAGE packet of 32-bit pixels value(i) for i from first on.
std::vector<uint64_t> image_packet(size_t qwords, uint32_t first) {
  std::vector<uint64_t> words = {0x0800000000008000ull | qwords, 0};
  for (size_t q = 0; q < qwords; q++) {
    const uint64_t i = first + 4 * q;
    words.push_back((i + 0x1000) | ((i + 0x1001) << 32));
    words.push_back((i + 0x1002) | ((i + 0x1003) << 32));
  }
  return words;
}

TEST_F(GsModelTest, LibraryTextureUploadLandsAndSamples) {
  // The library's 256 × 256 upload on PAL: registers in one packet, the IMAGE tag alone in the
  // next transfer, the 16384 quadwords of pixels in the one after.
  send_ad(gs, {{0x50, 0x0008180000000000}, {0x51, 0}, {0x52, 0x0000010000000100}, {0x53, 0}});
  send_words(gs, {0x0800000000008000ull | 16384, 0});
  std::vector<uint32_t> image(256 * 256);
  for (uint32_t y = 0; y < 256; y++) {
    for (uint32_t x = 0; x < 256; x++) {
      image[y * 256 + x] = x | (y << 8) | ((x ^ y) << 16) | (0x80u << 24);
    }
  }
  gs_gif_transfer(gs, reinterpret_cast<const uint8_t *>(image.data()), 16384);
  EXPECT_EQ(gs.transfer.active, 0u);
  for (const auto &[x, y] : PixelSet{{0, 0}, {255, 0}, {0, 255}, {17, 200}, {255, 255}}) {
    EXPECT_EQ(gs_read_pixel(gs, GS_PSM_CT32, 0x1800, 8, static_cast<uint32_t>(x),
                            static_cast<uint32_t>(y)),
              image[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)])
        << x << "," << y;
  }
  // TEX0_1 0xE20021800 (TBP0 0x1800, TBW 8, TW TH 8, TCC 1, DECAL) and a nearest sprite over
  // texels 16..31 × 40..47 at one texel a pixel show the image.
  send_ad(gs, {{0x3F, 0x42},
               {0x06, 0xE20021800},
               {0x14, 0},
               {0x08, 0},
               {gs_reg_prim, gs_prim_sprite | prim_tme | prim_fst},
               {gs_reg_uv, uv_value(16 * 16, 40 * 16)},
               {gs_reg_xyz2, xyz(0, 0)},
               {gs_reg_uv, uv_value(32 * 16, 48 * 16)},
               {gs_reg_xyz2, xyz(16 * 16, 8 * 16)}});
  EXPECT_EQ(frame_pixel(0, 0), image[40 * 256 + 16]);
  EXPECT_EQ(frame_pixel(15, 7), image[47 * 256 + 31]);
}

TEST_F(GsModelTest, ShortTransferStaysOpenAndContinues) {
  // 8 × 4 announced (8 quadwords); 5 arrive: two rows and half of the third.
  start_transfer(gs, 0, 1, GS_PSM_CT32, 0, 0, 8, 4);
  send_words(gs, image_packet(5, 0));
  EXPECT_EQ(frame_pixel(7, 1), 0x100Fu);
  EXPECT_EQ(frame_pixel(3, 2), 0x1013u);
  EXPECT_EQ(frame_pixel(4, 2), 0u);
  EXPECT_EQ(frame_pixel(0, 3), 0u);
  EXPECT_EQ(gs.transfer.active, 1u);
  // Register packets in between are unpacked as usual.
  send_ad(gs, {{gs_reg_test_1, 0x3}});
  EXPECT_EQ(gs_general_register(gs, gs_reg_test_1), 0x3u);
  // The rest continues where it stopped.
  send_words(gs, image_packet(3, 20));
  EXPECT_EQ(frame_pixel(4, 2), 0x1014u);
  EXPECT_EQ(frame_pixel(7, 3), 0x101Fu);
  EXPECT_EQ(gs.transfer.active, 0u);

  // A new TRXDIR ends an unfinished transfer; its later data goes nowhere.
  start_transfer(gs, 0, 1, GS_PSM_CT32, 0, 8, 8, 4);
  send_words(gs, image_packet(1, 0x100));
  send_ad(gs, {{gs_reg_trxdir, 3}});
  send_words(gs, image_packet(1, 0x200));
  EXPECT_EQ(frame_pixel(3, 8), 0x1103u);
  EXPECT_EQ(frame_pixel(4, 8), 0u);
  EXPECT_EQ(gs.counters.dropped_image_qwords, 1u);
}

TEST_F(GsModelTest, DataBeyondTheRectangleIsIgnored) {
  std::vector<uint8_t> before(gs.local_memory, gs.local_memory + gs_local_memory_bytes);
  start_transfer(gs, 0, 1, GS_PSM_CT32, 2, 3, 4, 1);  // 4 pixels at (2, 3)
  send_words(gs, image_packet(3, 0));
  size_t changed_words = 0;
  for (size_t i = 0; i < gs_local_memory_bytes; i += 4) {
    changed_words += std::memcmp(gs.local_memory + i, before.data() + i, 4) != 0 ? 1 : 0;
  }
  EXPECT_EQ(changed_words, 4u);
  EXPECT_EQ(frame_pixel(5, 3), 0x1003u);
  // The packet after the long one is read as a new tag.
  send_ad(gs, {{gs_reg_test_1, 0x9}});
  EXPECT_EQ(gs_general_register(gs, gs_reg_test_1), 0x9u);
}

TEST_F(GsModelTest, TransfersOf24And16BitPixels) {
  // Six 24-bit pixels: the sixth straddles the two quadwords, and the first packet ends inside it.
  start_transfer(gs, 0, 1, GS_PSM_CT24, 0, 0, 6, 1);
  for (uint32_t x = 0; x < 6; x++) {
    gs_memory_write32(gs, gs_pixel_address(GS_PSM_CT24, 0, 1, x, 0), 0xEE000000);
  }
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < 6; i++) {
    bytes.push_back(static_cast<uint8_t>(0x10 + i));
    bytes.push_back(static_cast<uint8_t>(0x20 + i));
    bytes.push_back(static_cast<uint8_t>(0x30 + i));
  }
  bytes.resize(32);
  send_words(gs, {0x0800000000008000ull | 1, 0});
  gs_gif_transfer(gs, bytes.data(), 1);
  EXPECT_EQ(gs.transfer.active, 1u);
  send_words(gs, {0x0800000000008000ull | 1, 0});
  gs_gif_transfer(gs, bytes.data() + 16, 1);
  for (uint32_t x = 0; x < 6; x++) {
    EXPECT_EQ(gs_memory_read32(gs, gs_pixel_address(GS_PSM_CT24, 0, 1, x, 0)),
              0xEE000000u | (0x30 + x) << 16 | (0x20 + x) << 8 | (0x10 + x))
        << x;
  }

  // Eight 16-bit pixels a quadword, through the 16-bit arrangement.
  start_transfer(gs, 64, 1, GS_PSM_CT16S, 30, 9, 8, 1);
  std::vector<uint64_t> words = {0x0800000000008000ull | 1, 0, 0x0004000300020001ull,
                                 0x0008000700060005ull};
  send_words(gs, words);
  for (uint32_t i = 0; i < 8; i++) {
    EXPECT_EQ(gs_read_pixel(gs, GS_PSM_CT16S, 64, 1, 30 + i, 9), i + 1) << i;
  }
}

TEST_F(GsModelTest, LocalToLocalCopy) {
  for (uint32_t y = 0; y < 4; y++) {
    for (uint32_t x = 0; x < 4; x++) {
      gs_write_pixel(gs, GS_PSM_CT32, 0, 1, x, y, 0x100 + y * 4 + x);
    }
  }
  // Copy the 4 × 4 block one pixel right and down, overlapping: DIR 3 copies from the lower right.
  send_ad(gs, {{gs_reg_bitbltbuf, bitbltbuf_value(0, 1, GS_PSM_CT32, 0, 1, GS_PSM_CT32)},
               {gs_reg_trxpos, trxpos_value(1, 1, 0, 0, 3)},
               {gs_reg_trxreg, trxreg_value(4, 4)},
               {gs_reg_trxdir, 2}});
  for (uint32_t y = 0; y < 4; y++) {
    for (uint32_t x = 0; x < 4; x++) {
      EXPECT_EQ(frame_pixel(static_cast<int>(x + 1), static_cast<int>(y + 1)), 0x100 + y * 4 + x);
    }
  }
}

TEST_F(GsModelTest, TransferNearTheEndOfMemoryWraps) {
  start_transfer(gs, 16383, 1, GS_PSM_CT32, 0, 0, 64, 64);
  send_words(gs, image_packet(1024, 0));
  EXPECT_EQ(gs.transfer.active, 0u);
  EXPECT_EQ(gs_read_pixel(gs, GS_PSM_CT32, 16383, 1, 63, 63), 0x1000u + 64 * 64 - 1);
}

}  // namespace
