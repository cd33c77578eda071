// Micro-benchmarks of the scan's hot spots: node creation, the size text, and
// pruning and looking up in a tree of the benchmark's shape.
#include "engines/scan/file_info.h"
#include "engines/scan/format_size.h"
#include "platform/path_rules.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times small scan operations on data made in memory, so no disk is read. numbered() builds the
// names, and wide_tree() builds the two-level tree that pruning and lookup share in shape, each
// making its own before its loop. Node creation and size formatting need no tree.
std::string numbered(const char* stem, int n) {
    std::string text(stem);
    text += std::to_string(n);
    return text;
}

void BM_MakeFileNodes(benchmark::State& state) {
    auto prefix = std::make_shared<const std::string>("/tmp/quiva-bench-tree/d1/d17/d230/");
    for (auto _ : state) {
        std::vector<quiva::FileInfoPtr> nodes;
        nodes.reserve(1000);
        for (int i = 0; i < 1000; ++i) {
            // The nodes of a folder share one prefix string through the pointer; only the name is
            // built anew. Freeing the previous thousand nodes is timed as well.
            nodes.push_back(std::make_shared<quiva::FileInfo>(prefix, numbered("f", i), 4096, false));
        }
        benchmark::DoNotOptimize(nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MakeFileNodes);

void BM_FormatSize(benchmark::State& state) {
    std::uint64_t n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(quiva::format_size(n));
        // Varies the size on each turn: 1, 20, 153, 1084. Unsigned overflow wraps, so the sequence
        // can run on for any number of iterations.
        n = n * 7 + 13;
    }
}
BENCHMARK(BM_FormatSize);

quiva::FileInfoPtr wide_tree(int dirs, int files_per_dir) {
    auto root = quiva::make_file_info("r", "/r", 0, true);
    for (int d = 0; d < dirs; ++d) {
        const std::string dpath = numbered("/r/d", d);
        auto dir = quiva::make_file_info(numbered("d", d), dpath, 0, true);
        auto prefix = std::make_shared<const std::string>(dpath + "/");
        for (int f = 0; f < files_per_dir; ++f) {
            dir->children.push_back(std::make_shared<quiva::FileInfo>(prefix, numbered("f", f), 1, false));
        }
        root->children.push_back(dir);
    }
    return root;
}

void BM_PruneWholeTree(benchmark::State& state) {
    auto root = wide_tree(1000, 100);
    // The files are named f0 to f99, so no node has this path.
    for (auto _ : state) benchmark::DoNotOptimize(quiva::remove_path_from_tree(root, "/r/d999/none"));
    // 1,000 folders plus 100,000 files; the root is not counted.
    state.SetItemsProcessed(state.iterations() * 101000);
}
BENCHMARK(BM_PruneWholeTree);

void BM_FindNode(benchmark::State& state) {
    auto root = wide_tree(1000, 100);
    const auto rules = quiva::linux_path_rules();
    // Looks for the last file of the last folder.
    for (auto _ : state) benchmark::DoNotOptimize(quiva::find_node(root, "/r/d999/f99", rules));
}
BENCHMARK(BM_FindNode);

}  // namespace

BENCHMARK_MAIN();
