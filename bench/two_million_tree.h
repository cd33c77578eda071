#pragma once

// A tree of about two million entries made in memory by a real scan over a
// generated listing: /2m holds 100 folders of 100 folders of 200 files each,
// sizes spread over six orders of magnitude, seven file types.

#include "engines/scan/parallel_scan.h"
#include "platform/dir_listing.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace bench_tree {

class TwoMillionListing : public quiva::DirListing {
public:
    quiva::ListOutcome list(const std::string& path, const quiva::DirEntryCallback& on_entry) override {
        const int depth = int(std::count(path.begin(), path.end(), '/'));
        quiva::DirEntryInfo info;
        std::string name;
        if (depth < 3) {
            for (int i = 0; i < 100; ++i) {
                name = "dir-" + std::to_string(i);
                info.name = name;
                info.is_dir = true;
                if (!on_entry(info)) return quiva::ListOutcome::stopped;
            }
            return quiva::ListOutcome::complete;
        }
        const std::size_t seed = std::hash<std::string>()(path);
        static const char* const kinds[] = {".jpg", ".mp4", ".txt", ".iso", ".so", ".log", ""};
        for (int i = 0; i < 200; ++i) {
            const std::size_t h = seed * 31 + std::size_t(i) * 2654435761u;
            name = "file-" + std::to_string(i) + kinds[h % 7];
            info.name = name;
            info.is_dir = false;
            info.regular = true;
            info.size = (h % 1000 + 1) << (h % 20);
            if (!on_entry(info)) return quiva::ListOutcome::stopped;
        }
        return quiva::ListOutcome::complete;
    }
};

inline quiva::FileInfoPtr two_million() {
    quiva::ParallelScan::Options options;
    options.listing = std::make_shared<TwoMillionListing>();
    options.max_scan_time = 0;
    options.rules = quiva::linux_path_rules();
    quiva::ParallelScan scan("/2m", 0, options);
    quiva::FileInfoPtr tree;
    quiva::ScanCallbacks callbacks;
    callbacks.result = [&](quiva::FileInfoPtr t) { tree = std::move(t); };
    scan.run(callbacks);
    return tree;
}

}  // namespace bench_tree
