/* Standard include name for the GLU call Kiln offers (gluPerspective). */
#ifndef KILN_GL_GLU_H
#define KILN_GL_GLU_H
#include "kiln/gl.h"
#endif
