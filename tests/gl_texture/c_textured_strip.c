/* A plain C program: creates a context, uploads a texture before texturing is enabled, draws a
 * textured triangle strip and swaps. Exits non-zero if creation fails or an error is pending.
 * Built a second time without main for a C++ test that checks the traffic of the same calls. */
#include <GL/gl.h>

static GLContext context;

/* 64 x 64 RGBA8 checkerboard; read by DMA in 16-byte units. */
_Alignas(16) GLubyte textured_strip_image[64 * 64 * 4];

int textured_strip_draw(void);

int textured_strip_draw(void)
{
    unsigned char *bytes = (unsigned char *)&context;
    unsigned long i;
    int x;
    int y;
    GLuint name = 0;
    GLint mode = 0;

    for (i = 0; i < sizeof context; ++i)
        bytes[i] = 0;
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

    for (y = 0; y < 64; ++y) {
        for (x = 0; x < 64; ++x) {
            GLubyte *t = &textured_strip_image[(y * 64 + x) * 4];
            GLubyte v = (GLubyte)((((x >> 3) ^ (y >> 3)) & 1) ? 255 : 32);
            t[0] = v;
            t[1] = (GLubyte)(x * 4);
            t[2] = (GLubyte)(y * 4);
            t[3] = 128;
        }
    }

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, textured_strip_image);
    glEnable(GL_TEXTURE_2D);

    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-0.5f, -0.5f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(0.5f, -0.5f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-0.5f, 0.5f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.5f, 0.5f, 0.0f);
    glEnd();
    swap_buffers();

    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    if (glGetError() != GL_NO_ERROR)
        return 2;
    if (name != 1 || glIsTexture(name) != GL_TRUE || mode != GL_DECAL)
        return 3;
    return 0;
}

#ifndef TEXTURED_STRIP_NO_MAIN
int main(void) { return textured_strip_draw(); }
#endif
