#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quiva {

// Memory module types by their SMBIOS type 17 code (offset 0x12), SMBIOS 3.x.
// The one table both backends name memory with: Linux reads the code from the
// SMBIOS table or udev, Windows from Win32_PhysicalMemory.SMBIOSMemoryType.

// The name of a code ("DDR5", "LPDDR5", "HBM3"); nothing for codes the table
// does not hold (reserved values, 0, "Other" 0x01 and "Unknown" 0x02).
std::optional<std::string> smbios_memory_type_name(int code);

// The code of a name as the table spells it (udev's dmi_memory_id prints names).
std::optional<std::uint8_t> smbios_memory_type_code(const std::string& name);

// Win32_PhysicalMemory.MemoryType is a CIM enum, not the SMBIOS code; systems
// before Windows 10 give only that one. Its codes mapped to SMBIOS codes.
std::optional<std::uint8_t> smbios_code_of_cim_memory_type(int cim_code);

}  // namespace quiva
