/*
 * Returns the arguments without the program name; the console setup does nothing here.
 */
#include "platform/program_arguments.h"

namespace quiva {

std::vector<std::string> program_arguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void use_utf8_console() {}

}  // namespace quiva
