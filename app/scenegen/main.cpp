// kiln_scenegen OUTPUT.cpp: generates the demo's scene data as a C++ source file.
#include "scenegen.h"

#include <cstdio>

namespace {

bool check_count(const char *what, size_t have, size_t want)
{
    if (have == want)
        return true;
    std::fprintf(stderr, "kiln_scenegen: %s has %zu entries, expected %zu\n", what, have, want);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kiln_scenegen OUTPUT.cpp\n");
        return 2;
    }
    GenScene scene;
    scene.ground = scenegen_ground_mesh();
    scene.building = scenegen_building_mesh();
    scene.ground_image = scenegen_ground_image();
    scene.building_image = scenegen_building_image();
    scene.camera_path = scenegen_camera_path();

    bool ok = check_count("ground mesh", scene.ground.size(), 6);
    ok = check_count("building mesh", scene.building.size(), 414) && ok;
    ok = check_count("ground image", scene.ground_image.rgba.size(), 256 * 256 * 4) && ok;
    ok = check_count("building image", scene.building_image.rgba.size(), 256 * 256 * 4) && ok;
    ok = check_count("camera path", scene.camera_path.size(), 1500) && ok;
    if (!ok)
        return 1;

    std::string source = scenegen_source(scene);
    std::FILE *file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "kiln_scenegen: cannot open %s for writing\n", argv[1]);
        return 1;
    }
    bool written = std::fwrite(source.data(), 1, source.size(), file) == source.size();
    written = std::fclose(file) == 0 && written;
    if (!written) {
        std::fprintf(stderr, "kiln_scenegen: writing %s failed\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
