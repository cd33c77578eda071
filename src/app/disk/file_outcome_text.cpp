/*
 * Turns the engine's fixed texts into the chosen language by matching them and taking out the
 * variable parts. file_outcome_text() strips a leading failure phrase, and reason_text() handles
 * the rest by trying whole texts first, then the patterns with a path or a count. Some patterns
 * hold a further reason, which goes back through reason_text(). The pieces are views into the
 * caller's string, so they are valid only during the call.
 */
#include "app/disk/file_outcome_text.h"

#include "app/disk/disk_texts.h"
#include "engines/fileops/file_operation_messages.h"

#include <QtGlobal>

#include <cctype>
#include <optional>
#include <string_view>

namespace {

namespace text = quiva::fileops_text;
using disk_texts::translated;

// An engine's text and what is shown for it; a quoted path, where the engine
// puts one, is %1.
struct Wording {
    // Compared byte for byte, so a change in the engine's wording has to reach this constant, or
    // the text is passed on untranslated.
    const char* engine;
    const char* shown;
};

// Whole texts, and reasons given alone or after a failure.
const Wording kWhole[] = {
    {text::file_deleted, QT_TRANSLATE_NOOP("DiskTexts", "文件已删除")},
    {text::file_force_deleted, QT_TRANSLATE_NOOP("DiskTexts", "文件已强制删除")},
    {text::folder_deleted, QT_TRANSLATE_NOOP("DiskTexts", "文件夹已删除")},
    {text::folder_force_deleted, QT_TRANSLATE_NOOP("DiskTexts", "文件夹已强制删除")},
    {text::recycled, QT_TRANSLATE_NOOP("DiskTexts", "已移动到回收站")},
    {text::permission_denied, QT_TRANSLATE_NOOP("DiskTexts", "权限不足，请尝试强制删除")},
    {text::is_a_folder, QT_TRANSLATE_NOOP("DiskTexts", "路径是文件夹，请使用删除文件夹功能")},
    {text::not_found, QT_TRANSLATE_NOOP("DiskTexts", "路径不存在")},
    {text::not_a_folder, QT_TRANSLATE_NOOP("DiskTexts", "路径不是文件夹")},
    {text::stopped, QT_TRANSLATE_NOOP("DiskTexts", "删除已停止")},
    {text::dot_component, QT_TRANSLATE_NOOP("DiskTexts", "路径的最后一项是 \".\" 或 \"..\"，不予处理")},
};

// Failures, followed by their reason (%1).
const Wording kFailures[] = {
    {text::force_delete_failed, QT_TRANSLATE_NOOP("DiskTexts", "强制删除失败: %1")},
    {text::delete_failed, QT_TRANSLATE_NOOP("DiskTexts", "删除失败: %1")},
    {text::recycle_code_failed, QT_TRANSLATE_NOOP("DiskTexts", "移动到回收站失败，错误码: %1")},
    {text::recycle_failed, QT_TRANSLATE_NOOP("DiskTexts", "移动到回收站失败: %1")},
};

// After a quoted path (%1).
const Wording kAfterPath[] = {
    {text::is_mount_point, QT_TRANSLATE_NOOP("DiskTexts", "'%1' 是挂载点，文件操作不会进入或移除挂载点")},
    {text::moved_away, QT_TRANSLATE_NOOP("DiskTexts", "'%1' 在删除过程中被移走，删除已停止")},
    {text::still_exists, QT_TRANSLATE_NOOP("DiskTexts", "'%1' 仍然存在")},
    {text::refused_root, QT_TRANSLATE_NOOP("DiskTexts", "'%1' 是驱动器或文件系统的根目录（挂载点），不能删除")},
    {text::refused_home, QT_TRANSLATE_NOOP("DiskTexts", "'%1' 是当前用户的主目录（或包含它），不能删除")},
    {text::refused_system, QT_TRANSLATE_NOOP("DiskTexts", "'%1' 是系统文件夹，不能删除")},
};

// After "权限不足: " and a quoted path (%1).
const Wording kDenied[] = {
    {text::owned_by_other, QT_TRANSLATE_NOOP("DiskTexts", "权限不足: '%1' 属于其他用户，强制删除也无法删除")},
    {text::immutable_entry,
     QT_TRANSLATE_NOOP("DiskTexts", "权限不足: '%1' 被设为不可更改（immutable），强制删除也无法删除")},
};

// substr() cuts the length to what is there, so a text shorter than the prefix simply compares
// unequal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The path of "'PATH'" + `after` making up all of `s`.
bool quoted_before(std::string_view s, std::string_view after, std::string_view& path) {
    // Room for two quotes is required, so the opening and the closing quote cannot be the same
    // character.
    if (s.size() < after.size() + 2 || s.front() != '\'') return false;
    if (s.substr(s.size() - after.size()) != after || s[s.size() - after.size() - 1] != '\'') return false;
    // With s = "'/a/b' X" and after = " X" the length is 8 - 2 - 2 = 4, which gives "/a/b". The
    // match is tied to both ends, so quotes inside the path do no harm. path is set only on
    // success.
    path = s.substr(1, s.size() - after.size() - 2);
    return true;
}

// Declared ahead because the two functions below call it for a nested reason while it calls them.
// Each nested call gets a shorter text, so the recursion ends.
std::string reason_text(std::string_view reason);

// "'ENTRY' 在删除过程中被移走或替换，…" with what was left after "；".
std::optional<std::string> replaced_folder(std::string_view reason) {
    const std::string marker = std::string("'") + text::no_longer_the_folder;
    if (reason.empty() || reason.front() != '\'') return std::nullopt;
    // The search starts behind the opening quote, and the marker begins with the closing one, so
    // the path lies between position 1 and the match.
    const std::size_t at = reason.find(marker, 1);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view path = reason.substr(1, at - 1);
    const std::string_view rest = reason.substr(at + marker.size());
    if (rest.empty())
        return translated(QT_TRANSLATE_NOOP("DiskTexts", "'%1' 在删除过程中被移走或替换，已不再指向开始删除的文件夹"),
                          {path});
    // Anything else after the marker means that this is not the expected form; the text then goes
    // on to the other patterns.
    if (!starts_with(rest, text::then)) return std::nullopt;
    const std::string left = reason_text(rest.substr(std::string_view(text::then).size()));
    return translated(QT_TRANSLATE_NOOP("DiskTexts", "'%1' 在删除过程中被移走或替换，已不再指向开始删除的文件夹；%2"),
                      {path, left});
}

// "N 项无法删除，首个原因: REASON".
std::optional<std::string> items_left(std::string_view reason) {
    // Counts the leading digits, which are shown as they stand and never turned into a number, so
    // a count of any length works. isdigit() needs the cast, since a negative char is not a valid
    // argument.
    std::size_t digits = 0;
    while (digits < reason.size() && std::isdigit(static_cast<unsigned char>(reason[digits]))) ++digits;
    if (digits == 0 || !starts_with(reason.substr(digits), text::items_left)) return std::nullopt;
    const std::string first = reason_text(reason.substr(digits + std::string_view(text::items_left).size()));
    return translated(QT_TRANSLATE_NOOP("DiskTexts", "%1 项无法删除，首个原因: %2"), {reason.substr(0, digits), first});
}

std::string reason_text(std::string_view reason) {
    // Only an exact match counts here; a text with a path or count in it falls through to the
    // patterns.
    for (const Wording& w : kWhole)
        if (reason == w.engine) return translated(w.shown);
    if (auto replaced = replaced_folder(reason)) return *replaced;
    if (auto left = items_left(reason)) return *left;
    std::string_view path;
    if (starts_with(reason, text::permission_prefix)) {
        const std::string_view rest = reason.substr(std::string_view(text::permission_prefix).size());
        for (const Wording& w : kDenied)
            if (quoted_before(rest, w.engine, path)) return translated(w.shown, {path});
        // A denial of unknown form still gets its prefix translated, with the remainder kept as it
        // came.
        return translated(QT_TRANSLATE_NOOP("DiskTexts", "权限不足: %1"), {rest});
    }
    for (const Wording& w : kAfterPath)
        if (quoted_before(reason, w.engine, path)) return translated(w.shown, {path});
    return std::string(reason);  // the system's own words
}

}  // namespace

std::string file_outcome_text(const std::string& engine_text) {
    const std::string_view outcome(engine_text);
    // The first matching prefix wins, so a phrase that begins with another one has to stand before
    // it in the table.
    for (const Wording& w : kFailures)
        if (starts_with(outcome, w.engine))
            return translated(w.shown, {reason_text(outcome.substr(std::string_view(w.engine).size()))});
    return reason_text(outcome);
}
