/*
 * Fills an EngineFactory with functions that each build a new engine when called, so construction
 * happens, and may fail, in the caller's guarded load steps. The hardware fact provider is the
 * exception: it is obtained here, once.
 */
#include "app/shell/engine_factory.h"

#include "app/disk/disk_scanner_qt.h"
#include "app/shell/sound_manager.h"
#include "engines/analyzer/disk_analyzer.h"
#include "engines/fileops/file_operations.h"
#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"
#include "engines/network/network_monitor.h"

EngineFactory default_engine_factory() {
    EngineFactory f;
    // The rating and the collector read the same hardware through one connection.
    auto facts = quiva::shared_hardware_fact_provider(quiva::default_hardware_fact_provider());
    f.sound_manager = [] { return std::make_shared<SoundManager>(); };
    // Captures facts by value, as hardware_info does below, because the local variable is gone
    // when the function is called.
    f.config_rating = [facts] {
        return std::make_shared<quiva::ConfigRating>(quiva::default_system_stats(), facts);
    };
    f.network_monitor = [] { return std::make_shared<quiva::NetworkMonitor>(); };
    f.disk_analyzer = [] { return std::make_shared<quiva::DiskAnalyzer>(); };
    f.file_operations = [] { return std::make_shared<quiva::FileOperations>(); };
    f.disk_scanner = [] { return std::make_shared<DiskScannerQt>(); };
    f.hardware_info = [facts] { return std::make_shared<quiva::HardwareInfo>(quiva::default_system_stats(), facts); };
    return f;
}
