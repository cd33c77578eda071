#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quiva {

// What a thread of this process is doing at the moment it is looked at.
enum class ThreadActivity {
    unknown,  // the system cannot say (or the thread has ended)
    running,  // on a processor or ready for one
    blocked,  // asleep inside a file system call: waiting for a disk or a remote server
    waiting,  // asleep elsewhere: a lock, a condition, a timer
};

using ThreadId = std::int64_t;  // 0: none

// Looks at threads of this process; callable from any thread.
class ThreadActivityReader {
public:
    virtual ~ThreadActivityReader() = default;
    virtual ThreadActivity read(ThreadId thread) = 0;
    // The share of the machine's processor time spent idle, waiting for a
    // device included, since the previous call: 0 to 1, or negative where the
    // system cannot say (and on the first call).
    virtual double idle_share() { return -1.0; }
};

// The calling thread's id as the reader knows it; 0 where the system has none.
ThreadId current_thread_id();

// The platform's reader; on Linux `root` is where /proc lives ("/" for the machine).
std::shared_ptr<ThreadActivityReader> default_thread_activity(const std::string& root = "/");

// Reads a thread's activity from the text of its Linux syscall file: "running",
// or the number of the call it sleeps in followed by its arguments. Sleeping in
// one of `file_calls` is being blocked on the file system.
ThreadActivity thread_activity_from_syscall(const std::string& text, const std::vector<long>& file_calls);

// The idle share between two readings of the Linux /proc/stat "cpu" line
// (idle and iowait against all time); negative when either cannot be read or
// no time passed.
double idle_share_between(const std::string& before, const std::string& after);

}  // namespace quiva
