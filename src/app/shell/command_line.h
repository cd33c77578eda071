#pragma once

#include <optional>
#include <ostream>

// Answers --help and --version before any window or display is needed; returns
// the exit code when one of them was asked, nothing otherwise (the arguments
// then belong to Qt).
std::optional<int> answer_information_options(int argc, const char* const* argv, std::ostream& out);
