#pragma once

#include <cstddef>

namespace quiva {

// The most listing threads a scan runs at once.
constexpr int kMaxListingWorkers = 64;

// One look at a walk's listing threads.
struct WorkerCensus {
    int listing = 0;          // threads holding a folder
    int known = 0;            // threads whose activity could be read
    int blocked = 0;          // threads waiting in the kernel for the device
    std::size_t queued = 0;   // folders waiting for a thread
    // The machine's processors idle since the last census, 0 to 1; negative: unknown.
    double idle_share = -1.0;
};

// How many threads may list at once. Starts at the count given and adds
// threads while folders wait and the walk waits on the device: threads found
// blocked in the kernel (a slow or remote disk), or processors left idle (a
// fast disk whose short waits a look at the threads seldom catches). Gives
// threads back when listing turns CPU-bound, down to `floor` (the start count
// unless given: the processor count, where a start above it was chosen for
// slow devices). Decides once per window of censuses; fed with recorded
// censuses in tests.
class ListingConcurrency {
public:
    static constexpr int kCensusesPerDecision = 4;

    explicit ListingConcurrency(int start, int cap = kMaxListingWorkers, int floor = 0);

    // Takes one census; returns the target, changed only at a window's end.
    int observe(const WorkerCensus& census);
    int target() const { return _target; }

private:
    void decide();

    int _floor;
    int _cap;
    int _target;
    int _censuses = 0;
    long _listing = 0;
    long _blocked = 0;
    long _known = 0;
    double _idle = 0.0;
    int _idle_known = 0;
    std::size_t _fewest_queued = 0;
};

}  // namespace quiva
