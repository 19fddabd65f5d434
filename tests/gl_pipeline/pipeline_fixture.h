// A hand-built context, as the state defaults leave it, and a decoder for the vertex stream the
// pipeline sends (PRIM writes and ST, RGBAQ, XYZ2/XYZ3 triples).
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "gl/context.h"
#include "kiln/gl.h"

// One step of the decoded stream: a PRIM write or a vertex.
struct StreamItem {
    bool is_prim = false;
    uint64_t prim = 0;
    uint64_t st = 0;
    uint64_t rgbaq = 0;
    uint64_t xyz = 0;
    uint64_t xyz_reg = 0; // 0x05 XYZ2 (drawing kick) or 0x0D XYZ3 (no kick)

    uint32_t x() const { return static_cast<uint32_t>(xyz & 0xFFFF) / 16; }
    uint32_t y() const { return static_cast<uint32_t>((xyz >> 16) & 0xFFFF) / 16; }
    uint32_t x_field() const { return static_cast<uint32_t>(xyz & 0xFFFF); }
    uint32_t y_field() const { return static_cast<uint32_t>((xyz >> 16) & 0xFFFF); }
    uint32_t z() const { return static_cast<uint32_t>(xyz >> 32); }
    uint32_t r() const { return static_cast<uint32_t>(rgbaq & 0xFF); }
    uint32_t g() const { return static_cast<uint32_t>((rgbaq >> 8) & 0xFF); }
    uint32_t b() const { return static_cast<uint32_t>((rgbaq >> 16) & 0xFF); }
    uint32_t a() const { return static_cast<uint32_t>((rgbaq >> 24) & 0xFF); }
    float q() const { return std::bit_cast<float>(static_cast<uint32_t>(rgbaq >> 32)); }
    float s() const { return std::bit_cast<float>(static_cast<uint32_t>(st)); }
    float t() const { return std::bit_cast<float>(static_cast<uint32_t>(st >> 32)); }
    bool kick() const { return xyz_reg == 0x05; }
};

inline constexpr uint64_t reg_xyz2 = 0x05;
inline constexpr uint64_t reg_xyz3 = 0x0D;

// The recorded A+D writes as a stream; a write out of the expected order fails the test.
std::vector<StreamItem> recorded_stream();
// Only the vertices of the stream.
std::vector<StreamItem> recorded_vertices();
// Number of PRIM writes in the stream.
size_t recorded_prim_count();

// Each test starts from a zero-filled context set up as the defaults leave it (viewport
// 0, 0, 512, 256, height 256, offsets 1024, 32-bit depth, identity matrices, no primitive yet,
// colour 1, 1, 1, 1, texture coordinates 0, 0, 0, 1, GL_MODULATE, smooth shading), with the
// recorder running.
class PipelineTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    GLContext &ctx();
};
