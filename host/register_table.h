// The GS register table: every general and privileged register's address, name and field layout,
// and how the simulated GS handles a write to it. The GS model and kiln-trace both read it, so a
// register is named and laid out in one place.
#pragma once

#include <cstdint>
#include <span>

#include "host/gs.h"

// How a field's value reads best in a trace.
enum class GsFieldFormat : uint8_t {
  number,   // decimal
  hex,      // hexadecimal
  fixed4,   // 12.4 (or 10.4) fixed point, shown as pixels
  float32,  // IEEE single bit pattern
  names,    // index into a name list
  psm,      // pixel storage format code
  zpsm,     // ZBUF's 4-bit format code (PSMZ32 + code)
};

// One field of a register: its hardware name, bit position and width, and how to show it.
struct GsRegisterField {
  const char *name;
  uint8_t lo;
  uint8_t width;
  GsFieldFormat format = GsFieldFormat::number;
  std::span<const char *const> names = {};  // for GsFieldFormat::names
  bool always = false;                      // shown even when 0
  int8_t when = -1;  // if set: shown, even when 0, exactly when the field at this index is 1
};

// How the simulated GS handles a write to a general register.
enum class GsRegisterKind : uint8_t {
  none,      // no register at this address (the A+D and NOP descriptors have names only)
  state,     // modelled drawing state: the derived setup is rebuilt
  vertex,    // vertex attribute or vertex
  transfer,  // image transfer registers
  accepted,  // accepted without effect (TEXFLUSH) or acted on directly (SIGNAL, FINISH, LABEL)
  ignored,   // a register whose effect is not modelled
};

struct GsGeneralRegisterInfo {
  uint32_t address;  // A+D address
  const char *name;
  GsRegisterKind kind;
  std::span<const GsRegisterField> fields;
};

struct GsPrivRegisterInfo {
  uint32_t address;  // in the EE's memory map
  const char *name;
  uint64_t GsPrivRegisters::*slot;  // where the simulated GS keeps it
  std::span<const GsRegisterField> fields;
};

// The general register at an A+D address (including the A+D and NOP descriptors, of kind none),
// or nullptr. Constant time: the GS model looks up every register write.
const GsGeneralRegisterInfo *gs_general_register_info(uint64_t address);
// The privileged register at an address, or nullptr.
const GsPrivRegisterInfo *gs_priv_register_info(uint64_t address);

// A field's value within a register value.
constexpr uint64_t gs_field_value(const GsRegisterField &field, uint64_t value) {
  const uint64_t mask = field.width >= 64 ? ~uint64_t{0} : (uint64_t{1} << field.width) - 1;
  return (value >> field.lo) & mask;
}
