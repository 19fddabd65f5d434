/* The depth test with each supported function, interpenetrating surfaces and glDepthMask. */
#include <GL/gl.h>

#include "gallery.h"

/* One panel 128 pixels wide: an equal-depth overlap, a nearer and a farther rectangle, all drawn
   with func after the panel's base rectangle. */
static void depth_panel(float x, GLenum func)
{
    glDepthFunc(func);
    glColor3f(0.9f, 0.15f, 0.15f);
    gallery_rect(x + 16.0f, 40.0f, x + 80.0f, 160.0f, -0.5f);
    glColor3f(0.15f, 0.85f, 0.2f); /* same depth, overlapping the red one */
    gallery_rect(x + 48.0f, 96.0f, x + 112.0f, 216.0f, -0.5f);
    glColor3f(0.2f, 0.3f, 0.95f); /* nearer */
    gallery_rect(x + 32.0f, 24.0f, x + 64.0f, 200.0f, -0.25f);
    glColor3f(0.95f, 0.85f, 0.1f); /* farther */
    gallery_rect(x + 8.0f, 120.0f, x + 120.0f, 140.0f, -0.75f);
}

void scene_depth_functions(void)
{
    gallery_window_ortho();
    gallery_clear(0.2f, 0.2f, 0.2f);
    glEnable(GL_DEPTH_TEST);
    depth_panel(0.0f, GL_NEVER);
    depth_panel(128.0f, GL_LESS);
    depth_panel(256.0f, GL_LEQUAL);
    depth_panel(384.0f, GL_ALWAYS);
}

void scene_depth_intersect(void)
{
    gallery_window_ortho();
    gallery_clear(0.05f, 0.05f, 0.1f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glBegin(GL_TRIANGLES);
    /* Two triangles leaning opposite ways through each other. */
    glColor3f(0.9f, 0.3f, 0.2f);
    glVertex3f(20.0f, 20.0f, -0.1f);
    glVertex3f(300.0f, 40.0f, -0.9f);
    glVertex3f(60.0f, 236.0f, -0.9f);
    glColor3f(0.2f, 0.8f, 0.4f);
    glVertex3f(280.0f, 230.0f, -0.05f);
    glVertex3f(30.0f, 130.0f, -0.8f);
    glVertex3f(250.0f, 10.0f, -0.6f);
    glEnd();
    /* A smooth quad crossing a smooth fan. */
    glBegin(GL_QUADS);
    glColor3f(0.2f, 0.4f, 1.0f);
    glVertex3f(320.0f, 30.0f, -0.2f);
    glVertex3f(500.0f, 30.0f, -0.2f);
    glColor3f(0.6f, 0.9f, 1.0f);
    glVertex3f(500.0f, 230.0f, -0.8f);
    glVertex3f(320.0f, 230.0f, -0.8f);
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glColor3f(1.0f, 1.0f, 0.3f);
    glVertex3f(410.0f, 130.0f, -0.3f);
    glColor3f(1.0f, 0.5f, 0.0f);
    glVertex3f(490.0f, 130.0f, -0.7f);
    glVertex3f(410.0f, 220.0f, -0.7f);
    glVertex3f(330.0f, 130.0f, -0.7f);
    glVertex3f(410.0f, 40.0f, -0.7f);
    glVertex3f(490.0f, 130.0f, -0.7f);
    glEnd();
}

void scene_depth_mask(void)
{
    gallery_window_ortho();
    gallery_clear(0.15f, 0.15f, 0.15f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColor3f(0.9f, 0.2f, 0.2f);
    gallery_rect(40.0f, 40.0f, 200.0f, 200.0f, -0.3f);
    /* Nearer than everything drawn before it, drawn without writing depth. */
    glDepthMask(GL_FALSE);
    glColor3f(0.2f, 0.85f, 0.3f);
    gallery_rect(120.0f, 80.0f, 280.0f, 180.0f, -0.2f);
    glDepthMask(GL_TRUE);
    /* Behind the green one but nearer than the red one: covers green, since green left no depth. */
    glColor3f(0.25f, 0.35f, 0.95f);
    gallery_rect(160.0f, 60.0f, 360.0f, 160.0f, -0.25f);
    /* Behind red and blue: shows only where neither is. */
    glColor3f(0.95f, 0.9f, 0.2f);
    gallery_rect(20.0f, 100.0f, 480.0f, 120.0f, -0.5f);
    /* Again without writing depth, then a farther shape that must show through it. */
    glDepthMask(GL_FALSE);
    glColor3f(0.8f, 0.3f, 0.9f);
    gallery_rect(380.0f, 20.0f, 500.0f, 236.0f, -0.45f);
    glDepthMask(GL_TRUE);
    glColor3f(0.3f, 0.9f, 0.9f);
    gallery_rect(420.0f, 150.0f, 470.0f, 220.0f, -0.7f);
}
