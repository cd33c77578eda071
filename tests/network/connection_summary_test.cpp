/*
 * Runs scripted connection tables through NetworkMonitor::_get_connections() and checks the
 * per-owner summaries that come back. conn() builds a row from a pid and a state, and summaries()
 * puts the rows and a pid-to-name map into a FakeNetworkStats and queries a fresh monitor. The
 * tests pin down grouping, order, the limit of ten owners and a failed listing. They call the
 * method directly and never start the monitor.
 */
#include "engines/network/network_monitor.h"
#include "fake_system_stats.h"

#include <gtest/gtest.h>

using namespace quiva;

namespace {

Connection conn(std::optional<int> pid, std::string status = "ESTABLISHED") {
    Connection c;
    c.status = std::move(status);
    c.pid = pid;
    return c;
}

std::vector<ConnectionSummary> summaries(std::vector<Connection> table, std::map<int, std::string> names) {
    auto stats = std::make_shared<FakeNetworkStats>();
    // The lambda keeps its own copy of the table, so the script does not depend on this function's
    // parameter.
    stats->connections = [table] { return table; };
    stats->names = std::move(names);
    NetworkMonitor monitor(stats, std::make_shared<FakeRunner>());
    return monitor._get_connections();
}

}  // namespace

TEST(ConnectionSummary, OwnersCountedWithDistinctStatesAndSystemForNoPid) {
    const auto result = summaries(
        {
            conn(0, "LISTEN"),
            conn(std::nullopt, "TIME_WAIT"),
            conn(std::nullopt, "TIME_WAIT"),
            conn(7, "ESTABLISHED"),
            conn(7, "LISTEN"),
            conn(7, "ESTABLISHED"),
            conn(8, ""),          // no state: not counted
            conn(9, "LISTEN"),    // process gone: skipped
            conn(10, "NONE"),
        },
        {{7, "firefox"}, {8, "quiet"}, {10, "dnsmasq"}});
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].name, "System");
    // Pid 0 and a missing pid fall into one group: one LISTEN row plus two TIME_WAIT rows make 3,
    // while the two equal states are listed once.
    EXPECT_EQ(result[0].count, 3);
    EXPECT_EQ(result[0].status, (std::vector<std::string>{"LISTEN", "TIME_WAIT"}));
    EXPECT_EQ(result[1].name, "firefox");
    EXPECT_EQ(result[1].count, 3);  // ties keep the order owners were met
    EXPECT_EQ(result[1].status, (std::vector<std::string>{"ESTABLISHED", "LISTEN"}));
    EXPECT_EQ(result[2].name, "dnsmasq");
    EXPECT_EQ(result[2].count, 1);
}

TEST(ConnectionSummary, ElevenOwnersDropTheLastMetOfTheSmallestCount) {
    std::vector<Connection> table;
    std::map<int, std::string> names;
    // Owners 1..11; owners 1 and 2 have two connections, the rest one each.
    for (int pid = 1; pid <= 11; ++pid) {
        names[pid] = "p" + std::to_string(pid);
        table.push_back(conn(pid));
    }
    table.push_back(conn(2));
    table.push_back(conn(1));
    table.push_back(conn(2));
    const auto result = summaries(table, names);
    ASSERT_EQ(result.size(), 10u);
    std::vector<std::string> order;
    for (const auto& s : result) order.push_back(s.name);
    // p2 has 1 + 2 = 3 connections and p1 has 1 + 1 = 2, so they lead. The nine owners with one
    // connection compete for eight places, and p11, met last, is left out.
    EXPECT_EQ(order, (std::vector<std::string>{"p2", "p1", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10"}));
    EXPECT_EQ(result[0].count, 3);
}

TEST(ConnectionSummary, FailedListingGivesNoSummaries) {
    auto stats = std::make_shared<FakeNetworkStats>();
    stats->connections = []() -> Outcome<std::vector<Connection>> { return Failure{"denied"}; };
    NetworkMonitor monitor(stats, std::make_shared<FakeRunner>());
    EXPECT_TRUE(monitor._get_connections().empty());
}
