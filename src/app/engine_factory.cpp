/*
 * Supplies one maker function for each engine, so no engine is built until its maker is called.
 * Four of them return a new shared object at each call; the others throw, so callers have to
 * expect an exception.
 */
#include "app/engine_factory.h"

#include "app/disk_scanner_qt.h"

#include "app/sound_manager.h"

#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"

#include <stdexcept>

namespace {

// Engines that are not part of this build yet fail exactly like a failed construction.
[[noreturn]] void not_available() { throw std::runtime_error("not available in this build"); }

}  // namespace

EngineFactory default_engine_factory() {
    EngineFactory f;
    f.sound_manager = [] { return std::make_shared<SoundManager>(); };
    f.config_rating = [] { return std::make_shared<quiva::ConfigRating>(); };
    // The return type is written out because the body returns no value and would otherwise be
    // deduced as void.
    f.network_monitor = []() -> std::shared_ptr<quiva::NetworkMonitor> { not_available(); };
    f.disk_analyzer = []() -> std::shared_ptr<quiva::DiskAnalyzer> { not_available(); };
    f.file_operations = []() -> std::shared_ptr<quiva::FileOperations> { not_available(); };
    f.disk_scanner = []() { return std::make_shared<DiskScannerQt>(); };
    f.hardware_info = [] { return std::make_shared<quiva::HardwareInfo>(); };
    return f;
}
