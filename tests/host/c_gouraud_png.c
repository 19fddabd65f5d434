/* A C program that uses nothing but the two public headers: it creates the demo's context, draws
   one smooth-shaded triangle with a red, a green and a blue corner, swaps, and writes the picture
   shown to the PNG file named by its first argument. Exit status 0 on success. */
#include <GL/gl.h>
#include <kiln/host.h>

static GLContext context; /* zero-filled, as create_context expects */

int main(int argc, char **argv)
{
    int pal;

    if (argc < 2)
        return 2;
    pal = host_region_byte() == 0x45;
    context.width = 512;
    context.height = pal ? 256 : 224;
    context.color_bits = 32;
    context.buffer_count = 2;
    context.depth_bits = 32;
    context.video_interlace = 0;
    context.video_mode = pal ? 3 : 2;
    context.video_field_mode = 1;
    context.offset_x = 1024;
    context.offset_y = 1024;
    if (!create_context(&context))
        return 1;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex2f(-0.8f, -0.8f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex2f(0.8f, -0.8f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex2f(0.0f, 0.8f);
    glEnd();
    swap_buffers();

    if (glGetError() != GL_NO_ERROR)
        return 1;
    return host_display_write_png(argv[1]) == 0 ? 0 : 1;
}
