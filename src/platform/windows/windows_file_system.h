#pragma once

#include "platform/file_system.h"

#include <functional>
#include <memory>

namespace quiva::win {

// The Windows file system, with `after_removal` run after each entry a tree
// removal removes below its top, on the removing thread: tests change the
// tree at a set point.
std::shared_ptr<FileSystem> file_system_with_hook(std::function<void()> after_removal);

}  // namespace quiva::win
