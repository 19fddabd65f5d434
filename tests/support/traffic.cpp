#include "tests/support/traffic.h"

#include <cstdio>
#include <cstring>

uint64_t transfer_word(const SeamEvent &e, size_t i)
{
    uint64_t w = 0;
    if ((i + 1) * 8 <= e.bytes.size())
        std::memcpy(&w, e.bytes.data() + i * 8, 8);
    return w;
}

GifPacket decode_packet(const SeamEvent &e)
{
    GifPacket p;
    p.qword_count = static_cast<uint32_t>(e.bytes.size() / 16);
    p.tag0 = transfer_word(e, 0);
    p.tag1 = transfer_word(e, 1);
    p.nloop = static_cast<uint32_t>(p.tag0 & 0x7FFF);
    p.eop = (p.tag0 >> 15) & 1;
    p.flg = static_cast<uint32_t>((p.tag0 >> 58) & 3);
    const uint32_t nreg = static_cast<uint32_t>(p.tag0 >> 60);
    if (p.flg == 0 && nreg == 1 && (p.tag1 & 0xF) == 0xE) {
        for (uint32_t q = 1; q < p.qword_count; ++q)
            p.entries.push_back({transfer_word(e, 2 * q), transfer_word(e, 2 * q + 1)});
    }
    return p;
}

std::vector<GifPacket> recorded_packets()
{
    std::vector<GifPacket> out;
    for (const SeamEvent &e : recorder_events())
        if (e.kind == SeamEventKind::gif_transfer)
            out.push_back(decode_packet(e));
    return out;
}

std::vector<RegWrite> recorded_writes()
{
    std::vector<RegWrite> out;
    for (const SeamEvent &e : recorder_events()) {
        if (e.kind == SeamEventKind::priv_write) {
            out.push_back({true, e.address, e.value});
        } else if (e.kind == SeamEventKind::gif_transfer) {
            for (const GifPacket::Entry &en : decode_packet(e).entries)
                out.push_back({false, en.reg, en.value});
        }
    }
    return out;
}

std::vector<GifPacket::Entry> recorded_ad_writes()
{
    std::vector<GifPacket::Entry> out;
    for (const RegWrite &w : recorded_writes())
        if (!w.privileged)
            out.push_back({w.value, w.reg});
    return out;
}

size_t recorded_call_count(PlatformCall call)
{
    size_t n = 0;
    for (const SeamEvent &e : recorder_events())
        if (e.kind == SeamEventKind::platform_call && e.call == call)
            ++n;
    return n;
}

std::string recorded_listing()
{
    std::string s;
    char line[128];
    for (const SeamEvent &e : recorder_events()) {
        switch (e.kind) {
        case SeamEventKind::gif_transfer: {
            GifPacket p = decode_packet(e);
            std::snprintf(line, sizeof line, "GIF %u qw, tag %016llx\n", p.qword_count,
                          static_cast<unsigned long long>(p.tag0));
            s += line;
            for (const GifPacket::Entry &en : p.entries) {
                std::snprintf(line, sizeof line, "  [%02llx] = %016llx\n",
                              static_cast<unsigned long long>(en.reg),
                              static_cast<unsigned long long>(en.value));
                s += line;
            }
            break;
        }
        case SeamEventKind::priv_write:
            std::snprintf(line, sizeof line, "PRIV %08x = %016llx\n", e.address,
                          static_cast<unsigned long long>(e.value));
            s += line;
            break;
        case SeamEventKind::vsync:
            s += "VSYNC\n";
            break;
        case SeamEventKind::platform_call:
            std::snprintf(line, sizeof line, "CALL %d (%zu args)\n", static_cast<int>(e.call),
                          e.args.size());
            s += line;
            break;
        }
    }
    return s;
}
