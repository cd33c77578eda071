/*
 * Walks a folder tree on a worker thread and feeds the matching names to the GUI thread.
 * run_search() collects hits in a SearchBatch, which moves them into the locked feed from time to
 * time and once more at the end.
 */
#include "app/disk/disk_search_worker.h"

#include "app/disk/display_name.h"
#include "app/shell/console.h"
#include "engines/scan/folder_walk.h"
#include "platform/native_paths.h"

#include <chrono>
#include <exception>

namespace {

// Matches go to the feed at most this often, so the lock is rarely taken.
constexpr auto kHandOverEvery = std::chrono::milliseconds(20);

}  // namespace

SearchBatch::SearchBatch(SearchFeed& feed) : _feed(feed), _last(std::chrono::steady_clock::now()) {}

void SearchBatch::hand_over() {
    std::lock_guard lock(_feed.mutex);
    for (auto& hit : _batch) _feed.pending.push_back(std::move(hit));
    _batch.clear();
    _last = std::chrono::steady_clock::now();
}

void SearchBatch::hand_over_if_due() {
    if (std::chrono::steady_clock::now() - _last >= kHandOverEvery) hand_over();
}

// hand_over() must return before the lock is taken here, as the mutex is not recursive. Setting
// the flag last means a reader that sees it also finds every match in the feed.
void SearchBatch::finish(const QString& error) {
    hand_over();
    std::lock_guard lock(_feed.mutex);
    _feed.error = error;
    _feed.finished = true;
}

void run_search(const std::string& top, const QString& needle, std::stop_token stop, SearchFeed& feed) {
    const auto rules = quiva::native_path_rules();
    SearchBatch batch(feed);
    auto matches = [&](const std::string& name) { return display_name_of(name).toLower().contains(needle); };
    QString error;
    try {
        quiva::walk_folders(
            *quiva::default_dir_listing(), top, rules,
            [&](const std::string& folder, const std::vector<quiva::FolderEntry>& entries) {
                const std::string prefix = quiva::child_prefix(folder, rules);
                for (const bool folders : {true, false}) {
                    for (const auto& e : entries) {
                        if (e.is_directory != folders || !matches(e.name)) continue;
                        // The prefix length marks where the name starts within the full path.
                        batch.add({prefix + e.name, prefix.size(), e.is_directory, e.size});
                    }
                }
                batch.hand_over_if_due();
            },
            stop);
    } catch (...) {
        // No exception leaves the walk, so finish() still runs; without it the reader would poll
        // for ever.
        error = failure_text(std::current_exception());
    }
    batch.finish(error);
}
