#include "app/hardware/hardware_page_facts.h"

#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"

#include <exception>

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
        try {
            facts.hardware = collector->collect();
        } catch (const std::exception&) {
            // Silent by design: a page without hardware cards.
        }
    }
    return facts;
}
