#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quiva {

// The collector's facts as typed values: what the hardware page shows, with the
// field names and value types of the string-keyed records built from them.

struct CpuFacts {
    std::string processor;
    std::int64_t physical_cores = 0;
    std::int64_t total_cores = 0;
    double max_frequency = 0.0;      // MHz, 0 when unknown
    double current_frequency = 0.0;  // MHz, 0 when unknown
    double cpu_percent = 0.0;
    // Only with a fact source that lists a processor.
    std::optional<std::string> name;
    std::optional<std::string> manufacturer;

    bool operator==(const CpuFacts&) const = default;
};

struct MemorySlotFacts {
    double capacity = 0.0;  // GiB
    std::int64_t speed = 0;

    bool operator==(const MemorySlotFacts&) const = default;
};

struct MemoryFacts {
    std::int64_t total = 0;
    std::int64_t available = 0;
    std::int64_t used = 0;
    double percentage = 0.0;
    std::int64_t swap_total = 0;
    std::int64_t swap_used = 0;
    double swap_percentage = 0.0;
    std::int64_t speed = 0;  // MHz, 0 when unknown
    std::string type = "Unknown";
    // The record's "slots" (a word Qt reserves): one per installed module.
    std::vector<MemorySlotFacts> modules;

    bool operator==(const MemoryFacts&) const = default;
};

// A physical drive, or a partition standing in for one when no drive could be
// listed (then bytes_per_sector is absent).
struct DiskFacts {
    std::string model;
    std::int64_t total = 0;
    std::string media_type;
    std::string interface_type;
    std::string firmware;
    std::string serial;
    std::optional<std::int64_t> bytes_per_sector;

    bool operator==(const DiskFacts&) const = default;
};

struct GpuFacts {
    std::string name;
    std::int64_t adapter_ram = 0;
    std::string driver_version = "Unknown";
    std::string video_processor = "Unknown";
    std::string video_mode = "Unknown";
    std::string resolution = "0 x 0";

    bool operator==(const GpuFacts&) const = default;
};

struct SystemFacts {
    std::string system;
    std::string release;
    std::string version;
    std::string machine;
    std::string processor;
    std::string hostname;
    std::string boot_time;
    std::string edition;

    bool operator==(const SystemFacts&) const = default;
};

struct InterfaceFacts {
    std::optional<std::string> mac;
    std::optional<std::string> ip;

    bool operator==(const InterfaceFacts&) const = default;
};

struct HardwareFacts {
    SystemFacts system;
    CpuFacts cpu;
    MemoryFacts memory;
    std::vector<DiskFacts> disks;
    std::vector<GpuFacts> gpu;
    // Interface name and its addresses, in the order first seen.
    std::vector<std::pair<std::string, InterfaceFacts>> network;

    bool operator==(const HardwareFacts&) const = default;
};

struct SubRating {
    std::int64_t score = 0;
    std::string grade;

    bool operator==(const SubRating&) const = default;
};

// What the rating card shows.
struct RatingFacts {
    std::int64_t total_score = 0;
    std::string grade;
    SubRating cpu;
    SubRating memory;
    SubRating gpu;
    SubRating disk;
    SubRating system;

    bool operator==(const RatingFacts&) const = default;
};

}  // namespace quiva
