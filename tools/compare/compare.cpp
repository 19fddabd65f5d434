#include "tools/compare/compare.h"

#include <algorithm>

#include "tools/compare/fault_names.h"
#include "tools/compare/kiln_render.h"
#include "tools/compare/mesa_child.h"
#include "tools/compare/scenes/gallery.h"

const std::vector<int> compare_demo_test_frames = {0, 1, 250, 499, 750, 1500};

CompareThresholds compare_demo_thresholds()
{
    return CompareThresholds{0.0, 99.0};
}

unsigned compare_demo_faults()
{
    return compare_fault_shift | compare_fault_swap_rb | compare_fault_nearest | compare_fault_depth_reversed;
}

namespace {

std::vector<std::string> mesa_arguments(const CompareRequest &request)
{
    std::vector<std::string> args;
    if (!request.scene.empty()) {
        args = {"--scene", request.scene};
    } else {
        std::string frames;
        for (int f : request.demo_frames)
            frames += (frames.empty() ? "" : ",") + std::to_string(f);
        args = {"--demo-frames", frames};
    }
    for (unsigned bit = 1; bit <= compare_fault_depth_equal; bit <<= 1) {
        if ((request.faults & bit) && (bit & COMPARE_MESA_FAULTS)) {
            args.push_back("--fault");
            args.push_back(fault_describe(bit));
        }
    }
    if (request.opengl_rules)
        args.push_back("--opengl-rules");
    return args;
}

} // namespace

bool compare_run(const CompareRequest &request, std::vector<CompareResult> *results, std::string *error)
{
    results->clear();
    std::vector<RgbaImage> ours;
    CompareThresholds thresholds = compare_demo_thresholds();
    std::vector<std::string> names;
    if (!request.scene.empty()) {
        const GalleryScene *scene = gallery_find(request.scene.c_str());
        if (!scene) {
            *error = "no scene called '" + request.scene + "' (--list shows them)";
            return false;
        }
        thresholds = CompareThresholds{scene->max_off_share, scene->min_psnr};
        ours.emplace_back();
        if (!kiln_render_scene(*scene, &ours.back(), error))
            return false;
        names.push_back(request.scene);
    } else {
        if (request.demo_frames.empty()) {
            *error = "no scene or demo frame given";
            return false;
        }
        if (!kiln_render_has_demo()) {
            *error = "this build has no demo";
            return false;
        }
        if (!kiln_render_demo(request.demo_frames, &ours, error))
            return false;
        std::vector<int> sorted = request.demo_frames;
        std::sort(sorted.begin(), sorted.end());
        for (int f : sorted)
            names.push_back("demo-frame-" + std::to_string(f));
    }

    std::vector<RgbaImage> reference;
    const std::string mesa = request.mesa_path.empty() ? mesa_child_default_path() : request.mesa_path;
    if (!mesa_child_render(mesa, mesa_arguments(request), ours.size(), &reference, error))
        return false;

    for (size_t k = 0; k < ours.size(); ++k) {
        CompareResult result;
        result.name = names[k];
        result.ours = std::move(ours[k]);
        result.reference = std::move(reference[k]);
        if (result.ours.width != result.reference.width || result.ours.height != result.reference.height) {
            *error = result.name + ": Kiln drew " + std::to_string(result.ours.width) + "x" +
                     std::to_string(result.ours.height) + ", Mesa " + std::to_string(result.reference.width) + "x" +
                     std::to_string(result.reference.height);
            return false;
        }
        fault_apply_to_picture(request.faults, &result.ours);
        result.figures = compare_figures(result.ours, result.reference, request.tolerance);
        result.thresholds = thresholds;
        result.within = compare_within(result.figures, thresholds);
        results->push_back(std::move(result));
    }
    return true;
}
