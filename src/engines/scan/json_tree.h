#pragma once

#include "engines/scan/file_info.h"

#include <ostream>

namespace quiva {

// Writes `root` as nested JSON objects {name, path, size, is_directory, children}.
// Bytes that are not valid UTF-8 are written as \udcXX escapes (XX the byte), so
// every name and path stays recoverable. Iterative: any depth. The root of a
// scan cut short carries "partial":true and a folder that could not be listed,
// while still in the scan's storage, "unreadable":true (both before
// "children"; absent otherwise).
void write_json_tree(std::ostream& out, const FileInfoPtr& root);

}  // namespace quiva
