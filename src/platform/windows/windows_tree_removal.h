#pragma once

#include "platform/file_system.h"

#include <functional>
#include <string>

namespace quiva::win {

// FileSystem::remove_tree, or force_remove_tree when `forced`, on the folder
// at the absolute path `top`, through `files` for the single entries.
// The folder is held open from the start and its own removal goes through a
// handle checked to be that folder, so a folder renamed or replaced
// meanwhile is never removed in its place nor passes for removed.
// `after_removal` runs after each entry removed below the top.
TreeRemoval remove_started_tree(FileSystem& files, const std::string& top, const TreeErrorHook& hook,
                                RemovalWatch* watch, bool forced, const std::function<void()>& after_removal);

}  // namespace quiva::win
