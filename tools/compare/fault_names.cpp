#include "tools/compare/fault_names.h"

#include <cstring>
#include <utility>

namespace {

struct FaultName {
    unsigned fault;
    const char *name;
};

constexpr FaultName fault_table[] = {
    {compare_fault_shift, "shift"},
    {compare_fault_swap_rb, "swap-rb"},
    {compare_fault_nearest, "nearest"},
    {compare_fault_depth_reversed, "depth-reversed"},
    {compare_fault_depth_equal, "depth-equal"},
};

} // namespace

unsigned fault_from_name(const std::string &name)
{
    for (const FaultName &f : fault_table) {
        if (name == f.name)
            return f.fault;
    }
    return compare_fault_none;
}

std::string fault_name_list()
{
    std::string out;
    for (const FaultName &f : fault_table) {
        if (!out.empty())
            out += ", ";
        out += f.name;
    }
    return out;
}

std::string fault_describe(unsigned faults)
{
    std::string out;
    for (const FaultName &f : fault_table) {
        if (faults & f.fault) {
            if (!out.empty())
                out += "+";
            out += f.name;
        }
    }
    return out.empty() ? "none" : out;
}

void fault_apply_to_picture(unsigned faults, RgbaImage *image)
{
    if (faults & compare_fault_shift) {
        // One pixel to the right: every row moves over and its first pixel stays.
        for (int y = 0; y < image->height; ++y) {
            uint8_t *row = image_pixel(*image, 0, y);
            std::memmove(row + 4, row, 4 * static_cast<size_t>(image->width - 1));
        }
    }
    if (faults & compare_fault_swap_rb) {
        for (size_t p = 0; p + 3 < image->pixels.size(); p += 4)
            std::swap(image->pixels[p], image->pixels[p + 2]);
    }
}
