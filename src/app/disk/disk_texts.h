#pragma once

// The texts the disk model puts on the status line, and `translated` for the
// page's other texts made as bytes (delete progress and facts, file outcomes).
// UTF-8; names and paths are exact bytes (the view makes them printable).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace disk_texts {

// `source`, marked with QT_TRANSLATE_NOOP("DiskTexts", ...), in the chosen
// language, with %1, %2, ... replaced in one pass by the exact bytes of
// `args` (a name holding "%1" stays as it is).
std::string translated(const char* source, std::initializer_list<std::string_view> args = {});

std::string loading();
std::string current_folder(const std::string& name, std::uint64_t size);
// A folder whose total is not known (read from disk: its sub-folders are not summed).
std::string current_folder_unsized(const std::string& name, bool drive_scanned);
std::string empty_or_unreadable();
std::string load_failed(const std::string& error);
std::string refreshed();

std::string scan_done(const std::string& name, std::uint64_t size, bool cut_short);
std::string scan_started(const std::string& path);
std::string scan_running();
std::string scan_no_path();
std::string scan_unavailable();
std::string scan_progress(const std::string& message, double eta_seconds);
// A scan engine's failure line (cancelled, failed, an error with its reason).
std::string scan_failed(const std::string& message);
std::string scan_stopping();

std::string searching(const std::string& keyword);
std::string search_done(std::size_t found);
std::string search_none(const std::string& keyword);
std::string search_failed(const std::string& error);
std::string search_stopped(std::size_t found);

// "，N 个目录无法读取" after a scan's result; empty for none.
std::string unreadable_folders(std::size_t count);
// The list's size cell of a folder that could not be listed.
std::string unreadable_cell();

std::string import_started(const std::string& file);
std::string import_progress(const std::string& done, const std::string& total);
std::string import_running();
std::string import_stopping();
std::string import_stopped();
std::string import_failed(const std::string& error);
// `result`: the scan's own result line.
std::string import_done(const std::string& file, const std::string& result);
std::string import_folder_missing();
std::string import_not_scannable();
std::string import_actions_refused();

std::string open_failed(const std::string& error);

}  // namespace disk_texts
