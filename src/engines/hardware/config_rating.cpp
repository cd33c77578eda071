/*
 * Combines five sub-scores into a weighted total and grade, then reads such a record back as typed
 * facts or Chinese advice lines. get_rating runs the raters in turn, takes from each a score for
 * the sum and a detail record to embed, and caches the result. rating_facts and get_advice work
 * from the record alone, so both depend on its key names, and the advice also on its grade
 * letters.
 */
#include "engines/hardware/config_rating.h"

#include <chrono>
#include <cmath>

namespace quiva {

namespace {

double wall_clock_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool one_of(const std::string& grade, std::initializer_list<const char*> grades) {
    for (const char* g : grades)
        if (grade == g) return true;
    return false;
}

}  // namespace

// `console` is held by reference in the session, so the stream must outlive this object. An empty
// `clock` falls back to the wall clock.
ConfigRating::ConfigRating(std::shared_ptr<SystemStats> stats, std::shared_ptr<HardwareFactProvider> facts,
                           std::shared_ptr<Registry> registry, std::shared_ptr<StorageQuery> storage,
                           std::shared_ptr<HostIdentity> host, std::ostream& console, Clock clock)
    : _stats(std::move(stats)),
      _registry(std::move(registry)),
      _storage(std::move(storage)),
      _host(std::move(host)),
      _session(std::move(facts), console),
      _clock(clock ? std::move(clock) : Clock(wall_clock_seconds)) {}

std::string ConfigRating::_score_to_grade(double score) {
    // The first threshold met wins, so the entries must stay in descending order. Bounds are
    // inclusive: 80 gives A, 79.9 gives B, and anything under 40 gives I.
    static const std::pair<double, const char*> ladder[] = {
        {95, "SSS"}, {90, "SS"}, {85, "S"}, {80, "A"}, {75, "B"}, {70, "C"},
        {65, "D"},   {60, "E"},  {55, "F"}, {50, "G"}, {40, "H"}};
    for (const auto& [threshold, grade] : ladder)
        if (score >= threshold) return grade;
    return "I";
}

Record ConfigRating::get_rating(bool use_cache) {
    const double started = _clock();
    if (use_cache && rating_cache && started - cache_time < cache_seconds) return *rating_cache;

    auto [cpu_score, cpu] = _rate_cpu();
    auto [memory_score, memory] = _rate_memory();
    auto [gpu_score, gpu] = _rate_gpu();
    auto [disk_score, disk] = _rate_disk();
    auto [system_score, system] = _rate_system();
    // The weights add up to 1. Sub-scores 80, 80, 85, 95 and 70 give 24 + 20 + 17 + 14.25 + 7 =
    // 82.25, stored as 82. The grade uses the unrounded total, so 84.6 is stored as 85 but graded
    // A.
    const double total = cpu_score * 0.3 + memory_score * 0.25 + gpu_score * 0.2 + disk_score * 0.15 +
                         system_score * 0.1;

    // nearbyint rounds an exact half to the even neighbour.
    Record rating{{"total_score", static_cast<std::int64_t>(std::nearbyint(total))},
                  {"grade", _score_to_grade(total)},
                  {"cpu", cpu},
                  {"memory", memory},
                  {"gpu", gpu},
                  {"disk", disk},
                  {"system", system}};
    // Stored even when use_cache is false, so a forced reading also serves later cached calls. Its
    // age counts from before the raters ran.
    rating_cache = rating;
    cache_time = started;
    return rating;
}

RatingFacts rating_facts(const Record& rating) {
    auto sub = [&](const char* part) {
        const Record* detail = rating.record(part);
        return detail ? SubRating{detail->integer("score"), detail->text("grade")} : SubRating{};
    };
    return RatingFacts{rating.integer("total_score"), rating.text("grade"), sub("cpu"),   sub("memory"),
                       sub("gpu"),                     sub("disk"),           sub("system")};
}

std::vector<std::string> ConfigRating::get_advice(const Record& rating) const {
    // A missing part gives an empty grade, which matches no list below and adds no line.
    auto grade_of = [&](const char* part) {
        const Record* detail = rating.record(part);
        return detail ? detail->text("grade") : std::string();
    };
    std::vector<std::string> advice;
    const std::string cpu = grade_of("cpu");
    if (one_of(cpu, {"G", "H", "I"})) advice.push_back("CPU性能较弱，建议升级处理器");
    else if (one_of(cpu, {"E", "F"})) advice.push_back("CPU性能一般，可考虑升级");

    const std::string memory = grade_of("memory");
    if (one_of(memory, {"F", "G", "H", "I"})) advice.push_back("内存容量不足，强烈建议升级内存");
    else if (one_of(memory, {"D", "E"})) advice.push_back("内存容量偏小，建议升级至16GB");

    const std::string gpu = grade_of("gpu");
    if (one_of(gpu, {"F", "G", "H", "I"})) advice.push_back("显卡性能较弱，游戏/设计体验不佳");
    else if (one_of(gpu, {"D", "E"})) advice.push_back("显卡性能一般，可考虑升级独显");

    const std::string disk = grade_of("disk");
    const Record* disk_detail = rating.record("disk");
    // A hard disk rated by _rate_disk scores 60, grade E, so it misses this list and gets its line
    // from the type text.
    if (one_of(disk, {"F", "G", "H", "I"})) advice.push_back("使用机械硬盘，强烈建议升级SSD");
    else if (disk_detail && disk_detail->text("type") == "HDD") advice.push_back("建议升级固态硬盘提升系统响应速度");

    // Guarantees at least one line. The rounded total decides here, so 84.6 counts as 85.
    if (advice.empty()) {
        const std::int64_t total = rating.integer("total_score");
        if (total >= 85) advice.push_back("配置优秀，无需升级");
        else if (total >= 70) advice.push_back("配置良好，可根据需求选择性升级");
        else advice.push_back("配置一般，建议根据使用需求升级");
    }
    return advice;
}

}  // namespace quiva
