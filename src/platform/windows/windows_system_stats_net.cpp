// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include "platform/windows/windows_system_stats.h"
#include "platform/windows/windows_text.h"

#include <algorithm>
#include <cstdio>

#include <memory>
#include <optional>

namespace quiva {

namespace {

// Turns the system's state number into text, using the Linux spellings CLOSE and SYN_RECV for
// CLOSED and SYN_RCVD. An unknown state becomes "NONE", the same text the UDP readers set.
const char* tcp_status(DWORD state) {
    switch (state) {
        case MIB_TCP_STATE_CLOSED: return "CLOSE";
        case MIB_TCP_STATE_LISTEN: return "LISTEN";
        case MIB_TCP_STATE_SYN_SENT: return "SYN_SENT";
        case MIB_TCP_STATE_SYN_RCVD: return "SYN_RECV";
        case MIB_TCP_STATE_ESTAB: return "ESTABLISHED";
        case MIB_TCP_STATE_FIN_WAIT1: return "FIN_WAIT1";
        case MIB_TCP_STATE_FIN_WAIT2: return "FIN_WAIT2";
        case MIB_TCP_STATE_CLOSE_WAIT: return "CLOSE_WAIT";
        case MIB_TCP_STATE_CLOSING: return "CLOSING";
        case MIB_TCP_STATE_LAST_ACK: return "LAST_ACK";
        case MIB_TCP_STATE_TIME_WAIT: return "TIME_WAIT";
        case MIB_TCP_STATE_DELETE_TCB: return "DELETE_TCB";
        default: return "NONE";
    }
}

// The address must be in network byte order and as long as the family demands, 4 or 16 bytes. The
// buffer fits the longest IPv6 text, so it serves both families; a failed conversion gives an
// empty string.
std::string ip_text(int family, const void* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(family, const_cast<void*>(address), text, sizeof text)) return {};
    return text;
}

// Only the low 16 bits hold the port, in network byte order, so the upper half is masked off. Port
// 80 arrives as 0x5000 on a little-endian machine and is swapped to 0x0050.
int port_of(DWORD network_order) { return ntohs(static_cast<u_short>(network_order & 0xFFFF)); }

// The owner of a socket; 0 (the idle process) stands for none, as for TIME_WAIT.
std::optional<int> owner(DWORD pid) {
    if (pid == 0) return std::nullopt;
    return static_cast<int>(pid);
}

// Calls one of the Get*Table functions until the buffer is large enough.
template <class Call>
Outcome<std::unique_ptr<char[]>> read_table(Call call, const char* what) {
    // The first round passes a null buffer and size 0, so the call fails and writes the size it
    // needs. Later rounds pass a real buffer. Five rounds bound the loop when the table outgrows
    // the buffer each time.
    ULONG size = 0;
    std::unique_ptr<char[]> buffer;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const DWORD rc = call(buffer.get(), &size);
        if (rc == NO_ERROR) return buffer;
        // GetAdaptersAddresses says "buffer overflow" where the others say "insufficient".
        if (rc != ERROR_INSUFFICIENT_BUFFER && rc != ERROR_BUFFER_OVERFLOW)
            return Failure{std::string(what) + ": " + win::error_text(rc)};
        // The allocation and the size told to the next call must grow by the same amount: if 4000
        // bytes are needed, the buffer has 5024 and size says 5024. The old content is dropped, as
        // the next call writes the whole table again.
        buffer = std::make_unique<char[]>(size + 1024);  // connections come and go between calls
        size += 1024;
    }
    return Failure{std::string(what) + ": the table keeps growing"};
}

// The four socket readers share one pattern: fetch the table, append a Connection per row to the
// caller's list, and return an empty optional on success. A failed fetch returns before anything
// is appended.
std::optional<Failure> tcp4(std::vector<Connection>& out) {
    const auto read = read_table([](void* b, ULONG* s) {
        return GetExtendedTcpTable(b, s, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
    }, "GetExtendedTcpTable");
    if (!read) return Failure{read.error()};
    // The table is a view into the buffer that read owns, so read has to live until the loop is
    // done.
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(read->get());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const auto& row = table->table[i];
        Connection c;
        // The address is stored in network byte order inside the DWORD, so its bytes go to ip_text
        // unswapped.
        c.local_address = ip_text(AF_INET, &row.dwLocalAddr);
        c.local_port = port_of(row.dwLocalPort);
        c.remote_address = ip_text(AF_INET, &row.dwRemoteAddr);
        c.remote_port = port_of(row.dwRemotePort);
        c.status = tcp_status(row.dwState);
        c.pid = owner(row.dwOwningPid);
        out.push_back(std::move(c));
    }
    return std::nullopt;
}

// Differs from tcp4 in the row layout: IPv6 addresses are byte arrays, passed as they are, and
// each entry is flagged as ipv6.
std::optional<Failure> tcp6(std::vector<Connection>& out) {
    const auto read = read_table([](void* b, ULONG* s) {
        return GetExtendedTcpTable(b, s, FALSE, AF_INET6, TCP_TABLE_OWNER_PID_ALL, 0);
    }, "GetExtendedTcpTable");
    if (!read) return Failure{read.error()};
    const auto* table = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(read->get());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const auto& row = table->table[i];
        Connection c;
        c.ipv6 = true;
        c.local_address = ip_text(AF_INET6, row.ucLocalAddr);
        c.local_port = port_of(row.dwLocalPort);
        c.remote_address = ip_text(AF_INET6, row.ucRemoteAddr);
        c.remote_port = port_of(row.dwRemotePort);
        c.status = tcp_status(row.dwState);
        c.pid = owner(row.dwOwningPid);
        out.push_back(std::move(c));
    }
    return std::nullopt;
}

// UDP sockets have no remote end: the remote address stays empty.
std::optional<Failure> udp4(std::vector<Connection>& out) {
    const auto read = read_table([](void* b, ULONG* s) {
        return GetExtendedUdpTable(b, s, FALSE, AF_INET, UDP_TABLE_OWNER_PID, 0);
    }, "GetExtendedUdpTable");
    if (!read) return Failure{read.error()};
    const auto* table = reinterpret_cast<const MIB_UDPTABLE_OWNER_PID*>(read->get());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const auto& row = table->table[i];
        Connection c;
        // The kind has to be set here, while the TCP readers leave it at its default.
        c.kind = Connection::Kind::udp;
        c.local_address = ip_text(AF_INET, &row.dwLocalAddr);
        c.local_port = port_of(row.dwLocalPort);
        c.status = "NONE";
        c.pid = owner(row.dwOwningPid);
        out.push_back(std::move(c));
    }
    return std::nullopt;
}

// Combines the two variations: the kind is udp as in udp4, and the addresses are 16-byte arrays as
// in tcp6.
std::optional<Failure> udp6(std::vector<Connection>& out) {
    const auto read = read_table([](void* b, ULONG* s) {
        return GetExtendedUdpTable(b, s, FALSE, AF_INET6, UDP_TABLE_OWNER_PID, 0);
    }, "GetExtendedUdpTable");
    if (!read) return Failure{read.error()};
    const auto* table = reinterpret_cast<const MIB_UDP6TABLE_OWNER_PID*>(read->get());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const auto& row = table->table[i];
        Connection c;
        c.kind = Connection::Kind::udp;
        c.ipv6 = true;
        c.local_address = ip_text(AF_INET6, row.ucLocalAddr);
        c.local_port = port_of(row.dwLocalPort);
        c.status = "NONE";
        c.pid = owner(row.dwOwningPid);
        out.push_back(std::move(c));
    }
    return std::nullopt;
}

std::string prefix_mask(int family, ULONG prefix) {
    unsigned char bytes[16] = {};
    // Capping at the family's width keeps the loop inside the 16 bytes whatever prefix the system
    // reports.
    const ULONG bits = std::min<ULONG>(prefix, family == AF_INET ? 32 : 128);
    // Sets bits from the highest of each byte downwards: for prefix 20, bits 16 to 19 set 0x80,
    // 0x40, 0x20 and 0x10 in the third byte, which makes 240.
    for (ULONG i = 0; i < bits; ++i) bytes[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
    return ip_text(family, bytes);
}

// Upper-case hex pairs joined by dashes, so the bytes 00, 1A, 2B give "00-1A-2B". At most 8 bytes
// are written.
std::string mac_text(const BYTE* bytes, ULONG length) {
    std::string out;
    for (ULONG i = 0; i < length && i < 8; ++i) {
        // Room for a dash, two digits and the terminating zero.
        char part[4];
        std::snprintf(part, sizeof part, i ? "-%02X" : "%02X", bytes[i]);
        out += part;
    }
    return out;
}

}  // namespace

// Physical adapters only, the counterpart of the Linux rule (a device behind the
// interface): no loopback, tunnels or virtual filter layers.
Outcome<NetIoCounters> WindowsSystemStats::net_io_counters() {
    // The system allocates the table, and it must go back through FreeMibTable; the loop has no
    // early return that would skip that.
    MIB_IF_TABLE2* table = nullptr;
    const DWORD rc = GetIfTable2(&table);
    if (rc != NO_ERROR) return Failure{"GetIfTable2: " + win::error_text(rc)};
    NetIoCounters total;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        if (!row.InterfaceAndOperStatusFlags.HardwareInterface || row.Type == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        total.bytes_sent += row.OutOctets;
        total.bytes_recv += row.InOctets;
        // Unicast and non-unicast packets are counted apart by the system, so both are added for
        // the full number.
        total.packets_sent += row.OutUcastPkts + row.OutNUcastPkts;
        total.packets_recv += row.InUcastPkts + row.InNUcastPkts;
    }
    FreeMibTable(table);
    return total;
}

Outcome<std::vector<Connection>> WindowsSystemStats::net_connections() {
    std::vector<Connection> result;
    // The readers append to one list, so TCP over IPv4 comes first, then TCP over IPv6, then UDP
    // in the same order. The first failure ends the query and drops what was already gathered.
    for (auto* read : {tcp4, tcp6, udp4, udp6})
        if (std::optional<Failure> failure = read(result)) return *failure;
    return result;
}

// Keyed by the adapter's friendly name, as the system shows it.
Outcome<std::map<std::string, std::vector<InterfaceAddress>>> WindowsSystemStats::net_if_addrs() {
    // Leaves out address kinds that the loop below does not read, which keeps the reply smaller.
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    const auto read = read_table([&](void* b, ULONG* s) {
        return GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, static_cast<IP_ADAPTER_ADDRESSES*>(b), s);
    }, "GetAdaptersAddresses");
    if (!read) return Failure{read.error()};
    // The adapters form a linked list whose pointers lead back into this buffer, so it must
    // outlive the loop; names and addresses are copied out as text.
    const std::unique_ptr<char[]>& buffer = *read;
    std::map<std::string, std::vector<InterfaceAddress>> result;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()); adapter; adapter = adapter->Next) {
        // The lookup creates the key at once, so an adapter without addresses still appears with
        // an empty list, and adapters of the same name share one list.
        auto& entries = result[win::narrow(adapter->FriendlyName ? adapter->FriendlyName : L"")];
        for (auto* a = adapter->FirstUnicastAddress; a; a = a->Next) {
            const sockaddr* address = a->Address.lpSockaddr;
            if (!address) continue;
            InterfaceAddress entry;
            if (address->sa_family == AF_INET) {
                entry.family = AddressFamily::ipv4;
                entry.address = ip_text(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
            } else if (address->sa_family == AF_INET6) {
                entry.family = AddressFamily::ipv6;
                entry.address = ip_text(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
            } else {
                continue;
            }
            // The family here is IPv4 or IPv6 for certain, as the branch above skips the others.
            entry.netmask = prefix_mask(address->sa_family, a->OnLinkPrefixLength);
            entries.push_back(std::move(entry));
        }
        // Adapters without a hardware address report length 0 and get no link entry. The link
        // entry comes after the IP addresses and has an empty netmask.
        if (adapter->PhysicalAddressLength > 0)
            entries.push_back({AddressFamily::link, mac_text(adapter->PhysicalAddress, adapter->PhysicalAddressLength), {}});
    }
    return result;
}

}  // namespace quiva
