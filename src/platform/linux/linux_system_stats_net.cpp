/*
 * Reports the traffic summed over physical interfaces, and the TCP and UDP sockets with their
 * owning processes, from files under /proc and /sys. The socket listing first maps socket inodes
 * to pids by walking the descriptor links of the processes it may read, then parses four tables
 * and joins each row to that map by inode. The traffic sum takes one row per interface and skips
 * those without a device link. Nothing is cached, so each call sees the system as it is while the
 * files are being read.
 */
#include "platform/linux/linux_system_stats.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace quiva {

namespace {

bool all_digits(const char* s) {
    if (*s == '\0') return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Loopback, bridges, veth pairs and tunnels have no device link; counting them
// would count the same bytes twice or count traffic that never left the machine.
bool is_physical_interface(const LinuxSystemStats& stats, const std::string& name) {
    // The name becomes one component of a path, so a name that would lead to another folder is
    // refused.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    struct stat st {};
    // lstat looks at the link itself, so the device it points to need not resolve.
    return ::lstat(stats.path("/sys/class/net/" + name + "/device").c_str(), &st) == 0;
}

// socket inode -> pid, from the /proc/PID/fd links this process may read.
std::unordered_map<unsigned long, int> socket_owners(const LinuxSystemStats& stats) {
    std::unordered_map<unsigned long, int> owners;
    DIR* proc = ::opendir(stats.path("/proc").c_str());
    if (!proc) return owners;
    while (const dirent* entry = ::readdir(proc)) {
        // Process folders are named by their pid alone; this passes over entries such as "self"
        // and "meminfo", and the dot entries too.
        if (!all_digits(entry->d_name)) continue;
        const int pid = std::atoi(entry->d_name);
        const std::string fd_dir = stats.path("/proc/" + std::string(entry->d_name) + "/fd");
        // Other users' processes refuse the listing; those sockets stay ownerless.
        DIR* fds = ::opendir(fd_dir.c_str());
        if (!fds) continue;
        while (const dirent* fd = ::readdir(fds)) {
            if (!all_digits(fd->d_name)) continue;
            char target[128];
            // readlink writes no terminator, so one byte is held back for the one added below. A
            // longer target is cut, which does no harm to the short "socket:[12345]" form looked
            // for here.
            const ssize_t n = ::readlink((fd_dir + "/" + fd->d_name).c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            target[n] = '\0';
            unsigned long inode = 0;
            // emplace keeps the first pid found, so a socket shared by several processes, as after
            // a fork, is credited to whichever one readdir listed first.
            if (std::sscanf(target, "socket:[%lu]", &inode) == 1 && inode != 0) owners.emplace(inode, pid);
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return owners;
}

// Codes outside 01 to 0B read as "NONE", the same word that UDP rows get.
const char* tcp_status(unsigned code) {
    switch (code) {
        case 0x01: return "ESTABLISHED";
        case 0x02: return "SYN_SENT";
        case 0x03: return "SYN_RECV";
        case 0x04: return "FIN_WAIT1";
        case 0x05: return "FIN_WAIT2";
        case 0x06: return "TIME_WAIT";
        case 0x07: return "CLOSE";
        case 0x08: return "CLOSE_WAIT";
        case 0x09: return "LAST_ACK";
        case 0x0A: return "LISTEN";
        case 0x0B: return "CLOSING";
        default: return "NONE";
    }
}

// "0100007F:0016" -> ("127.0.0.1", 22). The kernel prints each 32-bit word of the
// address in host order, so copying the parsed words back gives network order.
bool decode_endpoint(const std::string& text, bool ipv6, std::string& address, int& port) {
    const auto colon = text.find(':');
    const std::size_t hex_len = ipv6 ? 32 : 8;
    // The colon must sit right after the address, at 8 digits for IPv4 or 32 for IPv6, so each
    // substr below yields a full 8 characters.
    if (colon != hex_len || text.size() <= colon + 1) return false;
    unsigned char bytes[16];
    for (std::size_t word = 0; word < hex_len / 8; ++word) {
        const std::string part = text.substr(word * 8, 8);
        char* end = nullptr;
        const std::uint32_t value = static_cast<std::uint32_t>(std::strtoul(part.c_str(), &end, 16));
        // strtoul stops at the first character it cannot use; a word that ends early rejects the
        // whole endpoint.
        if (end != part.c_str() + 8) return false;
        // On a little-endian machine "0100007F" parses to 0x0100007F, which lies in memory as 7F
        // 00 00 01, the bytes of 127.0.0.1.
        std::memcpy(bytes + word * 4, &value, 4);
    }
    char* end = nullptr;
    const unsigned long p = std::strtoul(text.c_str() + colon + 1, &end, 16);
    if (*end != '\0' || p > 65535) return false;
    // The port is a plain hex number that needs no byte swap: "0050" is 80. A listening TCP socket
    // has remote port 0, so its remote address comes back empty.
    port = static_cast<int>(p);
    if (port == 0) {  // an unbound end has no address worth showing
        address.clear();
        return true;
    }
    char buffer[INET6_ADDRSTRLEN];
    if (!::inet_ntop(ipv6 ? AF_INET6 : AF_INET, bytes, buffer, sizeof buffer)) return false;
    address = buffer;
    return true;
}

// Returns false when the table cannot be opened (IPv6 disabled, for example).
bool read_socket_table(const std::string& file, Connection::Kind kind, bool ipv6,
                       const std::unordered_map<unsigned long, int>& owners, std::vector<Connection>& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // The two queue sizes are joined by a colon into one word, and so are the timer fields,
        // which makes the inode the tenth word although the title line names more columns.
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode_text;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
              inode_text))
            continue;
        Connection c;
        c.kind = kind;
        c.ipv6 = ipv6;
        if (!decode_endpoint(local, ipv6, c.local_address, c.local_port)) continue;
        if (!decode_endpoint(remote, ipv6, c.remote_address, c.remote_port)) continue;
        // UDP sockets have no connection state of their own.
        c.status = kind == Connection::Kind::tcp ? tcp_status(std::strtoul(state.c_str(), nullptr, 16)) : "NONE";
        const unsigned long inode = std::strtoul(inode_text.c_str(), nullptr, 10);
        // Inode 0 means that no open file stands behind the row, as with TIME_WAIT. Such rows, and
        // those whose owner could not be read, keep the default pid.
        if (inode != 0) {
            const auto owner = owners.find(inode);
            if (owner != owners.end()) c.pid = owner->second;
        }
        out.push_back(std::move(c));
    }
    return true;
}

}  // namespace

Outcome<NetIoCounters> LinuxSystemStats::net_io_counters() {
    const std::string file = path("/proc/net/dev");
    std::ifstream in(file);
    if (!in) {
        // Saved at once, since building the message may allocate and change errno.
        const int error = errno;
        return Failure{file + ": " + std::strerror(error)};
    }
    NetIoCounters total;
    std::string line;
    std::getline(in, line);  // two title lines
    std::getline(in, line);
    while (std::getline(in, line)) {
        // The last colon ends the name: an alias such as "eth0:1" holds one itself, while the
        // figures hold none.
        const auto colon = line.rfind(':');
        if (colon == std::string::npos) continue;
        const std::string name = trim(line.substr(0, colon));
        if (!is_physical_interface(*this, name)) continue;
        // Unsigned figures only: a sign would wrap to a huge count and a burst of traffic.
        std::istringstream fields(line.substr(colon + 1));
        std::uint64_t v[16] = {};
        int n = 0;
        std::string field;
        while (n < 16 && fields >> field) {
            auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v[n]);
            if (ec != std::errc() || end != field.data() + field.size()) break;
            ++n;
        }
        // A row counts whole or not at all, so a malformed one cannot add its received bytes
        // without its sent ones.
        if (n < 16) continue;
        // Eight receive columns come first, then eight transmit columns, each group opening with
        // bytes and packets; hence 0 and 1, then 8 and 9.
        total.bytes_recv += v[0];
        total.packets_recv += v[1];
        total.bytes_sent += v[8];
        total.packets_sent += v[9];
    }
    return total;
}

Outcome<std::vector<Connection>> LinuxSystemStats::net_connections() {
    // Taken before the tables are read, so a socket opened in between is listed without an owner.
    const auto owners = socket_owners(*this);
    std::vector<Connection> result;
    const struct {
        const char* file;
        Connection::Kind kind;
        bool ipv6;
    } tables[] = {
        {"/proc/net/tcp", Connection::Kind::tcp, false},
        {"/proc/net/tcp6", Connection::Kind::tcp, true},
        {"/proc/net/udp", Connection::Kind::udp, false},
        {"/proc/net/udp6", Connection::Kind::udp, true},
    };
    bool any = false;
    // The read stands left of the ||, so every table is read; the other way round, the first
    // success would skip the rest. One readable table is enough for a result.
    for (const auto& t : tables) any = read_socket_table(path(t.file), t.kind, t.ipv6, owners, result) || any;
    if (!any) return Failure{"no socket table under " + path("/proc/net")};
    return result;
}

}  // namespace quiva
