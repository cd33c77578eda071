#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The texts of a running and of a stopped delete, in the chosen language;
// the name's bytes stay as they are.

// "正在删除 NAME：已删除 N / TOTAL 项" (or "已删除 N 项" while the total is unknown).
std::string delete_progress_line(const std::string& name, std::uint64_t removed, std::optional<std::uint64_t> total);

// "已停止删除 NAME：已删除 N 项，剩余 M 项" (remaining unknown: "剩余项数未知").
std::string delete_stopped_line(const std::string& name, std::uint64_t removed,
                                std::optional<std::uint64_t> remaining);

// "（正在停止…）", after a running delete's line once its stop is asked.
std::string delete_stopping_suffix();
