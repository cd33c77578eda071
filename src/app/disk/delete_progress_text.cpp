#include "app/disk/delete_progress_text.h"

std::string delete_progress_line(const std::string& name, std::uint64_t removed, std::optional<std::uint64_t> total) {
    std::string line = "正在删除 " + name + "：已删除 " + std::to_string(removed);
    if (total) line += " / " + std::to_string(*total);
    return line + " 项";
}

std::string delete_stopped_line(const std::string& name, std::uint64_t removed,
                                std::optional<std::uint64_t> remaining) {
    std::string line = "已停止删除 " + name + "：已删除 " + std::to_string(removed) + " 项，";
    if (!remaining) return line + "剩余项数未知";
    return line + "剩余 " + std::to_string(*remaining) + " 项";
}
