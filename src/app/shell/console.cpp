/*
 * Writes diagnostic lines to standard output and turns caught exceptions into text for them.
 */
#include "app/shell/console.h"

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

void console_line(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString failure_text(std::exception_ptr error) {
    try {
        // An exception_ptr can't be inspected directly, so it is thrown again and sorted by the
        // handlers.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("Console", "未知错误");
    }
}
