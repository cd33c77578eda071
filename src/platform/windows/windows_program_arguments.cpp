/*
 * Rebuilds the arguments as UTF-8 from the process's wide command line, leaving out the program
 * name, and returns an empty list when the command line can't be split.
 */
#include "platform/program_arguments.h"
#include "platform/windows/windows_text.h"

#include <windows.h>
#include <shellapi.h>

namespace quiva {

std::vector<std::string> program_arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!wide) return args;
    for (int i = 1; i < count; ++i) args.push_back(win::narrow(wide[i]));
    LocalFree(wide);
    return args;
}

void use_utf8_console() { SetConsoleOutputCP(CP_UTF8); }

}  // namespace quiva
