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

}  // namespace disk_texts
