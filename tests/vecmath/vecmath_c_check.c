/* The public vecmath header, compiled and linked as C. Exits non-zero on a wrong result. */
#include <kiln/vecmath.h>

#include <stdio.h>

static int check(int ok, const char *what)
{
    if (!ok)
        fprintf(stderr, "vecmath C check failed: %s\n", what);
    return ok ? 0 : 1;
}

int main(void)
{
    int failures = 0;
    Matrix4 m;
    Matrix4 inv;
    Vector4 t = {2.0f, -3.0f, 4.0f, 0.0f};
    Vector4 p = {1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 q;
    IntVector4 fixed;

    failures += check(sizeof(Vector4) == 16 && sizeof(IntVector4) == 16 && sizeof(Matrix4) == 64, "sizes");
    failures += check(_Alignof(Vector4) == 16 && _Alignof(Matrix4) == 16, "alignment");

    mat_unit(&m);
    mat_translate(&m, &m, &t);
    vec_apply_matrix(&q, &m, &p);
    failures += check(q.x == 3.0f && q.y == -2.0f && q.z == 5.0f && q.w == 1.0f, "translate and apply");

    mat_inverse_rigid(&inv, &m);
    mat_mul(&m, &m, &inv);
    failures += check(m.m[12] == 0.0f && m.m[13] == 0.0f && m.m[14] == 0.0f && m.m[15] == 1.0f, "inverse");

    vec_div_scalar_xyz(&q, &q, 2.0f);
    failures += check(q.x == 1.5f && q.w == 1.0f, "divide xyz");
    vec_float_to_fixed4(&fixed, &q);
    failures += check(fixed.x == 24 && fixed.y == -16 && fixed.w == 16, "fixed point");
    failures += check(clip_screen(&q) != 0, "clip");
    return failures == 0 ? 0 : 1;
}
