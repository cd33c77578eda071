// Win32_ instances as typed hardware facts: nulls and missing properties are
// no fact, 64-bit counts arrive as text, a count that is no number is none.
#include "platform/hardware_fact_source.h"
#include "platform/windows/windows_wmi.h"

#include <gtest/gtest.h>

using namespace quiva;

namespace {

// Builds an object holding just the given properties. A property left out is missing, while one
// given as std::monostate is present but null; the tests use both, since real instances can have
// either.
WmiObject instance(std::initializer_list<std::pair<const char*, WmiValue>> properties) {
    WmiObject object;
    for (const auto& [name, value] : properties) object.set(name, value);
    return object;
}

}  // namespace

TEST(WmiDecoding, CountsAsNumbersOrDecimalText) {
    // 17179869184 is 16 GiB and does not fit in 32 bits, so the text must be parsed as a 64-bit
    // number. The whole text has to be a number: "12 GB" gives no count rather than 12. A fraction
    // is rounded, not cut off, so 2.6 gives 3.
    const struct {
        WmiValue value;
        std::optional<std::int64_t> count;
    } cases[] = {
        {std::int64_t{3200}, 3200},
        {std::string("17179869184"), 17179869184},
        {std::string(""), std::nullopt},
        {std::string("not a number"), std::nullopt},
        {std::string("12 GB"), std::nullopt},
        {2.6, 3},
        {std::monostate{}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The same value goes through the memory and the disk decoder, so both have to follow one
        // rule for counts.
        EXPECT_EQ(memory_module_from_wmi(instance({{"Capacity", c.value}})).capacity, c.count);
        EXPECT_EQ(disk_drive_from_wmi(instance({{"Size", c.value}})).size, c.count);
    }
    // Here the property is missing altogether, which must read like the null in the table.
    EXPECT_FALSE(memory_module_from_wmi(WmiObject{}).capacity);
}

TEST(WmiDecoding, TextOfEachKindOfValue) {
    // Values that are not text are still turned into it: -2 keeps its sign and booleans become
    // words. Only null gives no text, so an absent value cannot be mistaken for the word "false".
    const struct {
        WmiValue value;
        std::optional<std::string> text;
    } cases[] = {
        {std::string("Intel"), "Intel"},
        {std::int64_t{-2}, "-2"},
        {true, "true"},
        {false, "false"},
        {std::monostate{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(wmi_text(instance({{"Name", c.value}}), "Name"), c.text);
    EXPECT_FALSE(wmi_text(WmiObject{}, "Name"));
}

TEST(WmiDecoding, EachClassFillsItsFacts) {
    const MemoryModuleFacts module = memory_module_from_wmi(instance({{"Capacity", std::string("8589934592")},
                                                                      {"Speed", std::int64_t{4800}},
                                                                      {"SMBIOSMemoryType", std::int64_t{0x22}},
                                                                      {"MemoryType", std::int64_t{0}},
                                                                      {"BankLabel", std::monostate{}},
                                                                      {"PartNumber", std::string("M425R2GA3BB0")}}));
    // Comparing whole structs also checks the fields not named here, which keep their defaults, so
    // the null BankLabel must leave its field unset. The zero in `cim_type` is kept as a value:
    // zero and absent are different facts.
    EXPECT_EQ(module, (MemoryModuleFacts{.capacity = 8589934592,
                                         .speed = 4800,
                                         .smbios_type = 0x22,
                                         .cim_type = 0,
                                         .part_number = "M425R2GA3BB0"}));

    // AdapterRAM arrives as a signed 32-bit count; the collector judges it.
    const GraphicsAdapterFacts gpu = graphics_adapter_from_wmi(instance({{"Name", std::string("NVIDIA GeForce RTX 3070")},
                                                                         {"AdapterRAM", std::int64_t{-2147483648LL}},
                                                                         {"CurrentHorizontalResolution", std::int64_t{2560}},
                                                                         {"DriverVersion", std::monostate{}}}));
    EXPECT_EQ(gpu.name, "NVIDIA GeForce RTX 3070");
    // -2147483648 is what 2147483648 bytes, or 2 GiB, becomes in a signed 32-bit number. The
    // decoder must hand it on unchanged, as dropping or correcting it here would take that choice
    // from the collector.
    EXPECT_EQ(gpu.adapter_ram, -2147483648LL);
    EXPECT_EQ(gpu.horizontal_resolution, 2560);
    // The vertical resolution was never set and the driver version was set to null; both end up as
    // no value.
    EXPECT_FALSE(gpu.vertical_resolution);
    EXPECT_FALSE(gpu.driver_version);

    const OperatingSystemFacts os = operating_system_from_wmi(instance({{"Caption", std::string("Microsoft Windows 11 Pro")},
                                                                        {"Version", std::string("10.0.22631")},
                                                                        {"BuildNumber", std::string("22631")},
                                                                        {"CSName", std::string("DESK")}}));
    // The fields are given by position, so their order in the struct matters. The fourth stands
    // for a property the instance lacks and must stay empty, without shifting "DESK" into its
    // place.
    EXPECT_EQ(os, (OperatingSystemFacts{"Microsoft Windows 11 Pro", "10.0.22631", "22631", std::nullopt, "DESK"}));

    const ProcessorFacts cpu = processor_from_wmi(instance({{"Name", std::string("Intel(R) Core(TM) i7-8700  ")},
                                                            {"NumberOfCores", std::int64_t{6}},
                                                            {"NumberOfLogicalProcessors", std::int64_t{12}}}));
    EXPECT_EQ(cpu.name, "Intel(R) Core(TM) i7-8700  ");  // the collector trims where it needs to
    EXPECT_EQ(cpu.cores, 6);
    EXPECT_EQ(cpu.logical_processors, 12);
    // A property that was not supplied stays unset even when the others of its class are filled.
    EXPECT_FALSE(cpu.manufacturer);
}
