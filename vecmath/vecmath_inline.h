// Inline definitions of the vector and matrix routines the library itself uses.
//
// The geometry pipeline runs vec_apply_matrix and vec_div_scalar* once per vertex, so it includes
// this header and calls the *_inline forms, which the compiler can fold into its batch loops; the
// extern "C" entry points in vector.cpp and matrix.cpp are thin wrappers around the same code, so
// both paths give the same bits.
//
// Every routine reads all of its input into locals before it writes, so the output may be the same
// record as an input. The arithmetic follows a fixed order (sums left to right, one reciprocal then
// products); the library is built with -ffp-contract=off so that no multiply-add is fused, which
// would round differently from the vector unit.
//
// Division by zero is left to IEEE arithmetic here (infinities and NaNs); the vector unit
// saturates instead. The float-to-integer conversions below saturate like the unit does.
//
// An R5900 build using VU0 macro mode would define KILN_VECMATH_VU0 to 1 and supply these same
// routines from vecmath/vu0_inline.h (and the extern "C" ones from vecmath/vu0.cpp); the portable
// definitions stay the reference the tests check.
#ifndef KILN_VECMATH_VECMATH_INLINE_H
#define KILN_VECMATH_VECMATH_INLINE_H

#include <kiln/vecmath.h>

#include <cfloat>
#include <cstdint>

// Excess precision (x87) would round intermediate results differently from single precision.
static_assert(FLT_EVAL_METHOD == 0, "vecmath needs float arithmetic evaluated in float (use SSE on x86)");

#ifndef KILN_VECMATH_VU0
#define KILN_VECMATH_VU0 0
#endif

#if KILN_VECMATH_VU0
#include "vecmath/vu0_inline.h"
#else

// r = 1/s once, then four products.
static inline void vec_div_scalar_inline(Vector4 *out, const Vector4 *v, float s)
{
    const float r = 1.0f / s;
    const float x = v->x * r;
    const float y = v->y * r;
    const float z = v->z * r;
    const float w = v->w * r;
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
}

// r = 1/s; x, y, z multiplied, w copied.
static inline void vec_div_scalar_xyz_inline(Vector4 *out, const Vector4 *v, float s)
{
    const float r = 1.0f / s;
    const float x = v->x * r;
    const float y = v->y * r;
    const float z = v->z * r;
    const float w = v->w;
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
}

// out = ((M.col0*v.x + M.col1*v.y) + M.col2*v.z) + M.col3*v.w, lane by lane.
static inline void vec_apply_matrix_inline(Vector4 *out, const Matrix4 *m, const Vector4 *v)
{
    const float *c = m->m;
    const float x = v->x;
    const float y = v->y;
    const float z = v->z;
    const float w = v->w;
    const float rx = ((c[0] * x + c[4] * y) + c[8] * z) + c[12] * w;
    const float ry = ((c[1] * x + c[5] * y) + c[9] * z) + c[13] * w;
    const float rz = ((c[2] * x + c[6] * y) + c[10] * z) + c[14] * w;
    const float rw = ((c[3] * x + c[7] * y) + c[11] * z) + c[15] * w;
    out->x = rx;
    out->y = ry;
    out->z = rz;
    out->w = rw;
}

static inline void mat_unit_inline(Matrix4 *out)
{
    for (int i = 0; i < 16; ++i)
        out->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The whole matrix goes through a local, so out == in is fine.
static inline void mat_copy_inline(Matrix4 *out, const Matrix4 *in)
{
    const Matrix4 tmp = *in;
    *out = tmp;
}

// A is read once for all four columns; column j of B is read before column j of out is written,
// so out may be A, B or both.
static inline void mat_mul_inline(Matrix4 *out, const Matrix4 *a, const Matrix4 *b)
{
    float ac[16];
    for (int i = 0; i < 16; ++i)
        ac[i] = a->m[i];
    for (int j = 0; j < 4; ++j) {
        const float bx = b->m[4 * j + 0];
        const float by = b->m[4 * j + 1];
        const float bz = b->m[4 * j + 2];
        const float bw = b->m[4 * j + 3];
        float col[4];
        for (int i = 0; i < 4; ++i)
            col[i] = ((ac[i] * bx + ac[4 + i] * by) + ac[8 + i] * bz) + ac[12 + i] * bw;
        for (int i = 0; i < 4; ++i)
            out->m[4 * j + i] = col[i];
    }
}

// Rotation part transposed (w of columns 0-2 forced to 0), translation rotated back and negated;
// column 3's w is copied from in. Exact only for an orthonormal rotation with row 3 = (0, 0, 0, 1).
static inline void mat_inverse_rigid_inline(Matrix4 *out, const Matrix4 *in)
{
    float r[12];
    for (int i = 0; i < 12; ++i)
        r[i] = in->m[i];
    const float tx = in->m[12];
    const float ty = in->m[13];
    const float tz = in->m[14];
    const float tw = in->m[15];
    float t[16];
    for (int k = 0; k < 3; ++k) {
        t[4 * k + 0] = r[0 + k];
        t[4 * k + 1] = r[4 + k];
        t[4 * k + 2] = r[8 + k];
        t[4 * k + 3] = 0.0f;
    }
    for (int i = 0; i < 3; ++i)
        t[12 + i] = -((t[0 + i] * tx + t[4 + i] * ty) + t[8 + i] * tz);
    t[15] = tw;
    for (int i = 0; i < 16; ++i)
        out->m[i] = t[i];
}

// Adds t.xyz to column 3 only; whatever row 3 holds is left alone.
static inline void mat_translate_inline(Matrix4 *out, const Matrix4 *in, const Vector4 *t)
{
    const float tx = t->x;
    const float ty = t->y;
    const float tz = t->z;
    Matrix4 tmp = *in;
    tmp.m[12] = tmp.m[12] + tx;
    tmp.m[13] = tmp.m[13] + ty;
    tmp.m[14] = tmp.m[14] + tz;
    *out = tmp;
}

#endif // KILN_VECMATH_VU0

// Four floats written with one 16-byte store. A later 16-byte load of the same place (glVertex
// copying the current colour and texture coordinates) is then forwarded from that store, where
// four 4-byte stores would make it wait until they reach the cache. out needs no alignment.
typedef float VecFloat4 __attribute__((vector_size(16)));

static inline void vec_store4_inline(void *out, float x, float y, float z, float w)
{
    const VecFloat4 v = {x, y, z, w};
    __builtin_memcpy(out, &v, sizeof v);
}

// Float to int32, fraction discarded, saturating like the vector unit's conversion: values at or
// beyond the int32 range give INT32_MAX / INT32_MIN (a plain cast would be undefined there).
// NaN gives 0: the unit has no NaN, and the operations that produce one here (0 * inf from a
// division by zero, inf - inf) give 0 on it.
static inline int32_t vec_float_to_int_saturate(float f)
{
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    if (f != f)
        return 0;
    return static_cast<int32_t>(f);
}

#endif
