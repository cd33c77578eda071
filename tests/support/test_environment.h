#pragma once

#include <cstdlib>

// Sets an environment variable of the test process on either OS.
inline void set_test_environment(const char* name, const char* value, bool overwrite = true) {
    if (!overwrite && std::getenv(name)) return;
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}
