#include "app/disk/disk_fs_queries.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace quiva {

void walk_top_down(const std::string& top, const std::function<void(const WalkedFolder&)>& visit,
                   std::stop_token stop) {
    std::vector<std::string> pending{top};
    while (!pending.empty() && !stop.stop_requested()) {
        WalkedFolder folder;
        folder.path = std::move(pending.back());
        pending.pop_back();

        std::error_code ec;
        fs::directory_iterator it(fs::path(folder.path), ec);
        if (ec) continue;
        bool listed = true;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec || stop.stop_requested()) break;
            std::error_code kind_ec;
            const bool is_dir = it->is_directory(kind_ec);
            (is_dir ? folder.folders : folder.files).push_back(it->path().filename().native());
        }
        if (ec) listed = false;
        if (!listed || stop.stop_requested()) continue;
        visit(folder);

        // Deepest-first stack: push in reverse so the first sub-folder is walked next.
        for (auto name = folder.folders.rbegin(); name != folder.folders.rend(); ++name) {
            fs::path child = fs::path(folder.path) / *name;
            std::error_code link_ec;
            if (fs::is_symlink(child, link_ec)) continue;
            pending.push_back(child.native());
        }
    }
}

std::optional<std::vector<ListedEntry>> list_folder(const std::string& path, std::stop_token stop) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(path), ec);
    if (ec) return std::nullopt;
    std::vector<ListedEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec || stop.stop_requested()) return std::nullopt;
        std::error_code kind_ec;
        const fs::file_status status = it->symlink_status(kind_ec);
        ListedEntry entry{it->path().filename().native(), fs::is_directory(status), 0};
        if (fs::is_regular_file(status)) {
            std::error_code size_ec;
            const auto size = it->file_size(size_ec);
            if (!size_ec) entry.size = static_cast<std::uint64_t>(size);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::int64_t> modification_time(const std::string& path) {
    std::error_code ec;
    const auto stamp = fs::last_write_time(fs::path(path), ec);
    if (ec) return std::nullopt;
    const auto system = std::chrono::file_clock::to_sys(stamp);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

bool is_existing_directory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fs::path(path), ec);
}

bool path_exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

std::optional<std::uint64_t> existing_file_size(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(path), ec);
    if (ec || !fs::exists(status)) return std::nullopt;
    if (!fs::is_regular_file(status)) return 0;
    const std::uintmax_t size = fs::file_size(fs::path(path), ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

}  // namespace quiva
