// The demo: one rendering context, a fixed scene and a camera flying a closed path.
#pragma once

#include <cstdint>

#include "kiln/gl.h"

// The demo's one rendering context.
extern GLContext demo_context;
// Index of the camera path entry for the next frame.
extern uint32_t frame_counter;
// The name most recently produced by glGenTextures.
extern uint32_t demo_texture_name;

// Configures the context for this console's region (PAL or NTSC) and creates it.
void demo_setup_context();
// One-time GL set-up: shading, depth test, projection, scene descriptors.
void demo_init_gl();
// Fills the scene object and image descriptors from the built-in data.
void demo_setup_scene();
// Makes the image the texture for the next primitive (uploaded again before every object).
void upload_scene_texture(int32_t width, int32_t height, const uint8_t *pixels);
// Draws one frame and shows it.
void demo_draw_frame();

// The console kernel library's remote-call set-up (a no-op on the simulated console).
void demo_sif_init_rpc(int mode);
