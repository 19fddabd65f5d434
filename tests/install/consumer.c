/* A plain C program built against the installed headers and library (pkg-config or CMake). */
#include <GL/gl.h>
#include <GL/glu.h>
#include <string.h>

static GLContext context;

int main(void)
{
    memset(&context, 0, sizeof context);
    context.width = 512;
    context.height = 256;
    context.color_bits = 32;
    context.buffer_count = 2;
    context.depth_bits = 32;
    context.video_interlace = 0;
    context.video_mode = 3;
    context.video_field_mode = 1;
    context.offset_x = 1024;
    context.offset_y = 1024;
    if (create_context(&context) != 1)
        return 1;
    glMatrixMode(GL_PROJECTION);
    gluPerspective(48.0, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, -5.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, -5.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 1.0f, -5.0f);
    glEnd();
    swap_buffers();
    return glGetError() == GL_NO_ERROR ? 0 : 2;
}
