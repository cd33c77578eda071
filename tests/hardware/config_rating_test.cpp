// ConfigRating against fake platform pieces: ladder, raters, totals, cache and advice.
#include "engines/hardware/config_rating.h"
#include "hardware_fakes.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quiva;
using namespace quiva::testing_fakes;

namespace {

constexpr std::uint64_t kGiB = 1073741824ull;

// Holds one rating engine with fakes for everything it reads. The fakes are shared with the
// engine, so a test can change them after construction and the next rating sees the change.
struct Rater {
    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();
    std::shared_ptr<FakeFactProvider> facts = std::make_shared<FakeFactProvider>();
    std::shared_ptr<FakeRegistry> registry = std::make_shared<FakeRegistry>();
    std::shared_ptr<FakeStorage> storage = std::make_shared<FakeStorage>();
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::ostringstream console;
    double now = 1000.0;
    // Declared last because its initialiser uses the members above. The clock lambda captures this
    // object and reads "now" on each call, so moving time forward is a plain assignment.
    ConfigRating rating{stats, facts, registry, storage, host, console, [this] { return now; }};

    // The name and the processor count come from different sources, the fact provider and the
    // system statistics, so either can fail without the other.
    void cpu(const std::string& name, int logical) {
        facts->source->cpus = {{.name = name}};
        stats->logical = logical;
    }
    void memory_gib(double gib) { stats->vm.total = static_cast<std::uint64_t>(gib * kGiB); }
    void gpus(std::vector<std::string> names) {
        auto& list = facts->source->adapters;
        // Clearing first lets a test call this twice on one object and replace the adapters
        // instead of adding to them.
        list.clear();
        for (auto& n : names) list.push_back({.name = n});
    }
    void disk(bool solid, bool nvme) { storage->facts = StorageFacts{solid, nvme}; }
};

}  // namespace

TEST(ConfigRatingLadder, ThresholdsAreInclusive) {
    // The steps run from 95 down to 50 in fives, and then H reaches down to 40. A score on a
    // threshold gets the better grade and nothing is rounded first, so 94.99 is SS and 49.5 is H,
    // not G.
    const std::pair<double, const char*> cases[] = {
        {100, "SSS"}, {95, "SSS"}, {94.99, "SS"}, {90, "SS"}, {85, "S"}, {80, "A"}, {75, "B"}, {70, "C"},
        {65, "D"},    {60, "E"},   {55, "F"},     {50, "G"},  {49.5, "H"}, {40, "H"}, {39.9, "I"}, {-5, "I"}};
    for (const auto& [score, grade] : cases) EXPECT_EQ(ConfigRating::_score_to_grade(score), grade) << score;
}

TEST(ConfigRatingTotal, WeightedBankersRoundingAndGradeFromUnroundedTotal) {
    // The scores are listed in the same order as the part names in the loop below, which pairs
    // them by index.
    struct Case {
        std::string cpu;
        int cores;
        double memory;
        std::string gpu;
        bool solid, nvme;
        int processes;
        std::int64_t total;
        std::string grade;
        std::vector<std::int64_t> scores;  // cpu, memory, gpu, disk, system
    };
    // Weights of 30, 25, 20, 15 and 10 percent reproduce all three totals. The first is 22.5 +
    // 16.25 + 9 + 12.75 + 7 = 67.5, which rounds to the even 68, while 56.5 goes down to 56. The
    // grade is taken from the unrounded value.
    const Case cases[] = {
        // 75, 65, 45, 85, 70 -> 67.5
        {"Intel(R) Core(TM) i5-8400", 8, 8, "Intel(R) UHD Graphics 630", true, false, 120, 68, "D", {75, 65, 45, 85, 70}},
        // 60, 50, 50, 60, 70 -> 56.5 (the tie goes to the even neighbour)
        {"Intel(R) Core(TM) i3-2100", 4, 4, "Matrox G200eR2", false, false, 120, 56, "F", {60, 50, 50, 60, 70}},
        // 40, 35, 40, 95, 65 -> 49.5: rounds to 50 but grades as H
        {"Intel(R) Pentium(R) 4415U", 4, 2, "Intel(R) Graphics", true, true, 180, 50, "H", {40, 35, 40, 95, 65}},
    };
    for (const auto& k : cases) {
        // A new engine for each case, since a reused one could answer from its cache.
        Rater r;
        r.cpu(k.cpu, k.cores);
        r.memory_gib(k.memory);
        r.gpus({k.gpu});
        r.disk(k.solid, k.nvme);
        r.stats->process_count = k.processes;
        Record rating = r.rating.get_rating();
        EXPECT_EQ(rating.integer("total_score"), k.total) << k.cpu;
        EXPECT_EQ(rating.text("grade"), k.grade) << k.cpu;
        const char* parts[] = {"cpu", "memory", "gpu", "disk", "system"};
        // The part scores are checked too, as two wrong parts could cancel out in the total.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(rating.record(parts[i])->integer("score"), k.scores[i]) << parts[i];
    }
}

TEST(ConfigRatingCpu, TiersCoresAndLowPowerSuffix) {
    // The scores fit a base of 50 plus a tier and a core bonus. The tier adds 40, 30, 20 or 10 for
    // the consumer lines and 35 for the server ones; the cores add 10 from 16 up and 5 from 8 up.
    // So the Xeon with 16 gets 50 + 35 + 10 = 95 and the EPYC with 15 gets 90. An empty name still
    // earns its core bonus.
    const std::tuple<const char*, int, std::int64_t> cases[] = {
        {"Intel(R) Core(TM) i9-13900K", 32, 100},
        {"AMD Ryzen 9 7950X 16-Core Processor", 32, 100},
        {"Intel(R) Core(TM) i7 Xeon hybrid", 4, 80},  // i7 tier wins over Xeon
        {"AMD Ryzen 7 4700U with Radeon Graphics", 8, 85},  // last word "Graphics": no U penalty
        {"AMD Ryzen 7 4700U", 8, 75},                       // 50 + 30 + 5 - 10
        {"Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz", 8, 75},  // last word 1.60GHz keeps the points
        {"Intel(R) Xeon(R) Gold 6248", 16, 95},
        {"AMD EPYC 7763", 15, 90},
        {"Intel(R) Core(TM) i3-10100", 7, 60},
        {"VIA Nano", 1, 50},
        {"", 16, 60},
    };
    for (const auto& [name, cores, score] : cases) {
        Rater r;
        r.cpu(name, cores);
        auto [value, detail] = r.rating._rate_cpu();
        EXPECT_EQ(value, score) << name;
        // The score is returned twice, as the value used for the total and inside the record that
        // is shown, and the two must agree.
        EXPECT_EQ(detail.integer("score"), score) << name;
        EXPECT_EQ(detail.text("grade"), ConfigRating::_score_to_grade(score));
        EXPECT_EQ(detail.integer("cores"), cores);
        EXPECT_EQ(detail.text("name"), name);
    }
}

TEST(ConfigRatingCpu, NameIsTrimmedAndFailuresFallBack) {
    Rater trimmed;
    trimmed.cpu("  Intel(R) Core(TM) i7-8700  ", 12);
    EXPECT_EQ(trimmed.rating._rate_cpu().second.text("name"), "Intel(R) Core(TM) i7-8700");

    Rater without_source;
    // Without a fact source, the name comes from the host's processor text and the rating carries
    // on with it.
    without_source.facts->fails = true;
    auto [score, detail] = without_source.rating._rate_cpu();
    EXPECT_EQ(detail.text("name"), "Intel64 Family 6 Model 85 Stepping 7, GenuineIntel");
    EXPECT_EQ(score, 55);  // no tier, 8 logical processors

    // This grade is a fixed part of the fallback and does not come from the ladder, which would
    // give a score of 50 a G.
    const Record fallback{{"name", "Unknown"}, {"score", 50}, {"grade", "C"}, {"cores", 0}};
    Rater blank;  // white space only: no last word
    blank.facts->fails = true;
    blank.host->processor_text = "   ";
    EXPECT_EQ(blank.rating._rate_cpu().second, fallback);
    Rater broken;
    // A failing processor count discards the whole result, the name included, and yields the same
    // fallback as the blank name.
    broken.stats->counts_fail = true;
    EXPECT_EQ(broken.rating._rate_cpu(), (ConfigRating::Rated{50, fallback}));
}

TEST(ConfigRatingMemory, StepsByInstalledGiB) {
    // The steps lie at 4, 8, 16 and 32 GiB and include the threshold itself. The comparison uses
    // the real amount, so 31.9 stays in the step for 16.
    const std::tuple<double, std::int64_t, double> cases[] = {
        {64, 95, 64.0}, {32, 95, 32.0}, {31.9, 80, 31.9}, {16, 80, 16.0}, {15.9, 65, 15.9},
        {8, 65, 8.0},   {7.7, 50, 7.7}, {4, 50, 4.0},     {3.9, 35, 3.9}};
    for (const auto& [gib, score, total] : cases) {
        Rater r;
        r.memory_gib(gib);
        auto detail = r.rating._rate_memory().second;
        EXPECT_EQ(detail.integer("score"), score) << gib;
        // The fake cuts the byte count to a whole number, so 31.9 GiB comes back a little low when
        // divided again. The check holds only because the reported total is rounded to one
        // decimal.
        EXPECT_DOUBLE_EQ(detail.number("total"), total) << gib;
    }
}

TEST(ConfigRatingGpu, VendorModelTableAndBestAdapter) {
    // The score follows the series in the name, so a 1660 ranks above a 1080. A known vendor
    // without a listed series and an unknown vendor both get 50, while a plain "Intel(R) Graphics"
    // gets 40.
    const std::pair<const char*, int> names[] = {
        {"NVIDIA GeForce RTX 4090", 95}, {"NVIDIA GeForce RTX 3060", 85}, {"NVIDIA GeForce RTX 2060", 75},
        {"NVIDIA GeForce GTX 1660", 65}, {"NVIDIA GeForce GTX 1080", 60}, {"NVIDIA GeForce MX450", 45},
        {"NVIDIA Quadro P400", 50},      {"AMD Radeon RX 7900 XTX", 90},  {"AMD Radeon RX 6700 XT", 80},
        {"AMD Radeon RX 5700", 70},      {"AMD Radeon RX Vega 56", 65},   {"AMD Radeon 780M", 55},
        {"Intel(R) Arc(TM) A770", 70},   {"Intel(R) Iris(R) Xe Graphics", 55}, {"Intel(R) UHD Graphics 620", 45},
        {"Intel(R) HD Graphics 4000", 45}, {"Intel(R) Graphics", 40},     {"Matrox G200", 50},
        {"Red Hat Virtio 1.0 GPU", 50}};
    for (const auto& [name, score] : names) EXPECT_EQ(gpu_name_score(name), score) << name;

    Rater r;
    // The better card is second in the list, so taking the first adapter would fail here.
    r.gpus({"Intel(R) UHD Graphics 630", "NVIDIA GeForce RTX 3070"});
    auto detail = r.rating._rate_gpu().second;
    EXPECT_EQ(detail.text("name"), "NVIDIA GeForce RTX 3070");
    EXPECT_EQ(detail.integer("score"), 85);
    // Both names score 50, so a later adapter may replace the current best only with a strictly
    // higher score.
    r.gpus({"Matrox G200", "NVIDIA Quadro"});
    EXPECT_EQ(r.rating._rate_gpu().second.text("name"), "Matrox G200");  // the first of equals
}

TEST(ConfigRatingGpu, FallbackPairs) {
    // Two different outcomes: an absent source or an empty list means no adapter and gives 40,
    // while a failed query or a list with only nameless devices gives 50. Both grades are fixed
    // texts, as the ladder would give H for 40 and G for 50.
    const Record no_adapter{{"name", "Unknown"}, {"score", 40}, {"grade", "G"}};
    const Record failure{{"name", "Unknown"}, {"score", 50}, {"grade", "C"}};
    Rater without_source;
    without_source.facts->fails = true;
    EXPECT_EQ(without_source.rating._rate_gpu(), (ConfigRating::Rated{40, no_adapter}));
    Rater none;
    EXPECT_EQ(none.rating._rate_gpu(), (ConfigRating::Rated{40, no_adapter}));
    Rater nameless;
    nameless.facts->source->adapters = {GraphicsAdapterFacts{}};
    EXPECT_EQ(nameless.rating._rate_gpu(), (ConfigRating::Rated{50, failure}));
    // A device without a name beside a named card does not drag the rating down.
    Rater beside;
    // One adapter has no name and another has only spaces. Both have to be passed over rather than
    // scored or treated as a failure.
    beside.facts->source->adapters = {{}, {.name = "  "}, {.name = "NVIDIA GeForce RTX 4070"}};
    EXPECT_EQ(beside.rating._rate_gpu(),
              (ConfigRating::Rated{95, Record{{"name", "NVIDIA GeForce RTX 4070"}, {"score", 95}, {"grade", "SSS"}}}));
    Rater failing;
    failing.facts->source->failing["graphics"] = "quota";
    EXPECT_EQ(failing.rating._rate_gpu(), (ConfigRating::Rated{50, failure}));
}

TEST(ConfigRatingDisk, TypeFromTheSystemDriveOnly) {
    struct Case {
        std::optional<StorageFacts> facts;
        std::string type;
        std::int64_t score;
    };
    // A storage query without an answer counts as a hard disk, the lowest of the known types, and
    // not as "Unknown".
    const Case cases[] = {
        {StorageFacts{false, false}, "HDD", 60},
        {StorageFacts{true, false}, "SSD", 85},
        {StorageFacts{true, true}, "NVMe SSD", 95},
        {std::nullopt, "HDD", 60},
    };
    for (const auto& k : cases) {
        Rater r;
        // The system drive is listed twice and stands behind another mount. The expected single
        // query for "/" shows that other mounts are skipped and that the search ends at the first
        // match.
        r.stats->partitions = {{"/boot", "/boot", "ext4", ""}, {"/", "/", "ext4", ""}, {"/", "/", "btrfs", ""}};
        r.storage->facts = k.facts;
        auto detail = r.rating._rate_disk().second;
        EXPECT_EQ(detail.text("type"), k.type);
        EXPECT_EQ(detail.integer("score"), k.score);
        EXPECT_EQ(r.storage->queried, (std::vector<std::string>{"/"}));
    }
    const Record fallback{{"type", "Unknown"}, {"score", 50}, {"grade", "C"}};
    Rater none;
    // An empty partition list is a failure with its own fallback, unlike a list that merely lacks
    // the system drive, which is rated as HDD below.
    none.stats->partitions.clear();
    EXPECT_EQ(none.rating._rate_disk(), (ConfigRating::Rated{50, fallback}));
    Rater failing;
    failing.stats->partitions_fail = true;
    EXPECT_EQ(failing.rating._rate_disk(), (ConfigRating::Rated{50, fallback}));
    Rater elsewhere;  // no system drive listed: the type stays HDD
    elsewhere.stats->partitions = {{"/home", "/home", "ext4", ""}};
    EXPECT_EQ(elsewhere.rating._rate_disk().second.text("type"), "HDD");
    // With no system drive listed, no other drive may be asked in its place.
    EXPECT_TRUE(elsewhere.storage->queried.empty());
}

TEST(ConfigRatingSystem, ProcessCountSteps) {
    // The first step ends before 100, while the later ones include their upper end: 0 to 99 gives
    // 75, 100 to 150 gives 70, 151 to 200 gives 65 and anything above gives 60.
    const std::pair<int, std::int64_t> cases[] = {{99, 75}, {100, 70}, {150, 70}, {151, 65},
                                                  {200, 65}, {201, 60}, {0, 75}};
    for (const auto& [count, score] : cases) {
        Rater r;
        r.stats->process_count = count;
        auto detail = r.rating._rate_system().second;
        EXPECT_EQ(detail.integer("score"), score) << count;
        EXPECT_EQ(detail.integer("process_count"), count);
        // A count of zero shows that the key opened during the rating was closed again.
        EXPECT_EQ(r.registry->open_keys, 0);
        ASSERT_EQ(r.registry->opened.size(), 1u);
        EXPECT_EQ(r.registry->opened[0],
                  "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters");
    }
}

TEST(ConfigRatingCache, SixtySecondsFromTheStartOfTheRating) {
    Rater r;
    Record first = r.rating.get_rating();
    EXPECT_DOUBLE_EQ(r.rating.cache_time, 1000.0);
    // The call counter tells a cached answer from a new one that merely has equal values. The
    // changed process count below would show up in a new one as well.
    const int calls = r.stats->calls;
    r.stats->process_count = 300;
    r.now = 1059.9;
    EXPECT_EQ(r.rating.get_rating(), first);
    EXPECT_EQ(r.stats->calls, calls);  // no rater ran

    // Passing false skips the stored rating but still stores the new one, so the 60 seconds start
    // again at 1059.9.
    Record fresh = r.rating.get_rating(false);
    EXPECT_GT(r.stats->calls, calls);
    EXPECT_EQ(fresh.record("system")->integer("process_count"), 300);
    EXPECT_DOUBLE_EQ(r.rating.cache_time, 1059.9);

    r.stats->process_count = 10;
    // The age is now exactly 60 seconds, 1119.9 less 1059.9, and that already counts as expired.
    // Just below 60, the old process count of 300 would come back.
    r.now = 1119.9;
    EXPECT_EQ(r.rating.get_rating().record("system")->integer("process_count"), 10);
}

TEST(ConfigRatingWithoutFactSource, CpuAndGpuEachAskOnce) {
    Rater r;
    r.facts->fails = true;
    Record rating = r.rating.get_rating();
    // The failed start is not remembered between the two raters, so each asks the provider once
    // and the same message is printed twice. The other raters do not ask at all.
    EXPECT_EQ(r.facts->attempts, 2);
    EXPECT_EQ(r.console.str(), "WMI初始化失败: RPC server unavailable\nWMI初始化失败: RPC server unavailable\n");
    EXPECT_EQ(rating.record("gpu")->text("grade"), "G");
    EXPECT_EQ(rating.record("cpu")->text("name"), r.host->processor_text);
    // The record keeps its keys in the order in which they were added, and that order is part of
    // what is checked.
    EXPECT_EQ(rating.keys(), (std::vector<std::string>{"total_score", "grade", "cpu", "memory", "gpu", "disk", "system"}));
}

TEST(ConfigRatingAdvice, OneTextPerGroupThenTheTotal) {
    // Builds only the fields that the advice is checked on, so a test can combine grades and
    // totals that a real rating would not produce together.
    auto rating = [](const char* cpu, const char* memory, const char* gpu, const char* disk, const char* type,
                     std::int64_t total) {
        return Record{{"total_score", total},
                      {"cpu", Record{{"grade", cpu}}},
                      {"memory", Record{{"grade", memory}}},
                      {"gpu", Record{{"grade", gpu}}},
                      {"disk", Record{{"grade", disk}, {"type", type}}}};
    };
    using Texts = std::vector<std::string>;
    ConfigRating engine(std::make_shared<FakeStats>(), std::make_shared<FakeFactProvider>(),
                        std::make_shared<FakeRegistry>(), std::make_shared<FakeStorage>(), std::make_shared<FakeHost>());
    // The weakest grades bring the strongest wording, one text per part in the order processor,
    // memory, graphics, disk. Neither the total of 40 here nor the 62 in the next case adds a text
    // of its own.
    EXPECT_EQ(engine.get_advice(rating("H", "G", "F", "I", "HDD", 40)),
              (Texts{"CPU性能较弱，建议升级处理器", "内存容量不足，强烈建议升级内存", "显卡性能较弱，游戏/设计体验不佳",
                     "使用机械硬盘，强烈建议升级SSD"}));
    EXPECT_EQ(engine.get_advice(rating("E", "D", "E", "E", "HDD", 62)),
              (Texts{"CPU性能一般，可考虑升级", "内存容量偏小，建议升级至16GB", "显卡性能一般，可考虑升级独显",
                     "建议升级固态硬盘提升系统响应速度"}));
    // No part is weak in these three cases, so a single text about the total remains. The best one
    // is given at 85 but no longer at 84, and 69 already falls into the lowest of the three.
    EXPECT_EQ(engine.get_advice(rating("A", "S", "SS", "S", "SSD", 85)), (Texts{"配置优秀，无需升级"}));
    EXPECT_EQ(engine.get_advice(rating("A", "A", "A", "S", "SSD", 84)), (Texts{"配置良好，可根据需求选择性升级"}));
    EXPECT_EQ(engine.get_advice(rating("C", "C", "C", "S", "SSD", 69)), (Texts{"配置一般，建议根据使用需求升级"}));
}
