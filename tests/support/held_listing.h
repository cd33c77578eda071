/*
 * Wraps another listing and blocks one folder on a condition variable until the test lets it go.
 * The usual order is to start the listing on another thread, call wait_entered(), act while it
 * hangs, then call release(). One mutex guards the three flags, and release() is permanent, so
 * later listings of the folder pass straight through.
 */
#pragma once

#include "platform/dir_listing.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

// Another listing, except that listing the folder `held` waits until release()
// whatever stop is asked for: a folder the system does not answer for (a dead
// network mount), without any timing.
class HeldListing : public quiva::DirListing {
public:
    HeldListing(std::shared_ptr<quiva::DirListing> inner, std::string held)
        : _inner(std::move(inner)), _held(std::move(held)) {}

    quiva::ListOutcome list(const std::string& path, const quiva::DirEntryCallback& on_entry) override {
        if (path == _held) {
            std::unique_lock<std::mutex> lock(_lock);
            _entered = true;
            _changed.notify_all();
            // Waiting gives up the mutex, so the other methods can lock it meanwhile. If release()
            // came first, the predicate is already true and nothing blocks.
            _changed.wait(lock, [&] { return _released; });
        }
        // Runs without the mutex, so `on_entry` may call this object's methods without deadlock.
        const quiva::ListOutcome outcome = _inner->list(path, on_entry);
        if (path == _held) {
            std::lock_guard<std::mutex> lock(_lock);
            _returned = true;
        }
        return outcome;
    }

    bool entered() const {
        std::lock_guard<std::mutex> lock(_lock);
        return _entered;
    }
    void wait_entered() {
        std::unique_lock<std::mutex> lock(_lock);
        _changed.wait(lock, [&] { return _entered; });
    }
    bool returned() const {
        std::lock_guard<std::mutex> lock(_lock);
        return _returned;
    }
    // Must be called before joining a thread that lists the held folder, or the join never ends.
    void release() {
        {
            std::lock_guard<std::mutex> lock(_lock);
            _released = true;
        }
        _changed.notify_all();
    }

private:
    std::shared_ptr<quiva::DirListing> _inner;
    std::string _held;
    mutable std::mutex _lock;
    std::condition_variable _changed;
    bool _entered = false;
    bool _released = false;
    bool _returned = false;
};
