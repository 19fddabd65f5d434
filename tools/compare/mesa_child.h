// Runs kiln-compare-mesa, the Mesa build of the same programs, and reads its pictures.
#pragma once

#include <string>
#include <vector>

#include "tools/compare/image.h"

// kiln-compare-mesa next to the running program, unless KILN_COMPARE_MESA names another.
std::string mesa_child_default_path();

// Runs path with args and reads count pictures from its output. False, with a message in *error,
// if it cannot be started, fails, or sends too few pictures.
bool mesa_child_render(const std::string &path, const std::vector<std::string> &args, size_t count,
                       std::vector<RgbaImage> *pictures, std::string *error);
