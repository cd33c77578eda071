/*
 * Turns the exit code and text of one ping run into a latency reading. A non-zero exit is rejected
 * first, then the localized pattern is tried, and after it the English one. Each matcher tries the
 * occurrences of its word in turn and returns nullopt when none fits, which lets the next pattern
 * run. A reply that fits but holds an unusable number gives the default reading of -1 and ends the
 * search.
 */
#include "engines/network/ping_result.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace quiva {

namespace {

// Longer digit runs are no latency; stopping there keeps each candidate's work small.
constexpr std::size_t max_digits = 12;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits starting at `at`; their count, or 0 when none.
std::size_t digit_run(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end])) ++end;
    return end - at;
}

// The size test comes first because substr() throws when `at` lies past the end.
bool starts_with_at(std::string_view text, std::size_t at, std::string_view part) {
    return text.size() >= at && text.substr(at, part.size()) == part;
}

// "时间" [<=] digits "ms": the whole number, or -1 when it does not fit an int.
std::optional<PingReading> localized_reply(std::string_view text) {
    const std::string_view word = "时间";
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        std::size_t pos = at + word.size();
        // Without a sign right after the word this is other text, so the search moves on.
        if (pos >= text.size() || (text[pos] != '<' && text[pos] != '=')) continue;
        ++pos;
        const std::size_t digits = digit_run(text, pos);
        if (digits == 0 || !starts_with_at(text, pos + digits, "ms")) continue;
        if (digits > max_digits) return PingReading{};
        int value = 0;
        auto [end, ec] = std::from_chars(text.data() + pos, text.data() + pos + digits, value);
        if (ec != std::errc()) return PingReading{};
        // "<1ms" gives 1 with the flag set, "=1ms" gives 1 without it, and "<5ms" gives a plain 5.
        return PingReading{value, text[pos - 1] == '<' && value <= 1};
    }
    return std::nullopt;
}

// "time" [<=] digits [.digits] [" "] "ms": whole milliseconds, under 1 counting as 1.
std::optional<PingReading> english_reply(std::string_view text) {
    const std::string_view word = "time";
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        std::size_t pos = at + word.size();
        if (pos >= text.size() || (text[pos] != '<' && text[pos] != '=')) continue;
        const std::size_t start = ++pos;
        const std::size_t whole = digit_run(text, pos);
        if (whole == 0) continue;
        pos += whole;
        std::size_t fraction = 0;
        if (pos < text.size() && text[pos] == '.') fraction = digit_run(text, pos + 1);
        // In "time=0.043 ms" the dot and three digits are stepped over, then one space, to land on
        // "ms". A dot with no digit after it leaves `end` on the dot, so the match fails.
        std::size_t end = fraction > 0 ? pos + 1 + fraction : pos;
        if (end < text.size() && text[end] == ' ') ++end;
        if (!starts_with_at(text, end, "ms")) continue;
        if (whole > max_digits) return PingReading{};
        // The fraction only decides whether the reply took under a millisecond.
        long long ms = 0;
        std::from_chars(text.data() + start, text.data() + start + whole, ms);
        // Twelve digits fit a long long, but the cast to int below needs this bound.
        if (ms > 1000000000) return PingReading{};
        const bool under_one = ms < 1 || (text[start - 1] == '<' && ms <= 1);
        return PingReading{ms < 1 ? 1 : static_cast<int>(ms), under_one};
    }
    return std::nullopt;
}

}  // namespace

PingReading read_ping_output(int exit_code, const std::string& output) {
    if (exit_code != 0) return {};
    if (auto reading = localized_reply(output)) return *reading;
    if (auto reading = english_reply(output)) return *reading;
    return {};
}

int parse_ping_output(int exit_code, const std::string& output) { return read_ping_output(exit_code, output).ms; }

}  // namespace quiva
