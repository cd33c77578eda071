/*
 * Collects the addresses of the network interfaces, grouped by interface name. It walks the list
 * from getifaddrs, turns IPv4, IPv6 and link-layer entries into text and passes over other
 * families. The list is freed once its texts have been copied into the result.
 */
#include "platform/linux/linux_system_stats.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <cstring>
#include <string>

namespace quiva {

namespace {

// A null address gives an empty text, and so does another family, because the buffer starts
// zeroed.
std::string address_text(const sockaddr* address) {
    if (!address) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    }
    return text;
}

std::string mac_text(const sockaddr* address) {
    const auto* link = reinterpret_cast<const sockaddr_ll*>(address);
    std::string out;
    // The bound of 8 is the size of sll_addr. Each part is at most ":ff" and its terminator, which
    // fills the four bytes.
    for (int i = 0; i < link->sll_halen && i < 8; ++i) {
        char part[4];
        std::snprintf(part, sizeof part, i ? ":%02x" : "%02x", link->sll_addr[i]);
        out += part;
    }
    return out;
}

}  // namespace

// Interface addresses come from the kernel of the running system, not from the root tree.
Outcome<std::map<std::string, std::vector<InterfaceAddress>>> LinuxSystemStats::net_if_addrs() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        const int error = errno;
        return Failure{std::string("getifaddrs: ") + std::strerror(error)};
    }
    std::map<std::string, std::vector<InterfaceAddress>> result;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // The list may hold interfaces without an address, whose family could not be read.
        if (!it->ifa_addr || !it->ifa_name) continue;
        InterfaceAddress entry;
        switch (it->ifa_addr->sa_family) {
        case AF_INET:
            entry.family = AddressFamily::ipv4;
            entry.address = address_text(it->ifa_addr);
            // The netmask may be null, which leaves the text empty.
            entry.netmask = address_text(it->ifa_netmask);
            break;
        case AF_INET6:
            entry.family = AddressFamily::ipv6;
            entry.address = address_text(it->ifa_addr);
            entry.netmask = address_text(it->ifa_netmask);
            break;
        case AF_PACKET:
            entry.family = AddressFamily::link;
            entry.address = mac_text(it->ifa_addr);
            break;
        default:
            continue;
        }
        // An interface appears once per address in the list, so its entries gather under one name
        // in list order.
        result[it->ifa_name].push_back(std::move(entry));
    }
    freeifaddrs(list);
    return result;
}

}  // namespace quiva
