#include "platform/memory_type.h"

#include <iterator>
#include <utility>

namespace quiva {

namespace {

struct MemoryTypeName {
    std::uint8_t code;
    const char* name;
};

// DMTF DSP0134 3.x, table "Memory Device — Type"; 0x15 to 0x17 are reserved.
constexpr MemoryTypeName kMemoryTypes[] = {
    {0x03, "DRAM"},   {0x04, "EDRAM"},  {0x05, "VRAM"},   {0x06, "SRAM"},         {0x07, "RAM"},
    {0x08, "ROM"},    {0x09, "FLASH"},  {0x0A, "EEPROM"}, {0x0B, "FEPROM"},       {0x0C, "EPROM"},
    {0x0D, "CDRAM"},  {0x0E, "3DRAM"},  {0x0F, "SDRAM"},  {0x10, "SGRAM"},        {0x11, "RDRAM"},
    {0x12, "DDR"},    {0x13, "DDR2"},   {0x14, "DDR2 FB-DIMM"},                   {0x18, "DDR3"},
    {0x19, "FBD2"},   {0x1A, "DDR4"},   {0x1B, "LPDDR"},  {0x1C, "LPDDR2"},       {0x1D, "LPDDR3"},
    {0x1E, "LPDDR4"}, {0x1F, "Logical non-volatile device"},                      {0x20, "HBM"},
    {0x21, "HBM2"},   {0x22, "DDR5"},   {0x23, "LPDDR5"}, {0x24, "HBM3"},         {0x25, "MRDIMM"},
};

}  // namespace

std::optional<std::string> smbios_memory_type_name(int code) {
    for (const auto& entry : kMemoryTypes)
        if (entry.code == code) return std::string(entry.name);
    return std::nullopt;
}

std::optional<std::uint8_t> smbios_memory_type_code(const std::string& name) {
    if (name == "Other") return 0x01;
    if (name == "Unknown") return 0x02;
    for (const auto& entry : kMemoryTypes)
        if (name == entry.name) return entry.code;
    return std::nullopt;
}

std::optional<std::uint8_t> smbios_code_of_cim_memory_type(int cim_code) {
    // CIM 20 is DDR where SMBIOS 20 (0x14) is DDR2 FB-DIMM: the classic mix-up. 34 is
    // not CIM but is what some systems put there for DDR5.
    static constexpr std::pair<int, std::uint8_t> cim_to_smbios[] = {
        {20, 0x12}, {21, 0x13}, {22, 0x14}, {24, 0x18}, {26, 0x1A}, {34, 0x22}};
    for (const auto& [cim, smbios] : cim_to_smbios)
        if (cim == cim_code) return smbios;
    return std::nullopt;
}

}  // namespace quiva
