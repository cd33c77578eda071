#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quiva {

// A fixed set of threads running submitted tasks in submission order.
class TaskPool {
public:
    explicit TaskPool(int threads);
    // Waits for every submitted task, like close().
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void submit(std::function<void()> task);

    // Takes no more tasks, runs what is queued and joins every thread.
    void close();

private:
    void _run();

    std::mutex _lock;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queue;
    bool _closing = false;
    std::vector<std::thread> _threads;
};

}  // namespace quiva
