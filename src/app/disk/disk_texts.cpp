#include "app/disk/disk_texts.h"

#include "engines/scan/format_size.h"

namespace disk_texts {

std::string loading() { return "加载中..."; }

std::string current_folder(const std::string& name, std::uint64_t size) {
    return "当前目录: " + name + " - " + quiva::format_size(size);
}

std::string current_folder_unsized(const std::string& name, bool drive_scanned) {
    std::string text = "当前目录: " + name;
    if (!drive_scanned) text += "（尚未扫描，文件夹大小未知：点击「◆ 扫描目录」统计）";
    return text;
}

std::string empty_or_unreadable() { return "该目录为空或无法访问"; }
std::string load_failed(const std::string& error) { return "加载目录失败: " + error; }
std::string refreshed() { return "目录已刷新"; }

std::string scan_done(const std::string& name, std::uint64_t size, bool cut_short) {
    std::string text = "扫描完成: " + name + " - " + quiva::format_size(size);
    if (cut_short) text += "（已达扫描时间上限，结果不完整）";
    return text;
}

std::string scan_started(const std::string& path) { return "开始扫描: " + path; }
std::string scan_running() { return "扫描正在进行中..."; }
std::string scan_no_path() { return "错误: 未选择扫描路径"; }
std::string scan_unavailable() { return "扫描引擎不可用"; }

std::string scan_progress(const std::string& message, double eta_seconds) {
    if (eta_seconds <= 0) return message;
    return message + " (预计剩余: " + std::to_string(static_cast<long long>(eta_seconds)) + "秒)";
}

std::string scan_stopping() { return "正在停止扫描..."; }

std::string searching(const std::string& keyword) { return "正在搜索: " + keyword + "..."; }
std::string search_done(std::size_t found) { return "搜索完成，找到 " + std::to_string(found) + " 个匹配项"; }
std::string search_none(const std::string& keyword) { return "未找到匹配 '" + keyword + "' 的文件或文件夹"; }
std::string search_failed(const std::string& error) { return "搜索失败: " + error; }
std::string search_stopped(std::size_t found) { return "搜索已停止，找到 " + std::to_string(found) + " 个匹配项"; }

std::string unreadable_folders(std::size_t count) {
    if (count == 0) return {};
    return "，" + std::to_string(count) + " 个目录无法读取";
}

std::string unreadable_cell() { return "无法读取"; }

std::string import_started(const std::string& file) { return "正在读取扫描文件: " + file; }
std::string import_progress(const std::string& done, const std::string& total) {
    return "正在读取扫描文件... " + done + " / " + total;
}
std::string import_running() { return "正在读取扫描文件，请等它结束或停止后再试"; }
std::string import_stopping() { return "正在停止读取扫描文件..."; }
std::string import_stopped() { return "已停止读取扫描文件"; }
std::string import_failed(const std::string& error) { return "无法读取扫描文件: " + error; }
std::string import_done(const std::string& file, const std::string& result) {
    return result + "（来自扫描文件 " + file + "）";
}
std::string import_folder_missing() { return "扫描文件中没有该文件夹的内容"; }
std::string import_not_scannable() { return "这是从扫描文件读取的结果，不能在本机重新扫描"; }
std::string import_actions_refused() {
    return "这是从扫描文件读取的结果：这些文件在另一台机器上（扫描它的那台），不能在这里打开、删除或移到回收站";
}

}  // namespace disk_texts
