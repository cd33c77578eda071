/*
 * Runs each job on its own thread, with a shared flag raised when its work returns; the next start
 * joins and drops flagged jobs. The list has no lock, so calls must not overlap.
 */
#include "app/disk/background_jobs.h"

#include <algorithm>

BackgroundJobs::~BackgroundJobs() {
    stop_all();
    join_all();
}

std::stop_source BackgroundJobs::start(std::function<void(std::stop_token)> work) {
    reap_finished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([work = std::move(work), done](std::stop_token stop) {
        work(stop);
        // Pairs with the acquire loads in running and reap_finished.
        done->store(true, std::memory_order_release);
    });
    // Taken before the move below, which leaves `thread` without a stop state.
    std::stop_source source = thread.get_stop_source();
    _jobs.push_back({std::move(thread), std::move(done)});
    return source;
}

void BackgroundJobs::stop_all() {
    for (auto& job : _jobs) job.thread.request_stop();
}

void BackgroundJobs::join_all() {
    for (auto& job : _jobs)
        if (job.thread.joinable()) job.thread.join();
    _jobs.clear();
}

int BackgroundJobs::running() const {
    return int(std::count_if(_jobs.begin(), _jobs.end(),
                             [](const Job& job) { return !job.done->load(std::memory_order_acquire); }));
}

void BackgroundJobs::reap_finished() {
    // A finished job's thread has returned from its body: joining it does not wait.
    std::erase_if(_jobs, [](Job& job) {
        if (!job.done->load(std::memory_order_acquire)) return false;
        job.thread.join();
        return true;
    });
}
