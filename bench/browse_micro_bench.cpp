// Micro-benchmarks of the browse engines on a two-million-entry scan: the 100
// largest files, the treemap of the whole tree, and ordering 100,000 names.
#include "engines/browse/largest_files.h"
#include "engines/browse/row_order.h"
#include "engines/browse/treemap_layout.h"

#include "two_million_tree.h"

#include <benchmark/benchmark.h>

namespace {

// Each timed loop holds one engine call, with its input prepared beforehand. The tree is built on
// the first call to tree() and then shared by the two tree benchmarks, which take their view of it
// before the loop starts. The name ordering needs no tree and works on keys of its own.
const quiva::FileInfoPtr& tree() {
    static const quiva::FileInfoPtr made = bench_tree::two_million();
    return made;
}

void BM_LargestFilesOf2M(benchmark::State& state) {
    const quiva::SubtreeView view = quiva::SubtreeView::take(*tree(), quiva::linux_path_rules());
    for (auto _ : state) benchmark::DoNotOptimize(quiva::largest_files(view, 100).size());
    state.counters["entries"] = double(tree()->items().value_or(0));
}
BENCHMARK(BM_LargestFilesOf2M)->Unit(benchmark::kMillisecond);

void BM_TreemapOf2M(benchmark::State& state) {
    const quiva::SubtreeView view = quiva::SubtreeView::take(*tree(), quiva::linux_path_rules());
    quiva::TreemapOptions options;
    options.min_area = 6;
    std::size_t cells = 0;
    for (auto _ : state) cells = quiva::layout_treemap(view, {0, 0, 400, 500}, options).size();
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_TreemapOf2M)->Unit(benchmark::kMillisecond);

void BM_Order100kNames(benchmark::State& state) {
    std::vector<std::string> names;
    // 7919 shares no factor with 100,000, so every number comes up once and out of order: 0, 7919,
    // 15838, and at 13 it wraps to 2947. The largest product, 791,892,081, still fits an int.
    for (int i = 0; i < 100000; ++i) names.push_back("bigfile-" + std::to_string((i * 7919) % 100000));
    quiva::RowKeys keys;
    keys.column = quiva::RowKeys::Column::name;
    keys.names.assign(names.begin(), names.end());
    for (auto _ : state) benchmark::DoNotOptimize(quiva::order_rows(keys, false).size());
}
BENCHMARK(BM_Order100kNames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
