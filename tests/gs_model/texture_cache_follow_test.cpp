// IMAGE transfers into the bound texture write its linear copy as they go instead of throwing it
// away. Whenever the copy counts as good (a draw would use it without copying again), it must hold
// exactly what a fresh copy of local memory would: random textures (some whose texels share words,
// some at the 4 MiB end), transfers inside, across and beside them, in other formats, split at any
// quadword, with draws in between.
#include "tests/gs_model/gs_fixture.h"

#include <algorithm>
#include <random>
#include <vector>

#include "gs/registers.h"

namespace {

struct Texture {
  uint32_t tbp0, tbw, tw, th;
};

void start_transfer(GsState &gs, uint32_t dbp, uint32_t dbw, uint32_t psm, uint32_t x, uint32_t y,
                    uint32_t w, uint32_t h) {
  send_ad(gs, {{gs_reg_bitbltbuf, bitbltbuf_value(dbp, dbw, psm)},
               {gs_reg_trxpos, trxpos_value(x, y)},
               {gs_reg_trxreg, trxreg_value(w, h)},
               {gs_reg_trxdir, 0}});
}

void send_image(GsState &gs, const std::vector<uint32_t> &pixels, size_t first_qword,
                size_t qwords) {
  std::vector<uint64_t> words = {gif_tag(static_cast<uint32_t>(qwords), 1, 2, 0), 0};
  for (size_t q = first_qword; q < first_qword + qwords; q++) {
    for (size_t k = 0; k < 4; k += 2) {
      const size_t p = q * 4 + k;
      const uint64_t lo = p < pixels.size() ? pixels[p] : 0;
      const uint64_t hi = p + 1 < pixels.size() ? pixels[p + 1] : 0;
      words.push_back(lo | (hi << 32));
    }
  }
  send_words(gs, words);
}

// The library's textured case (the one that reads the copy) over a 128 × 64 frame.
void draw(GsState &gs, const Texture &t) {
  send_ad(gs, {{gs_reg_frame_1, frame_value(0, 2, GS_PSM_CT32)},
               {gs_reg_tex0_1, tex0_value(t.tbp0, t.tbw, GS_PSM_CT32, t.tw, t.th, 1, 1)},
               {gs_reg_tex1_1, uint64_t{1} << 5},
               {gs_reg_clamp_1, 0},
               {gs_reg_test_1, test_value(0, 0, 0, 0, 1, 2)},
               {gs_reg_prim, gs_prim_triangle | prim_tme}});
  const float q[3] = {1.0f, 0.5f, 2.0f};
  const int32_t x[3] = {0, 124, 6};
  const int32_t y[3] = {0, 5, 63};
  for (int v = 0; v < 3; v++) {
    send_ad(gs, {{gs_reg_rgbaq, rgbaq(0x80, 0x80, 0x80, 0x80, q[v])},
                 {gs_reg_st, st_value(static_cast<float>(x[v]) / 40.0f * q[v],
                                      static_cast<float>(y[v]) / 25.0f * q[v])},
                 {gs_reg_xyz2, xyz(x[v] * 16 + 3, y[v] * 16 + 5, 0x1000)}});
  }
}

// Whether the next draw would use the copy as it is, without copying again.
bool copy_good(const GsState &gs) {
  const GsTextureCache &c = gs.texture_cache;
  return c.valid != 0 && c.memory_writes == gs.memory_writes &&
         c.image_qwords == gs.counters.image_qwords;
}

// A copy the next draw would use as it is must equal local memory, repeated first texel included.
void expect_copy_matches_memory(const GsState &gs, const Texture &t, int trial) {
  if (!copy_good(gs)) {
    return;
  }
  const GsTextureCache &c = gs.texture_cache;
  SCOPED_TRACE(trial);
  const uint32_t w = 1u << t.tw;
  const uint32_t h = 1u << t.th;
  ASSERT_EQ(c.stride, w + 1);
  for (uint32_t v = 0; v < h; v++) {
    for (uint32_t u = 0; u <= w; u++) {
      const uint32_t expected = gs_read_pixel(gs, GS_PSM_CT32, t.tbp0, t.tbw, u % w, v);
      ASSERT_EQ(c.texel[static_cast<size_t>(v) * c.stride + u], expected) << u << ", " << v;
    }
  }
}

TEST(GsTextureCopyFollowsUploads, CopyAlwaysMatchesMemory) {
  auto gs_ptr = std::make_unique<GsState>();
  GsState &gs = *gs_ptr;
  gs_power_on(gs);
  send_ad(gs, {{gs_reg_prmodecont, 1},
               {gs_reg_zbuf_1, zbuf_value(test_zbp, 0)},
               {gs_reg_scissor_1, scissor_value(0, 127, 0, 63)}});
  std::mt19937 rng(1218);
  auto pick = [&rng](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
  };
  std::vector<uint32_t> pixels;
  int followed = 0;
  for (int trial = 0; trial < 120; trial++) {
    Texture t{};
    const uint32_t shape = pick(0, 3);
    t.tw = pick(0, 7);
    t.th = pick(0, 7);
    t.tbw = std::max(1u, (1u << t.tw) / 64) + pick(0, 1);
    t.tbp0 = pick(16, 400) * 32;
    if (shape == 2) {  // a buffer narrower than the texture: texels 64 apart share words
      t.tw = 7;
      t.th = pick(6, 7);
      t.tbw = 1;
    } else if (shape == 3) {  // at the end of memory, its last pages wrapping to the start
      t.tw = pick(5, 7);
      t.th = pick(5, 7);
      t.tbp0 = 16384 - pick(1, 8) * 32;
    }
    const uint32_t w = 1u << t.tw;
    const uint32_t h = 1u << t.th;
    pixels.resize(size_t{w} * h);
    for (uint32_t &p : pixels) {
      p = static_cast<uint32_t>(rng());
    }
    start_transfer(gs, t.tbp0, t.tbw, GS_PSM_CT32, 0, 0, w, h);
    send_image(gs, pixels, 0, (pixels.size() + 3) / 4);
    draw(gs, t);
    expect_copy_matches_memory(gs, t, trial);
    for (int k = 0; k < 4; k++) {
      // Mostly inside the texture; sometimes across its edge, in another format or buffer.
      const uint32_t kind = pick(0, 5);
      uint32_t psm = GS_PSM_CT32;
      uint32_t dbp = t.tbp0;
      uint32_t dbw = t.tbw;
      uint32_t x = pick(0, w - 1);
      uint32_t y = pick(0, h - 1);
      uint32_t rw = pick(1, w - x);
      uint32_t rh = pick(1, h - y);
      if (kind == 1) {
        rw += pick(1, 8);
        rh += pick(0, 2);
      } else if (kind == 2) {
        psm = pick(0, 1) == 0 ? GS_PSM_Z32 : GS_PSM_CT24;
      } else if (kind == 3) {
        dbp = t.tbp0 + pick(0, 1) * 32;
        dbw = t.tbw + pick(0, 1);
      }
      pixels.resize(size_t{rw} * rh);
      for (uint32_t &p : pixels) {
        p = static_cast<uint32_t>(rng());
      }
      start_transfer(gs, dbp, dbw, psm, x, y, rw, rh);
      const size_t bytes_per_pixel = psm == GS_PSM_CT24 ? 3 : 4;
      size_t qwords = (pixels.size() * bytes_per_pixel + 15) / 16;
      qwords = pick(0, 3) == 0 ? pick(0, static_cast<uint32_t>(qwords)) : qwords;
      size_t sent = 0;
      while (sent < qwords) {
        const size_t n = pick(0, 1) == 0 ? qwords - sent
                                          : std::min<size_t>(qwords - sent, pick(1, 5));
        const bool good_before = copy_good(gs);
        send_image(gs, pixels, sent, n);
        sent += n;
        followed += good_before && copy_good(gs) ? 1 : 0;
        expect_copy_matches_memory(gs, t, trial);
        if (pick(0, 3) == 0) {
          draw(gs, t);
          expect_copy_matches_memory(gs, t, trial);
        }
        if (::testing::Test::HasFatalFailure()) {
          return;
        }
      }
    }
  }
  // Many transfers keep the copy (on processors whose kernel reads it).
  if (gs.texture_cache.stride != 0) {
    EXPECT_GT(followed, 50);
  }
}

}  // namespace
