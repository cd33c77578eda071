#pragma once

#include "engines/hardware/hardware_facts.h"

#include <memory>
#include <optional>

namespace quiva {
class ConfigRating;
class HardwareInfo;
}  // namespace quiva

// Everything the hardware page shows, gathered away from the GUI thread and
// handed to the page by value.
struct HardwarePageFacts {
    std::optional<quiva::RatingFacts> rating;      // none without the rating engine
    std::optional<quiva::HardwareFacts> hardware;  // none without the collector, or when collecting failed
};

// The names the page shows for facts the system did not report: the processor
// identification text or "Unknown" for the model, "GPU {n}" and "Disk {n}"
// (counting from 1) for an adapter or drive without a name, "Unknown" for the system.
void fill_shown_defaults(quiva::HardwareFacts& facts);

// Asks the rating engine, then the collector; blocks for the collector's
// one-second load sample. Failures are silent: the card they would give is
// left out. The hardware facts come with their shown defaults filled.
HardwarePageFacts collect_hardware_page_facts(const std::shared_ptr<quiva::ConfigRating>& rating,
                                              const std::shared_ptr<quiva::HardwareInfo>& collector);
