// Vertex transform and primitive emission: turns the collected batch into PRIM, ST, RGBAQ and
// XYZ2/XYZ3 writes in the VertexPacket.
//
// A batch is transformed in four passes over the whole batch (modelview, projection, texture
// coordinate division, position division), then emitted vertex by vertex. The matrices, viewport
// and depth range in force at the flush apply to every vertex of the batch.
//
// A vertex the GS cannot draw (clip w <= 0 or not finite, a non-finite position, or a window
// position outside the GS's 0..4095 primitive coordinates) is still sent, with its coordinates
// saturated into their fields, so that strips and fans stay in step; every primitive it belongs to
// is completed through XYZ3, which queues the vertex without a drawing kick.
#pragma once

#include <cstdint>

#include "kiln/gl.h"

// Transforms and emits the collected batch as one GS primitive batch; nothing when primitive_mode
// is not a primitive mode or vertex_count is 0. Leaves vertex_count alone (glFlush zeroes it).
void flush_vertices();
// The flush glEnd makes: as flush_vertices, then a line loop's closing segment (back to its first
// vertex) and the end of any quad left incomplete.
void flush_vertices_at_end();

// The four transform passes, over all vertex_count vertices, in the order flush_vertices runs them.
void apply_modelview();
void apply_projection();
// Texture coordinates times 1 / clip w (all four), so the GS gets s/w, t/w, q/w.
void divide_texcoords();
// x, y, z times 1 / clip w. w becomes 1.0 for a vertex that can be divided (clip w > 0 and
// finite, z finite after the division) and 0.0 for one that cannot, which emission then leaves
// undrawn.
void divide_positions();
// Writes PRIM (unless the primitive continues from the previous batch) and the vertices' register
// writes, then submits the VertexPacket.
void emit_vertices();

// Forgets the primitive the GS is assembling: called at glBegin and at every PRIM write.
void emit_history_reset();

// GS primitive type for an OpenGL primitive mode (0..9); -1 for anything else.
int32_t emit_gs_prim_type(int32_t mode);
