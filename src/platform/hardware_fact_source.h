#pragma once

#include "platform/outcome.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quiva {

// What the system itself reports about each piece of hardware, as typed values.
// A fact the system does not report is empty, never guessed.

struct ProcessorFacts {
    std::optional<std::string> name{};
    std::optional<std::string> manufacturer{};
    std::optional<std::int64_t> cores{};
    std::optional<std::int64_t> logical_processors{};
    std::optional<std::int64_t> max_clock_mhz{};
    std::optional<std::int64_t> current_clock_mhz{};
    std::optional<std::string> description{};

    bool operator==(const ProcessorFacts&) const = default;
};

// One installed module; an empty slot is no module.
struct MemoryModuleFacts {
    std::optional<std::int64_t> capacity{};  // bytes
    std::optional<std::int64_t> speed{};     // MT/s
    std::optional<std::int64_t> configured_speed{};
    // The SMBIOS 3.x type code (platform/memory_type.h names it); older
    // Windows gives only the CIM code.
    std::optional<int> smbios_type{};
    std::optional<int> cim_type{};
    std::optional<std::string> device_locator{};
    std::optional<std::string> bank_label{};
    std::optional<std::string> manufacturer{};
    std::optional<std::string> part_number{};
    std::optional<std::string> serial_number{};

    bool operator==(const MemoryModuleFacts&) const = default;
};

struct DiskDriveFacts {
    std::optional<std::string> model{};
    std::optional<std::int64_t> size{};  // bytes
    std::optional<std::string> media_type{};
    std::optional<std::string> interface_type{};
    std::optional<std::string> firmware{};
    std::optional<std::string> serial_number{};  // with the padding the system keeps
    std::optional<std::int64_t> bytes_per_sector{};
    std::optional<std::string> device_id{};

    bool operator==(const DiskDriveFacts&) const = default;
};

struct GraphicsAdapterFacts {
    std::optional<std::string> name{};
    std::optional<std::string> vendor{};
    // As reported: Windows gives a 32-bit count that reads negative past 2 GiB.
    std::optional<std::int64_t> adapter_ram{};
    std::optional<std::string> driver_version{};
    std::optional<std::string> video_processor{};
    std::optional<std::int64_t> horizontal_resolution{};
    std::optional<std::int64_t> vertical_resolution{};
    std::optional<std::string> video_mode{};
    std::optional<std::string> pnp_device_id{};

    bool operator==(const GraphicsAdapterFacts&) const = default;
};

struct OperatingSystemFacts {
    std::optional<std::string> caption{};
    std::optional<std::string> version{};
    std::optional<std::string> build_number{};
    std::optional<std::string> edition{};
    std::optional<std::string> host_name{};

    bool operator==(const OperatingSystemFacts&) const = default;
};

// The hardware listings of the local machine. A listing that cannot be read fails.
class HardwareFactSource {
public:
    virtual ~HardwareFactSource() = default;
    virtual Outcome<std::vector<ProcessorFacts>> processors() = 0;
    virtual Outcome<std::vector<MemoryModuleFacts>> memory_modules() = 0;
    virtual Outcome<std::vector<DiskDriveFacts>> disk_drives() = 0;
    virtual Outcome<std::vector<GraphicsAdapterFacts>> graphics_adapters() = 0;
    virtual Outcome<std::vector<OperatingSystemFacts>> operating_systems() = 0;
};

// Opens a source; one that cannot be opened (no management service) fails.
class HardwareFactProvider {
public:
    virtual ~HardwareFactProvider() = default;
    virtual Outcome<std::shared_ptr<HardwareFactSource>> open() = 0;
};

// The real provider of this platform.
std::shared_ptr<HardwareFactProvider> default_hardware_fact_provider();

// Hands every caller the one source `provider` opened, so engines that read the
// same hardware share one connection. A failed opening is tried again on the
// next request. Safe to call from several threads.
std::shared_ptr<HardwareFactProvider> shared_hardware_fact_provider(std::shared_ptr<HardwareFactProvider> provider);

}  // namespace quiva
