/* The one GLU call of Kiln's subset, supplied by the comparison shim from glFrustum (Mesa's own
   GLU need not be installed). */
#ifndef KILN_COMPARE_MESA_GLU_H
#define KILN_COMPARE_MESA_GLU_H

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);

#ifdef __cplusplus
}
#endif

#endif
