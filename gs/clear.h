// Clears: one flat, untextured sprite over the whole window, with TEST_1 chosen so that only the
// wanted buffers are written; TEST_1 and PRMODE are restored from their shadows afterwards.
#pragma once

// Clears the colour buffer FRAME_1 selects to (r, g, b), components in [0, 1]; alpha 0x80.
void clear_color_buffer(float r, float g, float b);
// Clears the depth buffer to 0, the farthest depth.
void clear_depth_buffer();
// Clears colour and depth in one sprite.
void clear_color_and_depth(float r, float g, float b);
