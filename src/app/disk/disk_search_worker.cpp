#include "app/disk/disk_search_worker.h"

#include "app/disk/display_name.h"
#include "app/shell/console.h"
#include "engines/scan/folder_walk.h"
#include "engines/scan/path_rules.h"

#include <chrono>
#include <exception>

namespace {

// Matches go to the feed at most this often, so the lock is rarely taken.
constexpr auto kHandOverEvery = std::chrono::milliseconds(20);

}  // namespace

void run_search(const std::string& top, const QString& needle, std::stop_token stop, SearchFeed& feed) {
    const auto rules = quiva::native_path_rules();
    std::vector<SearchHit> batch;
    auto last_hand_over = std::chrono::steady_clock::now();
    auto hand_over = [&] {
        std::lock_guard lock(feed.mutex);
        for (auto& hit : batch) feed.pending.push_back(std::move(hit));
        batch.clear();
        last_hand_over = std::chrono::steady_clock::now();
    };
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
                        batch.push_back({prefix + e.name, prefix.size(), e.is_directory, e.size});
                    }
                }
                if (std::chrono::steady_clock::now() - last_hand_over >= kHandOverEvery) hand_over();
            },
            stop);
    } catch (...) {
        error = failure_text(std::current_exception());
    }
    hand_over();
    std::lock_guard lock(feed.mutex);
    feed.error = error;
    feed.finished = true;
}
