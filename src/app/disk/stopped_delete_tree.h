#pragma once

#include "engines/scan/file_info.h"

#include <string>

// After a stopped delete of a folder: the folder's node in the tree at
// `root` takes the children and size of `remains`, a fresh count of what is
// left on disk, and every folder above it drops by what went. Nothing
// changes when the tree does not hold the folder. Qt-free.
void keep_only_remains(const quiva::FileInfoPtr& root, const std::string& path, const quiva::FileInfoPtr& remains);
