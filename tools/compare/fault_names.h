// Names of the deliberate faults on the command line, and the faults applied to a finished picture.
#pragma once

#include <string>

#include "tools/compare/faults.h"
#include "tools/compare/image.h"

// "shift", "swap-rb", "nearest", "depth-reversed", "depth-equal"; compare_fault_none when unknown.
unsigned fault_from_name(const std::string &name);
// The names, comma-separated, for help texts.
std::string fault_name_list();
std::string fault_describe(unsigned faults);

// Applies the picture faults among faults (shift, swap-rb) to image.
void fault_apply_to_picture(unsigned faults, RgbaImage *image);
