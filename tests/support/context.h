// Test fixture: one static, 16-byte aligned GLContext, configured and created the way the demo
// does it (zero-filled first, then the ten configuration fields, then create_context).
#pragma once

#include <cstdint>

#include "kiln/gl.h"

enum class TestRegion { pal, ntsc };

// The ten configuration fields the application writes before create_context.
struct ContextConfig {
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
};

// The demo's configuration: 512 x 256 (PAL, video mode 3) or 512 x 224 (NTSC, mode 2), 32-bit
// colour and depth, two buffers, non-interlaced frame mode, offsets 1024.
ContextConfig demo_config(TestRegion region);

// The one record the tests create contexts in.
GLContext &test_context();

// Zero-fills test_context(), writes the configuration into it and returns create_context's result.
int create_test_context(const ContextConfig &config);
int create_test_context(TestRegion region = TestRegion::pal);
