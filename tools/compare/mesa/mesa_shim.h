/* Control of the comparison shim from the Mesa renderer program. */
#ifndef KILN_COMPARE_MESA_SHIM_H
#define KILN_COMPARE_MESA_SHIM_H

#ifdef __cplusplus
extern "C" {
#endif

/* CompareFault bits applied to the calls the program makes (only the Mesa faults act here). */
void mesa_shim_set_faults(unsigned faults);
/* 1: draw by OpenGL's rules (pixel centres, GL_CLAMP, GL_DECAL) instead of the GS's (pixel
   corners, clamp to edge, replace). Set before create_context. */
void mesa_shim_set_opengl_rules(int opengl_rules);
/* The picture of the last swap_buffers: width x height RGBA rows, top to bottom, alpha 255; null
   before the first swap. */
const unsigned char *mesa_shim_picture(int *width, int *height);
/* How many times swap_buffers ran. */
unsigned mesa_shim_swap_count(void);
/* The reason create_context refused, or an empty string. */
const char *mesa_shim_error(void);

#ifdef __cplusplus
}
#endif

#endif
