#include "engines/scan/listing_concurrency.h"

#include <algorithm>
#include <cmath>

namespace quiva {

namespace {

// Above this share of blocked listing threads the device can take more requests;
// below the lower one the walk is CPU-bound. Between them the count holds.
constexpr double kGrowShare = 0.5;
constexpr double kShrinkShare = 0.2;
// Idle processors while folders wait: the listing threads are asleep on the
// device. Another program's work leaves none idle, so it never makes us grow.
constexpr double kIdleGrowShare = 0.12;
constexpr double kIdleShrinkShare = 0.05;

}  // namespace

ListingConcurrency::ListingConcurrency(int start, int cap, int floor)
    : _floor(std::max(1, std::min(floor > 0 ? std::min(floor, start) : start, cap))),
      _cap(std::max(1, cap)),
      _target(std::max(1, std::min(start, _cap))) {}

int ListingConcurrency::observe(const WorkerCensus& census) {
    _fewest_queued = _censuses == 0 ? census.queued : std::min(_fewest_queued, census.queued);
    ++_censuses;
    if (census.known > 0) {
        _listing += census.listing;
        _blocked += census.blocked;
        _known += census.known;
    }
    if (census.idle_share >= 0.0) {
        _idle += census.idle_share;
        ++_idle_known;
    }
    if (_censuses == kCensusesPerDecision) {
        decide();
        _censuses = 0;
        _listing = _blocked = _known = 0;
        _idle = 0.0;
        _idle_known = 0;
    }
    return _target;
}

void ListingConcurrency::decide() {
    if (_known == 0 && _idle_known == 0) return;  // nothing can be read: the count holds
    const double share = _listing > 0 && _known > 0
                             ? std::min(1.0, static_cast<double>(_blocked) / static_cast<double>(_listing))
                             : 0.0;
    const double idle = _idle_known > 0 ? _idle / _idle_known : 0.0;
    if (share >= kGrowShare || idle >= kIdleGrowShare) {
        // Folders waiting all the window long are what new threads would take.
        const auto waiting = static_cast<long>(std::min<std::size_t>(_fewest_queued, static_cast<std::size_t>(_cap)));
        if (waiting == 0) return;
        // A blocked thread is one more wanted; idle processors want as many
        // threads again as would fill them.
        const long wanted = std::max(std::lround(share * _target), std::lround(2.0 * idle * _target));
        const long add = std::min(waiting, std::max(1L, wanted));
        _target = static_cast<int>(std::min<long>(_cap, _target + add));
    } else if (share < kShrinkShare && (_idle_known == 0 || idle < kIdleShrinkShare) && _target > _floor) {
        _target = std::max(_floor, _target - std::max(1, _target / 4));
    }
}

}  // namespace quiva
