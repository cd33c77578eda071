#pragma once

// The one place the file list reads the scan tree. When the tree's storage
// changes, only these functions change.

#include "engines/scan/file_info.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quiva {

// A node's children, largest first; equal sizes keep the node's order.
std::vector<FileInfoPtr> children_largest_first(const FileInfo& node);
// True when the node has at least one child.
bool has_children(const FileInfo& node);

}  // namespace quiva
