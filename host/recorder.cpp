/*
 * Appends events to one shared vector while a flag is set; the add functions drop their input
 * otherwise, so recorder_start must come first.
 */
#include "host/recorder.h"

#include <cstring>
#include <utility>

namespace {
bool recording = false;
std::vector<SeamEvent> events;
} // namespace

void recorder_start()
{
    events.clear();
    recording = true;
}

void recorder_stop() { recording = false; }
void recorder_clear() { events.clear(); }
bool recorder_active() { return recording; }
// This is the live log, not a copy: a later add may reallocate it, and a start or clear empties
// it.
const std::vector<SeamEvent> &recorder_events() { return events; }

void recorder_add_gif(const void *address, uint32_t qword_count)
{
    if (!recording)
        return;
    // The dma_reset here is only filler, so readers must check kind before call.
    SeamEvent e{SeamEventKind::gif_transfer, {}, 0, 0, PlatformCall::dma_reset, {}};
    e.bytes.resize(static_cast<size_t>(qword_count) * 16);
    // An empty transfer is still logged, but its address is never read and may be null.
    if (qword_count != 0)
        std::memcpy(e.bytes.data(), address, e.bytes.size());
    events.push_back(std::move(e));
}

void recorder_add_priv_write(uint32_t address, uint64_t value)
{
    if (recording)
        events.push_back({SeamEventKind::priv_write, {}, address, value, PlatformCall::dma_reset, {}});
}

void recorder_add_vsync()
{
    if (recording)
        events.push_back({SeamEventKind::vsync, {}, 0, 0, PlatformCall::dma_reset, {}});
}

void recorder_add_call(PlatformCall call, std::vector<uint64_t> args)
{
    if (recording)
        events.push_back({SeamEventKind::platform_call, {}, 0, 0, call, std::move(args)});
}
