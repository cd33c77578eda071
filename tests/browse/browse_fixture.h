#pragma once

// A scanned fixture tree built from a fake listing: a few hundred files of
// known sizes in nested folders, for the browse engines.

#include "scan/scan_test_support.h"

#include <map>
#include <random>
#include <string>
#include <vector>

namespace browse_test {

struct Fixture {
    std::shared_ptr<scan_test::FakeListing> listing = std::make_shared<scan_test::FakeListing>();
    std::map<std::string, std::uint64_t> files;  // path -> size, every file of the tree
    quiva::FileInfoPtr root;
};

// `files` files spread over nested folders below "/r"; sizes from `size_of(i)`.
inline Fixture make_fixture(int files, unsigned seed, const std::function<std::uint64_t(int)>& size_of) {
    Fixture f;
    std::mt19937 random(seed);
    std::vector<std::string> folders{"/r"};
    f.listing->dirs["/r"];
    for (int i = 0; i < files / 8; ++i) {
        const std::string parent = folders[random() % folders.size()];
        const std::string name = "d" + std::to_string(i);
        f.listing->dirs[parent].push_back({name, true, 0});
        folders.push_back(parent + "/" + name);
        f.listing->dirs[folders.back()];
    }
    for (int i = 0; i < files; ++i) {
        const std::string parent = folders[random() % folders.size()];
        const std::string name = "f" + std::to_string(i);
        const std::uint64_t size = size_of(i);
        f.listing->dirs[parent].push_back({name, false, size});
        f.files[parent + "/" + name] = size;
    }
    quiva::ParallelScan scan("/r", 4, scan_test::options_with(f.listing));
    f.root = scan_test::run_scan(scan).tree;
    return f;
}

}  // namespace browse_test
