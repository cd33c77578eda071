#include "engines/scan/scan_command.h"

#include "engines/exchange/export_reader.h"
#include "engines/exchange/export_writer.h"
#include "engines/scan/format_size.h"
#include "engines/scan/json_tree.h"
#include "engines/scan/parallel_scan.h"
#include "engines/scan/scan_arena.h"
#include "engines/scan/unreadable_folders.h"
#include "engines/scan/utf8_text.h"

#include "quiva_version.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quiva {

namespace {

const char* const kUsage =
    "Usage: quiva-scan [options] PATH\n"
    "       quiva-scan [options] -f FILE\n"
    "\n"
    "Scans the directory tree at PATH with the parallel scan of the disk page and\n"
    "prints the total size (bytes and size text), the numbers of directories and\n"
    "files, the elapsed seconds and the ten largest entries directly in PATH.\n"
    "Symbolic links are not followed; each counts with its own size. Folders that\n"
    "are mount points of other file systems (bind mounts too) are not entered:\n"
    "they count as empty folders. Control characters and bytes that are not UTF-8\n"
    "in printed names appear as \\n, \\t, \\r or \\xHH escapes (a backslash as \\\\).\n"
    "\n"
    "Options:\n"
    "  --json                write the whole tree as JSON to standard output instead\n"
    "                        (bytes that are not UTF-8 appear as \\udcXX escapes)\n"
    "  -o FILE               write the scan to FILE in the export format that\n"
    "                        ncdu -f and gdu -f read (-o - for standard output)\n"
    "  -f FILE               read a scan from FILE in that format (plain or gzip,\n"
    "                        from quiva-scan, ncdu or gdu) instead of scanning PATH\n"
    "  --disk-usage          also report the allocated space (blocks x 512), as\n"
    "                        du -sB1 counts it, and the length with folders'\n"
    "                        own sizes, as du -sb counts it\n"
    "  --time-limit S        stop listing after S seconds and report what was found\n"
    "                        (default 30; 0 means no limit)\n"
    "  --workers N           number of listing threads, 1 to 64 (default: chosen\n"
    "                        from the processor count and load)\n"
    "  --cross-file-systems  also enter folders on other file systems\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "\n"
    "A file with several hard links counts once in the totals.\n"
    "\n"
    "Exit status: 0 when the scan finished, 1 when it failed or PATH cannot be\n"
    "read, 2 on a usage error, 3 when the time limit cut the scan short (the\n"
    "totals then miss the folders not yet listed; a warning says so on standard\n"
    "error), 4 when it finished but folders could not be read (the first ones\n"
    "are named on standard error; they count as empty).\n";

int usage_error(std::ostream& err, const std::string& message) {
    err << "quiva-scan: " << message << "\n\n" << kUsage;
    return kScanUsageError;
}

bool parse_seconds(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == 0 && end != text.c_str() && out >= 0;
}

bool parse_workers(const std::string& text, int& out) {
    if (text.empty() || text.size() > 2) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    out = std::stoi(text);
    return out >= 1 && out <= 64;
}

// `workers` 0: the tree was read from a file.
void write_report(std::ostream& out, const FileInfoPtr& tree, const std::shared_ptr<const ScanArena>& arena,
                  double elapsed, int workers) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", elapsed);
    out << "path: " << escape_for_terminal(tree->path()) << "\n"
        << "total: " << tree->size << " bytes (" << format_size(tree->size) << ")\n";
    if (arena && arena->records_usage()) {
        const std::uint64_t usage = arena->usage(ScanArena::kRoot);
        const std::uint64_t apparent = tree->size + arena->folder_lengths();
        out << "disk usage: " << usage << " bytes (" << format_size(usage) << ")\n"
            << "apparent size with folders: " << apparent << " bytes (" << format_size(apparent) << ")\n";
    }
    out << "unreadable folders: " << (arena ? arena->unreadable.size() : 0) << "\n"
        << "directories: " << (arena ? arena->directories : 1) << "\nfiles: " << (arena ? arena->files : 0) << "\n"
        << "elapsed: " << seconds << " s\n";
    if (workers > 0) out << "workers: " << workers << "\n";
    out << "largest:\n";
    const std::size_t shown = std::min<std::size_t>(10, tree->children.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& child = tree->children[i];
        char size[32];
        std::snprintf(size, sizeof size, "%12s", format_size(child->size).c_str());
        out << "  " << size << "  " << escape_for_terminal(child->name()) << (child->is_directory ? "/" : "")
            << "\n";
    }
}

// Names the first unreadable folders; true when there are any.
bool report_unreadable(std::ostream& err, const ScanArena& arena) {
    constexpr std::size_t kNamed = 5;
    const std::size_t total = arena.unreadable.size();
    if (total == 0) return false;
    for (const UnreadableFolderPath& f : unreadable_folder_paths(arena, kNamed)) {
        err << "quiva-scan: cannot read " << escape_for_terminal(f.path);
        if (!f.reason.empty()) err << ": " << f.reason;
        err << "\n";
    }
    if (total > kNamed) err << "quiva-scan: " << total - kNamed << " more folders could not be read\n";
    return true;
}

bool write_export_to(const std::string& target, const ScanArena& arena, const std::string& root_path, bool partial,
                     std::ostream& out, std::ostream& err) {
    ExportHeader header;
    header.version = QUIVA_VERSION;
    header.timestamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    header.partial = partial;
    std::error_code ignored;
    std::string root_name = std::filesystem::absolute(root_path, ignored).lexically_normal().string();
    if (root_name.size() > 1 && root_name.back() == '/') root_name.pop_back();
    if (root_name.empty()) root_name = root_path;
    if (target == "-") {
        write_export(out, arena, root_name, header);
        return out.good();
    }
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    if (file) write_export(file, arena, root_name, header);
    file.close();
    if (!file) {
        err << "quiva-scan: cannot write " << escape_for_terminal(target) << "\n";
        return false;
    }
    return true;
}

}  // namespace

int run_scan_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    bool disk_usage = false;
    std::string export_target;
    std::string import_source;
    bool cross = false;
    double time_limit = 30.0;
    int workers = 0;
    std::string path;
    bool have_path = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return kScanFinished;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--disk-usage") {
            disk_usage = true;
        } else if (arg == "-o") {
            if (i + 1 >= args.size()) return usage_error(err, arg + " needs a value");
            export_target = args[++i];
            if (export_target.empty()) return usage_error(err, "-o needs a file name");
        } else if (arg == "-f") {
            if (i + 1 >= args.size()) return usage_error(err, arg + " needs a value");
            import_source = args[++i];
            if (import_source.empty()) return usage_error(err, "-f needs a file name");
        } else if (arg == "--cross-file-systems") {
            cross = true;
        } else if (arg == "--time-limit") {
            if (i + 1 >= args.size()) return usage_error(err, arg + " needs a value");
            if (!parse_seconds(args[++i], time_limit)) {
                return usage_error(err, arg + ": not a number >= 0: " + escape_for_terminal(args[i]));
            }
        } else if (arg == "--workers") {
            if (i + 1 >= args.size()) return usage_error(err, arg + " needs a value");
            if (!parse_workers(args[++i], workers)) {
                return usage_error(err, arg + ": not a whole number from 1 to 64: " + escape_for_terminal(args[i]));
            }
        } else if (arg == "--") {
            if (i + 1 < args.size() && !have_path) {
                path = args[++i];
                have_path = true;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage_error(err, "unknown option " + escape_for_terminal(arg));
        } else if (!have_path) {
            path = arg;
            have_path = true;
        } else {
            return usage_error(err, "only one PATH");
        }
    }
    if (json && !export_target.empty()) return usage_error(err, "--json and -o cannot be used together");
    if (!import_source.empty()) {
        if (have_path) return usage_error(err, "-f FILE takes the place of PATH");
    } else if (!have_path) {
        return usage_error(err, "PATH missing");
    }

    const auto start = std::chrono::steady_clock::now();
    FileInfoPtr tree;
    std::shared_ptr<const ScanArena> arena;
    int workers_used = 0;
    if (!import_source.empty()) {
        ImportResult imported;
        {
            std::ifstream file(import_source, std::ios::binary);
            if (!file) {
                err << "quiva-scan: cannot open " << escape_for_terminal(import_source) << "\n";
                return kScanFailed;
            }
            imported = import_export(file, native_path_rules());
        }
        if (!imported.arena) {
            err << "quiva-scan: " << escape_for_terminal(import_source) << ": " << imported.error << "\n";
            return kScanFailed;
        }
        path = imported.arena->root_path;
        arena = imported.arena;
        tree = FileInfo::scan_root(imported.arena);
        tree->scan_incomplete = imported.partial;
    } else {
        ParallelScan::Options options;
        options.max_scan_time = time_limit;
        options.cross_file_systems = cross;
        options.records_usage = disk_usage || !export_target.empty();
        ParallelScan scan(path, workers, options);
        std::string error;
        ScanCallbacks callbacks;
        callbacks.result = [&](FileInfoPtr t) { tree = std::move(t); };
        callbacks.error = [&](const std::string& message) { error = message; };
        scan.run(callbacks);
        if (!scan.counts().root_opened) {
            err << "quiva-scan: cannot read " << escape_for_terminal(path) << ": " << scan.counts().root_error << "\n";
            return kScanFailed;
        }
        if (!tree) {
            err << "quiva-scan: " << error << "\n";
            return kScanFailed;
        }
        arena = scan.arena();
        workers_used = scan.max_workers;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!export_target.empty()) {
        if (!arena || !write_export_to(export_target, *arena, path, tree->scan_incomplete, out, err)) return kScanFailed;
    } else if (json) {
        write_json_tree(out, tree);
    } else {
        write_report(out, tree, arena, elapsed, workers_used);
    }
    out.flush();
    if (!out.good()) return kScanFailed;
    const bool unreadable = arena && report_unreadable(err, *arena);
    if (tree->scan_incomplete) {
        if (import_source.empty()) {
            err << "quiva-scan: warning: the time limit of " << time_limit
                << " s cut the scan short; folders not yet listed are missing from the totals\n";
        } else {
            err << "quiva-scan: warning: the file marks its scan as cut short; folders are missing from the totals\n";
        }
        return kScanCutByTimeLimit;
    }
    return unreadable ? kScanSomeUnreadable : kScanFinished;
}

}  // namespace quiva
