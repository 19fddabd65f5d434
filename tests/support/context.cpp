#include "tests/support/context.h"

#include <cstring>

namespace {
alignas(16) GLContext context_record;
} // namespace

ContextConfig demo_config(TestRegion region)
{
    const bool pal = region == TestRegion::pal;
    return ContextConfig{512, pal ? 256 : 224, 32, 2, 32, 0, pal ? 3 : 2, 1, 1024, 1024};
}

GLContext &test_context() { return context_record; }

int create_test_context(const ContextConfig &config)
{
    std::memset(&context_record, 0, sizeof context_record);
    context_record.width = config.width;
    context_record.height = config.height;
    context_record.color_bits = config.color_bits;
    context_record.buffer_count = config.buffer_count;
    context_record.depth_bits = config.depth_bits;
    context_record.video_interlace = config.video_interlace;
    context_record.video_mode = config.video_mode;
    context_record.video_field_mode = config.video_field_mode;
    context_record.offset_x = config.offset_x;
    context_record.offset_y = config.offset_y;
    return create_context(&context_record);
}

int create_test_context(TestRegion region) { return create_test_context(demo_config(region)); }
