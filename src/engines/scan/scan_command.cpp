#include "engines/scan/scan_command.h"

#include "engines/scan/format_size.h"
#include "engines/scan/json_tree.h"
#include "engines/scan/parallel_scan.h"
#include "engines/scan/utf8_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quiva {

namespace {

#ifdef _WIN32
#define BACKSLASH_NOTE ""
#else
#define BACKSLASH_NOTE " (a backslash as \\\\)"
#endif

const char* const kUsage =
    "Usage: quiva-scan [options] PATH\n"
    "\n"
    "Scans the directory tree at PATH with the parallel scan of the disk page and\n"
    "prints the total size (bytes and size text), the numbers of directories and\n"
    "files, the elapsed seconds and the ten largest entries directly in PATH.\n"
    "Symbolic links are not followed; each counts with its own size. Folders that\n"
    "are mount points of other file systems (bind mounts too) are not entered:\n"
    "they count as empty folders. Control characters and bytes that are not UTF-8\n"
    "in printed names appear as \\n, \\t, \\r or \\xHH escapes" BACKSLASH_NOTE ".\n"
    "\n"
    "Options:\n"
    "  --json                write the whole tree as JSON to standard output instead\n"
    "                        (bytes that are not UTF-8 appear as \\udcXX escapes)\n"
    "  --time-limit S        stop listing after S seconds and report what was found\n"
    "                        (default 30; 0 means no limit)\n"
    "  --workers N           number of listing threads, 1 to 64 (default: chosen\n"
    "                        from the processor count and load)\n"
    "  --cross-file-systems  also enter folders on other file systems\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "\n"
    "Exit status: 0 when the scan finished, 1 when it failed or PATH cannot be\n"
    "read, 2 on a usage error, 3 when the time limit cut the scan short (the\n"
    "totals then miss the folders not yet listed; a warning says so on standard\n"
    "error).\n";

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

void write_report(std::ostream& out, const FileInfoPtr& tree, const ParallelScan& scan, double elapsed) {
    const ScanCounts counts = scan.counts();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", elapsed);
    out << "path: " << escape_for_terminal(tree->path()) << "\n"
        << "total: " << tree->size << " bytes (" << format_size(tree->size) << ")\n"
        << "directories: " << counts.directories << "\nfiles: " << counts.files << "\n"
        << "elapsed: " << seconds << " s\n"
        << "workers: " << scan.max_workers << "\n"
        << "largest:\n";
    const std::size_t shown = std::min<std::size_t>(10, tree->children.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& child = tree->children[i];
        char size[32];
        std::snprintf(size, sizeof size, "%12s", format_size(child->size).c_str());
        out << "  " << size << "  " << escape_for_terminal(child->name()) << (child->is_directory ? "/" : "")
            << "\n";
    }
}

}  // namespace

int run_scan_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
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
    if (!have_path) return usage_error(err, "PATH missing");

    ParallelScan::Options options;
    options.max_scan_time = time_limit;
    options.cross_file_systems = cross;
    const auto start = std::chrono::steady_clock::now();
    ParallelScan scan(path, workers, options);

    FileInfoPtr tree;
    std::string error;
    ScanCallbacks callbacks;
    callbacks.result = [&](FileInfoPtr t) { tree = std::move(t); };
    callbacks.error = [&](const std::string& message) { error = message; };
    scan.run(callbacks);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!scan.counts().root_opened) {
        err << "quiva-scan: cannot read " << escape_for_terminal(path) << ": " << scan.counts().root_error << "\n";
        return kScanFailed;
    }
    if (!tree) {
        err << "quiva-scan: " << error << "\n";
        return kScanFailed;
    }
    if (json) {
        write_json_tree(out, tree);
    } else {
        write_report(out, tree, scan, elapsed);
    }
    out.flush();
    if (!out.good()) return kScanFailed;
    if (tree->scan_incomplete) {
        err << "quiva-scan: warning: the time limit of " << time_limit
            << " s cut the scan short; folders not yet listed are missing from the totals\n";
        return kScanCutByTimeLimit;
    }
    return kScanFinished;
}

}  // namespace quiva
