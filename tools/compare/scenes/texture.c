/*
 * Textures: decal and modulate, linear and nearest filters, repeat and clamp, several sizes, a
 * refused size, two textures alternated in one frame and perspective. Images are static, 16-byte
 * aligned and kept alive (Kiln keeps the pointer). Texture t runs top to bottom of each
 * rectangle, s left to right, and texels are magnified to whole pixels.
 */
#include <GL/gl.h>
#include <GL/glu.h>

#include "gallery.h"

static const unsigned char red[3] = {220, 40, 40};
static const unsigned char cream[3] = {245, 235, 200};
static const unsigned char navy[3] = {30, 40, 120};
static const unsigned char lime[3] = {150, 220, 40};

/* A rectangle with texture coordinates (s0, t0) at its top-left corner and (s1, t1) at its
   bottom-right corner. */
static void textured_rect(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1)
{
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y0);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, y1);
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y1);
    glEnd();
}

static void texture_params(GLint filter, GLint wrap)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

static void texture_load(GLuint name, int width, int height, const unsigned char *texels)
{
    glBindTexture(GL_TEXTURE_2D, name);
    /* Internal format 4 (four components): the form OpenGL 1.1 and Kiln both accept. */
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
}

void scene_texture_decal_linear(void)
{
    _Alignas(16) static unsigned char rings[16 * 16 * 4];
    _Alignas(16) static unsigned char gradient[8 * 8 * 4];
    GLuint names[2];
    gallery_texels_rings(rings, 16, 16);
    gallery_texels_gradient(gradient, 8, 8);
    gallery_window_ortho();
    gallery_clear(0.3f, 0.3f, 0.3f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glGenTextures(2, names);
    texture_load(names[0], 16, 16, rings);
    texture_params(GL_LINEAR, GL_REPEAT);
    /* Decal ignores the vertex colour. */
    glColor3f(0.2f, 0.9f, 0.1f);
    textured_rect(0.0f, 0.0f, 256.0f, 256.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    texture_load(names[1], 8, 8, gradient);
    texture_params(GL_LINEAR, GL_REPEAT);
    textured_rect(272.0f, 128.0f, 496.0f, 240.0f, 0.0f, 0.0f, 2.0f, 1.0f);
    textured_rect(272.0f, 16.0f, 384.0f, 112.0f, 0.25f, 0.25f, 0.75f, 0.75f);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLfloat)GL_DECAL);
    textured_rect(400.0f, 16.0f, 496.0f, 112.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

void scene_texture_modulate_nearest(void)
{
    _Alignas(16) static unsigned char checker[8 * 8 * 4];
    _Alignas(16) static unsigned char rings[32 * 32 * 4];
    GLuint names[2];
    const GLint modulate = GL_MODULATE;
    gallery_texels_checker(checker, 8, 8, 1, cream, navy);
    gallery_texels_rings(rings, 32, 32);
    gallery_window_ortho();
    gallery_clear(0.0f, 0.0f, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &modulate);
    glGenTextures(2, names);
    texture_load(names[0], 8, 8, checker);
    texture_params(GL_NEAREST, GL_REPEAT);
    /* Vertex colours that vary linearly over the rectangle, 32 pixels per texel. */
    glBegin(GL_QUADS);
    glColor3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glColor3f(1.0f, 0.3f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(256.0f, 0.0f);
    glColor3f(0.4f, 0.3f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(256.0f, 256.0f);
    glColor3f(0.4f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 256.0f);
    glEnd();
    texture_load(names[1], 32, 32, rings);
    texture_params(GL_NEAREST, GL_REPEAT);
    glColor4f(1.0f, 0.85f, 0.5f, 1.0f);
    textured_rect(272.0f, 16.0f, 496.0f, 240.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    textured_rect(288.0f, 160.0f, 352.0f, 224.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

/* Two panels of the same coordinates, nearest on the left and linear on the right. */
static void wrap_panels(GLint wrap, float s0, float s1)
{
    _Alignas(16) static unsigned char quads[4 * 4 * 4];
    static const unsigned char colors[4][3] = {{220, 40, 40}, {40, 180, 60}, {40, 70, 220}, {240, 210, 40}};
    GLuint name;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const unsigned char *c = colors[(x + 2 * y + (x == y)) % 4];
            unsigned char *t = quads + 4 * (4 * y + x);
            t[0] = c[0];
            t[1] = c[1];
            t[2] = c[2];
            t[3] = 255;
        }
    }
    gallery_window_ortho();
    gallery_clear(0.0f, 0.0f, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glGenTextures(1, &name);
    texture_load(name, 4, 4, quads);
    texture_params(GL_NEAREST, wrap);
    textured_rect(8.0f, 8.0f, 248.0f, 248.0f, s0, s0, s1, s1);
    texture_params(GL_LINEAR, wrap);
    textured_rect(264.0f, 8.0f, 504.0f, 248.0f, s0, s0, s1, s1);
}

void scene_texture_repeat(void)
{
    /* Three repeats: 20 pixels per texel. */
    wrap_panels(GL_REPEAT, -1.0f, 2.0f);
}

void scene_texture_clamp(void)
{
    /* The image in the middle third, its edge texels stretched out to the sides. */
    wrap_panels(GL_CLAMP, -1.0f, 2.0f);
}

void scene_texture_sizes(void)
{
    _Alignas(16) static unsigned char tex8[8 * 8 * 4];
    _Alignas(16) static unsigned char tex64x16[64 * 16 * 4];
    _Alignas(16) static unsigned char tex16x128[16 * 128 * 4];
    _Alignas(16) static unsigned char tex256[256 * 256 * 4];
    _Alignas(16) static unsigned char tex512x4[512 * 4 * 4];
    _Alignas(16) static unsigned char tex48[48 * 48 * 4];
    GLuint names[6];
    gallery_texels_checker(tex8, 8, 8, 2, red, cream);
    gallery_texels_gradient(tex64x16, 64, 16);
    gallery_texels_checker(tex16x128, 16, 128, 8, navy, lime);
    gallery_texels_rings(tex256, 256, 256);
    gallery_texels_gradient(tex512x4, 512, 4);
    gallery_texels_checker(tex48, 48, 48, 6, lime, red);
    gallery_window_ortho();
    gallery_clear(0.2f, 0.2f, 0.25f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glGenTextures(6, names);
    texture_load(names[0], 8, 8, tex8);
    texture_params(GL_NEAREST, GL_REPEAT);
    textured_rect(8.0f, 168.0f, 88.0f, 248.0f, 0.0f, 0.0f, 1.0f, 1.0f); /* 10 pixels per texel */
    texture_load(names[1], 64, 16, tex64x16);
    texture_params(GL_NEAREST, GL_REPEAT);
    textured_rect(104.0f, 184.0f, 232.0f, 248.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    texture_load(names[2], 16, 128, tex16x128);
    texture_params(GL_NEAREST, GL_REPEAT);
    textured_rect(8.0f, 8.0f, 40.0f, 136.0f, 0.0f, 0.0f, 1.0f, 0.5f);
    texture_load(names[3], 256, 256, tex256);
    texture_params(GL_LINEAR, GL_REPEAT);
    textured_rect(248.0f, 8.0f, 504.0f, 136.0f, 0.0f, 0.25f, 1.0f, 0.75f); /* texel for pixel */
    texture_load(names[4], 512, 4, tex512x4);
    texture_params(GL_NEAREST, GL_REPEAT);
    textured_rect(248.0f, 152.0f, 504.0f, 248.0f, 0.0f, 0.0f, 0.5f, 1.0f);
    /* OpenGL 1.1 accepts only powers of two: the 48 x 48 image is refused, and the rectangle is
       drawn in plain colour instead. */
    texture_load(names[5], 48, 48, tex48);
    if (glGetError() == GL_INVALID_VALUE) {
        glDisable(GL_TEXTURE_2D);
        glColor3f(0.9f, 0.5f, 0.1f);
    } else {
        texture_params(GL_NEAREST, GL_REPEAT);
    }
    textured_rect(56.0f, 8.0f, 232.0f, 152.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
}

void scene_texture_alternate(void)
{
    _Alignas(16) static unsigned char first[16 * 16 * 4];
    _Alignas(16) static unsigned char second[4 * 4 * 4];
    GLuint names[2];
    gallery_texels_rings(first, 16, 16);
    gallery_texels_checker(second, 4, 4, 1, navy, lime);
    gallery_window_ortho();
    gallery_clear(0.15f, 0.15f, 0.15f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glGenTextures(2, names);
    texture_load(names[0], 16, 16, first);
    texture_params(GL_LINEAR, GL_REPEAT);
    texture_load(names[1], 4, 4, second);
    texture_params(GL_NEAREST, GL_CLAMP);
    /* Each binding brings back its own image, filter and wrap. */
    for (int k = 0; k < 8; ++k) {
        float x = 8.0f + 64.0f * (float)(k % 4) + 256.0f * (float)(k / 4 % 2);
        glBindTexture(GL_TEXTURE_2D, names[k % 2]);
        textured_rect(x, 136.0f, x + 48.0f, 248.0f, -0.25f, 0.0f, 1.25f, 1.0f);
    }
    glBindTexture(GL_TEXTURE_2D, names[0]);
    textured_rect(8.0f, 8.0f, 248.0f, 120.0f, 0.0f, 0.0f, 2.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, names[1]);
    textured_rect(264.0f, 8.0f, 504.0f, 120.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

void scene_texture_perspective(void)
{
    _Alignas(16) static unsigned char checker[32 * 32 * 4];
    GLuint name;
    gallery_texels_checker(checker, 32, 32, 4, red, cream);
    glViewport(0, 0, GALLERY_WIDTH, GALLERY_HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 2.0, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gallery_clear(0.5f, 0.7f, 0.9f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glGenTextures(1, &name);
    texture_load(name, 32, 32, checker);
    texture_params(GL_LINEAR, GL_REPEAT);
    /* A floor seen at a slant and a wall facing the camera at an angle. */
    glTranslatef(0.0f, -1.5f, -3.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 2.0f);
    glVertex3f(-3.0f, 0.0f, -1.0f);
    glTexCoord2f(2.0f, 2.0f);
    glVertex3f(3.0f, 0.0f, -1.0f);
    glTexCoord2f(2.0f, 0.0f);
    glVertex3f(3.0f, 0.0f, -7.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-3.0f, 0.0f, -7.0f);
    glEnd();
    glLoadIdentity();
    glTranslatef(2.5f, 0.5f, -6.0f);
    glRotatef(-50.0f, 0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.5f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.5f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.5f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.5f, 1.0f, 0.0f);
    glEnd();
}
