#pragma once

#include "platform/file_system.h"

#include <atomic>

namespace quiva {

// A removal walk's hold on its watch, which may be absent: counts what went,
// and ends the walk for good once the watcher asked to stop.
class WatchedRemoval {
public:
    explicit WatchedRemoval(RemovalWatch* watch) : _watch(watch) {}

    // True once the watcher asked to stop; the walk then ends before its next entry.
    bool stopping() {
        if (!_stopped && _watch) _stopped = _watch->ends_walk();
        return _stopped;
    }
    bool stopped() const { return _stopped; }
    void removed_one() {
        if (_watch) _watch->removed.fetch_add(1, std::memory_order_relaxed);
    }

private:
    RemovalWatch* const _watch;
    bool _stopped = false;
};

}  // namespace quiva
