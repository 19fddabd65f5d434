// Console side of the platform seam: the Emotion Engine's DMA controller and GS privileged
// registers written directly, and kernel calls made with the syscall instruction. Built only for
// the R5900; the simulated console implements the same functions on a PC.
#if defined(__mips__)

#include <cstdint>

#include "gs/platform.h"

namespace {

// DMA channel 2 (GIF) and the controller's global registers.
constexpr uint32_t d2_chcr = 0x1000A000u;
constexpr uint32_t d2_madr = 0x1000A010u;
constexpr uint32_t d2_qwc = 0x1000A020u;
constexpr uint32_t d2_tadr = 0x1000A030u;
constexpr uint32_t d2_asr0 = 0x1000A040u;
constexpr uint32_t d2_asr1 = 0x1000A050u;
constexpr uint32_t d2_sadr = 0x1000A080u;
constexpr uint32_t d_ctrl = 0x1000E000u;
constexpr uint32_t d_stat = 0x1000E010u;
constexpr uint32_t d_pcr = 0x1000E020u;
constexpr uint32_t d_sqwc = 0x1000E030u;
constexpr uint32_t d_rbsr = 0x1000E040u;
constexpr uint32_t d_rbor = 0x1000E050u;

constexpr uint32_t chcr_start_from_memory = 0x101u; // DIR from memory, normal mode, STR
constexpr uint32_t chcr_str = 0x100u;

// Console ROM byte that tells the region (0x45 'E' on PAL consoles).
constexpr uint32_t rom_region_byte = 0x1FC7FF52u;

// Kernel call numbers.
constexpr int32_t syscall_set_gs_crt = 0x02;
constexpr int32_t syscall_flush_cache = 0x64;
constexpr int32_t syscall_gs_put_imr = 0x71;

inline volatile uint32_t &reg32(uint32_t address)
{
    return *reinterpret_cast<volatile uint32_t *>(static_cast<uintptr_t>(address));
}

// The kernel takes its call number in v1 and arguments in a0..a2; it may clobber the
// temporaries like any called function.
inline int32_t kernel_call(int32_t number, int32_t a0, int32_t a1, int32_t a2)
{
    register int32_t v1 asm("$3") = number;
    register int32_t r4 asm("$4") = a0;
    register int32_t r5 asm("$5") = a1;
    register int32_t r6 asm("$6") = a2;
    register int32_t v0 asm("$2");
    asm volatile("syscall\n\tnop"
                 : "=r"(v0), "+r"(v1), "+r"(r4), "+r"(r5), "+r"(r6)
                 :
                 : "$1", "$7", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                   "$31", "memory");
    return v0;
}

// GS privileged registers take 64-bit stores; with a 32-bit ABI the compiler would split a
// 64-bit store in two, so the doubleword is assembled and stored by hand.
inline void store64(uint32_t address, uint64_t value)
{
    const uint32_t lo = static_cast<uint32_t>(value);
    const uint32_t hi = static_cast<uint32_t>(value >> 32);
    uint32_t t0;
    uint32_t t1;
    asm volatile(".set push\n\t.set noreorder\n\t.set gp=64\n\t"
                 "dsll32 %0, %3, 0\n\t"
                 "dsll32 %1, %2, 0\n\t"
                 "dsrl32 %1, %1, 0\n\t"
                 "or %0, %0, %1\n\t"
                 "sd %0, 0(%4)\n\t"
                 ".set pop"
                 : "=&r"(t0), "=&r"(t1)
                 : "r"(lo), "r"(hi), "r"(address)
                 : "memory");
}

inline uint64_t load64(uint32_t address)
{
    uint32_t lo;
    uint32_t hi;
    asm volatile(".set push\n\t.set noreorder\n\t.set gp=64\n\t"
                 "ld %0, 0(%2)\n\t"
                 "dsra32 %1, %0, 0\n\t"
                 "sll %0, %0, 0\n\t"
                 ".set pop"
                 : "=&r"(lo), "=&r"(hi)
                 : "r"(address)
                 : "memory");
    return static_cast<uint64_t>(hi) << 32 | lo;
}

} // namespace

void platform_flush_cache(int mode) { kernel_call(syscall_flush_cache, mode, 0, 0); }

void platform_gif_start(const void *address, uint32_t qword_count)
{
    reg32(d2_qwc) = qword_count;
    reg32(d2_madr) = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
    reg32(d2_chcr) = chcr_start_from_memory;
}

void platform_gif_wait()
{
    while (reg32(d2_chcr) & chcr_str) {
    }
}

void platform_dma_reset()
{
    reg32(d2_sadr) = 0;
    reg32(d2_chcr) = 0;
    reg32(d2_tadr) = 0;
    reg32(d2_madr) = 0;
    reg32(d2_asr1) = 0;
    reg32(d2_asr0) = 0;
    reg32(d_stat) = 0xFF1Fu;
    reg32(d_stat) = reg32(d_stat) & 0xFF1Fu;
    reg32(d_ctrl) = 0;
    reg32(d_pcr) = 0;
    reg32(d_sqwc) = 0;
    reg32(d_rbor) = 0;
    reg32(d_rbsr) = 0;
    reg32(d_ctrl) = reg32(d_ctrl) | 1u;
}

void platform_gs_reset()
{
    store64(gs_priv_csr, gs_csr_reset);
    asm volatile("sync.p" ::: "memory");
}

void platform_gs_put_imr(uint64_t mask)
{
    kernel_call(syscall_gs_put_imr, static_cast<int32_t>(mask), 0, 0);
}

void platform_set_gs_crt(uint8_t interlace, uint8_t mode, uint8_t field_mode)
{
    kernel_call(syscall_set_gs_crt, interlace, mode, field_mode);
}

void platform_gs_write(uint32_t address, uint64_t value) { store64(address, value); }

uint64_t platform_gs_read(uint32_t address) { return load64(address); }

uint8_t platform_region_byte()
{
    return *reinterpret_cast<volatile uint8_t *>(static_cast<uintptr_t>(rom_region_byte));
}

#endif
