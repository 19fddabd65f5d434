// Test helpers: decode what the recorder saw into register writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/recorder.h"

// One GIF transfer seen as a GIFtag (first quadword) and what follows.
struct GifPacket {
    uint64_t tag0 = 0;
    uint64_t tag1 = 0;
    uint32_t nloop = 0;
    uint32_t flg = 0;
    uint32_t qword_count = 0; // DMA length of the transfer
    bool eop = false;
    struct Entry {
        uint64_t value;
        uint64_t reg;
    };
    std::vector<Entry> entries; // A+D entries of a PACKED A+D packet
};

// A register write as the GS would see it, from either a packet or the privileged registers.
struct RegWrite {
    bool privileged;
    uint64_t reg; // A+D address, or the privileged register's address
    uint64_t value;
    bool operator==(const RegWrite &) const = default;
};

// The 64-bit word at index i of a transfer.
uint64_t transfer_word(const SeamEvent &e, size_t i);
// Decodes one GIF transfer of PACKED A+D entries (other transfers keep only their tag).
GifPacket decode_packet(const SeamEvent &e);
// All GIF transfers of the recorder, decoded.
std::vector<GifPacket> recorded_packets();
// Every general-register write (A+D entries of PACKED A+D transfers) and privileged write, in order.
std::vector<RegWrite> recorded_writes();
// Only the A+D writes to general registers, in order.
std::vector<GifPacket::Entry> recorded_ad_writes();
// Recorded platform calls of one kind.
size_t recorded_call_count(PlatformCall call);
// A readable one-line-per-event listing, for failure messages.
std::string recorded_listing();
