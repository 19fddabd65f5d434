// Draw buffer (FRAME_1), display buffer (DISPFB2), vertical sync and swap.
#pragma once

// Points FRAME_1 at colour buffer index. Sends nothing for an unsupported color_bits. Does not
// change draw_buffer_index: callers do.
void select_draw_buffer(int index);
// Points read circuit 2 (DISPFB2) at colour buffer index. Writes nothing for an unsupported
// color_bits. Does not change display_buffer_index: callers do.
void select_display_buffer(int index);
// Returns at the next vertical sync: clears a latched VSINT, then polls CSR until it is set again.
void wait_vsync();
