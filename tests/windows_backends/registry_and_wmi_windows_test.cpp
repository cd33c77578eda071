// The registry and WMI backends against the running system (or Wine's).
#include "platform/registry.h"
#include "platform/wmi.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

using namespace quiva;

namespace {

const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

const std::string* text_of(const WmiObject& object, const std::string& name) {
    const WmiValue* value = object.find(name);
    return value ? std::get_if<std::string>(value) : nullptr;
}

}  // namespace

TEST(WindowsRegistry, ReadsTextAndNumbersAndNeverCreatesKeys) {
    auto registry = default_registry();
    auto key = registry->open(RegistryHive::local_machine, kCurrentVersion);
    ASSERT_TRUE(key);
    const auto product = key->read_text("ProductName");
    ASSERT_TRUE(product);
    EXPECT_NE(product->find("Windows"), std::string::npos) << *product;
    // A value of another kind, or none at all, reads as nothing.
    EXPECT_FALSE(key->read_number("ProductName"));
    EXPECT_FALSE(key->read_text("QuivaNoSuchValue"));

    const std::string missing = std::string(kCurrentVersion) + "\\QuivaNoSuchKey";
    EXPECT_FALSE(registry->open(RegistryHive::local_machine, missing));
    EXPECT_FALSE(registry->open(RegistryHive::local_machine, missing));  // still absent: opening made nothing

    auto software = registry->open(RegistryHive::local_machine, "SOFTWARE");
    ASSERT_TRUE(software);
    EXPECT_GT(software->subkey_count(), 0);
    EXPECT_TRUE(software->open_subkey(0));
    EXPECT_FALSE(software->open_subkey(1 << 20));
}

TEST(WindowsWmi, OperatingSystemAndDevicesHaveTheirShape) {
    auto connection = default_wmi_connector()->connect();
    ASSERT_TRUE(connection);
    const auto systems = connection->query("Win32_OperatingSystem");
    ASSERT_EQ(systems.size(), 1u);
    const std::string* caption = text_of(systems.front(), "Caption");
    ASSERT_TRUE(caption);
    EXPECT_NE(caption->find("Windows"), std::string::npos) << *caption;
    EXPECT_TRUE(text_of(systems.front(), "Version"));

    for (const auto& adapter : connection->query("Win32_VideoController")) EXPECT_TRUE(adapter.find("Name"));
    for (const auto& disk : connection->query("Win32_DiskDrive")) EXPECT_TRUE(disk.find("Model"));
}
