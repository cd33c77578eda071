#pragma once

// What MainWindow's disk page state is made of.

#include "platform/system_stats.h"

#include <QList>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quiva {
class FileInfo;
}
class DiskPageView;
