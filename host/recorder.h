// The seam recorder: keeps, in order, every GIF transfer (its bytes), every privileged register
// write, every vertical sync and every kernel/platform call that crosses the platform seam, so
// tests can assert on exactly the traffic the library produced.
#pragma once

#include <cstdint>
#include <vector>

enum class SeamEventKind : uint8_t {
    gif_transfer = 1,  // bytes: the quadwords sent
    priv_write = 2,    // address, value
    vsync = 3,         // a vertical sync was seen by a CSR poll
    platform_call = 4, // call, args
};

enum class PlatformCall : uint8_t {
    set_gs_crt = 1, // args: interlace, mode, field_mode
    gs_put_imr = 2, // args: mask
    dma_reset = 3,
    gs_reset = 4,
    flush_cache = 5, // args: mode; recorded for tests, not written to traces
};

struct SeamEvent {
    SeamEventKind kind;
    std::vector<uint8_t> bytes; // gif_transfer
    uint32_t address = 0;       // priv_write
    uint64_t value = 0;         // priv_write
    PlatformCall call = PlatformCall::dma_reset;
    std::vector<uint64_t> args; // platform_call
};

// Clears the log and starts recording.
void recorder_start();
// Stops recording; the log is kept.
void recorder_stop();
// Clears the log (recording stays as it is).
void recorder_clear();
bool recorder_active();
const std::vector<SeamEvent> &recorder_events();

// Called by the host seam.
void recorder_add_gif(const void *address, uint32_t qword_count);
void recorder_add_priv_write(uint32_t address, uint64_t value);
void recorder_add_vsync();
void recorder_add_call(PlatformCall call, std::vector<uint64_t> args);
