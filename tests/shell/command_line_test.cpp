/*
 * Checks which arguments are answered with text and an exit code before the window starts. An
 * answered option yields code 0 and its text; otherwise the code is empty and nothing is written.
 */
#include "app/shell/command_line.h"
#include "quiva_version.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Answer {
    std::optional<int> code;
    std::string text;
};

Answer answer(std::vector<const char*> args) {
    // The program's name takes the first place, as in a real argv.
    args.insert(args.begin(), "quiva");
    std::ostringstream out;
    const auto code = answer_information_options(static_cast<int>(args.size()), args.data(), out);
    return {code, out.str()};
}

TEST(CommandLine, VersionAndHelpAnswerWithoutStartingTheWindow) {
    const Answer version = answer({"-platform", "offscreen", "--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.text, "quiva " QUIVA_VERSION "\n");

    for (const char* help : {"--help", "-h"}) {
        const Answer answered = answer({help});
        EXPECT_EQ(answered.code, 0) << help;
        // rfind with start 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(answered.text.rfind("Usage: quiva", 0), 0u) << help;
    }
}

TEST(CommandLine, OtherArgumentsAreLeftToQt) {
    // "--versions" merely begins like a known option and must not be taken for it.
    for (const auto& args : std::vector<std::vector<const char*>>{
             {}, {"-platform", "offscreen"}, {"-style", "Fusion", "-reverse"}, {"--versions"}}) {
        const Answer answered = answer(args);
        EXPECT_FALSE(answered.code.has_value());
        EXPECT_TRUE(answered.text.empty());
    }
}

}  // namespace
