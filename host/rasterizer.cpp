// Coverage: which pixels a point, line, triangle or sprite covers, and the attributes at each span.
//
// Pixels are sampled at integer coordinates in primitive space after XYOFFSET. Triangles take rows
// from ceil(y_top) up to but excluding ceil(y_bottom), and on each row the pixels from ceil(x_left)
// up to but excluding ceil(x_right); edge positions are computed exactly in integers, so the rule
// holds for every edge. Sprites cover [ceil(x0), ceil(x1)) × [ceil(y0), ceil(y1)).
#include "host/gs.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// n / d rounded toward zero, for d > 0; in 32 bits when both fit, which is several times faster
// than a 64-bit division on many processors.
int64_t trunc_div(int64_t n, int64_t d) {
  if (n == static_cast<int32_t>(n) && d == static_cast<int32_t>(d)) {
    return static_cast<int32_t>(n) / static_cast<int32_t>(d);
  }
  return n / d;
}

// Ceiling and floor of n / d for d > 0.
int64_t ceil_div(int64_t n, int64_t d) {
  int64_t q = n / d;
  if (q * d < n) {
    q++;
  }
  return q;
}

int64_t floor_div(int64_t n, int64_t d) {
  int64_t q = n / d;
  if (q * d > n) {
    q--;
  }
  return q;
}

// Value to 16 fraction bits, rounded; far-out values (and NaN) are clamped first so nothing overflows.
int64_t to_fixed(double v, double limit) {
  if (!(v > -limit)) {
    v = -limit;
  }
  if (v > limit) {
    v = limit;
  }
  const double scaled = v * 65536.0 + 0.5;
  const int64_t i = static_cast<int64_t>(scaled);
  return i - static_cast<int64_t>(static_cast<double>(i) > scaled);  // floor, without a branch
}

constexpr double value_limit = 1099511627776.0;  // 2^40
constexpr double step_limit = 17179869184.0;     // 2^34 a pixel

double clamp_double(double v, double limit) {
  if (!(v > -limit)) {
    return -limit;
  }
  return v > limit ? limit : v;
}

// A vertex in pixel-space 12.4 after XYOFFSET.
struct Point {
  int32_t x, y;
};

Point to_point(const GsDrawSetup &st, const GsVertex &v) {
  return {v.x - st.ofx, v.y - st.ofy};
}

bool row_drawn(const GsDrawSetup &st, int32_t y) {
  // SCANMSK 2 skips even rows, 3 odd rows.
  return st.scanmsk < 2 || (static_cast<uint32_t>(y) & 1u) != (st.scanmsk & 1u);
}

// Attribute channels of a vertex, in the order the planes keep them.
enum Channel { ch_r, ch_g, ch_b, ch_a, ch_z, ch_f, ch_s, ch_t, ch_q, ch_u, ch_v, ch_count };

void vertex_channels(const GsVertex &v, double out[ch_count]) {
  out[ch_r] = static_cast<double>(v.rgba & 0xFF);
  out[ch_g] = static_cast<double>((v.rgba >> 8) & 0xFF);
  out[ch_b] = static_cast<double>((v.rgba >> 16) & 0xFF);
  out[ch_a] = static_cast<double>(v.rgba >> 24);
  out[ch_z] = static_cast<double>(v.z);
  out[ch_f] = static_cast<double>(v.f);
  out[ch_s] = static_cast<double>(v.s);
  out[ch_t] = static_cast<double>(v.t);
  out[ch_q] = static_cast<double>(v.q);
  out[ch_u] = static_cast<double>(v.u);
  out[ch_v] = static_cast<double>(v.v);
}

// A step to 16 fraction bits; a channel without gradient steps by 0, which is what to_fixed gives.
int64_t step_fixed(double step) { return step == 0.0 ? 0 : to_fixed(step, step_limit); }

// A span's steps per pixel, for the channels in use (the rest 0).
void span_steps(GsSpan &sp, const double step[ch_count], bool gouraud, const bool used[ch_count]) {
  if (gouraud) {
    sp.dr = step_fixed(step[ch_r]);
    sp.dg = step_fixed(step[ch_g]);
    sp.db = step_fixed(step[ch_b]);
    sp.da = step_fixed(step[ch_a]);
  }
  sp.dz = step_fixed(step[ch_z]);
  if (used[ch_f]) {
    sp.df = step_fixed(step[ch_f]);
  }
  if (used[ch_q]) {
    sp.ds = clamp_double(step[ch_s], step_limit);
    sp.dt = clamp_double(step[ch_t], step_limit);
    sp.dq = clamp_double(step[ch_q], step_limit);
  }
  if (used[ch_u]) {
    sp.du = step_fixed(step[ch_u]);
    sp.dv = step_fixed(step[ch_v]);
  }
}

// Calls f(channel, field) for each fixed-point channel of a span (S, T and Q are doubles).
template <typename F>
void each_fixed_channel(GsSpan &sp, F f) {
  f(ch_r, sp.r);
  f(ch_g, sp.g);
  f(ch_b, sp.b);
  f(ch_a, sp.a);
  f(ch_z, sp.z);
  f(ch_f, sp.f);
  f(ch_u, sp.u);
  f(ch_v, sp.v);
}

// The prototype row's values: the flat colour, and the fixed-point channels that do not vary.
// Their vertex values are 32-bit whole numbers, for which to_fixed is exactly a shift. The
// varying channels are left for row_values.
void prototype_values(GsSpan &sp, const double value[ch_count], bool gouraud, uint32_t flat_rgba,
                      const bool vary[ch_count], const bool used[ch_count]) {
  each_fixed_channel(sp, [&](int c, int64_t &field) {
    if (used[c] && !vary[c]) {
      field = static_cast<int64_t>(value[c]) * 65536;
    }
  });
  if (!gouraud) {
    sp.r = static_cast<int64_t>(flat_rgba & 0xFF) << 16;
    sp.g = static_cast<int64_t>((flat_rgba >> 8) & 0xFF) << 16;
    sp.b = static_cast<int64_t>((flat_rgba >> 16) & 0xFF) << 16;
    sp.a = static_cast<int64_t>(flat_rgba >> 24) << 16;
  }
}

// The channels a triangle's rows compute: the fixed-point ones with a gradient, listed once per
// triangle so that each row visits only those, and whether S, T and Q vary.
struct RowPlanes {
  int count;
  int channel[8];
  int64_t GsSpan::*field[8];
  bool stq, q;
};

RowPlanes row_planes(const bool vary[ch_count]) {
  static constexpr int fixed[8] = {ch_r, ch_g, ch_b, ch_a, ch_z, ch_f, ch_u, ch_v};
  static constexpr int64_t GsSpan::*fields[8] = {&GsSpan::r, &GsSpan::g, &GsSpan::b, &GsSpan::a,
                                                 &GsSpan::z, &GsSpan::f, &GsSpan::u, &GsSpan::v};
  RowPlanes rp{};
  for (int k = 0; k < 8; k++) {
    if (vary[fixed[k]]) {
      rp.channel[rp.count] = fixed[k];
      rp.field[rp.count] = fields[k];
      rp.count++;
    }
  }
  rp.stq = vary[ch_s];
  rp.q = vary[ch_q];
  return rp;
}

// A triangle row's values at its first pixel (px, py from the top vertex) for the channels that
// vary; the others keep the prototype's.
void row_values(GsSpan &sp, const double a0[ch_count], const double ddx[ch_count],
                const double ddy[ch_count], double px, double py, const RowPlanes &rp) {
  const auto plane = [&](int c) { return a0[c] + ddx[c] * px + ddy[c] * py; };
  for (int k = 0; k < rp.count; k++) {
    sp.*rp.field[k] = to_fixed(plane(rp.channel[k]), value_limit);
  }
  if (rp.stq) {
    sp.s = clamp_double(plane(ch_s), value_limit);
    sp.t = clamp_double(plane(ch_t), value_limit);
  }
  if (rp.q) {
    sp.q = clamp_double(plane(ch_q), value_limit);
  }
}

// Fills a span's attributes from values at its first pixel and steps per pixel.
void fill_span(GsSpan &sp, const double value[ch_count], const double step[ch_count], bool gouraud,
               uint32_t flat_rgba) {
  if (gouraud) {
    sp.r = to_fixed(value[ch_r], value_limit);
    sp.g = to_fixed(value[ch_g], value_limit);
    sp.b = to_fixed(value[ch_b], value_limit);
    sp.a = to_fixed(value[ch_a], value_limit);
    sp.dr = to_fixed(step[ch_r], step_limit);
    sp.dg = to_fixed(step[ch_g], step_limit);
    sp.db = to_fixed(step[ch_b], step_limit);
    sp.da = to_fixed(step[ch_a], step_limit);
  } else {
    sp.r = static_cast<int64_t>(flat_rgba & 0xFF) << 16;
    sp.g = static_cast<int64_t>((flat_rgba >> 8) & 0xFF) << 16;
    sp.b = static_cast<int64_t>((flat_rgba >> 16) & 0xFF) << 16;
    sp.a = static_cast<int64_t>(flat_rgba >> 24) << 16;
    sp.dr = sp.dg = sp.db = sp.da = 0;
  }
  sp.z = to_fixed(value[ch_z], value_limit);
  sp.dz = to_fixed(step[ch_z], step_limit);
  sp.f = to_fixed(value[ch_f], value_limit);
  sp.df = to_fixed(step[ch_f], step_limit);
  sp.s = clamp_double(value[ch_s], value_limit);
  sp.t = clamp_double(value[ch_t], value_limit);
  sp.q = clamp_double(value[ch_q], value_limit);
  sp.ds = clamp_double(step[ch_s], step_limit);
  sp.dt = clamp_double(step[ch_t], step_limit);
  sp.dq = clamp_double(step[ch_q], step_limit);
  // UV are texels in 10.4: the span keeps 1/16 texels with 16 more fraction bits.
  sp.u = to_fixed(value[ch_u], value_limit);
  sp.v = to_fixed(value[ch_v], value_limit);
  sp.du = to_fixed(step[ch_u], step_limit);
  sp.dv = to_fixed(step[ch_v], step_limit);
}

// A single pixel with the given attributes.
void emit_pixel(GsState &gs, const GsDrawSetup &st, int32_t x, int32_t y,
                const double value[ch_count], uint32_t flat_rgba, bool gouraud) {
  if (x < st.scax0 || x > st.scax1 || y < st.scay0 || y > st.scay1 || !row_drawn(st, y)) {
    return;
  }
  static constexpr double no_step[ch_count] = {};
  GsSpan sp;
  sp.y = y;
  sp.x0 = x;
  sp.x1 = x + 1;
  fill_span(sp, value, no_step, gouraud, flat_rgba);
  st.span(gs, st, sp);
}

// Spans are drawn in bands of 8 rows, one page column (64 pixels) at a time: the GS arrangement
// puts a whole row of 512 pixels into a handful of cache sets, so plain scanline order would keep
// evicting the lines it is about to reuse.
struct SpanBand {
  GsSpan rows[8];
  int count;
  // Rows [0, ready) already hold *proto's steps and unused channels (triangles); rows a
  // primitive fills completely need no proto (ready 8).
  int ready;
  const GsSpan *proto;
  GsSpanFunction span;
  // Columns [skip_x0, skip_x1) of rows [skip_y0, skip_y1) are already drawn (whole pages).
  int32_t skip_x0, skip_x1, skip_y0, skip_y1;
};

void band_start(SpanBand &band, GsSpanFunction span, const GsSpan *proto) {
  band.count = 0;
  band.ready = proto != nullptr ? 0 : 8;
  band.proto = proto;
  band.span = span;
  band.skip_x0 = band.skip_x1 = band.skip_y0 = band.skip_y1 = 0;
}

// Where a row started before band_flush moved it on: S, T and Q are computed from there, as one
// step of k pixels, so that they come out as they would for a copy of the row.
struct SpanOrigin {
  int32_t x0;
  double s, t, q;
};

// Moves a span's attributes on to pixel x0, as x0 − origin.x0 steps from the origin would.
// Integer channels move by the difference (the same sum); S, T and Q come from the origin.
void advance_span(GsSpan &sp, const SpanOrigin &origin, int32_t x0) {
  const int32_t k = x0 - sp.x0;
  sp.r += sp.dr * k;
  sp.g += sp.dg * k;
  sp.b += sp.db * k;
  sp.a += sp.da * k;
  sp.z += sp.dz * k;
  sp.f += sp.df * k;
  sp.u += sp.du * k;
  sp.v += sp.dv * k;
  const int32_t n = x0 - origin.x0;
  sp.s = origin.s + sp.ds * n;
  sp.t = origin.t + sp.dt * n;
  sp.q = origin.q + sp.dq * n;
  sp.x0 = x0;
}

// Asks the cache for the blocks of a buffer that pixels [lo, hi) of the band's 64-pixel column at
// cx lie in: the block order inside a page defeats the hardware prefetchers.
void prefetch_blocks(const GsState &gs, const GsSwizzle &sw, uint32_t base, uint32_t width,
                     int32_t cx, int32_t band_y, int32_t lo, int32_t hi) {
  const uint32_t x = static_cast<uint32_t>(cx);
  const uint32_t y = static_cast<uint32_t>(band_y);
  const uint32_t row = base + (y / sw.page_height) * width * sw.units_per_page +
                       sw.row_offset[y % sw.page_height] + (x >> 6) * sw.units_per_page;
  const uint32_t block_width = sw.bits_per_pixel == 16 ? 16 : 8;
  const uint32_t unit_shift = sw.bits_per_pixel == 16 ? 1 : 2;
  const uint32_t first = lo > cx ? static_cast<uint32_t>(lo - cx) & ~(block_width - 1) : 0;
  const uint32_t end = hi < cx + 64 ? static_cast<uint32_t>(hi - cx) : 64;
  for (uint32_t bx = first; bx < end; bx += block_width) {
    const uint32_t unit = (row + sw.column_offset[bx]) & sw.unit_mask;
    const uint8_t *block = gs.local_memory + (static_cast<size_t>(unit) << unit_shift);
    for (int line = 0; line < 256; line += 64) {
      __builtin_prefetch(block + line, 1, 3);
    }
  }
}

void prefetch_column(const GsState &gs, const GsDrawSetup &st, int32_t cx, int32_t band_y,
                     int32_t lo, int32_t hi) {
  if (st.fast_fb != 0 || st.prim.ABE != 0) {
    prefetch_blocks(gs, *st.frame_swizzle, st.frame_base, st.frame.FBW, cx, band_y, lo, hi);
  }
  if (st.test.ZTE != 0) {
    prefetch_blocks(gs, *st.zbuf_swizzle, st.zbuf_base, st.frame.FBW, cx, band_y, lo, hi);
  }
}

void band_flush(GsState &gs, const GsDrawSetup &st, SpanBand &band) {
  if (band.count == 0) {
    return;
  }
  int32_t lo = band.rows[0].x0;
  int32_t hi = band.rows[0].x1;
  for (int i = 1; i < band.count; i++) {
    lo = band.rows[i].x0 < lo ? band.rows[i].x0 : lo;
    hi = band.rows[i].x1 > hi ? band.rows[i].x1 : hi;
  }
  const int32_t band_y = band.rows[0].y & ~7;
  const bool skipping = band_y >= band.skip_y0 && band_y < band.skip_y1;
  const GsSpanFunction span = band.span;
  // The texture copy's kernel runs only with frame, depth and texture apart, so its pixels come
  // out the same in any order: a band within four columns draws its rows whole, which saves
  // starting a row again in each column. Four columns of frame and depth still fit the cache
  // sets that the arrangement maps them to.
  const int32_t first_column = lo & ~63;
  if (span == st.span_cached && hi <= first_column + 256) {
    for (int32_t cx = first_column; cx < hi; cx += 64) {
      prefetch_column(gs, st, cx, band_y, lo, hi);
    }
    for (int i = 0; i < band.count; i++) {
      span(gs, st, band.rows[i]);
    }
    band.count = 0;
    return;
  }
  // Columns go left to right, so each row is drawn piece by piece and moved on in place; a band
  // inside one column never moves a row.
  SpanOrigin origin[8];
  if (hi > (lo & ~63) + 64) {
    for (int i = 0; i < band.count; i++) {
      const GsSpan &sp = band.rows[i];
      origin[i] = {sp.x0, sp.s, sp.t, sp.q};
    }
  }
  prefetch_column(gs, st, lo & ~63, band_y, lo, hi);
  for (int32_t cx = lo & ~63; cx < hi; cx += 64) {
    if (skipping && cx >= band.skip_x0 && cx < band.skip_x1) {
      continue;
    }
    if (cx + 64 < hi) {
      prefetch_column(gs, st, cx + 64, band_y, lo, hi);
    }
    for (int i = 0; i < band.count; i++) {
      GsSpan &sp = band.rows[i];
      const int32_t x0 = sp.x0 > cx ? sp.x0 : cx;
      const int32_t x1 = sp.x1 < cx + 64 ? sp.x1 : cx + 64;
      if (x0 >= x1) {
        continue;
      }
      if (x0 != sp.x0) {
        advance_span(sp, origin[i], x0);
      }
      if (x1 == sp.x1) {
        span(gs, st, sp);  // the rest of the row lies in this column
        continue;
      }
      const int32_t end = sp.x1;
      sp.x1 = x1;
      span(gs, st, sp);
      sp.x1 = end;
    }
  }
  band.count = 0;
}

// Adds a row's span; a row in a new band draws the band before.
GsSpan &band_row(GsState &gs, const GsDrawSetup &st, SpanBand &band, int32_t y) {
  if (band.count != 0 && ((band.rows[0].y ^ y) & ~7) != 0) {
    band_flush(gs, st, band);
  }
  if (band.count == band.ready) {
    band.rows[band.ready++] = *band.proto;
  }
  return band.rows[band.count++];
}

// One 8 KiB page set to value in every word.
void fill_page(uint8_t *out, uint32_t value) {
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  for (uint32_t k = 0; k < 8192; k += 64) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k), v);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k + 16), v);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k + 32), v);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k + 48), v);
  }
#else
  const uint64_t pair = uint64_t{value} | (uint64_t{value} << 32);
  for (uint32_t k = 0; k < 8192; k += 8) {
    std::memcpy(out + k, &pair, 8);
  }
#endif
}

// Fills the 64 × 32 pages that a flat sprite covers completely, 2048 words each in any 32-bit
// arrangement.
void fill_pages_of(GsState &gs, uint32_t base, uint32_t width, uint32_t value, int32_t px0,
                   int32_t px1, int32_t py0, int32_t py1) {
  for (int32_t py = py0; py < py1; py++) {
    for (int32_t px = px0; px < px1; px++) {
      const uint32_t page = static_cast<uint32_t>(py) * width + static_cast<uint32_t>(px);
      const uint32_t word = (base + page * 2048u) & gs_local_memory_word_mask;
      fill_page(gs.local_memory + (static_cast<size_t>(word) << 2), value);
    }
  }
}

// The whole pages of a flat sprite, filled at once and marked as drawn in the band.
void fill_whole_pages(GsState &gs, const GsDrawSetup &st, const GsVertex &v1, int32_t x_begin,
                      int32_t x_end, int32_t y_begin, int32_t y_end, SpanBand &band) {
  const int32_t px0 = (x_begin + 63) >> 6;
  const int32_t px1 = x_end >> 6;
  const int32_t py0 = (y_begin + 31) >> 5;
  const int32_t py1 = y_end >> 5;
  if (px0 >= px1 || py0 >= py1) {
    return;
  }
  // What span_fill would write: the second vertex's colour and depth (sprites have no depth step).
  if (st.fill_frame != 0) {
    fill_pages_of(gs, st.frame_base, st.frame.FBW, v1.rgba, px0, px1, py0, py1);
  }
  if (st.fill_depth != 0) {
    fill_pages_of(gs, st.zbuf_base, st.frame.FBW, v1.z, px0, px1, py0, py1);
  }
  band.skip_x0 = px0 * 64;
  band.skip_x1 = px1 * 64;
  band.skip_y0 = py0 * 32;
  band.skip_y1 = py1 * 32;
}

// The pixel a point at p (12.4) lands on: floor(p + 0.5).
int32_t round_to_pixel(int32_t c) { return static_cast<int32_t>(floor_div(int64_t{c} + 8, 16)); }

// Edge a→b (a.y < b.y): ceil of its x, in pixels, row after row. On row y the edge is at
// n / d pixels with n = a.x·dy + (b.x − a.x)·(16y − a.y) and d = 16·dy; the walk keeps
// n = q·d + r with r in (−d, 0], so q is the ceiling, exactly as a division per row gives it.
struct EdgeWalk {
  int64_t q, r, d, step_q, step_r;
  void start(Point a, Point b, int32_t y) {
    const int64_t dy = int64_t{b.y} - a.y;
    const int64_t n = int64_t{a.x} * dy + (int64_t{b.x} - a.x) * (int64_t{y} * 16 - a.y);
    d = dy * 16;
    q = trunc_div(n, d);
    if (q * d < n) {
      q++;  // the ceiling
    }
    r = n - q * d;
    const int64_t s = (int64_t{b.x} - a.x) * 16;
    step_q = trunc_div(s, d);
    if (step_q * d > s) {
      step_q--;  // the floor
    }
    step_r = s - step_q * d;
  }
  void step() {
    q += step_q;
    r += step_r;
    if (r > 0) {
      q++;
      r -= d;
    }
  }
  int32_t x() const { return static_cast<int32_t>(q); }
};

}  // namespace

void gs_draw_point(GsState &gs, const GsDrawSetup &st, const GsVertex &v0) {
  const Point p = to_point(st, v0);
  double value[ch_count];
  vertex_channels(v0, value);
  emit_pixel(gs, st, round_to_pixel(p.x), round_to_pixel(p.y), value, v0.rgba, false);
  gs_texture_cache_note_writes(gs, st);
}

void gs_draw_line(GsState &gs, const GsDrawSetup &st, const GsVertex &v0, const GsVertex &v1) {
  const Point p0 = to_point(st, v0);
  const Point p1 = to_point(st, v1);
  const int32_t x0 = round_to_pixel(p0.x);
  const int32_t y0 = round_to_pixel(p0.y);
  const int32_t dx = round_to_pixel(p1.x) - x0;
  const int32_t dy = round_to_pixel(p1.y) - y0;
  const int32_t adx = dx < 0 ? -dx : dx;
  const int32_t ady = dy < 0 ? -dy : dy;
  const int32_t n = adx > ady ? adx : ady;
  if (n == 0) {
    return;  // both ends on one pixel: nothing to step
  }
  double a0[ch_count];
  double a1[ch_count];
  vertex_channels(v0, a0);
  vertex_channels(v1, a1);
  const bool gouraud = st.gouraud != 0;
  const bool x_major = adx >= ady;
  // The pixel at the second end is left for the next segment (a half-open line, so strips do not
  // draw shared vertices twice).
  for (int32_t i = 0; i < n; i++) {
    const int64_t minor_num = 2 * int64_t{i} * (x_major ? dy : dx) + n;
    const int32_t minor = static_cast<int32_t>(floor_div(minor_num, 2 * int64_t{n}));
    const int32_t x = x_major ? x0 + (dx < 0 ? -i : i) : x0 + minor;
    const int32_t y = x_major ? y0 + minor : y0 + (dy < 0 ? -i : i);
    const double t = static_cast<double>(i) / static_cast<double>(n);
    double value[ch_count];
    for (int c = 0; c < ch_count; c++) {
      value[c] = a0[c] + (a1[c] - a0[c]) * t;
    }
    emit_pixel(gs, st, x, y, value, v1.rgba, gouraud);
  }
  gs_texture_cache_note_writes(gs, st);
}

void gs_draw_triangle(GsState &gs, const GsDrawSetup &st, const GsVertex &v0, const GsVertex &v1,
                      const GsVertex &v2) {
  const GsVertex *v[3] = {&v0, &v1, &v2};
  Point p[3] = {to_point(st, v0), to_point(st, v1), to_point(st, v2)};
  // Sort top to bottom.
  for (int i = 0; i < 2; i++) {
    for (int j = 0; j < 2 - i; j++) {
      if (p[j + 1].y < p[j].y) {
        const Point tp = p[j];
        p[j] = p[j + 1];
        p[j + 1] = tp;
        const GsVertex *tv = v[j];
        v[j] = v[j + 1];
        v[j + 1] = tv;
      }
    }
  }
  const int64_t cross = (int64_t{p[1].x} - p[0].x) * (int64_t{p[2].y} - p[0].y) -
                        (int64_t{p[2].x} - p[0].x) * (int64_t{p[1].y} - p[0].y);
  if (cross == 0) {
    return;  // no area
  }
  int32_t y_begin = static_cast<int32_t>(ceil_div(p[0].y, 16));
  int32_t y_end = static_cast<int32_t>(ceil_div(p[2].y, 16)) - 1;  // inclusive
  if (y_begin < st.scay0) {
    y_begin = st.scay0;
  }
  if (y_end > st.scay1) {
    y_end = st.scay1;
  }
  if (y_begin > y_end) {
    return;
  }

  // Attribute planes: gradients per pixel, anchored at the top vertex, for the channels the span
  // function reads (the others stay 0 in the spans).
  const bool gouraud = st.gouraud != 0;
  const bool textured = st.prim.TME != 0;
  bool used[ch_count] = {};
  used[ch_r] = used[ch_g] = used[ch_b] = used[ch_a] = gouraud;
  used[ch_z] = true;
  used[ch_f] = st.prim.FGE != 0;
  used[ch_s] = used[ch_t] = textured && st.prim.FST == 0;
  used[ch_q] = textured;  // also the LOD of UV primitives
  used[ch_u] = used[ch_v] = textured && st.prim.FST != 0;
  double a[3][ch_count];
  for (int i = 0; i < 3; i++) {
    vertex_channels(*v[i], a[i]);
  }
  const double x0 = p[0].x / 16.0;
  const double y0 = p[0].y / 16.0;
  const double e1x = (p[1].x - p[0].x) / 16.0;
  const double e1y = (p[1].y - p[0].y) / 16.0;
  const double e2x = (p[2].x - p[0].x) / 16.0;
  const double e2y = (p[2].y - p[0].y) / 16.0;
  const double area = e1x * e2y - e2x * e1y;
  double ddx[ch_count] = {};
  double ddy[ch_count] = {};
  for (int c = 0; c < ch_count; c++) {
    if (used[c]) {
      const double d1 = a[1][c] - a[0][c];
      const double d2 = a[2][c] - a[0][c];
      ddx[c] = (d1 * e2y - d2 * e1y) / area;
      ddy[c] = (d2 * e1x - d1 * e2x) / area;
    }
  }
  const uint32_t flat_rgba = v2.rgba;  // flat shading takes the last vertex's colour
  // Steps are the same on every row, and so is a fixed-point channel without gradient: its plane
  // a + 0·px + 0·py is a itself. The prototype row holds both; the rest is computed per row.
  GsSpan proto{};
  span_steps(proto, ddx, gouraud, used);
  bool vary[ch_count] = {};
  for (int c = 0; c < ch_count; c++) {
    const bool floating = c == ch_s || c == ch_t || c == ch_q;
    vary[c] = used[c] && (floating || ddx[c] != 0.0 || ddy[c] != 0.0);
  }
  prototype_values(proto, a[0], gouraud, flat_rgba, vary, used);
  const RowPlanes planes = row_planes(vary);
  const bool long_edge_left = cross > 0;

  // Edges walk row by row; an edge without height is never asked for.
  EdgeWalk long_edge{};
  EdgeWalk upper{};
  EdgeWalk lower{};
  long_edge.start(p[0], p[2], y_begin);
  if (p[1].y > p[0].y) {
    upper.start(p[0], p[1], y_begin);
  }
  if (p[2].y > p[1].y) {
    lower.start(p[1], p[2], y_begin);
  }

  SpanBand band;
  band_start(band, gs_texture_cache_span(gs, st), &proto);
  for (int32_t y = y_begin; y <= y_end; y++) {
    if (y != y_begin) {
      long_edge.step();
      upper.step();
      lower.step();
    }
    if (!row_drawn(st, y)) {
      continue;
    }
    const int32_t x_long = long_edge.x();
    const int32_t x_short = int64_t{y} * 16 < p[1].y ? upper.x() : lower.x();
    int32_t xs = long_edge_left ? x_long : x_short;
    int32_t xe = long_edge_left ? x_short : x_long;
    if (xs < st.scax0) {
      xs = st.scax0;
    }
    if (xe > st.scax1 + 1) {
      xe = st.scax1 + 1;
    }
    if (xs >= xe) {
      continue;
    }
    GsSpan &sp = band_row(gs, st, band, y);
    sp.y = y;
    sp.x0 = xs;
    sp.x1 = xe;
    row_values(sp, a[0], ddx, ddy, xs - x0, y - y0, planes);
  }
  band_flush(gs, st, band);
  gs_texture_cache_note_writes(gs, st);
}

void gs_draw_sprite(GsState &gs, const GsDrawSetup &st, const GsVertex &v0, const GsVertex &v1) {
  const Point p0 = to_point(st, v0);
  const Point p1 = to_point(st, v1);
  const bool left0 = p0.x <= p1.x;
  const bool top0 = p0.y <= p1.y;
  const Point pl = left0 ? p0 : p1;
  const Point pr = left0 ? p1 : p0;
  const Point pt = top0 ? p0 : p1;
  const Point pb = top0 ? p1 : p0;
  int32_t x_begin = static_cast<int32_t>(ceil_div(pl.x, 16));
  int32_t x_end = static_cast<int32_t>(ceil_div(pr.x, 16));  // exclusive
  int32_t y_begin = static_cast<int32_t>(ceil_div(pt.y, 16));
  int32_t y_end = static_cast<int32_t>(ceil_div(pb.y, 16));  // exclusive
  if (x_begin < st.scax0) {
    x_begin = st.scax0;
  }
  if (x_end > st.scax1 + 1) {
    x_end = st.scax1 + 1;
  }
  if (y_begin < st.scay0) {
    y_begin = st.scay0;
  }
  if (y_end > st.scay1 + 1) {
    y_end = st.scay1 + 1;
  }
  if (x_begin >= x_end || y_begin >= y_end) {
    return;
  }

  // Colour, Z, fog and Q come from the second vertex; S, T (or U, V) run linearly across.
  double a0[ch_count];
  double a1[ch_count];
  vertex_channels(v0, a0);
  vertex_channels(v1, a1);
  const double *al = left0 ? a0 : a1;
  const double *ar = left0 ? a1 : a0;
  const double *at = top0 ? a0 : a1;
  const double *ab = top0 ? a1 : a0;
  const double width = (pr.x - pl.x) / 16.0;
  const double height = (pb.y - pt.y) / 16.0;
  const double ds = (ar[ch_s] - al[ch_s]) / width;
  const double du = (ar[ch_u] - al[ch_u]) / width;
  const double dt = (ab[ch_t] - at[ch_t]) / height;
  const double dv = (ab[ch_v] - at[ch_v]) / height;
  const double px = x_begin - pl.x / 16.0;

  double value[ch_count];
  double step[ch_count] = {};
  for (int c = 0; c < ch_count; c++) {
    value[c] = a1[c];
  }
  value[ch_s] = al[ch_s] + ds * px;
  value[ch_u] = al[ch_u] + du * px;
  step[ch_s] = ds;
  step[ch_u] = du;
  SpanBand band;
  band_start(band, gs_texture_cache_span(gs, st), nullptr);
  if (st.fill_pages != 0) {
    fill_whole_pages(gs, st, v1, x_begin, x_end, y_begin, y_end, band);
  }
  // Rows whose pixels all lie in filled pages have nothing left to draw.
  const bool rows_filled = x_begin >= band.skip_x0 && x_end <= band.skip_x1;
  for (int32_t y = y_begin; y < y_end; y++) {
    if (!row_drawn(st, y) || (rows_filled && y >= band.skip_y0 && y < band.skip_y1)) {
      continue;
    }
    const double py = y - pt.y / 16.0;
    value[ch_t] = at[ch_t] + dt * py;
    value[ch_v] = at[ch_v] + dv * py;
    GsSpan &sp = band_row(gs, st, band, y);
    sp.y = y;
    sp.x0 = x_begin;
    sp.x1 = x_end;
    fill_span(sp, value, step, false, v1.rgba);
  }
  band_flush(gs, st, band);
  gs_texture_cache_note_writes(gs, st);
}
