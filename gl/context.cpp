#include "gl/context.h"

GLContext *current_context = nullptr;
