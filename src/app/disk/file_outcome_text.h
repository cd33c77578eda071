#pragma once

#include <string>

// A file operation's outcome (FileOperations' result text, or a refusal
// reason) in the chosen language. The engines know no language: their texts
// are taken apart here, and the paths and the system's own messages in them
// keep their exact bytes. A text that is none of theirs comes back as it is.
std::string file_outcome_text(const std::string& engine_text);
