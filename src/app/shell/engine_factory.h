#pragma once

#include <functional>
#include <memory>

class SoundManager;
class DiskScannerQt;
namespace quiva {
class ConfigRating;
class NetworkMonitor;
class DiskAnalyzer;
class FileOperations;
class HardwareInfo;
}  // namespace quiva

// How MainWindow's load steps construct the engines. Tests replace single
// entries, for instance with one that throws, to exercise the guarded steps.
struct EngineFactory {
    std::function<std::shared_ptr<SoundManager>()> sound_manager;
    std::function<std::shared_ptr<quiva::ConfigRating>()> config_rating;
    std::function<std::shared_ptr<quiva::NetworkMonitor>()> network_monitor;
    std::function<std::shared_ptr<quiva::DiskAnalyzer>()> disk_analyzer;
    std::function<std::shared_ptr<quiva::FileOperations>()> file_operations;
    std::function<std::shared_ptr<DiskScannerQt>()> disk_scanner;
    std::function<std::shared_ptr<quiva::HardwareInfo>()> hardware_info;
};

EngineFactory default_engine_factory();
