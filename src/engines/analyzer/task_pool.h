#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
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

    template <class F>
    auto submit(F function) -> std::future<decltype(function())> {
        using Result = decltype(function());
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(function));
        auto result = task->get_future();
        {
            std::lock_guard<std::mutex> lock(_lock);
            _queue.emplace_back([task] { (*task)(); });
        }
        _wake.notify_one();
        return result;
    }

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
