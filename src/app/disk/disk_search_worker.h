#pragma once

#include "app/disk/disk_model.h"

#include <QString>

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
