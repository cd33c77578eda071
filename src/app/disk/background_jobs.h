#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

// Threads for the disk page's work off the GUI thread. A job hands its result
// back by posting to a GUI object (queued), and checks its stop token where it
// can stop. Starting never waits; the destructor stops every job and joins it,
// so no job outlives the page that posts its results.
class BackgroundJobs {
public:
    BackgroundJobs() = default;
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;
    ~BackgroundJobs();

    // Runs `work` on a new thread; returns a source that stops only this job.
    std::stop_source start(std::function<void(std::stop_token)> work);
    // Asks every running job to stop; returns at once.
    void stop_all();
    // Waits for every job (used when the page goes).
    void join_all();
    // Jobs still running.
    int running() const;

private:
    struct Job {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reap_finished();

    std::vector<Job> _jobs;
};
