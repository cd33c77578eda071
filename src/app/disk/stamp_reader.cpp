/*
 * Answers queued requests one at a time, in the order asked, on a single worker thread. The mutex
 * guards only the queue and is released while a file is queried, so callers adding or dropping
 * requests do not wait for the disk.
 */
#include "app/disk/stamp_reader.h"

#include "app/disk/disk_fs_queries.h"

StampReader::StampReader(QObject* parent) : QObject(parent) {
    _thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

StampReader::~StampReader() {
    _thread.request_stop();
    _wake.notify_all();
    _thread.join();
}

void StampReader::request(quint64 generation, int row, std::string path) {
    {
        std::lock_guard lock(_lock);
        _queue.push_back({generation, row, std::move(path)});
    }
    _wake.notify_one();
}

// A request already taken off the queue is still answered after this.
void StampReader::drop_pending() {
    std::lock_guard lock(_lock);
    _queue.clear();
}

void StampReader::run(std::stop_token stop) {
    while (true) {
        Request next;
        {
            std::unique_lock lock(_lock);
            if (!_wake.wait(lock, stop, [this] { return !_queue.empty(); })) return;
            next = std::move(_queue.front());
            _queue.pop_front();
        }
        const auto stamp = quiva::modification_time(next.path);
        emit read(next.generation, next.row, stamp.value_or(kUnreadable));
    }
}
