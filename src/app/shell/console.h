#pragma once

#include <QString>

#include <exception>

// One diagnostic line on standard output, UTF-8, flushed at once.
void console_line(const QString& line);

// The text of a caught failure, for "{what failed}: {e}" lines.
QString failure_text(std::exception_ptr error);
