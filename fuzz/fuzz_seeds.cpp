// Writes the seed corpora for the fuzz targets: a trace of real library traffic (a small context,
// a clear, shaded and textured primitives of every kind, a swap), the GIF stream it holds, and a
// few crafted inputs that reach the less common paths (REGLIST, PACKED descriptors other than
// A+D, an IMAGE tag split from its data, every record kind).
// Usage: fuzz_seeds TRACE_DIR GIF_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/trace.h"
#include "kiln/gl.h"
#include "kiln/host.h"

namespace {

alignas(16) GLContext context;
alignas(16) uint8_t texels[8 * 8 * 4];

void draw_library_scene()
{
    context.width = 256; // small, so each input runs fast
    context.height = 64;
    context.color_bits = 32;
    context.buffer_count = 2;
    context.depth_bits = 32;
    context.video_mode = 3;
    context.video_field_mode = 1;
    context.offset_x = 1024;
    context.offset_y = 1024;
    if (create_context(&context) != 1)
        return;
    for (int i = 0; i < 64; ++i) {
        texels[4 * i] = static_cast<uint8_t>(i * 4);
        texels[4 * i + 1] = static_cast<uint8_t>(i * 3);
        texels[4 * i + 2] = 0x40;
        texels[4 * i + 3] = 0x80;
    }
    glClearColor(0.1f, 0.2f, 0.3f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    static const GLenum modes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                   GL_TRIANGLE_FAN};
    float x = -0.9f;
    for (GLenum mode : modes) {
        glBegin(mode);
        glColor3f(1, 0, 0);
        glVertex3f(x, -0.5f, 0.3f);
        glColor3f(0, 1, 0);
        glVertex3f(x + 0.25f, -0.5f, 0.3f);
        glColor3f(0, 0, 1);
        glVertex3f(x, 0.5f, 0.3f);
        glVertex3f(x + 0.25f, 0.5f, 0.6f);
        glEnd();
        x += 0.3f;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBegin(GL_TRIANGLES);
    glTexCoord2f(0, 0);
    glVertex3f(0.5f, -0.9f, 0.1f);
    glTexCoord2f(2, 0);
    glVertex3f(0.9f, -0.9f, 0.1f);
    glTexCoord2f(0, 2);
    glVertex3f(0.7f, 0.9f, 0.9f);
    glEnd();
    swap_buffers();
}

void put_u32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_u64(std::vector<uint8_t> &out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool save(const std::filesystem::path &path, const std::vector<uint8_t> &bytes)
{
    std::FILE *f = std::fopen(path.string().c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Crafted GIF streams, as 64-bit words.
std::vector<std::vector<uint64_t>> crafted_streams()
{
    return {
        // REGLIST: NLOOP 3 of (PRIM, RGBAQ, XYZ2) = 9 words, so the last quadword is half padding.
        {0x3400000000008003ull, 0x512, 3, 0xFF00FF80, 0x4000400000000000ull | 0x40004000,
         0xFF, 0x80, 0x50005000, 0xFF00, 0x80, 0x50004400, 0},
        // PACKED with ST, RGBAQ, XYZF2, UV, FOG, XYZ3 (ADC), NOP descriptors.
        {0x7000000000008002ull, 0xF5A4312,
         0x3F800000, 0x3F800000, 0x80, 0xFF, 0x00004000, 0x4000, 0x10, 0x20, 0x400, 0x400,
         0, 0xFF000000000ull, 0x00004400, 0x4400, 0x1, 0x8000ull << 32, 0, 0,
         0x3F000000, 0x3F800000, 0x10, 0x20, 0x00004000, 0x4400, 0, 0,
         0x100, 0x100, 0, 0, 0x00004800, 0x4800, 0, 0, 0, 0},
        // An IMAGE tag whose data runs short (the transfer stays open), then a PACKED tag with PRE.
        {0x0800000000000004ull, 0, 1, 2, 3, 4, 0x1000400000008001ull | (uint64_t{6} << 47), 0xE, 0, 0x3F},
    };
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds TRACE_DIR GIF_DIR\n");
        return 2;
    }
    const std::filesystem::path trace_dir = argv[1];
    const std::filesystem::path gif_dir = argv[2];
    std::filesystem::create_directories(trace_dir);
    std::filesystem::create_directories(gif_dir);

    const std::filesystem::path library_trace = trace_dir / "library.trc";
    if (host_trace_open(library_trace.string().c_str()) != 0) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", library_trace.string().c_str());
        return 1;
    }
    draw_library_scene();
    if (host_trace_close() != 0)
        return 1;

    // The library's GIF stream, cut into 4 transfers (first byte 3).
    std::vector<uint8_t> stream{3};
    TraceReader reader;
    if (!trace_reader_open_file(reader, library_trace.string().c_str()))
        return 1;
    TraceRecord rec;
    while (trace_reader_next(reader, rec) == TraceStatus::record) {
        if (rec.kind != TraceKind::gif_transfer)
            continue;
        for (uint32_t i = 0; i < rec.qword_count * 2; ++i)
            put_u64(stream, rec.words[i]);
    }
    trace_reader_close(reader);
    bool ok = save(gif_dir / "library.gif", stream);

    // Crafted traces: the magic alone, and one record of each kind.
    std::vector<uint8_t> trace(trace_magic, trace_magic + trace_magic_size);
    ok = save(trace_dir / "empty.trc", trace) && ok;
    trace.push_back(4); // platform call: SetGsCrt 0, 3, 1
    trace.push_back(1);
    trace.push_back(3);
    put_u64(trace, 0);
    put_u64(trace, 3);
    put_u64(trace, 1);
    trace.push_back(2); // privileged write: PMODE
    put_u32(trace, 0x12000000);
    put_u64(trace, 0xFF66);
    trace.push_back(3); // vertical sync

    int n = 0;
    for (const std::vector<uint64_t> &words : crafted_streams()) {
        std::vector<uint8_t> gif{static_cast<uint8_t>(n)};
        for (uint64_t w : words)
            put_u64(gif, w);
        ok = save(gif_dir / ("crafted-" + std::to_string(n) + ".gif"), gif) && ok;
        trace.push_back(1); // the same stream as one GIF transfer record
        put_u32(trace, static_cast<uint32_t>(words.size() / 2));
        for (uint64_t w : words)
            put_u64(trace, w);
        ++n;
    }
    trace.push_back(4); // platform call: GS reset
    trace.push_back(4);
    trace.push_back(0);
    ok = save(trace_dir / "kinds.trc", trace) && ok;
    return ok ? 0 : 1;
}
