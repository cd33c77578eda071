#pragma once

#include "platform/path_rules.h"

#include <optional>
#include <string>
#include <vector>

namespace quiva {

// What direct deletion of an installation folder must never hit. Paths are
// compared after lexical normalisation; Windows paths case-insensitively.
struct DeletionGuard {
    bool windows_paths = false;
    std::string home;                         // refused, with its ancestors and its direct children
    std::vector<std::string> users_folders;   // any folder directly inside is someone's home
    std::vector<std::string> mount_points;    // filesystem roots besides "/" and drive roots
    std::vector<std::string> system_trees;    // refused with everything below
    std::vector<std::string> system_folders;  // refused themselves and their ancestors
};

// Why `folder` is not the program's own and so may not be deleted directly,
// as a phrase ("系统目录"); absent when it may be deleted.
std::optional<std::string> direct_deletion_refusal(const std::string& folder, const DeletionGuard& guard);

// The guards for each path style. The Windows one takes the environment
// (SystemRoot, ProgramFiles, USERPROFILE, ...) through `env`.
DeletionGuard posix_deletion_guard(const std::string& home, const std::vector<std::string>& mount_points,
                                   const std::string& temp_dir);
DeletionGuard windows_deletion_guard(const EnvLookup& env);

}  // namespace quiva
