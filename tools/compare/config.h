// The context both renderers draw the gallery into: the demo's PAL configuration.
#pragma once

#include <cstring>

#include "tools/compare/scenes/gallery.h"

// Works on Kiln's GLContext and on the Mesa shim's, which share the configuration fields.
template <class Context>
void compare_configure(Context *ctx)
{
    std::memset(ctx, 0, sizeof *ctx);
    ctx->width = GALLERY_WIDTH;
    ctx->height = GALLERY_HEIGHT;
    ctx->color_bits = 32;
    ctx->buffer_count = 2;
    ctx->depth_bits = 32;
    ctx->video_interlace = 0;
    ctx->video_mode = 3; // PAL
    ctx->video_field_mode = 1;
    ctx->offset_x = 1024;
    ctx->offset_y = 1024;
}
