// The library's textured case with AVX2: PSMCT32 frame, PSMZ32 depth, PSMCT32 texture with REPEAT
// on both axes, bilinear, STQ, DECAL or MODULATE with TCC 1. Chosen at run time when the processor
// has AVX2. Every step computes what the scalar span functions compute, in the same order and
// precision, so the pictures do not depend on the processor. Two kernels: eight pixels at a time
// from the linear texture copy, and four at a time through the texture tables.
#include "host/pixel_kernels.h"

#if GS_HAVE_AVX2_KERNEL

#include <immintrin.h>

#include <cstring>

namespace {

// Pages of the kernel's formats are 32 rows high (checked when it is chosen): no division.
uint32_t row_base(const GsSwizzle &sw, uint32_t base, uint32_t width_units, uint32_t y) {
  return base + (y >> 5) * width_units * 2048u + sw.row_offset[y & 31];
}

// floor(v) clamped to ±2^24 for four doubles, as the scalar floor_to_int.
__attribute__((target("avx2"))) inline __m128i floor_to_int_x4(__m256d v) {
  v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-16777216.0)), _mm256_set1_pd(16777216.0));
  return _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(1073741824.0))),
                       _mm_set1_epi32(1073741824));
}

// Four table entries or memory words by index. Plain loads: hardware gathers are slow on some
// processors (microcode mitigations make them many times slower than four loads).
__attribute__((target("avx2"))) inline __m128i load4(const int *base, __m128i index) {
  alignas(16) int i[4];
  _mm_store_si128(reinterpret_cast<__m128i *>(i), index);
  return _mm_setr_epi32(base[i[0]], base[i[1]], base[i[2]], base[i[3]]);
}

__attribute__((target("avx2"))) inline __m128i load4_memory(const uint8_t *mem, __m128i word) {
  alignas(16) uint32_t w[4];
  _mm_store_si128(reinterpret_cast<__m128i *>(w), word);
  int v[4];
  for (int k = 0; k < 4; k++) {
    std::memcpy(&v[k], mem + (static_cast<size_t>(w[k]) << 2), 4);
  }
  return _mm_setr_epi32(v[0], v[1], v[2], v[3]);
}

// Each 32-bit lane's low byte repeated into four bytes, then widened to 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i spread_weight(__m128i f) {
  const __m128i pick = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  return _mm256_cvtepu8_epi16(_mm_shuffle_epi8(f, pick));
}

// Four pixels at a time from the span's first pixel, the texture through its tables. Used when
// the texture copy cannot be: with a frame over its own texture or depth, what a group reads before
// its writes depends on the grouping, and groups from x0 keep that the same for every run.
template <bool Gouraud, bool Modulate>
__attribute__((target("avx2"))) void span_kernel_tables(GsState &gs, const GsDrawSetup &st,
                                                        const GsSpan &sp) {
  uint8_t *const mem = gs.local_memory;
  const uint32_t y = static_cast<uint32_t>(sp.y);
  const uint32_t frow = row_base(*st.frame_swizzle, st.frame_base, st.frame.FBW, y);
  const uint32_t zrow = row_base(*st.zbuf_swizzle, st.zbuf_base, st.frame.FBW, y);
  const int *const fcol = reinterpret_cast<const int *>(st.frame_swizzle->column_offset);
  const int *const zcol = reinterpret_cast<const int *>(st.zbuf_swizzle->column_offset);
  const GsTextureSetup &t = st.tex;
  const int *const trow = reinterpret_cast<const int *>(t.row);
  const int *const tcol = reinterpret_cast<const int *>(t.column);
  const bool zread = st.test.ZTST != 1;
  const bool zb = st.fast_zb != 0;

  const __m128i word_mask = _mm_set1_epi32(static_cast<int>(gs_local_memory_word_mask));
  const __m128i u_mask = _mm_set1_epi32(t.u_and);
  const __m128i v_mask = _mm_set1_epi32(t.v_and);
  const __m128i fifteen = _mm_set1_epi32(15);
  const __m128i one = _mm_set1_epi32(1);
  const __m256i sixteen = _mm256_set1_epi16(16);
  const __m256d vs = _mm256_set1_pd(sp.s * t.s_scale);
  const __m256d vt = _mm256_set1_pd(sp.t * t.t_scale);
  const __m256d vq = _mm256_set1_pd(sp.q);
  const __m256d vds = _mm256_set1_pd(sp.ds * t.s_scale);
  const __m256d vdt = _mm256_set1_pd(sp.dt * t.t_scale);
  const __m256d vdq = _mm256_set1_pd(sp.dq);
  const __m256d unit = _mm256_set1_pd(1.0);
  const __m256i zbias = _mm256_set1_epi64x(st.zbias);
  const __m256i zmax = _mm256_set1_epi64x(0xFFFFFFFFll);
  const __m256i zero = _mm256_setzero_si256();
  const uint32_t x0 = static_cast<uint32_t>(sp.x0);
  const uint32_t x_end = static_cast<uint32_t>(sp.x1);
  __m256i z = _mm256_setr_epi64x(sp.z, sp.z + sp.dz, sp.z + 2 * sp.dz, sp.z + 3 * sp.dz);
  const __m256i z_step = _mm256_set1_epi64x(4 * sp.dz);
  GsColourStepper colour_step(sp);
  const uint32_t flat = colour_step.value();

  for (uint32_t x = x0; x < x_end; x += 4) {
    const __m128i px = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(x)), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i pages = _mm_slli_epi32(_mm_srli_epi32(px, 6), 11);
    const __m128i column = _mm_and_si128(px, _mm_set1_epi32(63));

    // Depth: clamp to 0..2^32-1, test against the stored value.
    __m256i zc = _mm256_srli_epi64(_mm256_blendv_epi8(z, zero, _mm256_cmpgt_epi64(zero, z)), 16);
    zc = _mm256_blendv_epi8(zc, zmax, _mm256_cmpgt_epi64(zc, zmax));
    const __m128i zunit =
        _mm_and_si128(_mm_add_epi32(_mm_add_epi32(_mm_set1_epi32(static_cast<int>(zrow)), pages),
                                    load4(zcol, column)),
                      word_mask);
    // Lanes before x_end.
    const __m256i lanes = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(x)),
                                           _mm256_setr_epi64x(0, 1, 2, 3));
    __m256i pass = _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(x_end)), lanes);
    if (zread) {
      const __m256i stored = _mm256_cvtepu32_epi64(load4_memory(mem, zunit));
      pass = _mm256_and_si256(pass, _mm256_cmpgt_epi64(_mm256_add_epi64(zc, zbias), stored));
    }
    const int pass_bits = _mm256_movemask_pd(_mm256_castsi256_pd(pass));

    uint32_t cf[4] = {flat, flat, flat, flat};
    if constexpr (Gouraud) {
      for (uint32_t i = 0; i < 4; i++) {
        cf[i] = colour_step.value();
        colour_step.step();
      }
    }
    if (pass_bits != 0) {
      // S / Q and T / Q, moved back half a texel, exactly as stq_coordinates.
      const double fi = static_cast<double>(static_cast<int32_t>(x) - static_cast<int32_t>(x0));
      const __m256d idx = _mm256_setr_pd(fi, fi + 1.0, fi + 2.0, fi + 3.0);
      const __m256d rq = _mm256_div_pd(unit, _mm256_add_pd(vq, _mm256_mul_pd(vdq, idx)));
      const __m256d us = _mm256_mul_pd(_mm256_add_pd(vs, _mm256_mul_pd(vds, idx)), rq);
      const __m256d vt_ = _mm256_mul_pd(_mm256_add_pd(vt, _mm256_mul_pd(vdt, idx)), rq);
      const __m128i u16 = _mm_sub_epi32(floor_to_int_x4(us), _mm_set1_epi32(8));
      const __m128i v16 = _mm_sub_epi32(floor_to_int_x4(vt_), _mm_set1_epi32(8));
      const __m128i u0 = _mm_srai_epi32(u16, 4);
      const __m128i v0 = _mm_srai_epi32(v16, 4);
      const __m128i ua = _mm_and_si128(u0, u_mask);
      const __m128i ub = _mm_and_si128(_mm_add_epi32(u0, one), u_mask);
      const __m128i va = _mm_and_si128(v0, v_mask);
      const __m128i vb = _mm_and_si128(_mm_add_epi32(v0, one), v_mask);
      const __m128i ra = load4(trow, va);
      const __m128i rb = load4(trow, vb);
      const __m128i ca = load4(tcol, ua);
      const __m128i cb = load4(tcol, ub);
      const __m256i t00 = _mm256_cvtepu8_epi16(load4_memory(mem, _mm_and_si128(_mm_add_epi32(ra, ca), word_mask)));
      const __m256i t10 = _mm256_cvtepu8_epi16(load4_memory(mem, _mm_and_si128(_mm_add_epi32(ra, cb), word_mask)));
      const __m256i t01 = _mm256_cvtepu8_epi16(load4_memory(mem, _mm_and_si128(_mm_add_epi32(rb, ca), word_mask)));
      const __m256i t11 = _mm256_cvtepu8_epi16(load4_memory(mem, _mm_and_si128(_mm_add_epi32(rb, cb), word_mask)));
      const __m256i fu = spread_weight(_mm_and_si128(u16, fifteen));
      const __m256i fv = spread_weight(_mm_and_si128(v16, fifteen));
      const __m256i gu = _mm256_sub_epi16(sixteen, fu);
      const __m256i gv = _mm256_sub_epi16(sixteen, fv);
      const __m256i top = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_mullo_epi16(t00, gu), _mm256_mullo_epi16(t10, fu)), 4);
      const __m256i bottom = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_mullo_epi16(t01, gu), _mm256_mullo_epi16(t11, fu)), 4);
      __m256i c = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_mullo_epi16(top, gv), _mm256_mullo_epi16(bottom, fv)), 4);
      if constexpr (Modulate) {
        __m128i vc;
        std::memcpy(&vc, cf, 16);
        c = _mm256_srli_epi16(_mm256_mullo_epi16(c, _mm256_cvtepu8_epi16(vc)), 7);
      }
      const __m128i colour4 =
          _mm_packus_epi16(_mm256_castsi256_si128(c), _mm256_extracti128_si256(c, 1));
      uint32_t colour[4];
      _mm_storeu_si128(reinterpret_cast<__m128i *>(colour), colour4);
      const __m128i funit = _mm_and_si128(
          _mm_add_epi32(_mm_add_epi32(_mm_set1_epi32(static_cast<int>(frow)), pages), load4(fcol, column)),
          word_mask);
      uint32_t fu_[4];
      uint32_t zu_[4];
      uint64_t zv_[4];
      _mm_storeu_si128(reinterpret_cast<__m128i *>(fu_), funit);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(zu_), zunit);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(zv_), zc);
      for (uint32_t i = 0; i < 4; i++) {
        if ((pass_bits & (1 << i)) == 0) {
          continue;
        }
        std::memcpy(mem + (static_cast<size_t>(fu_[i]) << 2), &colour[i], 4);
        if (zb) {
          const uint32_t zw = static_cast<uint32_t>(zv_[i]);
          std::memcpy(mem + (static_cast<size_t>(zu_[i]) << 2), &zw, 4);
        }
      }
    }
    z = _mm256_add_epi64(z, z_step);
  }
}

// Two neighbouring texels of the copy (u and u + 1 of a row) in each 64-bit half.
__attribute__((target("avx2"))) inline __m128i load_pairs(const uint32_t *texel, uint32_t i,
                                                          uint32_t j) {
  const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(texel + i));
  return _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double *>(texel + j)));
}

// Bilinear filter of four pixels, one a 64-bit lane: top and bottom hold each pixel's texel pairs
// (u, u + 1), weights its (16 - fu, fu) and (16 - fv, fv) as byte pairs. Horizontal first, then
// vertical, each truncated by 4 bits, as gs_bilinear: 16-bit lanes of 0..255.
__attribute__((target("avx2"))) inline __m256i bilinear_x4(__m256i top, __m256i bottom,
                                                          __m256i wu, __m256i wv) {
  // Each pixel's texels t0 t1 as channel pairs: r0 r1 g0 g1 b0 b1 a0 a1.
  const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4,
                                         1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i h_top = _mm256_maddubs_epi16(_mm256_shuffle_epi8(top, pairs), wu);
  const __m256i h_bottom = _mm256_maddubs_epi16(_mm256_shuffle_epi8(bottom, pairs), wu);
  // Top in the low byte, bottom in the high byte of every 16-bit lane.
  const __m256i columns = _mm256_or_si256(_mm256_srli_epi16(h_top, 4),
                                          _mm256_slli_epi16(_mm256_srli_epi16(h_bottom, 4), 8));
  return _mm256_srli_epi16(_mm256_maddubs_epi16(columns, wv), 4);
}

// floor_to_int(v) + 2^30 for four doubles.
__attribute__((target("avx2"))) inline __m128i floor_biased(__m256d v) {
  v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-16777216.0)), _mm256_set1_pd(16777216.0));
  return _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(1073741824.0)));
}

// Colour channels c + d × i in the low 128-bit lane and c + d × j in the high one (wrapping, as
// the stepper's lanes do).
__attribute__((target("avx2"))) inline __m256i colour_at(__m256i c, __m256i d, int i, int j) {
  return _mm256_add_epi32(c, _mm256_mullo_epi32(d, _mm256_setr_epi32(i, i, i, i, j, j, j, j)));
}

// Eight pixels at a time from the linear texture copy: pixels 8k .. 8k + 7 of a row are words
// w, w + 1, w + 4, w + 5, w + 8, w + 9, w + 12, w + 13 of one 64-byte column of a block in both
// arrangements (checked when it is chosen). The kernel keeps the eight in the order 0 1 4 5 2 3 6 7:
// then the words of w .. w + 7 and of w + 6 .. w + 13 are in lanes 0, 1, 4, 5 and 2, 3, 6, 7, so
// depth loads are one blend and frame and depth stores are two masked stores each. Groups align to
// 8, which is safe because the frame, depth and the texture's memory are apart (the copy is used
// only then). Spans whose depth would need clamping take the table kernel.
template <bool Gouraud, bool Modulate>
__attribute__((target("avx2"))) void span_kernel_copy(GsState &gs, const GsDrawSetup &st,
                                                      const GsSpan &sp) {
  const uint32_t x0 = static_cast<uint32_t>(sp.x0);
  const uint32_t x_end = static_cast<uint32_t>(sp.x1);
  const uint32_t x_first = x0 & ~7u;
  // Depth inside 0 .. 2^48 - 1 at both ends (so at every pixel): z >> 16 needs no clamp.
  constexpr int64_t z_limit = int64_t{1} << 48;
  const int64_t dz = sp.dz;
  const int64_t z_last = sp.z + static_cast<int64_t>(x_end - 1 - x0) * (dz < z_limit && dz > -z_limit ? dz : 0);
  if (sp.z < 0 || sp.z >= z_limit || dz >= z_limit || dz <= -z_limit || z_last < 0 ||
      z_last >= z_limit) {
    span_kernel_tables<Gouraud, Modulate>(gs, st, sp);
    return;
  }
  uint8_t *const mem = gs.local_memory;
  const uint32_t y = static_cast<uint32_t>(sp.y);
  const uint32_t frow = row_base(*st.frame_swizzle, st.frame_base, st.frame.FBW, y);
  const uint32_t zrow = row_base(*st.zbuf_swizzle, st.zbuf_base, st.frame.FBW, y);
  const uint32_t *const fcol = st.frame_swizzle->column_offset;
  const uint32_t *const zcol = st.zbuf_swizzle->column_offset;
  const GsTextureSetup &t = st.tex;
  const uint32_t *const cache = gs.texture_cache.texel;
  const __m128i tw_shift = _mm_cvtsi32_si128(static_cast<int>(t.tw));
  const bool zread = st.test.ZTST != 1;
  const bool geq = st.zbias != 0;  // GEQUAL; else GREATER
  const bool zb = st.fast_zb != 0;

  const __m256i u_mask = _mm256_set1_epi32(t.u_and);
  const __m256i v_mask = _mm256_set1_epi32(t.v_and);
  const __m256i eight = _mm256_set1_epi32(8);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256d vs = _mm256_set1_pd(sp.s * t.s_scale);
  const __m256d vt = _mm256_set1_pd(sp.t * t.t_scale);
  const __m256d vq = _mm256_set1_pd(sp.q);
  const __m256d vds = _mm256_set1_pd(sp.ds * t.s_scale);
  const __m256d vdt = _mm256_set1_pd(sp.dt * t.t_scale);
  const __m256d vdq = _mm256_set1_pd(sp.dq);
  const __m256d unit = _mm256_set1_pd(1.0);
  // Lanes 0, 1, 4, 5 of the group's pair words w .. w + 7 and 2, 3, 6, 7 of w + 6 .. w + 13.
  const __m256i first_words = _mm256_setr_epi32(-1, -1, 0, 0, -1, -1, 0, 0);
  const __m256i x_lo = _mm256_set1_epi32(static_cast<int>(x0));
  const __m256i x_hi = _mm256_set1_epi32(static_cast<int>(x_end));
  // Pixel of each lane, and its index in the span as a double, in lane order 0 1 4 5 | 2 3 6 7.
  __m256i lane_x = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(x_first)),
                                    _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
  const double fi = static_cast<double>(static_cast<int32_t>(x_first) - static_cast<int32_t>(x0));
  __m256d idx_a = _mm256_setr_pd(fi, fi + 1.0, fi + 4.0, fi + 5.0);
  __m256d idx_b = _mm256_setr_pd(fi + 2.0, fi + 3.0, fi + 6.0, fi + 7.0);
  const __m256d idx_step = _mm256_set1_pd(8.0);
  // Depth of pixels 0 .. 3 and 4 .. 7.
  const int64_t z_first = sp.z + static_cast<int64_t>(x_first) * dz - static_cast<int64_t>(x0) * dz;
  __m256i z_a = _mm256_setr_epi64x(z_first, z_first + dz, z_first + 2 * dz, z_first + 3 * dz);
  __m256i z_b = _mm256_add_epi64(z_a, _mm256_set1_epi64x(4 * dz));
  const __m256i z_step = _mm256_set1_epi64x(8 * dz);
  // Gouraud colour, four 8.16 channels a 128-bit lane: pixels 0 | 2, 1 | 3, 4 | 6 and 5 | 7.
  __m256i c02 = _mm256_setzero_si256(), c13 = c02, c46 = c02, c57 = c02, c_step = c02;
  __m256i flat = c02;
  if constexpr (Modulate) {
    const GsColourStepper colour(sp);
    if constexpr (Gouraud) {
      const __m256i c = _mm256_broadcastsi128_si256(colour.c);
      const __m256i d = _mm256_broadcastsi128_si256(colour.d);
      const int k = static_cast<int>(x_first) - static_cast<int>(x0);
      c02 = colour_at(c, d, k, k + 2);
      c13 = colour_at(c, d, k + 1, k + 3);
      c46 = colour_at(c, d, k + 4, k + 6);
      c57 = colour_at(c, d, k + 5, k + 7);
      c_step = _mm256_slli_epi32(d, 3);
    } else {
      flat = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(colour.value())));
    }
  }

  for (uint32_t x = x_first; x < x_end; x += 8) {
    const uint32_t page = (x >> 6) << 11;
    const uint32_t zword = (zrow + page + zcol[x & 63]) & gs_local_memory_word_mask;
    const uint32_t fword = (frow + page + fcol[x & 63]) & gs_local_memory_word_mask;
    int *const zp = reinterpret_cast<int *>(mem + (static_cast<size_t>(zword) << 2));
    int *const fp = reinterpret_cast<int *>(mem + (static_cast<size_t>(fword) << 2));
    __m256i pass = _mm256_set1_epi32(-1);
    if (x < x0 || x + 8 > x_end) {
      pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(x_lo, lane_x), _mm256_cmpgt_epi32(x_hi, lane_x));
    }
    const __m256i zc = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(_mm256_srli_epi64(z_a, 16)),
                          _mm256_castsi256_ps(_mm256_srli_epi64(z_b, 16)), 0x88));
    if (zread) {
      const __m256i stored = _mm256_blend_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(zp)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(zp + 6)), 0xCC);
      const __m256i ge = _mm256_cmpeq_epi32(_mm256_max_epu32(zc, stored), zc);
      pass = _mm256_and_si256(pass, ge);
      if (!geq) {
        pass = _mm256_andnot_si256(_mm256_cmpeq_epi32(zc, stored), pass);
      }
    }
    if (_mm256_movemask_ps(_mm256_castsi256_ps(pass)) != 0) {
      // S / Q and T / Q, exactly as stq_coordinates, then floor_to_int. The 2^30 of the floor
      // is a multiple of 16 times the wrap masks: only the half-texel offset is taken off.
      const __m256d rq_a = _mm256_div_pd(unit, _mm256_add_pd(vq, _mm256_mul_pd(vdq, idx_a)));
      const __m256d rq_b = _mm256_div_pd(unit, _mm256_add_pd(vq, _mm256_mul_pd(vdq, idx_b)));
      const __m128i us_a = floor_biased(_mm256_mul_pd(_mm256_add_pd(vs, _mm256_mul_pd(vds, idx_a)), rq_a));
      const __m128i us_b = floor_biased(_mm256_mul_pd(_mm256_add_pd(vs, _mm256_mul_pd(vds, idx_b)), rq_b));
      const __m128i vt_a = floor_biased(_mm256_mul_pd(_mm256_add_pd(vt, _mm256_mul_pd(vdt, idx_a)), rq_a));
      const __m128i vt_b = floor_biased(_mm256_mul_pd(_mm256_add_pd(vt, _mm256_mul_pd(vdt, idx_b)), rq_b));
      const __m256i u16 = _mm256_sub_epi32(_mm256_set_m128i(us_b, us_a), eight);
      const __m256i v16 = _mm256_sub_epi32(_mm256_set_m128i(vt_b, vt_a), eight);
      const __m256i u0 = _mm256_srli_epi32(u16, 4);
      const __m256i v0 = _mm256_srli_epi32(v16, 4);
      const __m256i ua = _mm256_and_si256(u0, u_mask);
      const __m256i va = _mm256_and_si256(v0, v_mask);
      const __m256i vb = _mm256_and_si256(_mm256_add_epi32(v0, one), v_mask);
      // Rows of 2^TW + 1 texels: (v, u) and (v, u + 1) are neighbours even where u wraps.
      alignas(32) uint32_t a[8];
      alignas(32) uint32_t b[8];
      _mm256_store_si256(reinterpret_cast<__m256i *>(a),
                         _mm256_add_epi32(_mm256_add_epi32(_mm256_sll_epi32(va, tw_shift), va), ua));
      _mm256_store_si256(reinterpret_cast<__m256i *>(b),
                         _mm256_add_epi32(_mm256_add_epi32(_mm256_sll_epi32(vb, tw_shift), vb), ua));
      // Weights as byte pairs: (16 - fu, fu) in the low 16 bits of each lane, (16 - fv, fv) in
      // the high 16 bits.
      const __m256i f = _mm256_and_si256(_mm256_blend_epi16(u16, _mm256_slli_epi32(v16, 16), 0xAA),
                                         _mm256_set1_epi32(0x000F000F));
      const __m256i w = _mm256_or_si256(_mm256_sub_epi16(_mm256_set1_epi16(16), f),
                                        _mm256_slli_epi16(f, 8));
      // Pixels 0 .. 3 (lanes 0, 1, 4, 5) and 4 .. 7 (lanes 2, 3, 6, 7), one a 64-bit lane.
      const __m256i wu_lo = _mm256_shuffle_epi8(
          w, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1,
                              4, 5, 4, 5, 4, 5, 4, 5));
      const __m256i wv_lo = _mm256_shuffle_epi8(
          w, _mm256_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7, 2, 3, 2, 3, 2, 3, 2, 3,
                              6, 7, 6, 7, 6, 7, 6, 7));
      const __m256i wu_hi = _mm256_shuffle_epi8(
          w, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8,
                              9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
      const __m256i wv_hi = _mm256_shuffle_epi8(
          w, _mm256_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15, 10,
                              11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15));
      const __m256i top_lo = _mm256_set_m128i(load_pairs(cache, a[4], a[5]), load_pairs(cache, a[0], a[1]));
      const __m256i bottom_lo = _mm256_set_m128i(load_pairs(cache, b[4], b[5]), load_pairs(cache, b[0], b[1]));
      const __m256i top_hi = _mm256_set_m128i(load_pairs(cache, a[6], a[7]), load_pairs(cache, a[2], a[3]));
      const __m256i bottom_hi = _mm256_set_m128i(load_pairs(cache, b[6], b[7]), load_pairs(cache, b[2], b[3]));
      __m256i c_lo = bilinear_x4(top_lo, bottom_lo, wu_lo, wv_lo);
      __m256i c_hi = bilinear_x4(top_hi, bottom_hi, wu_hi, wv_hi);
      if constexpr (Modulate) {
        __m256i cf_lo = flat;
        __m256i cf_hi = flat;
        if constexpr (Gouraud) {
          // packus_epi32 clamps below at 0, the minimum at 255: the stepper's clamp.
          const __m256i max = _mm256_set1_epi16(255);
          cf_lo = _mm256_min_epu16(
              _mm256_packus_epi32(_mm256_srai_epi32(c02, 16), _mm256_srai_epi32(c13, 16)), max);
          cf_hi = _mm256_min_epu16(
              _mm256_packus_epi32(_mm256_srai_epi32(c46, 16), _mm256_srai_epi32(c57, 16)), max);
        }
        c_lo = _mm256_srli_epi16(_mm256_mullo_epi16(c_lo, cf_lo), 7);
        c_hi = _mm256_srli_epi16(_mm256_mullo_epi16(c_hi, cf_hi), 7);
      }
      // Back to lane order 0 1 4 5 | 2 3 6 7.
      const __m256i colour = _mm256_packus_epi16(c_lo, c_hi);
      const __m256i pass_first = _mm256_and_si256(pass, first_words);
      const __m256i pass_second = _mm256_andnot_si256(first_words, pass);
      _mm256_maskstore_epi32(fp, pass_first, colour);
      _mm256_maskstore_epi32(fp + 6, pass_second, colour);
      if (zb) {
        _mm256_maskstore_epi32(zp, pass_first, zc);
        _mm256_maskstore_epi32(zp + 6, pass_second, zc);
      }
    }
    lane_x = _mm256_add_epi32(lane_x, eight);
    idx_a = _mm256_add_pd(idx_a, idx_step);
    idx_b = _mm256_add_pd(idx_b, idx_step);
    z_a = _mm256_add_epi64(z_a, z_step);
    z_b = _mm256_add_epi64(z_b, z_step);
    if constexpr (Modulate && Gouraud) {
      c02 = _mm256_add_epi32(c02, c_step);
      c13 = _mm256_add_epi32(c13, c_step);
      c46 = _mm256_add_epi32(c46, c_step);
      c57 = _mm256_add_epi32(c57, c_step);
    }
  }
}

bool cpu_has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

GsSpanFunction pick_tables(bool gouraud, bool modulate) {
  if (gouraud) {
    return modulate ? &span_kernel_tables<true, true> : &span_kernel_tables<true, false>;
  }
  return modulate ? &span_kernel_tables<false, true> : &span_kernel_tables<false, false>;
}

GsSpanFunction pick_copy(bool gouraud, bool modulate) {
  if (gouraud) {
    return modulate ? &span_kernel_copy<true, true> : &span_kernel_copy<true, false>;
  }
  return modulate ? &span_kernel_copy<false, true> : &span_kernel_copy<false, false>;
}

// Pages 64 × 32 of 2048 words, as row_base assumes.
bool pages_of_32_rows(const GsSwizzle &sw) {
  return sw.page_width == 64 && sw.page_height == 32 && sw.units_per_page == 2048;
}

// Whether pixels 8k .. 8k + 7 of every row are words w, w + 1, w + 4, w + 5, w + 8, w + 9, w + 12,
// w + 13 inside one aligned run of 16 words.
bool grouped_by_eight(const GsSwizzle &sw) {
  static constexpr uint32_t offset[8] = {0, 1, 4, 5, 8, 9, 12, 13};
  for (uint32_t x = 0; x < 64; x += 8) {
    const uint32_t *c = sw.column_offset + x;
    if ((c[0] & 15) != 0) {
      return false;
    }
    for (uint32_t i = 1; i < 8; i++) {
      if (c[i] != c[0] + offset[i]) {
        return false;
      }
    }
  }
  for (uint32_t y = 0; y < sw.page_height; y++) {
    if ((sw.row_offset[y] & 15) != 0 && (sw.row_offset[y] & 15) != 2) {
      return false;
    }
  }
  return true;
}

}  // namespace

GsSpanFunction gs_pixel_avx2_kernel(const GsDrawSetup &st, bool gouraud, bool cached) {
  if (!cpu_has_avx2() || !pages_of_32_rows(*st.frame_swizzle) ||
      !pages_of_32_rows(*st.zbuf_swizzle)) {
    return nullptr;
  }
  const bool modulate = st.tex.tfx == 0;
  if (!cached) {
    return pick_tables(gouraud, modulate);
  }
  if (!grouped_by_eight(*st.frame_swizzle) || !grouped_by_eight(*st.zbuf_swizzle)) {
    return nullptr;
  }
  return pick_copy(gouraud, modulate);
}

#else

GsSpanFunction gs_pixel_avx2_kernel(const GsDrawSetup &, bool, bool) { return nullptr; }

#endif
