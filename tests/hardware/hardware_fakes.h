/*
 * Replaces statistics, hardware facts, registry, host identity and storage queries with values
 * held in memory, so engine tests need no particular machine. A test changes the public fields,
 * hands the fakes to an engine and then checks both the engine's result and the counters and logs
 * the fakes kept. Failures are switched on through flags or the map of failing features. The fact
 * provider hands out one shared source, so facts changed after opening show up in the next
 * listing. Registry keys refer back into the registry that opened them, which must outlive them.
 */
#pragma once

// Fakes of the platform interfaces the hardware engines read.
#include "platform/host_identity.h"
#include "platform/registry.h"
#include "platform/storage_query.h"
#include "platform/system_stats.h"
#include "platform/hardware_fact_source.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quiva::testing_fakes {

// The defaults describe a healthy machine, so a test sets only the fields it is about.
struct FakeStats : SystemStats {
    int logical = 8;
    int physical = 4;
    double load = 12.5;
    std::optional<CpuFreq> freq = CpuFreq{2400, 800, 4200};
    // The figures have to agree when changed: 8 GiB out of 16 GiB is the 50.0 percent given last.
    VirtualMemory vm{17179869184ull, 8589934592ull, 8589934592ull, 4294967296ull, 50.0};
    SwapMemory swap{2147483648ull, 1073741824ull, 1073741824ull, 50.0};
    std::vector<Partition> partitions{{"/", "/", "ext4", "rw"}};
    // Keyed by mount point and matching the default partition; 400 of 1000 is 40 percent.
    std::map<std::string, DiskUsage> usage{{"/", {1000, 400, 600, 40.0}}};
    bool partitions_fail = false;
    std::map<std::string, std::vector<InterfaceAddress>> addresses;
    int process_count = 120;
    double boot = 1700000000.0;
    bool counts_fail = false;
    int calls = 0;  // every query counts, so tests can see whether anything ran

    Outcome<int> cpu_count(bool l) override {
        // Counted before the failure check, so a failed query still shows as an attempt.
        ++calls;
        if (counts_fail) return Failure{"no processor count"};
        return l ? logical : physical;
    }
    Outcome<double> cpu_percent(double) override { ++calls; return load; }
    std::optional<CpuFreq> cpu_freq() override {
        ++calls;
        return freq;
    }
    Outcome<VirtualMemory> virtual_memory() override { ++calls; return vm; }
    Outcome<SwapMemory> swap_memory() override { ++calls; return swap; }
    Outcome<std::vector<Partition>> disk_partitions() override {
        ++calls;
        if (partitions_fail) return Failure{"no mount table"};
        return partitions;
    }
    Outcome<DiskUsage> disk_usage(const std::string& p) override {
        ++calls;
        // The path must match a key exactly. A partition added without a usage entry therefore
        // acts like a drive that is not ready, with "not ready: /data" for /data.
        auto it = usage.find(p);
        if (it == usage.end()) return Failure{"not ready: " + p};
        return it->second;
    }
    Outcome<NetIoCounters> net_io_counters() override { return NetIoCounters{}; }
    Outcome<std::vector<Connection>> net_connections() override { return std::vector<Connection>{}; }
    Outcome<std::map<std::string, std::vector<InterfaceAddress>>> net_if_addrs() override {
        ++calls;
        return addresses;
    }
    Outcome<std::vector<int>> pids() override {
        ++calls;
        std::vector<int> list;
        // Ids run from 1 to process_count, so 3 gives 1, 2, 3 and 0 gives an empty list.
        for (int i = 1; i <= process_count; ++i) list.push_back(i);
        return list;
    }
    Outcome<std::string> process_name(int) override { return "x"; }
    Outcome<double> boot_time() override { ++calls; return boot; }
};

// Listings per feature; a feature named in `failing` ("processors", "memory",
// "disks", "graphics", "systems") fails with that text.
struct FakeFactSource : HardwareFactSource {
    std::vector<ProcessorFacts> cpus;
    std::vector<MemoryModuleFacts> modules;
    std::vector<DiskDriveFacts> drives;
    std::vector<GraphicsAdapterFacts> adapters;
    std::vector<OperatingSystemFacts> systems;
    std::map<std::string, std::string> failing;

    // All five queries go through here. A failure entry wins over facts set for the same feature,
    // and success returns a copy, so an engine cannot alter the test's lists.
    template <typename T>
    Outcome<std::vector<T>> listing(const char* feature, const std::vector<T>& facts) const {
        // The key must be spelled exactly like the feature; a misspelt one matches nothing and the
        // query succeeds.
        auto f = failing.find(feature);
        if (f != failing.end()) return Failure{f->second};
        return facts;
    }
    Outcome<std::vector<ProcessorFacts>> processors() override { return listing("processors", cpus); }
    Outcome<std::vector<MemoryModuleFacts>> memory_modules() override { return listing("memory", modules); }
    Outcome<std::vector<DiskDriveFacts>> disk_drives() override { return listing("disks", drives); }
    Outcome<std::vector<GraphicsAdapterFacts>> graphics_adapters() override { return listing("graphics", adapters); }
    Outcome<std::vector<OperatingSystemFacts>> operating_systems() override { return listing("systems", systems); }
};

struct FakeFactProvider : HardwareFactProvider {
    std::shared_ptr<FakeFactSource> source = std::make_shared<FakeFactSource>();
    bool fails = false;
    int attempts = 0;
    Outcome<std::shared_ptr<HardwareFactSource>> open() override {
        // Failed attempts count too, so a test can see whether an engine tries again after a
        // failure.
        ++attempts;
        if (fails) return Failure{"RPC server unavailable"};
        return std::shared_ptr<HardwareFactSource>(source);
    }
};

// A registry tree; counts keys that are open so tests can see every key closed.
struct FakeRegistryNode {
    std::map<std::string, std::string> texts;
    std::map<std::string, std::int64_t> numbers;
    std::vector<FakeRegistryNode> subkeys;
    // The node still counts in its parent's subkey_count() but opens as null, so code walking the
    // indexes has to step over a gap.
    bool unopenable = false;
};

// Holds references only: the node tree and the counter must outlive the key, and subkeys must not
// be added or removed while it is open.
struct FakeRegistryKey : RegistryKey {
    const FakeRegistryNode& node;
    int& open_keys;
    // Construction and destruction move the shared counter by one each, so it is back at 0 once
    // all keys are released.
    FakeRegistryKey(const FakeRegistryNode& n, int& open) : node(n), open_keys(open) { ++open_keys; }
    ~FakeRegistryKey() override { --open_keys; }
    Outcome<int> subkey_count() override { return static_cast<int>(node.subkeys.size()); }
    std::unique_ptr<RegistryKey> open_subkey(int index) override {
        // The bounds are tested first, as the unopenable flag may only be read from an existing
        // subkey.
        if (index < 0 || index >= static_cast<int>(node.subkeys.size()) || node.subkeys[index].unopenable)
            return nullptr;
        // The child shares its parent's counter, so nested keys are counted as well.
        return std::make_unique<FakeRegistryKey>(node.subkeys[index], open_keys);
    }
    std::optional<std::string> read_text(const std::string& name) override {
        auto it = node.texts.find(name);
        // A missing value gives nullopt, while a stored empty text comes back as an empty string.
        // Numbers live in a separate map and are not found here.
        return it == node.texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::optional<std::int64_t> read_number(const std::string& name) override {
        auto it = node.numbers.find(name);
        return it == node.numbers.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
    }
};

struct FakeRegistry : Registry {
    std::map<std::string, FakeRegistryNode> keys;  // full path below HKEY_LOCAL_MACHINE
    int open_keys = 0;
    std::vector<std::string> opened;
    std::unique_ptr<RegistryKey> open(RegistryHive, const std::string& path) override {
        // Logged before the lookup, so paths that do not exist are recorded too. The hive is
        // ignored and the path alone selects the key.
        opened.push_back(path);
        auto it = keys.find(path);
        if (it == keys.end()) return nullptr;
        return std::make_unique<FakeRegistryKey>(it->second, open_keys);
    }
};

// Only the processor text can be changed; the other answers are fixed.
struct FakeHost : HostIdentity {
    std::string processor_text = "Intel64 Family 6 Model 85 Stepping 7, GenuineIntel";
    Outcome<std::string> processor() override { return processor_text; }
    Outcome<std::string> machine() override { return "x86_64"; }
    Outcome<std::string> hostname() override { return "workstation"; }
    Outcome<std::string> system() override { return "Linux"; }
    Outcome<std::string> release() override { return "6.1.0-18-amd64"; }
    Outcome<std::string> version() override { return "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1"; }
};

struct FakeStorage : StorageQuery {
    std::optional<StorageFacts> facts = StorageFacts{true, false};
    std::vector<std::string> queried;
    bool is_system_drive(const std::string& drive) override { return drive == "/"; }
    std::optional<StorageFacts> query(const std::string& drive) override {
        // Records the drives asked about in order. Each gets the same facts, and resetting `facts`
        // makes every query come back empty.
        queried.push_back(drive);
        return facts;
    }
};

}  // namespace quiva::testing_fakes
