/* The scene header must compile as C, with the same record layout as in C++. */
#include "scene_data.h"

#include <stddef.h>

_Static_assert(sizeof(SceneVertex) == 20, "SceneVertex is five floats");
_Static_assert(offsetof(SceneGroundMesh, triangle_count) == 6 * 20, "count word follows the vertices");
_Static_assert(offsetof(SceneBuildingMesh, triangle_count) == 414 * 20, "count word follows the vertices");
_Static_assert(offsetof(SceneImage, pixels) == 16, "pixels start on a 16-byte boundary");
_Static_assert(_Alignof(SceneImage) == 16, "images are 16-byte aligned");

int main(void)
{
    /* Reached through C linkage: the names are the same as the C++ definitions'. */
    if (ground_mesh.triangle_count != 2 || building_mesh.triangle_count != 138)
        return 1;
    if (camera_path_length != 1500 || scene_object_count != 2 || scene_objects[1] != &building_object)
        return 1;
    if (((uintptr_t)ground_image.pixels & 15u) != 0 || building_image.width != 256)
        return 1;
    return 0;
}
