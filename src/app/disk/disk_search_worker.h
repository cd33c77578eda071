#pragma once

#include "app/disk/disk_model.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

// What a search worker hands to the GUI thread, which takes the matches in
// batches. Guarded by `mutex`.
struct SearchFeed {
    std::mutex mutex;
    std::vector<SearchHit> pending;
    bool finished = false;
    QString error;  // set when the walk failed
};

// Matches found on a search worker, handed to the feed in batches so its
// lock is rarely taken.
class SearchBatch {
public:
    explicit SearchBatch(SearchFeed& feed);
    void add(SearchHit hit) { _batch.push_back(std::move(hit)); }
    // Hands over what was found when the last hand-over is long enough ago.
    void hand_over_if_due();
    // Hands over the rest and marks the search finished.
    void finish(const QString& error = {});

private:
    void hand_over();
    SearchFeed& _feed;
    std::vector<SearchHit> _batch;
    std::chrono::steady_clock::time_point _last;
};

// Walks `top` as a scan does (top-down, on its file system only, links not
// entered, unreadable folders skipped) and feeds every name that contains
// `needle` (already lower-cased), each folder's matching folders before its
// matching files, until done or stopped.
void run_search(const std::string& top, const QString& needle, std::stop_token stop, SearchFeed& feed);

namespace quiva {
class ScanArena;
}

// The same, over a finished scan's storage instead of the disk (a tree read
// from a file): from node `folder` of `arena`, whose path is `top`.
void run_arena_search(const quiva::ScanArena& arena, std::uint32_t folder, const std::string& top,
                      const QString& needle, std::stop_token stop, SearchFeed& feed);
