/*
 * Pins when a folder counts as lying on another file system than the start of a scan. In its rows
 * a differing device makes the answer true, as does a differing mount id when both sides carry
 * one. An unknown identity on either side makes it false.
 */
#include "engines/scan/file_system_boundary.h"

#include <gtest/gtest.h>

namespace {

quiva::FolderIdentity id(std::uint64_t device, std::optional<std::uint64_t> mount = std::nullopt) {
    quiva::FolderIdentity out;
    out.known = true;
    out.device = device;
    // Kept apart from the value, so a missing mount id isn't mistaken for mount 0: id(2049) leaves
    // mount_id at 0.
    out.has_mount_id = mount.has_value();
    out.mount_id = mount.value_or(0);
    return out;
}

}  // namespace

TEST(FileSystemBoundary, OtherDevicesAndOtherMountsAreLeftUnentered) {
    const quiva::FolderIdentity unknown;
    struct Case {
        const char* what;
        quiva::FolderIdentity start, folder;
        bool other;
    };
    const Case cases[] = {
        {"same device, same mount", id(2049, 30), id(2049, 30), false},
        {"same device, no mount ids", id(2049), id(2049), false},
        {"tmpfs on another device", id(2049, 30), id(45, 88), true},
        {"other device, mount ids unknown", id(2049), id(45), true},
        {"bind mount: same device, other mount", id(2049, 30), id(2049, 31), true},
        {"mount id on one side only: devices decide", id(2049, 30), id(2049), false},
        {"folder unreadable", id(2049, 30), unknown, false},
        {"start unknown", unknown, id(45, 88), false},
    };
    for (const Case& c : cases) EXPECT_EQ(quiva::is_other_file_system(c.start, c.folder), c.other) << c.what;
}
