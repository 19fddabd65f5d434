// The demo's window: SDL2, paced at the console's field rate.
#pragma once

#include <chrono>
#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

struct DemoWindow {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    int texture_width = 0;
    int texture_height = 0;
    std::chrono::nanoseconds field_period{20000000};
    std::chrono::steady_clock::time_point next_field{};
};

// Opens the window (50 Hz for PAL, 59.94 Hz for NTSC); false with a message on failure.
bool demo_window_open(DemoWindow &w, bool pal);
// Shows one RGBA picture and waits for the next field; false when the user asked to quit.
bool demo_window_show(DemoWindow &w, const uint8_t *rgba, int width, int height);
void demo_window_close(DemoWindow &w);
