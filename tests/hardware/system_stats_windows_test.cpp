// The Windows statistics backend on this machine (or under Wine): values must
// be real and plausible, and agree with what the system tells directly.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/system_stats.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <ctime>

using namespace quiva;

namespace {

// A TCP socket listening on a loopback port for the length of a test.
class LoopbackListener {
public:
    // A failure at any step leaves port at 0, which the test checks before it goes on; the
    // constructor itself reports nothing.
    LoopbackListener() {
        WSADATA data;
        // Winsock must be started before the first socket call. The result is kept because
        // WSACleanup may only balance a successful start.
        _started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        _socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The zeroed sin_port asks the system for a free port, so the test cannot collide with a
        // service already running.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (_socket != INVALID_SOCKET && bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(_socket, 1) == 0) {
            int length = sizeof address;
            // The chosen port is known only after bind. getsockname returns it in network byte
            // order, hence the ntohs.
            getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
            port = ntohs(address.sin_port);
        }
    }
    // The socket is closed while Winsock is still up; after the last WSACleanup closesocket would
    // fail.
    ~LoopbackListener() {
        if (_socket != INVALID_SOCKET) closesocket(_socket);
        if (_started) WSACleanup();
    }
    int port = 0;

private:
    bool _started = false;
    SOCKET _socket = INVALID_SOCKET;
};

// Wine's ntdll exports this function and the one in Windows does not, so finding the symbol tells
// them apart without calling it.
bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string own_program_name() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    // For "C:\t\a.exe" the last separator is at 4 and the name starts at 5. Without a separator
    // npos + 1 wraps to 0 and the whole text is kept.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return std::string(name.begin(), name.end());  // the test programs have ASCII names
}

}  // namespace

TEST(WindowsSystemStats, ProcessorsAreCountedAndLoadIsAPercentage) {
    auto stats = default_system_stats();
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const int logical = *stats->cpu_count(true);
    EXPECT_EQ(logical, static_cast<int>(info.dwNumberOfProcessors));
    const int physical = *stats->cpu_count(false);
    EXPECT_GE(physical, 1);
    EXPECT_LE(physical, logical);
    const double load = *stats->cpu_percent(0.2);
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 100.0);
}

TEST(WindowsSystemStats, MemoryAddsUp) {
    auto stats = default_system_stats();
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless dwLength holds the structure's size before the call.
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    const auto vm = *stats->virtual_memory();
    EXPECT_EQ(vm.total, status.ullTotalPhys);
    EXPECT_EQ(vm.used + vm.available, vm.total);
    EXPECT_GT(vm.percent, 0.0);
    EXPECT_LT(vm.percent, 100.0);
    const auto swap = *stats->swap_memory();
    EXPECT_EQ(swap.used + swap.free, swap.total);
}

TEST(WindowsSystemStats, FixedDrivesWithTheirFigures) {
    auto stats = default_system_stats();
    const auto parts = *stats->disk_partitions();
    ASSERT_FALSE(parts.empty());
    EXPECT_NE(std::find_if(parts.begin(), parts.end(), [](const Partition& p) { return p.device == "C:\\"; }),
              parts.end());
    for (const auto& p : parts) {
        EXPECT_EQ(p.device, p.mountpoint);
        // Removable, network and optical drives have other type codes, so one of them in the list
        // fails here, with its mount point in the message.
        EXPECT_EQ(GetDriveTypeA(p.mountpoint.c_str()), static_cast<UINT>(DRIVE_FIXED)) << p.mountpoint;
    }
    const auto usage = *stats->disk_usage("C:\\");
    ULARGE_INTEGER free_for_user{}, total{}, free_total{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &free_for_user, &total, &free_total));
    EXPECT_EQ(usage.total, total.QuadPart);
    // The space free to the user can be smaller than the drive's total free space under quotas, so
    // used and free need not add up to the total; the sum is bounded rather than compared for
    // equality.
    EXPECT_LE(usage.used + usage.free, usage.total + free_total.QuadPart);
    EXPECT_GE(usage.percent, 0.0);
    EXPECT_LE(usage.percent, 100.0);
    // A path that does not exist must give an error, not the figures of the drive it names.
    EXPECT_FALSE(stats->disk_usage("C:\\no\\such\\folder\\here"));
}

TEST(WindowsSystemStats, BootTimeIsInThePastAndOwnProcessIsListed) {
    auto stats = default_system_stats();
    const double boot = *stats->boot_time();
    EXPECT_GT(boot, 1e9);
    EXPECT_LT(boot, static_cast<double>(std::time(nullptr)));
    const auto pids = *stats->pids();
    const int self = static_cast<int>(GetCurrentProcessId());
    EXPECT_NE(std::find(pids.begin(), pids.end(), self), pids.end());
    EXPECT_EQ(*stats->process_name(self), own_program_name());
    EXPECT_EQ(stats->process_name(-5).error(), "no such process: -5");
}

TEST(WindowsSystemStats, ALoopbackListenerIsAConnectionOfThisProcess) {
    // The listener is declared first and lives to the end of the test, so its socket is still
    // listening when the connections are read.
    LoopbackListener listener;
    ASSERT_NE(listener.port, 0);
    auto stats = default_system_stats();
    const auto connections = *stats->net_connections();
    // The search uses just protocol and port; address, state and owner are checked afterwards, so
    // a wrong value fails by its own name instead of as a missing connection.
    const auto it = std::find_if(connections.begin(), connections.end(), [&](const Connection& c) {
        return c.kind == Connection::Kind::tcp && c.local_port == listener.port;
    });
    ASSERT_NE(it, connections.end());
    EXPECT_EQ(it->local_address, "127.0.0.1");
    EXPECT_EQ(it->status, "LISTEN");
    EXPECT_FALSE(it->ipv6);
    // A missing owner skips the test under Wine alone; on Windows it falls through to the
    // assertion. The checks above have already run in both cases.
    if (!it->pid && running_under_wine()) GTEST_SKIP() << "Wine does not report the owning process of sockets";
    ASSERT_TRUE(it->pid);
    EXPECT_EQ(*it->pid, static_cast<int>(GetCurrentProcessId()));
}

TEST(WindowsSystemStats, AdaptersHaveAddressesAndCountersDoNotGoBack) {
    auto stats = default_system_stats();
    const auto addresses = *stats->net_if_addrs();
    bool loopback = false;
    for (const auto& [name, list] : addresses)
        for (const auto& a : list)
            if (a.family == AddressFamily::ipv4 && a.address == "127.0.0.1") {
                loopback = true;
                EXPECT_EQ(a.netmask, "255.0.0.0") << name;
            }
    EXPECT_TRUE(loopback);
    // The counters are running totals, so a later reading may equal the first when no traffic
    // passed, but may not be smaller.
    const auto first = *stats->net_io_counters();
    const auto second = *stats->net_io_counters();
    EXPECT_GE(second.bytes_recv, first.bytes_recv);
    EXPECT_GE(second.bytes_sent, first.bytes_sent);
}
