#pragma once

// Edits of a scan tree that keep every folder's size the total of what it holds.

#include "engines/scan/file_info.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quiva {

struct PathRules;

// The nodes from `root` down to the node whose path is `path`, by exact name
// per level (`root` first, the node last); empty when the tree has no such node.
std::vector<FileInfo*> path_in_tree(const FileInfoPtr& root, const std::string& path, const PathRules& rules);

// Takes the node at `path` out of its folder and lowers the size of every folder
// above it by the node's size. Returns the size taken away; absent when the tree
// holds no such node below `root`.
std::optional<std::uint64_t> remove_and_shrink(const FileInfoPtr& root, const std::string& path,
                                               const PathRules& rules);

// Puts `subtree` in the place of the folder of the same path inside `root`,
// adjusting every folder above it by the difference and keeping each of their
// children largest first. False when `root` holds no folder at that path.
bool graft_subtree(const FileInfoPtr& root, const FileInfoPtr& subtree, const PathRules& rules);

// The files and folders below `node` that its tree holds (iterative).
std::uint32_t count_entries_below(const FileInfo& node);

// Orders a node's children largest first (equal sizes keep their order), unless
// they already are.
void sort_children_largest_first(FileInfo& node);

}  // namespace quiva
