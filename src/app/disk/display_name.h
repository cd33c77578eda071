#pragma once

#include <QString>

#include <string>

// A file or folder name as the list and the status line show it: invalid
// UTF-8 as replacement characters, control characters as visible symbols.
QString display_name_of(const std::string& bytes);
