/*
 * Decodes a name as UTF-8 for display, with invalid bytes shown as replacement characters and
 * control characters as visible symbols.
 */
#include "app/disk/display_name.h"

QString display_name_of(const std::string& bytes) {
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    for (QChar& ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20) ch = QChar(char16_t(0x2400 + c));  // ␀ … ␟, e.g. ␊ for a newline
        else if (c == 0x7f) ch = QChar(char16_t(0x2421));
    }
    return text;
}
