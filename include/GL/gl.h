/* Standard include name for Kiln's OpenGL 1.1 subset. */
#ifndef KILN_GL_GL_H
#define KILN_GL_GL_H
#include "kiln/gl.h"
#endif
