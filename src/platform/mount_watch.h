#pragma once

#include <memory>
#include <stop_token>

namespace quiva {

// Tells when the system's drives change: a file system mounted or unmounted,
// a drive letter added or gone.
class MountWatch {
public:
    virtual ~MountWatch() = default;
    // Blocks until the drives change (true), or until `stop` is asked or the
    // change cannot be watched (false). Call it off the GUI thread.
    virtual bool wait_for_change(std::stop_token stop) = 0;
};

// Linux: the kernel's mount table (/proc/self/mounts); Windows: the drive letters.
std::shared_ptr<MountWatch> default_mount_watch();

}  // namespace quiva
