#pragma once

#include <string>
#include <vector>

namespace quiva {

// The program's arguments after its name, as UTF-8 bytes. Windows hands
// main() its arguments in the ANSI code page, which cannot hold every name,
// so there they are read from the wide command line instead.
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes a console show the UTF-8 the program writes (a no-op off Windows).
void use_utf8_console();

}  // namespace quiva
