/*
 * Gathers the facts for the hardware page from two optional sources, a rating and a hardware
 * collector. Either may be null or fail without affecting the other; its part of the result then
 * stays unset. Collected hardware facts get placeholder names before they are returned.
 */
#include "app/hardware/hardware_page_facts.h"

#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"

#include <exception>
#include <string>

void fill_shown_defaults(quiva::HardwareFacts& facts) {
    quiva::CpuFacts& cpu = facts.cpu;
    // The processor text is tried before "Unknown", which appears only when both are empty.
    if (!cpu.name || cpu.name->empty()) cpu.name = cpu.processor.empty() ? "Unknown" : cpu.processor;
    // Numbered by position, not by how many lack a name: if only the third entry is unnamed, it
    // becomes "GPU 3". Disks follow the same rule.
    for (std::size_t i = 0; i < facts.gpu.size(); ++i)
        if (facts.gpu[i].name.empty()) facts.gpu[i].name = "GPU " + std::to_string(i + 1);
    for (std::size_t i = 0; i < facts.disks.size(); ++i)
        if (facts.disks[i].model.empty()) facts.disks[i].model = "Disk " + std::to_string(i + 1);
    if (facts.system.system.empty()) facts.system.system = "Unknown";
}

HardwarePageFacts collect_hardware_page_facts(const std::shared_ptr<quiva::ConfigRating>& rating,
                                              const std::shared_ptr<quiva::HardwareInfo>& collector) {
    HardwarePageFacts facts;
    if (rating) {
        try {
            facts.rating = rating->get_rating_facts(true);
        } catch (const std::exception&) {
            // No rating card; the hardware cards still come.
        }
    }
    if (collector) {
        // Silent by design: without the facts, a page without hardware cards.
        if (quiva::Outcome<quiva::HardwareFacts> collected = collector->collect()) {
            facts.hardware = *std::move(collected);
            fill_shown_defaults(*facts.hardware);
        }
    }
    return facts;
}
