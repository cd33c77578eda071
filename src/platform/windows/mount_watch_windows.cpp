// Windows tells drive arrivals only to windows (WM_DEVICECHANGE); the set of
// drive letters is one cheap call, so it is compared once a second.

#include "platform/mount_watch.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quiva {
namespace {

constexpr auto kEvery = std::chrono::seconds(1);

class DriveLettersWatch : public MountWatch {
public:
    bool wait_for_change(std::stop_token stop) override {
        if (!_seen) {
            _letters = ::GetLogicalDrives();
            _seen = true;
        }
        std::unique_lock lock(_mutex);
        while (!stop.stop_requested()) {
            // Nothing notifies the variable: it only sleeps until the second is up or the stop.
            _wake.wait_for(lock, stop, kEvery, [] { return false; });
            if (stop.stop_requested()) return false;
            const DWORD now = ::GetLogicalDrives();
            if (now != _letters) {
                _letters = now;
                return true;
            }
        }
        return false;
    }

private:
    bool _seen = false;
    DWORD _letters = 0;
    std::mutex _mutex;
    std::condition_variable_any _wake;
};

}  // namespace

std::shared_ptr<MountWatch> default_mount_watch() { return std::make_shared<DriveLettersWatch>(); }

}  // namespace quiva
