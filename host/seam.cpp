// Host side of the platform seam: what the console's kernel, DMA controller and GS privileged
// registers would do, turned into recorder events.
#include "gs/platform.h"
#include "host/recorder.h"

namespace {

// CSR's VSINT latch. It starts set, as on a running console whose masked interrupt has long
// latched, so a wait (read, clear, poll) sees exactly one new vertical sync.
bool vsint = true;
uint8_t region_byte = 0x45;

} // namespace

void platform_flush_cache(int mode)
{
    recorder_add_call(PlatformCall::flush_cache, {static_cast<uint64_t>(mode)});
}

void platform_gif_start(const void *address, uint32_t qword_count)
{
    // The transfer completes at once on the host; the wait has nothing left to do.
    recorder_add_gif(address, qword_count);
}

void platform_gif_wait() {}

void platform_dma_reset() { recorder_add_call(PlatformCall::dma_reset, {}); }

void platform_gs_reset()
{
    recorder_add_call(PlatformCall::gs_reset, {});
    vsint = true;
}

void platform_gs_put_imr(uint64_t mask) { recorder_add_call(PlatformCall::gs_put_imr, {mask}); }

void platform_set_gs_crt(uint8_t interlace, uint8_t mode, uint8_t field_mode)
{
    recorder_add_call(PlatformCall::set_gs_crt, {interlace, mode, field_mode});
}

void platform_gs_write(uint32_t address, uint64_t value)
{
    recorder_add_priv_write(address, value);
    if (address == gs_priv_csr && (value & gs_csr_vsint))
        vsint = false;
}

uint64_t platform_gs_read(uint32_t address)
{
    if (address != gs_priv_csr)
        return 0;
    // Headless, a vertical sync happens as soon as the program waits for one.
    if (!vsint) {
        vsint = true;
        recorder_add_vsync();
    }
    return gs_csr_vsint;
}

uint8_t platform_region_byte() { return region_byte; }

void host_seam_set_region_byte(uint8_t value) { region_byte = value; }
