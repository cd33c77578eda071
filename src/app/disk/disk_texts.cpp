/*
 * Builds the disk page's texts in the chosen language. Each function looks up its source text
 * through DiskTexts::tr() and lets fill() put in the names, sizes and counts as raw bytes. Lines
 * from the scan engines take a detour through engine_line(), which recognises them by pattern,
 * pulls out their numbers and builds the translated line.
 */
#include "app/disk/disk_texts.h"

#include "engines/scan/format_size.h"
#include "engines/scan/scan_supervisor.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <initializer_list>
#include <string_view>

namespace disk_texts {

namespace {

// The translation context of every text here.
struct DiskTexts {
    // Gives the struct a static tr() whose context is the class name. It must stay equal to the
    // "DiskTexts" in the QT_TRANSLATE_NOOP marks, or lookups miss and the source text is shown.
    Q_DECLARE_TR_FUNCTIONS(DiskTexts)
};

// The text in the chosen language, with %1, %2, ... replaced in one pass by
// the exact bytes of `args`: names and paths need not be UTF-8.
std::string fill(const QString& text, std::initializer_list<std::string_view> args = {}) {
    const std::string format = text.toStdString();
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        // The digit after '%' becomes an index: '1' gives 0, '2' gives 1. A character below '1'
        // wraps round to a huge value and fails the range test, as does the last byte, which has
        // nothing after it. Only one digit is read, so "%10" would be argument 1 followed by "0".
        const std::size_t n = i + 1 < format.size() ? static_cast<std::size_t>(format[i + 1] - '1') : args.size();
        if (format[i] == '%' && n < args.size()) {
            // Inserted bytes are not scanned again: "%1 - %2" with "a%2" and "5" gives "a%2 - 5".
            out += args.begin()[n];
            ++i;
        } else {
            // A placeholder without an argument is copied unchanged.
            out += format[i];
        }
    }
    return out;
}

// The scan engines' progress lines (they know no language): the line in the
// chosen language, or the line itself when it is none of theirs.
std::string engine_line(const std::string& line) {
    struct Pattern {
        QRegularExpression engine;
        const char* shown;
    };
    // Compiled once, on the first call. Each pattern is anchored at both ends, so a line that
    // merely contains an engine text is not taken for one. A reworded engine line needs its
    // pattern changed here too, or it is shown untranslated.
    static const Pattern patterns[] = {
        {QRegularExpression(QStringLiteral("^开始扫描 \\(使用(\\d+)线程\\)\\.\\.\\.$")),
         QT_TRANSLATE_NOOP("DiskTexts", "开始扫描 (使用%1线程)...")},
        {QRegularExpression(QStringLiteral("^开始快速扫描 \\(使用(\\d+)线程\\)\\.\\.\\.$")),
         QT_TRANSLATE_NOOP("DiskTexts", "开始快速扫描 (使用%1线程)...")},
        {QRegularExpression(QStringLiteral("^扫描中\\.\\.\\. 已发现 (\\d+) 个目录$")),
         QT_TRANSLATE_NOOP("DiskTexts", "扫描中... 已发现 %1 个目录")},
        {QRegularExpression(QStringLiteral("^汇总目录大小\\.\\.\\. \\((\\d+)个目录\\)$")),
         QT_TRANSLATE_NOOP("DiskTexts", "汇总目录大小... (%1个目录)")},
        {QRegularExpression(QStringLiteral("^汇总中\\.\\.\\. \\((\\d+)/(\\d+)\\)$")),
         QT_TRANSLATE_NOOP("DiskTexts", "汇总中... (%1/%2)")},
        {QRegularExpression(QStringLiteral("^构建结果\\.\\.\\.$")), QT_TRANSLATE_NOOP("DiskTexts", "构建结果...")},
        {QRegularExpression(QStringLiteral("^扫描完成$")), QT_TRANSLATE_NOOP("DiskTexts", "扫描完成")},
        {QRegularExpression(QStringLiteral("^完成$")), QT_TRANSLATE_NOOP("DiskTexts", "完成")},
        {QRegularExpression(QStringLiteral("^扫描已取消$")), QT_TRANSLATE_NOOP("DiskTexts", "扫描已取消")},
        {QRegularExpression(QStringLiteral("^扫描失败或超时$")), QT_TRANSLATE_NOOP("DiskTexts", "扫描失败或超时")},
        {QRegularExpression(QRegularExpression::anchoredPattern(
             QRegularExpression::escape(QString::fromUtf8(quiva::kWaitingOnFolderLine)))),
         QT_TRANSLATE_NOOP("DiskTexts", "正在停止扫描：等待系统应答一个没有响应的文件夹（如已断开的网络位置）...")},
    };
    const QString text = QString::fromStdString(line);
    for (const Pattern& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.engine.match(text);
        if (!match.hasMatch()) continue;
        // "汇总中... (3/10)" gives "3" and "10". A group the pattern lacks is captured as an empty
        // string, which does no harm as its text has no placeholder for it.
        const std::string first = match.captured(1).toStdString();
        const std::string second = match.captured(2).toStdString();
        return fill(DiskTexts::tr(pattern.shown), {first, second});
    }
    // Returns the bytes received, not the decoded copy, so bytes that are not UTF-8 survive.
    return line;
}

}  // namespace

std::string translated(const char* source, std::initializer_list<std::string_view> args) {
    return fill(DiskTexts::tr(source), args);
}

std::string loading() { return fill(DiskTexts::tr("加载中...")); }

std::string current_folder(const std::string& name, std::uint64_t size) {
    // The formatted size is a temporary that fill() only views; it lives until this statement
    // ends, so the argument list must not be stored in a variable first.
    return fill(DiskTexts::tr("当前目录: %1 - %2"), {name, quiva::format_size(size)});
}

std::string current_folder_unsized(const std::string& name, bool drive_scanned) {
    std::string text = fill(DiskTexts::tr("当前目录: %1"), {name});
    // Appended after the name is filled in, so the name's own bytes are never read as a format.
    if (!drive_scanned) text += fill(DiskTexts::tr("（尚未扫描，文件夹大小未知：点击「◆ 扫描目录」统计）"));
    return text;
}

std::string empty_or_unreadable() { return fill(DiskTexts::tr("该目录为空或无法访问")); }
std::string load_failed(const std::string& error) { return fill(DiskTexts::tr("加载目录失败: %1"), {error}); }
std::string refreshed() { return fill(DiskTexts::tr("目录已刷新")); }

std::string scan_done(const std::string& name, std::uint64_t size, bool cut_short) {
    std::string text = fill(DiskTexts::tr("扫描完成: %1 - %2"), {name, quiva::format_size(size)});
    if (cut_short) text += fill(DiskTexts::tr("（已达扫描时间上限，结果不完整）"));
    return text;
}

std::string scan_started(const std::string& path) { return fill(DiskTexts::tr("开始扫描: %1"), {path}); }
std::string scan_running() { return fill(DiskTexts::tr("扫描正在进行中...")); }
std::string scan_no_path() { return fill(DiskTexts::tr("错误: 未选择扫描路径")); }
std::string scan_unavailable() { return fill(DiskTexts::tr("扫描引擎不可用")); }

std::string scan_failed(const std::string& message) {
    // The reason after the prefix keeps its bytes (a path in it may be no UTF-8).
    static const std::string error_prefix = "扫描错误: ";
    // True only when the message starts with the prefix. "扫描错误: abc" passes just "abc" on, and the
    // prefix is translated apart from it.
    if (message.rfind(error_prefix, 0) == 0)
        return fill(DiskTexts::tr("扫描错误: %1"), {std::string_view(message).substr(error_prefix.size())});
    return engine_line(message);
}

std::string scan_progress(const std::string& message, double eta_seconds) {
    // An estimate of zero or less counts as unknown, and the line goes without a remaining time.
    if (eta_seconds <= 0) return engine_line(message);
    return fill(DiskTexts::tr("%1 (预计剩余: %2秒)"),
                {engine_line(message), std::to_string(static_cast<long long>(eta_seconds))});
}

std::string scan_stopping() { return fill(DiskTexts::tr("正在停止扫描...")); }

std::string searching(const std::string& keyword) { return fill(DiskTexts::tr("正在搜索: %1..."), {keyword}); }
std::string search_done(std::size_t found) {
    return fill(DiskTexts::tr("搜索完成，找到 %1 个匹配项"), {std::to_string(found)});
}
std::string search_none(const std::string& keyword) {
    return fill(DiskTexts::tr("未找到匹配 '%1' 的文件或文件夹"), {keyword});
}
std::string search_failed(const std::string& error) { return fill(DiskTexts::tr("搜索失败: %1"), {error}); }
std::string search_stopped(std::size_t found) {
    return fill(DiskTexts::tr("搜索已停止，找到 %1 个匹配项"), {std::to_string(found)});
}

std::string unreadable_folders(std::size_t count) {
    // An empty string lets the caller append the result without testing the count.
    if (count == 0) return {};
    return fill(DiskTexts::tr("，%1 个目录无法读取"), {std::to_string(count)});
}

std::string unreadable_cell() { return fill(DiskTexts::tr("无法读取")); }

std::string import_started(const std::string& file) { return fill(DiskTexts::tr("正在读取扫描文件: %1"), {file}); }
std::string import_progress(const std::string& done, const std::string& total) {
    return fill(DiskTexts::tr("正在读取扫描文件... %1 / %2"), {done, total});
}
std::string import_running() { return fill(DiskTexts::tr("正在读取扫描文件，请等它结束或停止后再试")); }
std::string import_stopping() { return fill(DiskTexts::tr("正在停止读取扫描文件...")); }
std::string import_stopped() { return fill(DiskTexts::tr("已停止读取扫描文件")); }
std::string import_failed(const std::string& error) { return fill(DiskTexts::tr("无法读取扫描文件: %1"), {error}); }
std::string import_done(const std::string& file, const std::string& result) {
    // The arguments are swapped on purpose of the text: the result line is %1 and the file name
    // %2.
    return fill(DiskTexts::tr("%1（来自扫描文件 %2）"), {result, file});
}
std::string import_folder_missing() { return fill(DiskTexts::tr("扫描文件中没有该文件夹的内容")); }
std::string import_not_scannable() { return fill(DiskTexts::tr("这是从扫描文件读取的结果，不能在本机重新扫描")); }
std::string import_actions_refused() {
    return fill(DiskTexts::tr("这是从扫描文件读取的结果：这些文件在另一台机器上（扫描它的那台），不能在这里打开、删除或移到回收站"));
}

std::string open_failed(const std::string& error) { return fill(DiskTexts::tr("无法打开文件: %1"), {error}); }

}  // namespace disk_texts
