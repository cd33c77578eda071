// The registry and WMI backends against the running system (or Wine's).
#include "platform/hardware_fact_source.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

using namespace quiva;

namespace {

const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace

TEST(WindowsRegistry, ReadsTextAndNumbersAndNeverCreatesKeys) {
    auto registry = default_registry();
    auto key = registry->open(RegistryHive::local_machine, kCurrentVersion);
    // The later lines dereference the key, so the test has to end here if it did not open.
    ASSERT_TRUE(key);
    const auto product = key->read_text("ProductName");
    ASSERT_TRUE(product);
    EXPECT_NE(product->find("Windows"), std::string::npos) << *product;
    // A value of another kind, or none at all, reads as nothing.
    EXPECT_FALSE(key->read_number("ProductName"));
    // Together with the line above, this shows that a wrong kind and an absent value look the same
    // to the caller: an empty result, not an error.
    EXPECT_FALSE(key->read_text("QuivaNoSuchValue"));

    const std::string missing = std::string(kCurrentVersion) + "\\QuivaNoSuchKey";
    EXPECT_FALSE(registry->open(RegistryHive::local_machine, missing));
    EXPECT_FALSE(registry->open(RegistryHive::local_machine, missing));  // still absent: opening made nothing

    auto software = registry->open(RegistryHive::local_machine, "SOFTWARE");
    ASSERT_TRUE(software);
    // A count that could not be read becomes 0 and fails the check, as an empty key would.
    EXPECT_GT(software->subkey_count().value_or(0), 0);
    EXPECT_TRUE(software->open_subkey(0));
    // 1 << 20 is 1048576, far more subkeys than SOFTWARE is expected to hold, so it tests an index
    // past the end.
    EXPECT_FALSE(software->open_subkey(1 << 20));
}

TEST(WindowsWmi, OperatingSystemAndDevicesHaveTheirShape) {
    const auto opened = default_hardware_fact_provider()->open();
    ASSERT_TRUE(opened) << opened.error();
    // A reference to the pointer inside `opened`, which therefore has to stay alive as long as
    // `source` is used.
    const std::shared_ptr<HardwareFactSource>& source = *opened;
    const auto systems = source->operating_systems().value_or(std::vector<OperatingSystemFacts>{});
    // A failed query becomes an empty list and stops the test here, before front() would read from
    // an empty vector.
    ASSERT_EQ(systems.size(), 1u);
    const auto& caption = systems.front().caption;
    ASSERT_TRUE(caption);
    EXPECT_NE(caption->find("Windows"), std::string::npos) << *caption;
    EXPECT_TRUE(systems.front().version);

    for (const auto& adapter : *source->graphics_adapters()) EXPECT_TRUE(adapter.name);
    for (const auto& disk : *source->disk_drives()) EXPECT_TRUE(disk.model);
}
