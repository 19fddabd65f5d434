// Span functions: texture, fog, alpha test, destination alpha test, depth test, blending, colour
// clamp, and the frame and depth writes, for every pixel of a span.
//
// Chosen once per primitive setup: a fill for flat untextured sprites and triangles (the clears);
// the fast family for what the library and most homebrew draw (32-bit frame without blending,
// 32-bit depth, 32-bit texture, an alpha test that decides the same for every pixel), with an AVX2
// kernel for the library's textured case (pixel_avx2.cpp); and the general family, which does every
// modelled feature with run-time checks. All are templates on the texture filter, STQ or UV and
// Gouraud, so the inner loops make no indirect calls; all give the same pixels for the same input.
#include "host/pixel_kernels.h"
#include "host/texture.h"

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum TexMode : int { tex_none = 0, tex_nearest = 1, tex_bilinear = 2, tex_lod = 3 };

// floor(v) as an integer, clamped to ±2^24 (1/16 texels); NaN gives the low end.
inline int32_t floor_to_int(double v) {
  v = v > -16777216.0 ? v : -16777216.0;
  v = v < 16777216.0 ? v : 16777216.0;
  return static_cast<int32_t>(v + 1073741824.0) - 1073741824;
}

// An 8.16 colour channel as 0..255.
inline uint32_t channel(int64_t v) {
  const int64_t c = v >> 16;
  return c < 0 ? 0u : (c > 255 ? 255u : static_cast<uint32_t>(c));
}

inline uint32_t depth_value(int64_t z, uint32_t zmax) {
  const int64_t c = z >> 16;
  return c < 0 ? 0u : (c > zmax ? zmax : static_cast<uint32_t>(c));
}

// 1 / q as IEEE division gives it, also for q = 0 (infinity, which the clamp then handles).
inline double reciprocal(double q) {
  if (q == 0.0) {
    return std::signbit(q) ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity();
  }
  return 1.0 / q;
}

// Texture coordinates of pixel i of a span, in 1/16 texels, from S, T, Q at the span's first pixel
// (S and T already scaled by 2^TW and 2^TH) and their steps: value = start + step × i, then S / Q.
// The four-pixel SSE2 version below computes exactly the same numbers.
inline void stq_coordinates(double s, double t, double q, double ds, double dt, double dq, int32_t i,
                            int32_t offset, int32_t &u16, int32_t &v16) {
  const double fi = static_cast<double>(i);
  const double ps = ds * fi;
  const double pt = dt * fi;
  const double pq = dq * fi;
  const double rq = reciprocal(q + pq);
  const double us = (s + ps) * rq;
  const double vt = (t + pt) * rq;
  u16 = floor_to_int(us) - offset;
  v16 = floor_to_int(vt) - offset;
}

#if defined(__SSE2__)
inline __m128i floor_to_int_x2(__m128d a, __m128d b) {
  const __m128d lo = _mm_set1_pd(-16777216.0);
  const __m128d hi = _mm_set1_pd(16777216.0);
  const __m128d bias = _mm_set1_pd(1073741824.0);
  a = _mm_add_pd(_mm_min_pd(_mm_max_pd(a, lo), hi), bias);
  b = _mm_add_pd(_mm_min_pd(_mm_max_pd(b, lo), hi), bias);
  return _mm_sub_epi32(_mm_unpacklo_epi64(_mm_cvttpd_epi32(a), _mm_cvttpd_epi32(b)),
                       _mm_set1_epi32(1073741824));
}

// Pixels i .. i + 3.
inline void stq_coordinates_x4(double s, double t, double q, double ds, double dt, double dq,
                               int32_t i, int32_t offset, int32_t *u16, int32_t *v16) {
  const double fi = static_cast<double>(i);
  const __m128d i01 = _mm_set_pd(fi + 1.0, fi);
  const __m128d i23 = _mm_set_pd(fi + 3.0, fi + 2.0);
  const __m128d vs = _mm_set1_pd(s), vt = _mm_set1_pd(t), vq = _mm_set1_pd(q);
  const __m128d vds = _mm_set1_pd(ds), vdt = _mm_set1_pd(dt), vdq = _mm_set1_pd(dq);
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d rq01 = _mm_div_pd(one, _mm_add_pd(vq, _mm_mul_pd(vdq, i01)));
  const __m128d rq23 = _mm_div_pd(one, _mm_add_pd(vq, _mm_mul_pd(vdq, i23)));
  const __m128d u01 = _mm_mul_pd(_mm_add_pd(vs, _mm_mul_pd(vds, i01)), rq01);
  const __m128d u23 = _mm_mul_pd(_mm_add_pd(vs, _mm_mul_pd(vds, i23)), rq23);
  const __m128d v01 = _mm_mul_pd(_mm_add_pd(vt, _mm_mul_pd(vdt, i01)), rq01);
  const __m128d v23 = _mm_mul_pd(_mm_add_pd(vt, _mm_mul_pd(vdt, i23)), rq23);
  const __m128i off = _mm_set1_epi32(offset);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(u16), _mm_sub_epi32(floor_to_int_x2(u01, u23), off));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(v16), _mm_sub_epi32(floor_to_int_x2(v01, v23), off));
}
#endif

// Texture coordinates along a span.
struct TexStepper {
  double s, t, q, ds, dt, dq;
  int64_t u, v, du, dv;
  int32_t i;  // pixel of the span
  TexStepper(const GsSpan &sp, const GsTextureSetup &tex)
      : s(sp.s * tex.s_scale),
        t(sp.t * tex.t_scale),
        q(sp.q),
        ds(sp.ds * tex.s_scale),
        dt(sp.dt * tex.t_scale),
        dq(sp.dq),
        u(sp.u),
        v(sp.v),
        du(sp.du),
        dv(sp.dv),
        i(0) {}
  void step() { i++; }
  double q_now() const { return q + dq * static_cast<double>(i); }
  // The sample point of pixel i; for bilinear moved back by half a texel (offset 8).
  template <bool Stq>
  void coordinates(int32_t offset, int32_t &u16, int32_t &v16) const {
    if constexpr (Stq) {
      stq_coordinates(s, t, q, ds, dt, dq, i, offset, u16, v16);
    } else {
      u16 = static_cast<int32_t>((u + du * i) >> 16) - offset;
      v16 = static_cast<int32_t>((v + dv * i) >> 16) - offset;
    }
  }
  // Pixels i .. i + n - 1 (n <= 8) into u16[], v16[].
  template <bool Stq>
  void coordinates_block(int32_t offset, uint32_t n, int32_t *u16, int32_t *v16) const {
#if defined(__SSE2__)
    if constexpr (Stq) {
      stq_coordinates_x4(s, t, q, ds, dt, dq, i, offset, u16, v16);
      if (n > 4) {
        stq_coordinates_x4(s, t, q, ds, dt, dq, i + 4, offset, u16 + 4, v16 + 4);
      }
      return;
    }
#endif
    for (uint32_t k = 0; k < n; k++) {
      TexStepper at = *this;
      at.i = i + static_cast<int32_t>(k);
      at.coordinates<Stq>(offset, u16[k], v16[k]);
    }
  }
};

// Whether this pixel is magnified (LOD <= 0) for a LOD that depends on Q.
inline bool lod_bilinear(const GsTextureSetup &t, double q) {
  const double aq = std::fabs(q);
  const double lod = (aq > 0.0 ? -std::log2(aq) : 1e9) * static_cast<double>(1u << t.l) + t.k / 16.0;
  return (lod > 0.0 ? t.filter_min : t.filter_mag) != 0;
}

template <int Tex, bool Stq, bool Ct32, bool Repeat>
inline uint32_t texel_sample(const GsState &gs, const GsTextureSetup &t, const TexStepper &ts) {
  int32_t u16;
  int32_t v16;
  bool bilinear = Tex == tex_bilinear;
  if constexpr (Tex == tex_lod) {
    bilinear = lod_bilinear(t, ts.q_now());
  }
  if (bilinear) {
    ts.coordinates<Stq>(8, u16, v16);
    return gs_sample_bilinear<Ct32, Repeat>(gs, t, u16, v16);
  }
  ts.coordinates<Stq>(0, u16, v16);
  return gs_sample_nearest<Ct32, Repeat>(gs, t, u16, v16);
}

inline uint32_t row_base(const GsSwizzle &sw, uint32_t base, uint32_t width_units, uint32_t y) {
  return base + (y / sw.page_height) * width_units * sw.units_per_page +
         sw.row_offset[y % sw.page_height];
}

inline uint32_t column_part(const GsSwizzle &sw, uint32_t x) {
  return (x >> 6) * sw.units_per_page + sw.column_offset[x & 63];
}

inline uint32_t mem_read32(const uint8_t *mem, uint32_t word) {
  uint32_t v;
  std::memcpy(&v, mem + (static_cast<size_t>(word & gs_local_memory_word_mask) << 2), 4);
  return v;
}

inline void mem_write32(uint8_t *mem, uint32_t word, uint32_t v) {
  std::memcpy(mem + (static_cast<size_t>(word & gs_local_memory_word_mask) << 2), &v, 4);
}

// Fast family: 32-bit frame words (24-bit formats through the kept-bits mask), 32-bit depth, 32-bit
// texture. The depth buffer has the frame's width, as on the GS. Everything the loop needs is copied
// into locals first: stores into local memory could otherwise alias the setup and force reloads.
template <int Tex, bool Stq, bool Gouraud, bool ZTest, bool Repeat>
void span_fast(GsState &gs, const GsDrawSetup &st, const GsSpan &sp) {
  uint8_t *const mem = gs.local_memory;
  const uint32_t y = static_cast<uint32_t>(sp.y);
  const uint32_t frow = row_base(*st.frame_swizzle, st.frame_base, st.frame.FBW, y);
  const uint32_t zrow = row_base(*st.zbuf_swizzle, st.zbuf_base, st.frame.FBW, y);
  const uint32_t *const fcol = st.frame_swizzle->column_offset;
  const uint32_t *const zcol = st.zbuf_swizzle->column_offset;
  const uint32_t fmask = st.fast_mask;
  const bool fb = st.fast_fb != 0;
  const bool zb = st.fast_zb != 0;
  const bool zread = st.test.ZTST != 1;
  const int64_t zbias = st.zbias;
  const GsTextureSetup &t = st.tex;
  const uint32_t *const trow = t.row;
  const uint32_t *const tcol = t.column;
  const int32_t u_and = t.u_and;
  const int32_t v_and = t.v_and;
  const uint32_t tfx = t.tfx;
  const uint32_t tcc = t.tcc;
  const bool texel_only = Tex != tex_none && tfx == 1 && tcc == 1;  // DECAL with texture alpha
  const uint32_t x_end = static_cast<uint32_t>(sp.x1);

  GsColourStepper colour_step(sp);
  const uint32_t flat = colour_step.value();
  TexStepper ts(sp, t);
  int64_t z = sp.z;
  const int64_t dz = sp.dz;

  // Eight pixels at a time, in two passes: depth test, texture coordinates and colour first, then
  // texel fetches and writes. Each pass has independent iterations, so the long chains (division,
  // table and texel loads) of neighbouring pixels overlap.
  constexpr uint32_t chunk = 8;
  for (uint32_t x = static_cast<uint32_t>(sp.x0); x < x_end; x += chunk) {
    const uint32_t n = x_end - x < chunk ? x_end - x : chunk;
    uint32_t zunit[chunk];
    uint32_t zval[chunk];
    uint32_t pass = 0;  // bit i: pixel x + i passed the depth test
    int32_t tu[chunk];
    int32_t tv[chunk];
    uint32_t cf[chunk];
    if constexpr (Tex != tex_none) {
      ts.coordinates_block<Stq>(Tex == tex_bilinear ? 8 : 0, n, tu, tv);
      ts.i += static_cast<int32_t>(n);
    }
    for (uint32_t i = 0; i < n; i++) {
      const uint32_t px = x + i;
      bool ok = true;
      if constexpr (ZTest) {
        int64_t zc = z >> 16;
        zc = zc < 0 ? 0 : zc;
        zc = zc > 0xFFFFFFFFll ? 0xFFFFFFFFll : zc;
        zval[i] = static_cast<uint32_t>(zc);
        zunit[i] = zrow + ((px >> 6) << 11) + zcol[px & 63];
        ok = !zread || zc + zbias > int64_t{mem_read32(mem, zunit[i])};
      }
      pass |= (ok ? 1u : 0u) << i;
      if constexpr (Gouraud) {
        cf[i] = colour_step.value();
        colour_step.step();
      } else {
        cf[i] = flat;
      }
      z += dz;
    }
    for (uint32_t i = 0; i < n; i++) {
      if ((pass & (1u << i)) == 0) {
        continue;
      }
      const uint32_t px = x + i;
      uint32_t colour = cf[i];
      if constexpr (Tex != tex_none) {
        const int32_t u16 = tu[i];
        const int32_t v16 = tv[i];
        uint32_t texel;
        if constexpr (Tex == tex_bilinear) {
          const int32_t u0 = u16 >> 4;
          const int32_t v0 = v16 >> 4;
          int32_t ua, ub, va, vb;
          if constexpr (Repeat) {
            ua = u0 & u_and;
            ub = (u0 + 1) & u_and;
            va = v0 & v_and;
            vb = (v0 + 1) & v_and;
          } else {
            ua = gs_texture_wrap(u0, t.u_and, t.u_or, t.u_lo, t.u_hi);
            ub = gs_texture_wrap(u0 + 1, t.u_and, t.u_or, t.u_lo, t.u_hi);
            va = gs_texture_wrap(v0, t.v_and, t.v_or, t.v_lo, t.v_hi);
            vb = gs_texture_wrap(v0 + 1, t.v_and, t.v_or, t.v_lo, t.v_hi);
          }
          const uint32_t ra = trow[va];
          const uint32_t rb = trow[vb];
          const uint32_t ca = tcol[ua];
          const uint32_t cb = tcol[ub];
          texel = gs_bilinear(mem_read32(mem, ra + ca), mem_read32(mem, ra + cb),
                              mem_read32(mem, rb + ca), mem_read32(mem, rb + cb),
                              static_cast<uint32_t>(u16 & 15), static_cast<uint32_t>(v16 & 15));
        } else {
          int32_t u = u16 >> 4;
          int32_t v = v16 >> 4;
          if constexpr (Repeat) {
            u &= u_and;
            v &= v_and;
          } else {
            u = gs_texture_wrap(u, t.u_and, t.u_or, t.u_lo, t.u_hi);
            v = gs_texture_wrap(v, t.v_and, t.v_or, t.v_lo, t.v_hi);
          }
          texel = mem_read32(mem, trow[v] + tcol[u]);
        }
        colour = texel_only ? texel : gs_texture_function(tfx, tcc, texel, colour);
      }
      if (fb) {
        const uint32_t funit = frow + ((px >> 6) << 11) + fcol[px & 63];
        if (fmask != 0) {
          colour = (mem_read32(mem, funit) & fmask) | (colour & ~fmask);
        }
        mem_write32(mem, funit, colour);
      }
      if constexpr (ZTest) {
        if (zb) {
          mem_write32(mem, zunit[i], zval[i]);
        }
      }
    }
  }
}

// Flat, untextured, no mask, depth ALWAYS or off: the clear sprites. Pixels 2k and 2k + 1 of a
// row are neighbouring words in every 32-bit arrangement, so pairs go out as one 64-bit store.
template <bool ZTest>
void span_fill(GsState &gs, const GsDrawSetup &st, const GsSpan &sp) {
  uint8_t *const mem = gs.local_memory;
  const uint32_t y = static_cast<uint32_t>(sp.y);
  const uint32_t frow = row_base(*st.frame_swizzle, st.frame_base, st.frame.FBW, y);
  const uint32_t zrow = row_base(*st.zbuf_swizzle, st.zbuf_base, st.frame.FBW, y);
  const uint32_t *const fcol = st.frame_swizzle->column_offset;
  const uint32_t *const zcol = st.zbuf_swizzle->column_offset;
  const bool fb = st.fast_fb != 0;
  const bool zb = ZTest && st.fast_zb != 0;
  const uint32_t colour = GsColourStepper(sp).value();
  const uint64_t colour2 = colour | (static_cast<uint64_t>(colour) << 32);
  int64_t z = sp.z;
  const int64_t dz = sp.dz;
  auto depth = [](int64_t v) {
    int64_t c = v >> 16;
    c = c < 0 ? 0 : c;
    return static_cast<uint32_t>(c > 0xFFFFFFFFll ? 0xFFFFFFFFll : c);
  };
  const uint64_t zconst2 = depth(z) | (static_cast<uint64_t>(depth(z)) << 32);
  uint32_t x = static_cast<uint32_t>(sp.x0);
  const uint32_t x_end = static_cast<uint32_t>(sp.x1);
  while (x < x_end) {
    const uint32_t page = (x >> 6) << 11;
    if ((x & 1) == 0 && x + 1 < x_end) {
      if (fb) {
        const uint32_t w = (frow + page + fcol[x & 63]) & gs_local_memory_word_mask;
        std::memcpy(mem + (static_cast<size_t>(w) << 2), &colour2, 8);
      }
      if (zb) {
        const uint64_t z2 = dz == 0 ? zconst2 : depth(z) | (static_cast<uint64_t>(depth(z + dz)) << 32);
        const uint32_t w = (zrow + page + zcol[x & 63]) & gs_local_memory_word_mask;
        std::memcpy(mem + (static_cast<size_t>(w) << 2), &z2, 8);
      }
      x += 2;
      z += 2 * dz;
      continue;
    }
    if (fb) {
      mem_write32(mem, frow + page + fcol[x & 63], colour);
    }
    if (zb) {
      mem_write32(mem, zrow + page + zcol[x & 63], depth(z));
    }
    x++;
    z += dz;
  }
}

inline bool alpha_test(uint32_t atst, uint32_t a, uint32_t aref) {
  switch (atst) {
    case 0: return false;
    case 1: return true;
    case 2: return a < aref;
    case 3: return a <= aref;
    case 4: return a == aref;
    case 5: return a >= aref;
    case 6: return a > aref;
    default: return a != aref;
  }
}

inline int32_t blend_select(uint32_t sel, int32_t cs, int32_t cd) {
  return sel == 0 ? cs : (sel == 1 ? cd : 0);
}

// General family: every modelled feature and format, checked per pixel.
template <int Tex, bool Stq, bool Gouraud>
void span_general(GsState &gs, const GsDrawSetup &st, const GsSpan &sp) {
  const GsSwizzle &fsw = *st.frame_swizzle;
  const GsSwizzle &zsw = *st.zbuf_swizzle;
  const uint32_t y = static_cast<uint32_t>(sp.y);
  const uint32_t frow = row_base(fsw, st.frame_base, st.frame.FBW, y);
  const uint32_t zrow = row_base(zsw, st.zbuf_base, st.frame.FBW, y);
  const GsTest &test = st.test;
  const GsAlpha &al = st.alpha;
  const uint32_t fbits = st.frame_bits;
  const GsTextureSetup &t = st.tex;

  GsColourStepper colour_step(sp);
  TexStepper ts(sp, t);
  int64_t zf = sp.z;
  int64_t ff = sp.f;
  for (uint32_t x = static_cast<uint32_t>(sp.x0); x < static_cast<uint32_t>(sp.x1); x++) {
    [&] {
      const uint32_t cf = colour_step.value();
      uint32_t colour = cf;
      if constexpr (Tex != tex_none) {
        colour = gs_texture_function(t.tfx, t.tcc, texel_sample<Tex, Stq, false, false>(gs, t, ts),
                                     cf);
      }
      int32_t r = static_cast<int32_t>(colour & 0xFF);
      int32_t g = static_cast<int32_t>((colour >> 8) & 0xFF);
      int32_t b = static_cast<int32_t>((colour >> 16) & 0xFF);
      uint32_t a = colour >> 24;
      if (st.prim.FGE != 0) {
        const int32_t f = static_cast<int32_t>(channel(ff));
        r = (f * r + (255 - f) * static_cast<int32_t>(st.fog_r)) >> 8;
        g = (f * g + (255 - f) * static_cast<int32_t>(st.fog_g)) >> 8;
        b = (f * b + (255 - f) * static_cast<int32_t>(st.fog_b)) >> 8;
      }

      bool fb = true;
      bool zb = true;
      bool keep_alpha = false;
      if (test.ATE != 0 && !alpha_test(test.ATST, a, test.AREF)) {
        switch (test.AFAIL) {
          case 0: return;  // KEEP
          case 1: zb = false; break;  // FB_ONLY
          case 2: fb = false; break;  // ZB_ONLY
          default: zb = false; keep_alpha = true; break;  // RGB_ONLY
        }
      }

      const uint32_t funit = frow + column_part(fsw, x);
      const bool blend = st.prim.ABE != 0 && (st.pabe == 0 || (a & 0x80) != 0);
      uint32_t dest = 0;
      if (test.DATE != 0 || blend || fb) {
        dest = fbits == 16 ? gs_memory_read16(gs, funit) : gs_memory_read32(gs, funit);
      }
      if (test.DATE != 0 && fbits != 24) {
        const uint32_t bit = fbits == 16 ? (dest >> 15) & 1 : dest >> 31;
        if (bit != test.DATM) {
          return;
        }
      }

      uint32_t zunit = 0;
      uint32_t z = 0;
      if (test.ZTE != 0) {
        z = depth_value(zf, st.zmax);
        zunit = zrow + column_part(zsw, x);
        uint32_t stored;
        if (st.zbuf_bits == 16) {
          stored = gs_memory_read16(gs, zunit);
        } else {
          stored = gs_memory_read32(gs, zunit);
          if (st.zbuf_bits == 24) {
            stored &= 0xFFFFFFu;
          }
        }
        if (!(int64_t{z} + st.zbias > int64_t{stored})) {
          return;
        }
      }

      if (blend) {
        int32_t dr, dg, db, da;
        if (fbits == 16) {
          dr = static_cast<int32_t>((dest & 0x1F) << 3);
          dg = static_cast<int32_t>(((dest >> 5) & 0x1F) << 3);
          db = static_cast<int32_t>(((dest >> 10) & 0x1F) << 3);
          da = (dest & 0x8000) != 0 ? 0x80 : 0;
        } else {
          dr = static_cast<int32_t>(dest & 0xFF);
          dg = static_cast<int32_t>((dest >> 8) & 0xFF);
          db = static_cast<int32_t>((dest >> 16) & 0xFF);
          da = fbits == 24 ? 0x80 : static_cast<int32_t>(dest >> 24);
        }
        const int32_t as = static_cast<int32_t>(a);
        const int32_t cc = al.C == 0 ? as : (al.C == 1 ? da : static_cast<int32_t>(al.FIX));
        r = (((blend_select(al.A, r, dr) - blend_select(al.B, r, dr)) * cc) >> 7) +
            blend_select(al.D, r, dr);
        g = (((blend_select(al.A, g, dg) - blend_select(al.B, g, dg)) * cc) >> 7) +
            blend_select(al.D, g, dg);
        b = (((blend_select(al.A, b, db) - blend_select(al.B, b, db)) * cc) >> 7) +
            blend_select(al.D, b, db);
        if (st.colclamp != 0) {
          r = r < 0 ? 0 : (r > 255 ? 255 : r);
          g = g < 0 ? 0 : (g > 255 ? 255 : g);
          b = b < 0 ? 0 : (b > 255 ? 255 : b);
        } else {
          r &= 0xFF;
          g &= 0xFF;
          b &= 0xFF;
        }
      }
      if (st.fba != 0) {
        a |= 0x80;
      }

      if (fb) {
        if (fbits == 16) {
          const uint32_t value = (static_cast<uint32_t>(r) >> 3) |
                                 ((static_cast<uint32_t>(g) >> 3) << 5) |
                                 ((static_cast<uint32_t>(b) >> 3) << 10) | ((a >> 7) << 15);
          const uint32_t mask = st.frame_mask | (keep_alpha ? 0x8000u : 0u);
          gs_memory_write16(gs, funit, (dest & mask) | (value & ~mask));
        } else {
          const uint32_t value = static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
                                 (static_cast<uint32_t>(b) << 16) | (a << 24);
          const uint32_t mask = st.frame_mask | (keep_alpha ? 0xFF000000u : 0u);
          gs_memory_write32(gs, funit, (dest & mask) | (value & ~mask));
        }
      }
      if (zb && st.zwrite != 0) {
        if (st.zbuf_bits == 16) {
          gs_memory_write16(gs, zunit, z);
        } else if (st.zbuf_bits == 24) {
          gs_memory_write32(gs, zunit, (gs_memory_read32(gs, zunit) & 0xFF000000u) | z);
        } else {
          gs_memory_write32(gs, zunit, z);
        }
      }
    }();
    if constexpr (Gouraud) {
      colour_step.step();
    }
    if constexpr (Tex != tex_none) {
      ts.step();
    }
    zf += sp.dz;
    ff += sp.df;
  }
}

// Template dispatch, one run-time choice at a time.
template <int Tex, bool Stq, bool Gouraud, bool ZTest>
GsSpanFunction pick_fast_repeat(bool repeat) {
  return repeat ? &span_fast<Tex, Stq, Gouraud, ZTest, true>
                : &span_fast<Tex, Stq, Gouraud, ZTest, false>;
}

template <int Tex, bool Stq, bool Gouraud>
GsSpanFunction pick_fast_z(bool ztest, bool repeat) {
  return ztest ? pick_fast_repeat<Tex, Stq, Gouraud, true>(repeat)
               : pick_fast_repeat<Tex, Stq, Gouraud, false>(repeat);
}

template <int Tex, bool Stq>
GsSpanFunction pick_fast_gouraud(bool gouraud, bool ztest, bool repeat) {
  return gouraud ? pick_fast_z<Tex, Stq, true>(ztest, repeat)
                 : pick_fast_z<Tex, Stq, false>(ztest, repeat);
}

template <int Tex>
GsSpanFunction pick_fast_stq(bool stq, bool gouraud, bool ztest, bool repeat) {
  return stq ? pick_fast_gouraud<Tex, true>(gouraud, ztest, repeat)
             : pick_fast_gouraud<Tex, false>(gouraud, ztest, repeat);
}

template <int Tex, bool Stq>
GsSpanFunction pick_general_gouraud(bool gouraud) {
  return gouraud ? &span_general<Tex, Stq, true> : &span_general<Tex, Stq, false>;
}

template <int Tex>
GsSpanFunction pick_general_stq(bool stq, bool gouraud) {
  return stq ? pick_general_gouraud<Tex, true>(gouraud) : pick_general_gouraud<Tex, false>(gouraud);
}

}  // namespace

void gs_pixel_setup(GsDrawSetup &st) {
  const GsTest &test = st.test;
  const bool alpha_uniform = test.ATE == 0 || test.ATST == 0 || test.ATST == 1;
  const bool alpha_fails = test.ATE != 0 && test.ATST == 0;
  st.fast_fb = 1;
  st.fast_zb = st.zwrite;
  st.fast_mask = st.frame_mask;
  if (alpha_fails) {
    switch (test.AFAIL) {
      case 1:  // FB_ONLY
        st.fast_zb = 0;
        break;
      case 2:  // ZB_ONLY
        st.fast_fb = 0;
        break;
      case 3:  // RGB_ONLY
        st.fast_zb = 0;
        st.fast_mask |= st.frame_bits == 16 ? 0x8000u : 0xFF000000u;
        break;
      default:
        st.fast_fb = 0;
        st.fast_zb = 0;
        break;
    }
  }

  // What the primitive may write, for the texture copy.
  gs_buffer_word_range(*st.frame_swizzle, st.frame_base, st.frame.FBW,
                       static_cast<uint32_t>(st.scax1), static_cast<uint32_t>(st.scay1), st.write_lo,
                       st.write_hi);
  if (st.zwrite != 0) {
    uint32_t lo;
    uint32_t hi;
    gs_buffer_word_range(*st.zbuf_swizzle, st.zbuf_base, st.frame.FBW,
                         static_cast<uint32_t>(st.scax1), static_cast<uint32_t>(st.scay1), lo, hi);
    st.write_lo = lo < st.write_lo ? lo : st.write_lo;
    st.write_hi = hi > st.write_hi ? hi : st.write_hi;
  }
  st.span_cached = nullptr;
  st.fill_pages = 0;
  st.fill_frame = 0;
  st.fill_depth = 0;

  const bool textured = st.prim.TME != 0;
  const bool stq = st.prim.FST == 0;
  const bool gouraud = st.gouraud != 0;
  const GsTextureSetup &t = st.tex;
  const int tex = !textured ? tex_none
                  : t.lod_fixed == 0 ? tex_lod
                  : t.lod_fixed_bilinear != 0 ? tex_bilinear
                                              : tex_nearest;
  const bool fast = st.frame_bits != 16 && alpha_uniform &&
                    test.DATE == 0 && st.prim.ABE == 0 && st.prim.FGE == 0 && st.fba == 0 &&
                    (test.ZTE == 0 || st.zbuf_bits == 32) &&
                    (!textured || (t.psm == GS_PSM_CT32 && tex != tex_lod));
  if (fast) {
    const bool ztest = test.ZTE != 0;
    const bool repeat = t.repeat_both != 0;
    if (tex == tex_none && !gouraud && st.fast_mask == 0 && (!ztest || test.ZTST == 1)) {
      st.span = ztest ? &span_fill<true> : &span_fill<false>;
      // Whole pages of a sprite are filled at once when the frame and depth pages are apart.
      st.fill_frame = st.fast_fb;
      st.fill_depth = ztest && st.fast_zb != 0 ? 1 : 0;
      bool apart = true;
      if (st.fill_frame != 0 && st.fill_depth != 0) {
        uint32_t flo, fhi, zlo, zhi;
        const uint32_t mx = static_cast<uint32_t>(st.scax1);
        const uint32_t my = static_cast<uint32_t>(st.scay1);
        gs_buffer_word_range(*st.frame_swizzle, st.frame_base, st.frame.FBW, mx, my, flo, fhi);
        gs_buffer_word_range(*st.zbuf_swizzle, st.zbuf_base, st.frame.FBW, mx, my, zlo, zhi);
        apart = fhi <= zlo || zhi <= flo;
      }
      st.fill_pages = (st.frame_bits == 32 && (st.fill_depth == 0 || st.zbuf_bits == 32) &&
                       st.scanmsk < 2 && apart)
                          ? 1
                          : 0;
      return;
    }
    // The library's textured case has a four-pixel kernel where the processor allows.
    if (tex == tex_bilinear && stq && repeat && ztest && st.fast_fb != 0 && st.fast_mask == 0 &&
        st.frame_bits == 32 && t.tcc == 1 && t.tfx <= 1) {
      const bool modulated = gouraud && t.tfx == 0;
      if (GsSpanFunction kernel = gs_pixel_avx2_kernel(st, modulated, false)) {
        st.span = kernel;
        // The texture copy's kernel groups pixels differently, which only shows when the frame
        // and depth overlap: it needs them apart.
        uint32_t flo, fhi, zlo, zhi;
        const uint32_t mx = static_cast<uint32_t>(st.scax1);
        const uint32_t my = static_cast<uint32_t>(st.scay1);
        gs_buffer_word_range(*st.frame_swizzle, st.frame_base, st.frame.FBW, mx, my, flo, fhi);
        gs_buffer_word_range(*st.zbuf_swizzle, st.zbuf_base, st.frame.FBW, mx, my, zlo, zhi);
        if (fhi <= zlo || zhi <= flo) {
          st.span_cached = gs_pixel_avx2_kernel(st, modulated, true);
        }
        return;
      }
    }
    switch (tex) {
      case tex_none:
        st.span = pick_fast_gouraud<tex_none, false>(gouraud, ztest, false);
        break;
      case tex_nearest:
        st.span = pick_fast_stq<tex_nearest>(stq, gouraud, ztest, repeat);
        break;
      default:
        st.span = pick_fast_stq<tex_bilinear>(stq, gouraud, ztest, repeat);
        break;
    }
    return;
  }
  switch (tex) {
    case tex_none:
      st.span = pick_general_gouraud<tex_none, false>(gouraud);
      break;
    case tex_nearest:
      st.span = pick_general_stq<tex_nearest>(stq, gouraud);
      break;
    case tex_bilinear:
      st.span = pick_general_stq<tex_bilinear>(stq, gouraud);
      break;
    default:
      st.span = pick_general_stq<tex_lod>(stq, gouraud);
      break;
  }
}
