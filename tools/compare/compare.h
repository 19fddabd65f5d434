// One comparison: the same program drawn by Kiln and by Mesa, the figures and the verdict.
#pragma once

#include <string>
#include <vector>

#include "tools/compare/image.h"
#include "tools/compare/metrics.h"

struct CompareRequest {
    std::string scene;            // a gallery scene, or
    std::vector<int> demo_frames; // demo frames, counted from 0 (drawn in one run)
    unsigned faults = 0;          // CompareFault bits
    bool opengl_rules = false;    // Mesa keeps OpenGL's sampling, clamp and decal rules
    int tolerance = compare_default_tolerance;
    std::string mesa_path; // kiln-compare-mesa; empty: mesa_child_default_path()
};

struct CompareResult {
    std::string name; // the scene, or "demo-frame-N"
    RgbaImage ours;
    RgbaImage reference;
    CompareFigures figures;
    CompareThresholds thresholds;
    bool within = false;
};

// The demo frames the tests compare.
extern const std::vector<int> compare_demo_test_frames;
// The agreement a demo frame must reach: its own for the frames the tests compare, a looser
// one that holds along the whole camera path for the others.
CompareThresholds compare_demo_thresholds(int frame);

// Renders both ways and compares: one result per scene or demo frame asked for. False, with a
// message in *error, for an unknown scene or when either side cannot draw.
bool compare_run(const CompareRequest &request, std::vector<CompareResult> *results, std::string *error);
