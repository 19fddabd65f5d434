// The three matrix stacks and the matrix selected by glMatrixMode.
#pragma once

#include "kiln/gl.h"

// The top of the stack that matrix_mode selects (modelview, projection or texture).
Matrix4 *current_matrix();
