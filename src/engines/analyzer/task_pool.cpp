/*
 * Worker threads take tasks from one queue guarded by `_lock` and sleep on `_wake` while it is
 * empty. Closing sets a flag, wakes them all and joins them once the queue is drained.
 */
#include "engines/analyzer/task_pool.h"

namespace quiva {

TaskPool::TaskPool(int threads) {
    try {
        for (int i = 0; i < threads; ++i) _threads.emplace_back(&TaskPool::_run, this);
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread terminates the process.
        close();
        throw;
    }
}

TaskPool::~TaskPool() { close(); }

void TaskPool::submit(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(_lock);
        _queue.push_back(std::move(task));
    }
    _wake.notify_one();
}

void TaskPool::close() {
    {
        std::lock_guard<std::mutex> lock(_lock);
        _closing = true;
    }
    _wake.notify_all();
    for (auto& thread : _threads) {
        if (thread.joinable()) thread.join();
    }
    // Without threads (none could start) queued tasks still run, so no result waits forever.
    std::deque<std::function<void()>> left;
    {
        std::lock_guard<std::mutex> lock(_lock);
        left.swap(_queue);
    }
    for (auto& task : left) task();
}

void TaskPool::_run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(_lock);
            _wake.wait(lock, [this] { return _closing || !_queue.empty(); });
            // Reached with an empty queue only when closing, so queued tasks are finished first.
            if (_queue.empty()) return;
            task = std::move(_queue.front());
            _queue.pop_front();
        }
        task();
    }
}

}  // namespace quiva
