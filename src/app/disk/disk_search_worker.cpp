#include "app/disk/disk_search_worker.h"

#include "app/disk/disk_fs_queries.h"
#include "app/disk/display_name.h"
#include "app/shell/console.h"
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
        if (!batch.empty()) feed.found = true;
        for (auto& hit : batch) feed.pending.push_back(std::move(hit));
        batch.clear();
        last_hand_over = std::chrono::steady_clock::now();
    };
    auto matches = [&](const std::string& name) { return display_name_of(name).toLower().contains(needle); };
    QString error;
    try {
        quiva::walk_top_down(
            top,
            [&](const quiva::WalkedFolder& folder) {
                const std::string prefix = quiva::child_prefix(folder.path, rules);
                for (const auto& name : folder.folders) {
                    if (stop.stop_requested()) return;
                    if (!matches(name)) continue;
                    const std::string full = prefix + name;
                    if (!quiva::path_exists(full)) continue;
                    batch.push_back({full, prefix.size(), true, 0});
                }
                for (const auto& name : folder.files) {
                    if (stop.stop_requested()) return;
                    if (!matches(name)) continue;
                    const std::string full = prefix + name;
                    const auto size = quiva::existing_file_size(full);
                    if (!size) continue;
                    batch.push_back({full, prefix.size(), false, *size});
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
