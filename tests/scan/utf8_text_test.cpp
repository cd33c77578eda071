/*
 * Feeds a table of raw strings to escape_for_terminal and compares each result exactly: control
 * bytes and malformed UTF-8 come out as visible escapes, printable text unchanged.
 */
#include "engines/scan/utf8_text.h"

#include <gtest/gtest.h>

TEST(TerminalText, ControlBytesAndInvalidUtf8AreEscapedValidTextStays) {
    // C2 9B is well-formed UTF-8 for a C1 control and is escaped; C2 A0 is printable and stays.
    const std::pair<std::string, std::string> cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"中文 é", "中文 é"},
        {"new\nline\ttab\rcr", "new\\nline\\ttab\\rcr"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {"bell\x07 del\x7f", "bell\\x07 del\\x7F"},
#ifdef _WIN32
        // A separator, never part of a Windows name: printed as it is.
        {"C:\\Users\\报告", "C:\\Users\\报告"},
#else
        {"back\\slash", "back\\\\slash"},
#endif
        {"bad\xff\xfe", "bad\\xFF\\xFE"},
        {"cut\xe4\xb8", "cut\\xE4\\xB8"},
        {"c1 csi \xc2\x9b", "c1 csi \\xC2\\x9B"},
        {"nbsp \xc2\xa0 ok", "nbsp \xc2\xa0 ok"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
    };
    for (const auto& [raw, shown] : cases) EXPECT_EQ(quiva::escape_for_terminal(raw), shown) << shown;
}
