// Register names and fields as kiln-trace shows them, read from the GS register table.
#include "tools/trace/register_names.h"

#include <bit>
#include <cstdio>
#include <span>

#include "host/register_table.h"

namespace {

void append_field(std::string &out, std::span<const GsRegisterField> fields, const GsRegisterField &f,
                  uint64_t value)
{
    const uint64_t v = gs_field_value(f, value);
    if (f.when >= 0) {
        if (gs_field_value(fields[static_cast<size_t>(f.when)], value) == 0)
            return;
    } else if (v == 0 && !f.always) {
        return;
    }
    char text[96];
    switch (f.format) {
    case GsFieldFormat::number:
        std::snprintf(text, sizeof text, "%s=%llu", f.name, static_cast<unsigned long long>(v));
        break;
    case GsFieldFormat::hex:
        std::snprintf(text, sizeof text, "%s=0x%llx", f.name, static_cast<unsigned long long>(v));
        break;
    case GsFieldFormat::fixed4:
        std::snprintf(text, sizeof text, "%s=%.10g", f.name, static_cast<double>(v) / 16.0);
        break;
    case GsFieldFormat::float32:
        std::snprintf(text, sizeof text, "%s=%g", f.name,
                      static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(v))));
        break;
    case GsFieldFormat::names:
        if (v < f.names.size())
            std::snprintf(text, sizeof text, "%s=%s", f.name, f.names[static_cast<size_t>(v)]);
        else
            std::snprintf(text, sizeof text, "%s=%llu", f.name, static_cast<unsigned long long>(v));
        break;
    case GsFieldFormat::psm:
    case GsFieldFormat::zpsm: {
        const uint32_t code = static_cast<uint32_t>(f.format == GsFieldFormat::zpsm ? (0x30 | v) : v);
        const char *name = trace_psm_name(code);
        if (name != nullptr)
            std::snprintf(text, sizeof text, "%s=%s", f.name, name);
        else
            std::snprintf(text, sizeof text, "%s=0x%llx", f.name, static_cast<unsigned long long>(v));
        break;
    }
    }
    if (!out.empty())
        out += ' ';
    out += text;
}

std::string decode_fields(std::span<const GsRegisterField> fields, uint64_t value)
{
    std::string out;
    for (const GsRegisterField &f : fields)
        append_field(out, fields, f, value);
    return out;
}

} // namespace

const char *trace_reg_name(uint64_t address)
{
    const GsGeneralRegisterInfo *r = gs_general_register_info(address);
    return r != nullptr ? r->name : nullptr;
}

const char *trace_priv_reg_name(uint32_t address)
{
    const GsPrivRegisterInfo *r = gs_priv_register_info(address);
    return r != nullptr ? r->name : nullptr;
}

std::string trace_reg_fields(uint64_t address, uint64_t value)
{
    const GsGeneralRegisterInfo *r = gs_general_register_info(address);
    return r != nullptr ? decode_fields(r->fields, value) : std::string();
}

std::string trace_priv_reg_fields(uint32_t address, uint64_t value)
{
    const GsPrivRegisterInfo *r = gs_priv_register_info(address);
    return r != nullptr ? decode_fields(r->fields, value) : std::string();
}

const char *trace_psm_name(uint32_t psm)
{
    switch (psm) {
    case 0x00: return "PSMCT32";
    case 0x01: return "PSMCT24";
    case 0x02: return "PSMCT16";
    case 0x0A: return "PSMCT16S";
    case 0x13: return "PSMT8";
    case 0x14: return "PSMT4";
    case 0x1B: return "PSMT8H";
    case 0x24: return "PSMT4HL";
    case 0x2C: return "PSMT4HH";
    case 0x30: return "PSMZ32";
    case 0x31: return "PSMZ24";
    case 0x32: return "PSMZ16";
    case 0x3A: return "PSMZ16S";
    default: return nullptr;
    }
}
