#pragma once

#include "platform/path_rules.h"

namespace quiva {

// Looks variables up in this process's environment.
EnvLookup process_environment();

}  // namespace quiva
