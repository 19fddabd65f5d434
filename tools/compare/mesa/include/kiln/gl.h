/*
 * Kiln's own entry points for a program built against Mesa: the configuration part of GLContext
 * and the context and swap calls, supplied by the comparison shim. A program written for Kiln
 * compiles against this header unchanged and draws through Mesa instead.
 */
#ifndef KILN_COMPARE_MESA_KILN_GL_H
#define KILN_COMPARE_MESA_KILN_GL_H

#include <stdint.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include "kiln/vecmath.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Only the configuration is read: a context of width x height with a depth buffer. */
typedef struct GLContext {
    int32_t width;
    int32_t height;
    int32_t color_bits;
    int32_t buffer_count;
    int32_t depth_bits;
    int32_t video_interlace;
    int32_t video_mode;
    int32_t video_field_mode;
    int32_t offset_x;
    int32_t offset_y;
} GLContext;

/* Creates and makes current a Mesa context of the configured size. 1 on success, 0 if refused. */
int create_context(GLContext *ctx);
void destroy_context(void);
/* Finishes drawing and keeps the picture (see mesa_shim.h). */
void swap_buffers(void);
void kiln_swap_buffers(void);
void set_capability(GLenum cap, GLubyte value);

#ifdef __cplusplus
}
#endif

#endif
