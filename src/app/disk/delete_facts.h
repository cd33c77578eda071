#pragma once

#include "engines/scan/file_info.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

// What a delete will take, as the question before it tells the user.
struct DeleteFacts {
    bool folder = false;
    bool link = false;         // a symbolic link: it goes, what it names stays
    bool uncountable = false;  // a folder whose count failed
    // For a folder: entries below it (files, folders, links; the folder itself
    // not counted); absent while they are being counted or when counting failed.
    std::optional<std::uint64_t> entries;
    std::uint64_t bytes = 0;
};

// The line under the question, in the chosen language: "文件夹，共 N 项，SIZE",
// "文件夹，正在统计…", "文件，SIZE", and for a link that it alone goes.
std::string delete_facts_line(const DeleteFacts& facts);

// The facts of a scanned node, read from the tree without changing it;
// absent when the tree does not hold the whole folder (a scan cut short, or
// folders it could not list).
std::optional<DeleteFacts> facts_from_tree(const quiva::FileInfo& node, bool scan_incomplete);

// A folder counted on disk by a scan of its own: entries, total size and the
// tree of what is there. `tree` is null when the count was stopped or failed.
struct FolderCount {
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    quiva::FileInfoPtr tree;
};
FolderCount count_folder(const std::string& path, std::stop_token stop);
