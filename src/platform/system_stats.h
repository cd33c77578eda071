#pragma once

#include "platform/outcome.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quiva {

// The system statistics facility. A query that cannot be answered returns
// its failure; callers apply their own fallbacks.

struct Partition {
    std::string device;      // drive text: a drive root on Windows, the mount point on Linux
    std::string mountpoint;  // where usage is queried
    std::string fstype;
    std::string opts;
};

struct DiskUsage {
    std::uint64_t total = 0;
    std::uint64_t used = 0;
    std::uint64_t free = 0;
    double percent = 0.0;  // used / total * 100, one decimal
};

struct VirtualMemory {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
    std::uint64_t used = 0;
    std::uint64_t free = 0;
    double percent = 0.0;
};

struct SwapMemory {
    std::uint64_t total = 0;
    std::uint64_t used = 0;
    std::uint64_t free = 0;
    double percent = 0.0;
};

struct CpuFreq {
    double current = 0.0;  // MHz
    double min = 0.0;
    double max = 0.0;
};

struct NetIoCounters {
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_recv = 0;
    std::uint64_t packets_sent = 0;
    std::uint64_t packets_recv = 0;
};

enum class AddressFamily { ipv4, ipv6, link };

struct InterfaceAddress {
    AddressFamily family = AddressFamily::ipv4;
    std::string address;
    std::string netmask;
};

struct Connection {
    enum class Kind { tcp, udp } kind = Kind::tcp;
    bool ipv6 = false;
    std::string local_address;
    int local_port = 0;
    std::string remote_address;
    int remote_port = 0;
    std::string status;         // "ESTABLISHED", "LISTEN", ... ("NONE" for UDP)
    std::optional<int> pid;     // absent when the owner is unknown
};

class SystemStats {
public:
    virtual ~SystemStats() = default;

    virtual Outcome<int> cpu_count(bool logical) = 0;
    // System-wide load in percent over the interval; blocks for that long.
    virtual Outcome<double> cpu_percent(double interval_seconds) = 0;
    // Absent where the system reports no clock.
    virtual std::optional<CpuFreq> cpu_freq() = 0;
    virtual Outcome<VirtualMemory> virtual_memory() = 0;
    virtual Outcome<SwapMemory> swap_memory() = 0;
    virtual Outcome<std::vector<Partition>> disk_partitions() = 0;
    virtual Outcome<DiskUsage> disk_usage(const std::string& path) = 0;
    virtual Outcome<NetIoCounters> net_io_counters() = 0;
    virtual Outcome<std::vector<Connection>> net_connections() = 0;
    virtual Outcome<std::map<std::string, std::vector<InterfaceAddress>>> net_if_addrs() = 0;
    virtual Outcome<std::vector<int>> pids() = 0;
    virtual Outcome<std::string> process_name(int pid) = 0;
    virtual Outcome<double> boot_time() = 0;  // seconds since the epoch
};

// The real backend of this platform.
std::shared_ptr<SystemStats> default_system_stats();

}  // namespace quiva
