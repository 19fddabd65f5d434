#include "gl/context.h"

#include <cstring>

#include "gl/defaults.h"
#include "gs/display.h"

GLContext *current_context = nullptr;

int create_context(GLContext *ctx)
{
    if (ctx == nullptr)
        return 0;
    // Made current before any check: a refused record stays current.
    current_context = ctx;
    if (ctx->width == 0 || ctx->height == 0 || ctx->color_bits == 0)
        return 0;
    if (ctx->buffer_count == 0 || ctx->buffer_count >= 3)
        return 0;

    std::memset(ctx->vertex_positions, 0, sizeof ctx->vertex_positions);
    std::memset(ctx->vertex_colors, 0, sizeof ctx->vertex_colors);
    std::memset(ctx->vertex_texcoords, 0, sizeof ctx->vertex_texcoords);
    ctx->vertex_count = 0;

    // Bring-up refuses unsupported formats and buffer counts, and then any geometry the GS cannot
    // show or memory cannot hold, all before it touches the hardware (see display_bringup).
    if (display_bringup() != 1)
        return 0;
    reset_state();
    return 1;
}

void destroy_context()
{
    // The display keeps its last picture; only the collected vertices are discarded.
    current_context->vertex_count = 0;
}
