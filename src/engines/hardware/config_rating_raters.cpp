/*
 * Measures the five parts of the machine and scores each one from fixed tiers or name tables. Each
 * rater returns its score as a number for the weighted total, paired with a record holding that
 * score as an integer, its grade and the measured fact. A reading that fails yields a fixed
 * fallback instead of an error, so get_rating can still form a total. The processor and graphics
 * raters share one fact source through the session, which tries to open again after a failure.
 */
#include "engines/hardware/config_rating.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace quiva {

namespace {

const char* const prefetch_parameters_key =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management\\PrefetchParameters";

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Blank text returns early because substr would throw on a start position of npos.
std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

Record detail(std::initializer_list<std::pair<std::string, RecordValue>> entries) { return Record(entries); }

}  // namespace

// Matching is case-sensitive and the first hit decides, so vendor blocks and the series inside
// them depend on their order. "NVIDIA GeForce RTX 3060" gives 85 and "Intel UHD Graphics 630"
// gives 45. The lowest result is 40, which lets _rate_gpu use -1 for "none found".
int gpu_name_score(const std::string& name) {
    if (contains(name, "NVIDIA") || contains(name, "GeForce") || contains(name, "RTX")) {
        if (contains(name, "RTX 40")) return 95;
        if (contains(name, "RTX 30")) return 85;
        if (contains(name, "RTX 20")) return 75;
        if (contains(name, "GTX 16")) return 65;
        if (contains(name, "GTX 10")) return 60;
        if (contains(name, "MX")) return 45;
        return 50;
    }
    if (contains(name, "AMD") || contains(name, "Radeon")) {
        if (contains(name, "RX 7")) return 90;
        if (contains(name, "RX 6")) return 80;
        if (contains(name, "RX 5")) return 70;
        if (contains(name, "Vega")) return 65;
        return 55;
    }
    if (contains(name, "Intel")) {
        if (contains(name, "Arc")) return 70;
        if (contains(name, "Iris")) return 55;
        if (contains(name, "UHD") || contains(name, "HD")) return 45;
        return 40;
    }
    return 50;
}

// The identification text and both counts are required. The fact source is optional: without it,
// or when its list fails or is empty, the identification text stays as the name.
std::optional<Record> ConfigRating::_get_cpu_info() {
    const Outcome<std::string> identification = _host->processor();
    const Outcome<int> logical = _stats->cpu_count(true);
    const Outcome<int> physical = _stats->cpu_count(false);
    if (!identification || !logical || !physical) return std::nullopt;
    Record info{{"name", *identification}, {"total_cores", *logical}, {"physical_cores", *physical}};
    if (auto source = _source()) {
        // A processor without a name keeps the identification text.
        const Outcome<std::vector<ProcessorFacts>> processors = source->processors();
        if (processors && !processors->empty())
            if (const auto& name = processors->front().name) info.set("name", trimmed(*name));
    }
    return info;
}

ConfigRating::Rated ConfigRating::_rate_cpu() {
    const Rated fallback{50, detail({{"name", "Unknown"}, {"score", 50}, {"grade", "C"}, {"cores", 0}})};
    const std::optional<Record> info = _get_cpu_info();
    if (!info) return fallback;
    const std::string name = info->text("name", "");
    const std::int64_t cores = info->integer("total_cores", 0);
    double score = 50;
    // Only the first matching family adds points. An i7 with 16 logical processors gets 50 + 30 +
    // 10 = 90, grade SS, and 80 if the low-power deduction below applies.
    if (contains(name, "i9") || contains(name, "Ryzen 9")) score += 40;
    else if (contains(name, "i7") || contains(name, "Ryzen 7")) score += 30;
    else if (contains(name, "i5") || contains(name, "Ryzen 5")) score += 20;
    else if (contains(name, "i3") || contains(name, "Ryzen 3")) score += 10;
    else if (contains(name, "Xeon") || contains(name, "EPYC")) score += 35;
    // These tiers use the logical processor count, not the physical cores.
    if (cores >= 16) score += 10;
    else if (cores >= 8) score += 5;
    if (!name.empty()) {
        std::istringstream words(name);
        std::string word, last;
        while (words >> word) last = word;
        // A name of blanks only names no processor.
        if (last.empty()) return fallback;
        // Low-power mobile parts end in U (such as 4700U).
        if (contains(last, "U")) score -= 10;
    }
    score = std::clamp(score, 0.0, 100.0);
    return {score, detail({{"name", name},
                           {"score", static_cast<std::int64_t>(score)},
                           {"grade", _score_to_grade(score)},
                           {"cores", cores}})};
}

ConfigRating::Rated ConfigRating::_rate_memory() {
    const Outcome<VirtualMemory> memory = _stats->virtual_memory();
    if (!memory) return {50, detail({{"total", 0}, {"score", 50}, {"grade", "C"}})};
    // The tier comes from the exact size in GiB, while the record shows one decimal. A total of
    // 15.87 GiB is shown as 15.9 and scores 65, because it is under 16.
    const double gib = static_cast<double>(memory->total) / 1073741824.0;
    double score = 35;
    if (gib >= 32) score = 95;
    else if (gib >= 16) score = 80;
    else if (gib >= 8) score = 65;
    else if (gib >= 4) score = 50;
    return {score, detail({{"total", std::round(gib * 10.0) / 10.0},
                           {"score", static_cast<std::int64_t>(score)},
                           {"grade", _score_to_grade(score)}})};
}

ConfigRating::Rated ConfigRating::_rate_gpu() {
    // No source or an empty adapter list scores 40. A list that cannot be read, or one where no
    // adapter has a name, scores 50.
    const Rated no_adapter{40, detail({{"name", "Unknown"}, {"score", 40}, {"grade", "G"}})};
    const Rated unknown{50, detail({{"name", "Unknown"}, {"score", 50}, {"grade", "C"}})};
    auto source = _source();
    if (!source) return no_adapter;
    const Outcome<std::vector<GraphicsAdapterFacts>> adapters = source->graphics_adapters();
    if (!adapters) return unknown;
    if (adapters->empty()) return no_adapter;
    std::string best_name;
    int best_score = -1;
    // An adapter without a name (a device the system cannot identify) is passed over.
    for (const auto& adapter : *adapters) {
        const auto& name = adapter.name;
        if (!name || trimmed(*name).empty()) continue;
        const int score = gpu_name_score(*name);
        // The strict comparison keeps the earlier adapter on a tie. With integrated graphics at 45
        // and a card at 85, the card supplies both name and score.
        if (score > best_score) {
            best_score = score;
            best_name = *name;
        }
    }
    if (best_score < 0) return unknown;
    return {static_cast<double>(best_score),
            detail({{"name", best_name}, {"score", best_score}, {"grade", _score_to_grade(best_score)}})};
}

ConfigRating::Rated ConfigRating::_rate_disk() {
    const Rated fallback{50, detail({{"type", "Unknown"}, {"score", 50}, {"grade", "C"}})};
    const Outcome<std::vector<Partition>> partitions = _stats->disk_partitions();
    if (!partitions || partitions->empty()) return fallback;
    // The type stays "HDD" unless the query reports otherwise. get_advice compares this exact
    // text, so a change here must be made there too.
    std::string type = "HDD";
    // Only the system drive counts, and only the first entry that names it.
    for (const auto& partition : *partitions) {
        if (!_storage || !_storage->is_system_drive(partition.device)) continue;
        if (auto facts = _storage->query(partition.device)) {
            // NVMe is tested first, so a drive reporting both properties is rated 95 rather than
            // 85.
            if (facts->nvme) type = "NVMe SSD";
            else if (facts->solid_state) type = "SSD";
        }
        // Stops even when the query returned nothing, so a later entry for the same drive is not
        // tried.
        break;
    }
    const double score = type == "NVMe SSD" ? 95 : type == "SSD" ? 85 : 60;
    return {score, detail({{"type", type},
                           {"score", static_cast<std::int64_t>(score)},
                           {"grade", _score_to_grade(score)}})};
}

ConfigRating::Rated ConfigRating::_rate_system() {
    const Rated fallback{70, detail({{"process_count", 0}, {"score", 70}, {"grade", "C"}})};
    // The boot time and the prefetch key are read, but the boot sub-score is fixed.
    if (!_stats->boot_time()) return fallback;
    // The key is released at once and its result does not affect the score, so a missing registry
    // or key is no failure.
    if (_registry) _registry->open(RegistryHive::local_machine, prefetch_parameters_key).reset();
    const Outcome<std::vector<int>> pids = _stats->pids();
    if (!pids) return fallback;
    const double boot_score = 70;
    // The base is (70 + 70) / 2 = 70. More than 200 processes give 60, 151 to 200 give 65, 100 to
    // 150 leave 70, and fewer than 100 give 75.
    double score = (70 + boot_score) / 2;
    const std::size_t processes = pids->size();
    if (processes > 200) score -= 10;
    else if (processes > 150) score -= 5;
    else if (processes < 100) score += 5;
    score = std::clamp(score, 0.0, 100.0);
    return {score, detail({{"process_count", static_cast<std::int64_t>(processes)},
                           {"score", static_cast<std::int64_t>(std::nearbyint(score))},
                           {"grade", _score_to_grade(score)}})};
}

}  // namespace quiva
