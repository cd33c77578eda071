#pragma once

#include "engines/hardware/hardware_facts.h"
#include "engines/hardware/record.h"
#include "engines/hardware/hardware_fact_session.h"
#include "platform/host_identity.h"
#include "platform/registry.h"
#include "platform/storage_query.h"
#include "platform/system_stats.h"

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

namespace quiva {

// The typed facts of a rating record; the one reader of its key names.
RatingFacts rating_facts(const Record& rating);

// Grades the machine: five weighted sub-scores, a total and a twelve-step ladder.
// The disk type comes from the system disk's own solid-state and NVMe properties.
class ConfigRating {
public:
    using Clock = std::function<double()>;  // wall-clock seconds
    using Rated = std::pair<double, Record>;

    explicit ConfigRating(std::shared_ptr<SystemStats> stats = default_system_stats(),
                          std::shared_ptr<HardwareFactProvider> facts = default_hardware_fact_provider(),
                          std::shared_ptr<Registry> registry = default_registry(),
                          std::shared_ptr<StorageQuery> storage = default_storage_query(),
                          std::shared_ptr<HostIdentity> host = default_host_identity(),
                          std::ostream& console = std::cout, Clock clock = {});

    Record get_rating(bool use_cache = true);
    // The same rating as typed facts.
    RatingFacts get_rating_facts(bool use_cache = true) { return rating_facts(get_rating(use_cache)); }
    std::vector<std::string> get_advice(const Record& rating) const;

    static std::string _score_to_grade(double score);
    // Absent when the identification text or the processor counts cannot be read.
    std::optional<Record> _get_cpu_info();
    Rated _rate_cpu();
    Rated _rate_memory();
    Rated _rate_gpu();
    Rated _rate_disk();
    Rated _rate_system();

    std::optional<Record> rating_cache;
    double cache_time = 0.0;

    static constexpr double cache_seconds = 60.0;

private:
    std::shared_ptr<HardwareFactSource> _source() { return _session.source(); }

    std::shared_ptr<SystemStats> _stats;
    std::shared_ptr<Registry> _registry;
    std::shared_ptr<StorageQuery> _storage;
    std::shared_ptr<HostIdentity> _host;
    HardwareFactSession _session;
    Clock _clock;
};

// The score of one adapter name in the GPU table.
int gpu_name_score(const std::string& name);

}  // namespace quiva
