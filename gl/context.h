// The current context and the two rules every entry point applies: recording an error and the
// begin rule.
#pragma once

#include "kiln/gl.h"

// The library's one global: the context every entry point works on. Set only by create_context.
extern GLContext *current_context;

// Records code only if no error is pending; the first code sticks until glGetError reads it.
inline void gl_record_error(GLContext *ctx, int32_t code)
{
    if (ctx->pending_error == 0)
        ctx->pending_error = code;
}

// The begin rule: true (and GL_INVALID_OPERATION recorded) when called between glBegin and glEnd.
inline bool gl_refused_in_begin(GLContext *ctx)
{
    if (ctx->in_begin == 1) {
        gl_record_error(ctx, GL_INVALID_OPERATION);
        return true;
    }
    return false;
}
