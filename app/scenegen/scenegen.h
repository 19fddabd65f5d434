// kiln_scenegen: builds the demo's scene (meshes, images, camera path) and writes it as C++ source.
//
// Everything here must come out bit-identical on every build machine, so the generator uses only
// IEEE double arithmetic in a fixed order (no fused multiply-add), square roots, and its own sine,
// cosine and random numbers instead of the platform's.
#ifndef KILN_SCENEGEN_H
#define KILN_SCENEGEN_H

#include <cstdint>
#include <string>
#include <vector>

// One vertex as the demo stores it: world position, then texture coordinates.
struct GenVertex {
    float x, y, z, s, t;
};

// A 256 x 256 RGBA8 image, rows top to bottom (row 0 is t = 0).
struct GenImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// A camera-to-world pose, 16 floats, column-major.
struct GenPose {
    float m[16];
};

struct GenScene {
    std::vector<GenVertex> ground;
    std::vector<GenVertex> building;
    GenImage ground_image;
    GenImage building_image;
    std::vector<GenPose> camera_path;
};

// --- deterministic arithmetic (scenegen_math.cpp) ---
double scenegen_sin(double x);
double scenegen_cos(double x);
double scenegen_atan2(double y, double x);
// Hash of a lattice point and a seed to [0, 1).
double scenegen_hash01(int32_t x, int32_t y, uint32_t seed);
// Smooth value noise at (x, y) in lattice units, result in [0, 1).
double scenegen_value_noise(double x, double y, uint32_t seed);
// Sum of `octaves` value-noise layers, each twice the frequency and half the weight; in [0, 1).
double scenegen_fractal_noise(double x, double y, int octaves, uint32_t seed);

// Sequential generator (xorshift32 with a fixed seed) for per-feature variation.
struct GenRandom {
    uint32_t state;
};
uint32_t scenegen_random_next(GenRandom *r);
// Uniform in [lo, hi).
double scenegen_random_range(GenRandom *r, double lo, double hi);

// --- content ---
std::vector<GenVertex> scenegen_ground_mesh();   // mesh.cpp
std::vector<GenVertex> scenegen_building_mesh(); // mesh.cpp
GenImage scenegen_ground_image();                // image.cpp
GenImage scenegen_building_image();              // image.cpp
std::vector<GenPose> scenegen_camera_path();     // path.cpp

// --- output (emit.cpp) ---
// The whole generated translation unit for `scene`.
std::string scenegen_source(const GenScene &scene);

#endif
