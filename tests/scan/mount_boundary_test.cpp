/*
 * Decides from two folder identities whether the inner one lies behind a mount boundary. One sign
 * is enough: a differing device, a differing mount id when both sides have one, or the inner
 * folder's mount-root mark. An identity unknown on either side gives no boundary, so false is the
 * answer both for one file system and for a folder that couldn't be read.
 */
#include "platform/folder_identity.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

quiva::FolderIdentity id(std::uint64_t device, std::optional<std::uint64_t> mount = std::nullopt,
                         bool mount_root = false) {
    quiva::FolderIdentity out;
    out.known = true;
    out.device = device;
    out.has_mount_id = mount.has_value();
    out.mount_id = mount.value_or(0);
    // Set apart from the ids, because a folder can share both with the outer one and still be a
    // mount root.
    out.mount_root = mount_root;
    return out;
}

}  // namespace

// The scan leaves these folders unentered and the delete walk refuses them,
// both through this one predicate.
TEST(MountBoundary, AnotherDeviceAnotherMountOrAMountRootIsABoundary) {
    const quiva::FolderIdentity unknown;
    struct Case {
        const char* what;
        quiva::FolderIdentity outer, inner;
        bool boundary;
    };
    const Case cases[] = {
        {"same device, same mount", id(2049, 30), id(2049, 30), false},
        {"same device, no mount ids", id(2049), id(2049), false},
        {"btrfs subvolume or snapshot: other device, same mount", id(2049, 30), id(51, 30), true},
        {"tmpfs: other device, other mount", id(2049, 30), id(45, 88), true},
        {"other device, mount ids unknown", id(2049), id(45), true},
        {"bind mount: same device, other mount", id(2049, 30), id(2049, 31), true},
        {"the kernel marks a mount root", id(2049, 30), id(2049, 30, true), true},
        {"mount id on one side only: devices decide", id(2049, 30), id(2049), false},
        {"inner unreadable", id(2049, 30), unknown, false},
        {"outer unknown", unknown, id(45, 88), false},
    };
    for (const Case& c : cases) EXPECT_EQ(quiva::is_other_mount(c.outer, c.inner), c.boundary) << c.what;
}
