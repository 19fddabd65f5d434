// Vertex transform and primitive emission.
//
// Window coordinates: X = int((x + 1) * (W div 2) + Vx + 0.5) + OX and
// Y = H - int((y + 1) * (Hv div 2) + Vy + 0.5) + OY (GL's y grows upward, the GS's downward),
// sent as 12.4 fixed point with the fraction 0. Z: larger is nearer; z = -1..1 maps onto D..0
// through zi = z * float(D) + 0.5, Z = D - zi, so the near half of the range all gets D.
#include "gl/emit.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "gl/context.h"
#include "gs/packet.h"
#include "gs/registers.h"
#include "vecmath/vecmath_inline.h"

namespace {

// What the GS's vertex queue holds of the primitive in progress. Library-global like the packet
// buffers, because a primitive split over several batches (at the full vertex arrays, or at a
// glFlush once it has been split) must stay in step: which vertices were undrawable, where a
// list's group stands, a loop's first vertex, and the vertices of a quad not yet complete.
// Reset at glBegin and at every PRIM write; never outlives the primitive it describes.
struct EmitVertex {
    uint64_t st;
    uint64_t rgbaq;
    uint64_t xyz; // X, Y (12.4) and Z, saturated into their fields
    uint32_t ok;  // 1 when the GS can draw the vertex
};

struct EmitHistory {
    int32_t phase;      // lists: place in the current group; strips, fans, loops: vertices sent, up to 2
    uint32_t bad;       // bit k: the vertex k places back in the queue is undrawable (bit 0 the latest)
    uint32_t centre_bad; // fans and polygons: the centre is undrawable
    int32_t held_count; // quads: vertices of the quad in progress; quad strips: 0 or 1
    EmitVertex first;   // line loops: the first vertex, resent to close the loop
    EmitVertex held[3]; // vertices held back until their quad is complete
};

EmitHistory emit_history;

// How each OpenGL mode is assembled from GS primitives.
enum class EmitKind {
    points,         // GS points
    lines,          // GS lines
    line_strip,     // GS line strip
    line_loop,      // GS line strip, closed at glEnd
    triangles,      // GS triangles
    triangle_strip, // GS triangle strip; also quad strips, whose order already is one
    triangle_fan,   // GS triangle fan; also polygons
    quads,          // GS triangles, two per quad
    quad_strip,     // GS triangle strip, each quad sent once complete
};

struct ModeInfo {
    int32_t prim_type;
    EmitKind kind;
};

// Indexed by the OpenGL primitive mode, GL_POINTS (0) to GL_POLYGON (9).
constexpr ModeInfo emit_modes[] = {
    {gs_prim_point, EmitKind::points},
    {gs_prim_line, EmitKind::lines},
    {gs_prim_line_strip, EmitKind::line_loop},
    {gs_prim_line_strip, EmitKind::line_strip},
    {gs_prim_triangle, EmitKind::triangles},
    {gs_prim_triangle_strip, EmitKind::triangle_strip},
    {gs_prim_triangle_fan, EmitKind::triangle_fan},
    {gs_prim_triangle, EmitKind::quads},
    {gs_prim_triangle_strip, EmitKind::quad_strip},
    {gs_prim_triangle_fan, EmitKind::triangle_fan},
};
constexpr uint32_t emit_mode_count = sizeof emit_modes / sizeof emit_modes[0];

// The GS primitive coordinate range, in whole pixels.
constexpr int32_t emit_coord_max = 4095;
// Window coordinates at or beyond this are far outside the GS range; only floats inside it are
// converted to integers, so every conversion is well defined.
constexpr float emit_float_limit = 16777216.0f;
// Offsets are held within this: any vertex they would move into the GS range lies within
// emit_float_limit of it, so clamping them changes no drawable vertex and keeps the integer sums
// from overflowing.
constexpr int64_t emit_offset_limit = int64_t{1} << 30;

// Four floats or four 32-bit integers, one lane per component, as the vector unit works on them.
typedef float EmitFloat4 __attribute__((vector_size(16)));
typedef int32_t EmitInt4 __attribute__((vector_size(16)));

inline EmitFloat4 emit_load(const Vector4 &v)
{
    EmitFloat4 r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}

// Per-batch constants of the window mapping and colour packing, laid out by lane: x, y, z, w.
struct EmitFrame {
    EmitFloat4 add_one;    // (1, 1, 0, 0): x + 1, y + 1
    EmitFloat4 scale;      // (W div 2, Hv div 2, D as a float, 0)
    EmitFloat4 origin;     // (Vx, Vy, 0, 0)
    EmitFloat4 sign;       // (1, -1, 1, 1): Y counts down from H, so its integer part is subtracted
    EmitInt4 offset;       // (OX, H + OY, 0, 0), held within emit_offset_limit
    EmitFloat4 color_scale; // (rgb, rgb, rgb, 128): rgb is 255, or 128 when the GS modulates
    EmitFloat4 depth_limit; // D rounded to a float, in every lane
    int64_t depth_max;     // low 32 bits of D
};

// a > b ? a : b and a < b ? a : b, lane by lane: NaN in a gives b. SSE's MAXPS and MINPS are
// exactly these, which the compiler does not always see for itself.
inline EmitFloat4 emit_max(EmitFloat4 a, EmitFloat4 b)
{
#if defined(__SSE__)
    return __builtin_ia32_maxps(a, b);
#else
    return a > b ? a : b;
#endif
}

inline EmitFloat4 emit_min(EmitFloat4 a, EmitFloat4 b)
{
#if defined(__SSE__)
    return __builtin_ia32_minps(a, b);
#else
    return a < b ? a : b;
#endif
}

// |a| lane by lane: the sign bits cleared.
inline EmitFloat4 emit_abs(EmitFloat4 a)
{
    const EmitInt4 magnitude = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    EmitInt4 bits;
    std::memcpy(&bits, &a, sizeof bits);
    bits &= magnitude;
    std::memcpy(&a, &bits, sizeof a);
    return a;
}

inline int64_t emit_clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

EmitFrame emit_frame(const GLContext *ctx)
{
    EmitFrame f;
    f.add_one = EmitFloat4{1.0f, 1.0f, 0.0f, 0.0f};
    const float zs = static_cast<float>(ctx->depth_max);
    f.depth_limit = EmitFloat4{zs, zs, zs, zs};
    f.scale = EmitFloat4{static_cast<float>(ctx->viewport_width / 2), static_cast<float>(ctx->viewport_height / 2),
                         zs, 0.0f};
    f.origin = EmitFloat4{static_cast<float>(ctx->viewport_x), static_cast<float>(ctx->viewport_y), 0.0f, 0.0f};
    f.sign = EmitFloat4{1.0f, -1.0f, 1.0f, 1.0f};
    const int64_t ox = emit_clamp64(ctx->offset_x, -emit_offset_limit, emit_offset_limit);
    const int64_t hy = emit_clamp64(int64_t{ctx->height} + ctx->offset_y, -emit_offset_limit, emit_offset_limit);
    f.offset = EmitInt4{static_cast<int32_t>(ox), static_cast<int32_t>(hy), 0, 0};
    const bool modulate = ctx->texture_2d_enabled == 1 && ctx->texture_env_mode == GL_MODULATE;
    const float rgb = modulate ? 128.0f : 255.0f;
    f.color_scale = EmitFloat4{rgb, rgb, rgb, 128.0f};
    f.depth_max = static_cast<int64_t>(ctx->depth_max & 0xFFFFFFFFu);
    return f;
}

// R, G, B, A = int(c * scale + 0.5) after clamping c to [0, 1] (NaN to 0), packed into 32 bits.
inline uint32_t emit_pack_color(const EmitFrame &f, const Vector4 &c)
{
    const EmitFloat4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const EmitFloat4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    const EmitFloat4 half = {0.5f, 0.5f, 0.5f, 0.5f};
    EmitFloat4 col = emit_load(c);
    col = emit_min(emit_max(col, zero), one); // NaN to 0
    const EmitInt4 rgba = __builtin_convertvector(col * f.color_scale + half, EmitInt4);
    return static_cast<uint32_t>(gs_rgbaq(static_cast<uint32_t>(rgba[0]), static_cast<uint32_t>(rgba[1]),
                                          static_cast<uint32_t>(rgba[2]), static_cast<uint32_t>(rgba[3]), 0));
}

// The last colour packed: vertices of one colour, the usual case, are packed once.
struct EmitColorCache {
    uint64_t key[2]; // the colour's bits
    uint32_t rgba;
};

inline uint32_t emit_color(const EmitFrame &f, EmitColorCache &cache, const Vector4 &c)
{
    uint64_t key[2];
    std::memcpy(key, &c, sizeof key);
    if (((key[0] ^ cache.key[0]) | (key[1] ^ cache.key[1])) != 0) {
        cache.key[0] = key[0];
        cache.key[1] = key[1];
        cache.rgba = emit_pack_color(f, c);
    }
    return cache.rgba;
}

// A coordinate of a vertex the GS cannot draw, saturated into 0..4095: the integer clamped when
// its window coordinate could be converted, else the side the float lies on (NaN to 0).
inline uint32_t emit_saturate(int32_t value, int32_t converted, float window)
{
    if (converted == 0)
        return window > 0.0f ? static_cast<uint32_t>(emit_coord_max) : 0u;
    return static_cast<uint32_t>(value < 0 ? 0 : (value > emit_coord_max ? emit_coord_max : value));
}

// Packs one vertex: p the divided position (w as divide_positions leaves it), c the colour, t the
// divided texture coordinates.
//   X = int((x + 1) * (W div 2) + Vx + 0.5) + OX, Y = H - int((y + 1) * (Hv div 2) + Vy + 0.5) + OY;
//   zi = z * float(D) + 0.5 as an integer, saturated at 0 and D, Z = D - zi.
// Each lane does exactly the scalar operations in that order, so the results are bit for bit
// those of the formulas; the lanes only do several of them at once.
inline EmitVertex emit_pack(const EmitFrame &f, EmitColorCache &cache, const Vector4 &p, const Vector4 &c,
                            const Vector4 &t)
{
    const EmitFloat4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const EmitFloat4 half = {0.5f, 0.5f, 0.5f, 0.5f};
    const EmitFloat4 limit = {emit_float_limit, emit_float_limit, emit_float_limit, emit_float_limit};

    // Lanes: window x, window y, depth, unused. z + 0 and + 0 leave the depth lane's value as it is.
    const EmitFloat4 window = ((emit_load(p) + f.add_one) * f.scale + f.origin) + half;
    const EmitInt4 converted = emit_abs(window) < limit; // false for NaN
    const EmitFloat4 guarded = converted ? window * f.sign : zero;
    // A lane that could not be converted becomes -1, outside the range.
    const EmitInt4 xy = (__builtin_convertvector(guarded, EmitInt4) + f.offset) | ~converted;
    uint32_t x = static_cast<uint32_t>(xy[0]);
    uint32_t y = static_cast<uint32_t>(xy[1]);
    uint32_t w_bits;
    std::memcpy(&w_bits, &p.w, sizeof w_bits);
    const bool ok = ((x | y) & ~static_cast<uint32_t>(emit_coord_max)) == 0 && w_bits == 0x3F800000u; // w == 1.0
    if (!ok) [[unlikely]] {
        x = emit_saturate(xy[0], converted[0], window[0]);
        y = emit_saturate(xy[1], converted[1], -window[1]);
    }

    // Saturating at D sends depth beyond the far plane to the farthest value instead of wrapping.
    // (Clamped in lanes: the compiler turns that into selects, where scalar code could branch on
    // the sign of the depth.)
    const EmitFloat4 depth = emit_min(emit_max(window, zero), f.depth_limit); // NaN to 0
    int64_t zi = static_cast<int64_t>(depth[2]);
    zi = zi < f.depth_max ? zi : f.depth_max;
    const uint32_t z = static_cast<uint32_t>(f.depth_max - zi);

    EmitVertex v;
    v.xyz = gs_xyz(x << 4, y << 4, z);
    std::memcpy(&v.st, &t, sizeof v.st); // s in bits 0-31, t in 32-63
    v.rgbaq = emit_color(f, cache, c) | static_cast<uint64_t>(std::bit_cast<uint32_t>(t.w)) << 32;
    v.ok = ok ? 1u : 0u;
    return v;
}

// Where emission writes in the VertexPacket, kept in registers across a batch and stored back
// into the packet record before anything else touches it.
struct EmitCursor {
    int64_t index;      // next free 64-bit word of the buffer
    int64_t fast_limit; // below it a vertex's three entries leave the packet short of its capacity
};

EmitCursor emit_cursor_open()
{
    return EmitCursor{vertex_packet.write_index, 2 * (vertex_packet_capacity - 2)};
}

void emit_cursor_close(const EmitCursor &c)
{
    vertex_packet.write_index = c.index;
    vertex_packet.qword_count = c.index / 2;
    vertex_packet.entry_count = c.index / 2 - 1;
}

// The three writes through vertex_packet_write, for a vertex during which the packet fills: the
// automatic send falls on exactly the entry it would for single appends.
// Takes and returns the cursor's index, so that the cursor itself can stay in registers.
[[gnu::noinline]] int64_t emit_put_splitting(int64_t index, uint64_t st, uint64_t rgbaq, uint64_t xyz,
                                             uint64_t xyz_reg)
{
    emit_cursor_close(EmitCursor{index, 0});
    vertex_packet_write(st, gs_reg_st);
    vertex_packet_write(rgbaq, gs_reg_rgbaq);
    vertex_packet_write(xyz, xyz_reg);
    return vertex_packet.write_index;
}

// Appends a vertex's ST, RGBAQ and XYZ2/XYZ3 writes.
[[gnu::always_inline]] inline void emit_put(EmitCursor &c, const EmitVertex &v, uint64_t xyz_reg)
{
    if (c.index < c.fast_limit) [[likely]] {
        uint64_t *w = vertex_packet.buffer + c.index;
        w[0] = v.st;
        w[1] = gs_reg_st;
        w[2] = v.rgbaq;
        w[3] = gs_reg_rgbaq;
        w[4] = v.xyz;
        w[5] = xyz_reg;
        c.index += 6;
        return;
    }
    c.index = emit_put_splitting(c.index, v.st, v.rgbaq, v.xyz, xyz_reg);
}

// XYZ2 kicks the drawing of the primitive the vertex completes; XYZ3 queues it without one.
inline uint64_t emit_xyz_reg(uint32_t bad) { return bad ? gs_reg_xyz3 : gs_reg_xyz2; }

// Feeds one vertex of a primitive of the given kind to the GS, keeping h in step with its queue.
template <EmitKind Kind>
[[gnu::always_inline]] inline void emit_assemble(EmitHistory &h, EmitCursor &out, const EmitVertex &v)
{
    const uint32_t bad = v.ok ^ 1u;
    if constexpr (Kind == EmitKind::points) {
        emit_put(out, v, emit_xyz_reg(bad));
    } else if constexpr (Kind == EmitKind::lines || Kind == EmitKind::triangles) {
        // Only the group's last vertex completes a primitive; the others are sent with XYZ2.
        constexpr int32_t last = Kind == EmitKind::lines ? 1 : 2;
        h.bad = (h.phase == 0 ? 0u : h.bad) | bad;
        const bool completes = h.phase == last;
        emit_put(out, v, emit_xyz_reg(completes ? h.bad : 0u));
        h.phase = completes ? 0 : h.phase + 1;
    } else if constexpr (Kind == EmitKind::line_strip || Kind == EmitKind::line_loop) {
        if constexpr (Kind == EmitKind::line_loop) {
            if (h.phase == 0)
                h.first = v;
        }
        const uint32_t segment_bad = (h.bad & 1u) | bad;
        emit_put(out, v, h.phase == 0 ? gs_reg_xyz2 : emit_xyz_reg(segment_bad));
        h.bad = bad;
        h.phase = h.phase < 2 ? h.phase + 1 : 2;
    } else if constexpr (Kind == EmitKind::triangle_strip || Kind == EmitKind::triangle_fan) {
        if constexpr (Kind == EmitKind::triangle_fan) {
            if (h.phase == 0)
                h.centre_bad = bad;
        }
        const uint32_t shared_bad = Kind == EmitKind::triangle_fan ? (h.bad & 1u) | h.centre_bad : h.bad & 3u;
        emit_put(out, v, h.phase < 2 ? gs_reg_xyz2 : emit_xyz_reg(shared_bad | bad));
        h.bad = (h.bad << 1 | bad) & 3u;
        h.phase = h.phase < 2 ? h.phase + 1 : 2;
    } else if constexpr (Kind == EmitKind::quads) {
        // Quad a, b, c, d as the triangles (a, b, d) and (b, c, d): both end on d, whose colour a
        // flat-shaded quad takes, as in OpenGL.
        if (h.held_count < 3) {
            h.held[h.held_count++] = v;
            return;
        }
        const EmitVertex &a = h.held[0];
        const EmitVertex &b = h.held[1];
        const EmitVertex &c = h.held[2];
        const uint64_t reg = emit_xyz_reg((a.ok & b.ok & c.ok & v.ok) ^ 1u);
        emit_put(out, a, gs_reg_xyz2);
        emit_put(out, b, gs_reg_xyz2);
        emit_put(out, v, reg);
        emit_put(out, b, gs_reg_xyz2);
        emit_put(out, c, gs_reg_xyz2);
        emit_put(out, v, reg);
        h.held_count = 0;
    } else if constexpr (Kind == EmitKind::quad_strip) {
        // The first two vertices open the strip; after them each pair completes a quad and is
        // sent only then, so that a quad with an undrawable corner loses both its triangles and
        // an odd last vertex is never drawn.
        if (h.phase < 2) {
            emit_put(out, v, gs_reg_xyz2);
            h.bad = (h.bad << 1 | bad) & 3u;
            ++h.phase;
            return;
        }
        if (h.held_count == 0) {
            h.held[0] = v;
            h.held_count = 1;
            return;
        }
        const EmitVertex &c = h.held[0];
        const uint64_t reg = emit_xyz_reg(h.bad | (c.ok ^ 1u) | bad);
        emit_put(out, c, reg);
        emit_put(out, v, reg);
        h.bad = (c.ok ^ 1u) << 1 | bad;
        h.held_count = 0;
    }
}

template <EmitKind Kind>
void emit_run(const GLContext *ctx, const EmitFrame &f)
{
    EmitHistory h = emit_history;
    EmitCursor out = emit_cursor_open();
    const uint32_t n = ctx->vertex_count;
    EmitColorCache cache;
    std::memcpy(cache.key, &ctx->vertex_colors[0], sizeof cache.key);
    cache.rgba = emit_pack_color(f, ctx->vertex_colors[0]);
    for (uint32_t i = 0; i < n; ++i)
        emit_assemble<Kind>(h, out, emit_pack(f, cache, ctx->vertex_positions[i], ctx->vertex_colors[i],
                                              ctx->vertex_texcoords[i]));
    emit_cursor_close(out);
    emit_history = h;
}

// Resends a line loop's first vertex, closing the loop, when it has at least two vertices.
void emit_close_loop()
{
    EmitHistory &h = emit_history;
    if (h.phase < 2)
        return;
    EmitCursor out = emit_cursor_open();
    emit_put(out, h.first, emit_xyz_reg((h.bad & 1u) | (h.first.ok ^ 1u)));
    emit_cursor_close(out);
    h.bad = h.first.ok ^ 1u;
}

const ModeInfo *emit_mode(const GLContext *ctx)
{
    const uint32_t mode = static_cast<uint32_t>(ctx->primitive_mode);
    return mode < emit_mode_count ? &emit_modes[mode] : nullptr;
}

void emit_batch(bool ends)
{
    const GLContext *ctx = current_context;
    const ModeInfo *m = emit_mode(ctx);
    if (m == nullptr)
        return;
    if (ctx->primitive_continued == 0) {
        vertex_packet_write(static_cast<uint64_t>(m->prim_type), gs_reg_prim);
        emit_history_reset();
    }
    const EmitFrame f = emit_frame(ctx);
    switch (m->kind) {
    case EmitKind::points: emit_run<EmitKind::points>(ctx, f); break;
    case EmitKind::lines: emit_run<EmitKind::lines>(ctx, f); break;
    case EmitKind::line_strip: emit_run<EmitKind::line_strip>(ctx, f); break;
    case EmitKind::line_loop: emit_run<EmitKind::line_loop>(ctx, f); break;
    case EmitKind::triangles: emit_run<EmitKind::triangles>(ctx, f); break;
    case EmitKind::triangle_strip: emit_run<EmitKind::triangle_strip>(ctx, f); break;
    case EmitKind::triangle_fan: emit_run<EmitKind::triangle_fan>(ctx, f); break;
    case EmitKind::quads: emit_run<EmitKind::quads>(ctx, f); break;
    case EmitKind::quad_strip: emit_run<EmitKind::quad_strip>(ctx, f); break;
    }
    if (ends && m->kind == EmitKind::line_loop)
        emit_close_loop();
    vertex_packet_submit();
}

// The transform passes, then emission.
bool emit_transform(const GLContext *ctx)
{
    if (ctx->primitive_mode == -1 || ctx->vertex_count == 0 || emit_mode(ctx) == nullptr)
        return false;
    apply_modelview();
    apply_projection();
    divide_texcoords();
    divide_positions();
    return true;
}

} // namespace

int32_t emit_gs_prim_type(int32_t mode)
{
    const uint32_t m = static_cast<uint32_t>(mode);
    return m < emit_mode_count ? emit_modes[m].prim_type : -1;
}

void emit_history_reset() { emit_history = EmitHistory{}; }

void apply_modelview()
{
    GLContext *ctx = current_context;
    // A local copy: the compiler then knows the stores to the positions cannot change it.
    const Matrix4 m = ctx->modelview_stack[ctx->modelview_depth];
    const uint32_t n = ctx->vertex_count;
    for (uint32_t i = 0; i < n; ++i)
        vec_apply_matrix_inline(&ctx->vertex_positions[i], &m, &ctx->vertex_positions[i]);
}

void apply_projection()
{
    GLContext *ctx = current_context;
    const Matrix4 m = ctx->projection_stack[ctx->projection_depth];
    const uint32_t n = ctx->vertex_count;
    for (uint32_t i = 0; i < n; ++i)
        vec_apply_matrix_inline(&ctx->vertex_positions[i], &m, &ctx->vertex_positions[i]);
}

// Both divisions take their reciprocals four vertices at a time: one vector division gives the same
// four values as four scalar ones, and the divider is the slowest unit the passes use.
inline EmitFloat4 emit_reciprocal_w(const Vector4 *p)
{
    const EmitFloat4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    const EmitFloat4 w = {p[0].w, p[1].w, p[2].w, p[3].w};
    return one / w;
}

inline void emit_store(Vector4 &out, EmitFloat4 v) { std::memcpy(&out, &v, sizeof out); }

void divide_texcoords()
{
    GLContext *ctx = current_context;
    const uint32_t n = ctx->vertex_count;
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const EmitFloat4 r = emit_reciprocal_w(&ctx->vertex_positions[i]);
        for (uint32_t k = 0; k < 4; ++k)
            emit_store(ctx->vertex_texcoords[i + k], emit_load(ctx->vertex_texcoords[i + k]) * r[k]);
    }
    for (; i < n; ++i)
        vec_div_scalar_inline(&ctx->vertex_texcoords[i], &ctx->vertex_texcoords[i], ctx->vertex_positions[i].w);
}

// 1.0 when the division gave a position emission can use: clip w > 0 and finite, z finite after it.
inline float emit_divisible(float w, float z)
{
    uint32_t z_bits;
    std::memcpy(&z_bits, &z, sizeof z_bits);
    const bool finite_z = (z_bits & 0x7F800000u) != 0x7F800000u;
    return w > 0.0f && w <= 3.40282347e38f && finite_z ? 1.0f : 0.0f; // false for a NaN w too
}

void divide_positions()
{
    GLContext *ctx = current_context;
    const uint32_t n = ctx->vertex_count;
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const EmitFloat4 r = emit_reciprocal_w(&ctx->vertex_positions[i]);
        for (uint32_t k = 0; k < 4; ++k) {
            Vector4 &p = ctx->vertex_positions[i + k];
            const float w = p.w;
            EmitFloat4 q = emit_load(p) * r[k];
            q[3] = emit_divisible(w, q[2]);
            emit_store(p, q);
        }
    }
    for (; i < n; ++i) {
        Vector4 &p = ctx->vertex_positions[i];
        const float w = p.w;
        vec_div_scalar_xyz_inline(&p, &p, w);
        p.w = emit_divisible(w, p.z);
    }
}

void emit_vertices() { emit_batch(false); }

void flush_vertices()
{
    if (emit_transform(current_context))
        emit_batch(false);
}

void flush_vertices_at_end()
{
    const GLContext *ctx = current_context;
    if (emit_transform(ctx)) {
        emit_batch(true);
    } else if (ctx->vertex_count == 0 && emit_mode(ctx) != nullptr &&
               emit_mode(ctx)->kind == EmitKind::line_loop && emit_history.phase >= 2) {
        // The loop's last vertex went out in an earlier batch; only the closing segment is left.
        emit_close_loop();
        vertex_packet_submit();
    }
    // An incomplete quad is never drawn.
    emit_history.held_count = 0;
}
