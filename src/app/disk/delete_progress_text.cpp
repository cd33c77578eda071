/*
 * Builds the lines for a running and a stopped delete by filling the numbered places of translated
 * patterns; an absent count selects a different sentence and is not shown as zero.
 */
#include "app/disk/delete_progress_text.h"

#include "app/disk/disk_texts.h"

#include <QtGlobal>

using disk_texts::translated;

std::string delete_progress_line(const std::string& name, std::uint64_t removed, std::optional<std::uint64_t> total) {
    // With 3 removed and a total of 10, the second pattern shows 3 / 10.
    if (!total) return translated(QT_TRANSLATE_NOOP("DiskTexts", "正在删除 %1：已删除 %2 项"), {name, std::to_string(removed)});
    return translated(QT_TRANSLATE_NOOP("DiskTexts", "正在删除 %1：已删除 %2 / %3 项"),
                      {name, std::to_string(removed), std::to_string(*total)});
}

std::string delete_stopped_line(const std::string& name, std::uint64_t removed,
                                std::optional<std::uint64_t> remaining) {
    // Zero is a known count and takes the pattern below; only an empty optional reads as unknown.
    if (!remaining)
        return translated(QT_TRANSLATE_NOOP("DiskTexts", "已停止删除 %1：已删除 %2 项，剩余项数未知"),
                          {name, std::to_string(removed)});
    return translated(QT_TRANSLATE_NOOP("DiskTexts", "已停止删除 %1：已删除 %2 项，剩余 %3 项"),
                      {name, std::to_string(removed), std::to_string(*remaining)});
}

std::string delete_stopping_suffix() { return translated(QT_TRANSLATE_NOOP("DiskTexts", "（正在停止…）")); }
