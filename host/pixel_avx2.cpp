// The library's textured case, four pixels at a time with AVX2: PSMCT32 frame, PSMZ32 depth,
// PSMCT32 texture with REPEAT on both axes, bilinear, STQ, DECAL or MODULATE with TCC 1. Chosen at
// run time when the processor has AVX2. Every step computes what the scalar span functions compute,
// in the same order and precision, so the pictures do not depend on the processor.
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

// Two neighbouring texels of the cache as one 64-bit lane pair.
inline uint64_t load_pair(const uint32_t *texel, uint32_t index) {
  uint64_t v;
  std::memcpy(&v, texel + index, 8);
  return v;
}

template <bool Gouraud, bool Modulate, bool Cached>
__attribute__((target("avx2"))) void span_kernel(GsState &gs, const GsDrawSetup &st,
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
  const uint32_t *const cache = gs.texture_cache.texel;
  const __m128i tw_shift = _mm_cvtsi32_si128(static_cast<int>(t.tw));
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
  // Groups of four start at multiples of 4: pixels 4k .. 4k + 3 of a row are words w, w + 1,
  // w + 4 and w + 5 of one block in the 32-bit arrangements (checked when the kernel is chosen).
  const uint32_t x0 = static_cast<uint32_t>(sp.x0);
  const uint32_t x_end = static_cast<uint32_t>(sp.x1);
  // The table kernel keeps groups starting at x0: with a frame over its own texture or depth, what
  // a group reads before its writes depends on the grouping.
  const uint32_t x_first = Cached ? x0 & ~3u : x0;
  const int64_t i0 = static_cast<int64_t>(x_first) - static_cast<int64_t>(x0);
  __m256i z = _mm256_setr_epi64x(sp.z + i0 * sp.dz, sp.z + (i0 + 1) * sp.dz,
                                 sp.z + (i0 + 2) * sp.dz, sp.z + (i0 + 3) * sp.dz);
  const __m256i z_step = _mm256_set1_epi64x(4 * sp.dz);
  GsColourStepper colour_step(sp);
  const uint32_t flat = colour_step.value();

  const __m128i group_lane = _mm_setr_epi32(0, 1, 4, 5);
  for (uint32_t x = x_first; x < x_end; x += 4) {
    const uint32_t page = (x >> 6) << 11;
    const uint32_t zword = (zrow + page + static_cast<uint32_t>(zcol[x & 63])) & gs_local_memory_word_mask;
    const __m128i px = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(x)), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i pages = _mm_slli_epi32(_mm_srli_epi32(px, 6), 11);
    const __m128i column = _mm_and_si128(px, _mm_set1_epi32(63));

    // Depth: clamp to 0..2^32-1, test against the stored value.
    __m256i zc = _mm256_srli_epi64(_mm256_blendv_epi8(z, zero, _mm256_cmpgt_epi64(zero, z)), 16);
    zc = _mm256_blendv_epi8(zc, zmax, _mm256_cmpgt_epi64(zc, zmax));
    const __m128i zunit =
        Cached ? _mm_add_epi32(_mm_set1_epi32(static_cast<int>(zword)), group_lane)
               : _mm_and_si128(_mm_add_epi32(_mm_add_epi32(_mm_set1_epi32(static_cast<int>(zrow)), pages),
                                             load4(zcol, column)),
                               word_mask);
    // Lanes inside [x0, x_end).
    const __m256i lanes = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(x)),
                                           _mm256_setr_epi64x(0, 1, 2, 3));
    __m256i pass = _mm256_andnot_si256(
        _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(x0)), lanes),
        _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(x_end)), lanes));
    if (zread) {
      __m128i stored32;
      if constexpr (Cached) {
        uint64_t lo;
        uint64_t hi;
        std::memcpy(&lo, mem + (static_cast<size_t>(zword) << 2), 8);
        std::memcpy(&hi, mem + (static_cast<size_t>(zword + 4) << 2), 8);
        stored32 = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
      } else {
        stored32 = load4_memory(mem, zunit);
      }
      const __m256i stored = _mm256_cvtepu32_epi64(stored32);
      pass = _mm256_and_si256(pass, _mm256_cmpgt_epi64(_mm256_add_epi64(zc, zbias), stored));
    }
    const int pass_bits = _mm256_movemask_pd(_mm256_castsi256_pd(pass));

    uint32_t cf[4] = {flat, flat, flat, flat};
    if constexpr (Gouraud) {
      for (uint32_t i = 0; i < 4; i++) {
        if (x + i >= x0) {
          cf[i] = colour_step.value();
          colour_step.step();
        }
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
      __m256i t00, t10, t01, t11;
      if constexpr (Cached) {
        // Rows of 2^TW + 1 texels: (v, u) and (v, u + 1) are neighbours even where u wraps.
        const __m128i ia = _mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(va, tw_shift), va), ua);
        const __m128i ib = _mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(vb, tw_shift), vb), ua);
        alignas(16) uint32_t a[4];
        alignas(16) uint32_t b[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(a), ia);
        _mm_store_si128(reinterpret_cast<__m128i *>(b), ib);
        const __m128 top01 = _mm_castsi128_ps(_mm_set_epi64x(
            static_cast<long long>(load_pair(cache, a[1])), static_cast<long long>(load_pair(cache, a[0]))));
        const __m128 top23 = _mm_castsi128_ps(_mm_set_epi64x(
            static_cast<long long>(load_pair(cache, a[3])), static_cast<long long>(load_pair(cache, a[2]))));
        const __m128 bot01 = _mm_castsi128_ps(_mm_set_epi64x(
            static_cast<long long>(load_pair(cache, b[1])), static_cast<long long>(load_pair(cache, b[0]))));
        const __m128 bot23 = _mm_castsi128_ps(_mm_set_epi64x(
            static_cast<long long>(load_pair(cache, b[3])), static_cast<long long>(load_pair(cache, b[2]))));
        t00 = _mm256_cvtepu8_epi16(_mm_castps_si128(_mm_shuffle_ps(top01, top23, 0x88)));
        t10 = _mm256_cvtepu8_epi16(_mm_castps_si128(_mm_shuffle_ps(top01, top23, 0xDD)));
        t01 = _mm256_cvtepu8_epi16(_mm_castps_si128(_mm_shuffle_ps(bot01, bot23, 0x88)));
        t11 = _mm256_cvtepu8_epi16(_mm_castps_si128(_mm_shuffle_ps(bot01, bot23, 0xDD)));
        (void)ub;
      } else {
        const __m128i ra = load4(trow, va);
        const __m128i rb = load4(trow, vb);
        const __m128i ca = load4(tcol, ua);
        const __m128i cb = load4(tcol, ub);
        t00 = _mm256_cvtepu8_epi16(load4_memory(mem, _mm_and_si128(_mm_add_epi32(ra, ca), word_mask)));
        t10 = _mm256_cvtepu8_epi16(load4_memory(mem, _mm_and_si128(_mm_add_epi32(ra, cb), word_mask)));
        t01 = _mm256_cvtepu8_epi16(load4_memory(mem, _mm_and_si128(_mm_add_epi32(rb, ca), word_mask)));
        t11 = _mm256_cvtepu8_epi16(load4_memory(mem, _mm_and_si128(_mm_add_epi32(rb, cb), word_mask)));
      }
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
      if constexpr (Cached) {
        // Pixel pairs (0, 1) and (2, 3) are words w, w + 1 and w + 4, w + 5: two masked stores
        // each. Frame and depth are apart here, so their order does not matter.
        const uint32_t fword =
            (frow + page + static_cast<uint32_t>(fcol[x & 63])) & gs_local_memory_word_mask;
        // The pass mask in 32-bit lanes: lanes 0, 1 for the first pair, 2, 3 for the second.
        const __m128i pass32 = _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(_mm256_castsi256_si128(pass)),
                           _mm_castsi128_ps(_mm256_extracti128_si256(pass, 1)), 0x88));
        const __m128i pass_lo = _mm_unpacklo_epi64(pass32, _mm_setzero_si128());
        const __m128i pass_hi = _mm_unpackhi_epi64(pass32, _mm_setzero_si128());
        int *const fp = reinterpret_cast<int *>(mem + (static_cast<size_t>(fword) << 2));
        _mm_maskstore_epi32(fp, pass_lo, colour4);
        _mm_maskstore_epi32(fp + 4, pass_hi, _mm_unpackhi_epi64(colour4, colour4));
        if (zb) {
          const __m128i z4 = _mm_castps_si128(
              _mm_shuffle_ps(_mm_castsi128_ps(_mm256_castsi256_si128(zc)),
                             _mm_castsi128_ps(_mm256_extracti128_si256(zc, 1)), 0x88));
          int *const zp = reinterpret_cast<int *>(mem + (static_cast<size_t>(zword) << 2));
          _mm_maskstore_epi32(zp, pass_lo, z4);
          _mm_maskstore_epi32(zp + 4, pass_hi, _mm_unpackhi_epi64(z4, z4));
        }
        z = _mm256_add_epi64(z, z_step);
        continue;
      }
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

bool cpu_has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

template <bool Cached>
GsSpanFunction pick_kernel(bool gouraud, bool modulate) {
  if (gouraud) {
    return modulate ? &span_kernel<true, true, Cached> : &span_kernel<true, false, Cached>;
  }
  return modulate ? &span_kernel<false, true, Cached> : &span_kernel<false, false, Cached>;
}

}  // namespace

// Whether pixels 4k .. 4k + 3 of every row are words w, w + 1, w + 4, w + 5 (w a multiple of 4).
bool grouped_by_four(const GsSwizzle &sw) {
  for (uint32_t x = 0; x < 64; x += 4) {
    const uint32_t *c = sw.column_offset + x;
    if ((c[0] & 3) != 0 || c[1] != c[0] + 1 || c[2] != c[0] + 4 || c[3] != c[0] + 5) {
      return false;
    }
  }
  if (sw.page_height != 32 || sw.units_per_page != 2048) {
    return false;
  }
  for (uint32_t y = 0; y < sw.page_height; y++) {
    if ((sw.row_offset[y] & 3) != 0 && (sw.row_offset[y] & 3) != 2) {
      return false;
    }
  }
  return true;
}

GsSpanFunction gs_pixel_avx2_kernel(const GsDrawSetup &st, bool gouraud, bool cached) {
  if (!cpu_has_avx2() || !grouped_by_four(*st.frame_swizzle) || !grouped_by_four(*st.zbuf_swizzle)) {
    return nullptr;
  }
  const bool modulate = st.tex.tfx == 0;
  return cached ? pick_kernel<true>(gouraud, modulate) : pick_kernel<false>(gouraud, modulate);
}

#else

GsSpanFunction gs_pixel_avx2_kernel(const GsDrawSetup &, bool, bool) { return nullptr; }

#endif
