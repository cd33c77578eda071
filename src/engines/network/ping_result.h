#pragma once

#include <string>

namespace quiva {

// The latency in whole milliseconds read from one ping run, or -1.
// A non-zero exit status is a failure whatever the output says; then the localized
// reply ("时间<1ms", "时间=23ms"), then the English one ("time=23ms", and iputils'
// "time=0.043 ms" taken as whole ms, where anything under 1 ms counts as 1).
int parse_ping_output(int exit_code, const std::string& output);

// The same reading, and whether the reply took under a millisecond ("时间<1ms",
// "time=0.043 ms"), which whole milliseconds cannot tell apart from 1 ms.
struct PingReading {
    int ms = -1;
    bool under_one_ms = false;
};
PingReading read_ping_output(int exit_code, const std::string& output);

}  // namespace quiva
