/*
 * Turns a command line into a scan, or a read of an exported one, and then into one output and an
 * exit status. parse_arguments fills a ScanRequest by looking options up in a table;
 * run_scan_command then gets a tree and its arena from ParallelScan or import_export. From there
 * both sources share one path: an export, JSON or the text report is written, finish_output
 * flushes and checks the stream, and after that the warnings are printed and the status is chosen.
 */
#include "engines/scan/scan_command.h"

#include "engines/exchange/export_reader.h"
#include "engines/exchange/export_writer.h"
#include "engines/scan/format_size.h"
#include "engines/scan/json_tree.h"
#include "engines/scan/parallel_scan.h"
#include "engines/scan/scan_arena.h"
#include "engines/scan/unreadable_folders.h"
#include "engines/scan/utf8_text.h"
#include "platform/native_paths.h"

#include "quiva_version.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace quiva {

namespace {

// The help text, around the note that only systems whose names may hold a
// backslash need.
const char* const kUsageHead =
    "Usage: quiva-scan [options] PATH\n"
    "       quiva-scan [options] -f FILE\n"
    "\n"
    "Scans the directory tree at PATH with the parallel scan of the disk page and\n"
    "prints the total size (bytes and size text), the numbers of directories and\n"
    "files, the elapsed seconds and the ten largest entries directly in PATH.\n"
    "Symbolic links are not followed; each counts with its own size. Folders that\n"
    "are mount points of other file systems (bind mounts too) are not entered:\n"
    "they count as empty folders. Control characters and bytes that are not UTF-8\n"
    "in printed names appear as \\n, \\t, \\r or \\xHH escapes";
const char* const kBackslashNote = " (a backslash as \\\\)";
// Begins with the full stop of the sentence that kUsageHead leaves open, so that kBackslashNote
// can stand between them.
const char* const kUsageTail =
    ".\n"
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
    "                        (default 30; 0 means no limit; at most 1e9)\n"
    "  --workers N           fix the number of listing threads, 1 to 64 (default:\n"
    "                        start from the processor count and load, add threads\n"
    "                        while they wait on the disk, up to 64, and give them\n"
    "                        back when listing is bound by the processor)\n"
    "  --cross-file-systems  also enter folders on other file systems\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "An option's value may follow it as the next argument or after '='\n"
    "(--workers 4, --workers=4).\n"
    "\n"
    "A file with several hard links counts once in the totals.\n"
    "\n"
    "Exit status: 0 when the scan finished, 1 when it failed, PATH cannot be\n"
    "read or the output cannot be written, 2 on a usage error, 3 when the time\n"
    "limit cut the scan short (the totals then miss the folders not yet listed;\n"
    "a warning says so on standard error), 4 when it finished but folders could\n"
    "not be read (the first ones are named on standard error; they count as\n"
    "empty).\n";

// One line that says what is wrong, one that says where to look.
int usage_error(std::ostream& err, const std::string& message) {
    err << "quiva-scan: " << message << "\nTry 'quiva-scan --help' for more information.\n";
    return kScanUsageError;
}

bool parse_seconds(const std::string& text, double& out) {
    char* end = nullptr;
    // The whole text must be a number: "5s" leaves `end` at the s and is refused, and with ""
    // `end` stays at the start. `out` changes only on success.
    const double value = std::strtod(text.c_str(), &end);
    // The negated test also refuses nan.
    if (!end || *end != 0 || end == text.c_str() || !(value >= 0 && value <= kLongestTimeLimit)) return false;
    out = value;
    return true;
}

bool parse_workers(const std::string& text, int& out) {
    // Two characters at most, all digits, so std::stoi can neither overflow nor throw for bad
    // text. The range is tested afterwards, so "0" and "65" are stored in `out` and still refused.
    if (text.empty() || text.size() > 2) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    out = std::stoi(text);
    return out >= 1 && out <= 64;
}

// Listing threads of one scan; `first` 0: the tree was read from a file.
struct WorkerFigures {
    int first = 0;
    int most = 0;
    bool adaptive = false;
};

void write_report(std::ostream& out, const FileInfoPtr& tree, const std::shared_ptr<const ScanArena>& arena,
                  double elapsed, const WorkerFigures& workers) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", elapsed);
    out << "path: " << escape_for_terminal(tree->path()) << "\n"
        << "total: " << tree->size << " bytes (" << format_size(tree->size) << ")\n";
    // The table of allocated space exists only if the arena was told to record it, so usage() must
    // not be called without this test.
    if (arena && arena->records_usage()) {
        const std::uint64_t usage = arena->usage(ScanArena::kRoot);
        // Folders in the tree carry the sums of their contents, so the folders' own lengths come
        // on top.
        const std::uint64_t apparent = tree->size + arena->folder_lengths();
        out << "disk usage: " << usage << " bytes (" << format_size(usage) << ")\n"
            << "apparent size with folders: " << apparent << " bytes (" << format_size(apparent) << ")\n";
    }
    out << "unreadable folders: " << (arena ? arena->unreadable.size() : 0) << "\n"
        << "directories: " << (arena ? arena->directories : 1) << "\nfiles: " << (arena ? arena->files : 0) << "\n"
        << "elapsed: " << seconds << " s\n";
    if (workers.first > 0) {
        out << "workers: " << workers.first;
        // The larger figure is printed, so the line never claims a maximum below the number at
        // first.
        if (workers.adaptive) out << " at first, " << std::max(workers.first, workers.most) << " at most";
        out << "\n";
    }
    out << "largest:\n";
    const std::size_t shown = std::min<std::size_t>(10, tree->children.size());
    // Takes the first ten in the order the tree has them; nothing is sorted here, so the heading
    // relies on children coming largest first.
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
    // With 8 unreadable folders, five are named and the last line speaks of 3 more.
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
    // absolute() with an error code returns an empty path on failure, and the given path is then
    // used below. For "." in /home/x it gives /home/x/. and the normal form /home/x/, whose last
    // slash is removed; a lone "/" stays.
    std::string root_name = std::filesystem::absolute(root_path, ignored).lexically_normal().string();
    if (root_name.size() > 1 && root_name.back() == '/') root_name.pop_back();
    if (root_name.empty()) root_name = root_path;
    if (target == "-") {
        // Write errors on standard output are reported with the rest of the output.
        write_export(out, arena, root_name, header);
        return true;
    }
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    // A file that did not open skips the write but still reaches the test below, which covers
    // open, write and close together.
    if (file) write_export(file, arena, root_name, header);
    // close() writes out what is buffered and sets failbit when that fails, so a full disk may
    // show up only after it.
    file.close();
    if (!file) {
        err << "quiva-scan: cannot write " << escape_for_terminal(target) << "\n";
        return false;
    }
    return true;
}

// What the command line asked for.
struct ScanRequest {
    bool help = false;
    bool json = false;
    bool disk_usage = false;
    // Empty means that no export was asked for; -o refuses an empty name, so the two cannot be
    // confused. The same holds for import_source and -f.
    std::string export_target;
    std::string import_source;
    bool cross = false;
    double time_limit = 30.0;
    // 0 stands for no --workers option, since parse_workers accepts 1 to 64.
    int workers = 0;
    std::string path;
    // Kept apart from `path`, because an empty argument is taken as a PATH too.
    bool have_path = false;
};

// One long option: a flag, or one that takes a value ("--name VALUE" or
// "--name=VALUE"). `apply` returns an error message, or empty when it took
// the value.
struct OptionSpec {
    const char* name;
    bool takes_value;
    // A plain function pointer, so the table's entries are lambdas that capture nothing and reach
    // the request through the parameter.
    std::string (*apply)(ScanRequest& request, const std::string& value);
};

const OptionSpec kOptions[] = {
    {"--help", false, [](ScanRequest& r, const std::string&) { r.help = true; return std::string(); }},
    {"-h", false, [](ScanRequest& r, const std::string&) { r.help = true; return std::string(); }},
    {"--json", false, [](ScanRequest& r, const std::string&) { r.json = true; return std::string(); }},
    {"--disk-usage", false,
     [](ScanRequest& r, const std::string&) {
         r.disk_usage = true;
         return std::string();
     }},
    {"-o", true,
     [](ScanRequest& r, const std::string& value) {
         r.export_target = value;
         return value.empty() ? std::string("needs a file name") : std::string();
     }},
    {"-f", true,
     [](ScanRequest& r, const std::string& value) {
         r.import_source = value;
         return value.empty() ? std::string("needs a file name") : std::string();
     }},
    {"--cross-file-systems", false,
     [](ScanRequest& r, const std::string&) {
         r.cross = true;
         return std::string();
     }},
    {"--time-limit", true,
     [](ScanRequest& r, const std::string& value) {
         return parse_seconds(value, r.time_limit) ? std::string()
                                                   : "not a number of seconds from 0 to 1e9: " + escape_for_terminal(value);
     }},
    {"--workers", true,
     [](ScanRequest& r, const std::string& value) {
         return parse_workers(value, r.workers) ? std::string()
                                                : "not a whole number from 1 to 64: " + escape_for_terminal(value);
     }},
};

const OptionSpec* find_option(const std::string& name) {
    for (const auto& option : kOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// Fills `request` from the arguments; returns a usage error's message, or empty.
std::string parse_arguments(const std::vector<std::string>& args, ScanRequest& request) {
    // Shared by the loop and the part after "--", so a second PATH is refused in both.
    auto take_path = [&request](const std::string& path) {
        if (request.have_path) return std::string("only one PATH");
        request.path = path;
        request.have_path = true;
        return std::string();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" everything is a PATH, which lets a name that begins with a dash be scanned.
        if (arg == "--") {
            for (++i; i < args.size(); ++i) {
                if (auto error = take_path(args[i]); !error.empty()) return error;
            }
            break;
        }
        // A lone "-" and an empty argument are too short to be options and count as PATH.
        if (arg.size() < 2 || arg[0] != '-') {
            if (auto error = take_path(arg); !error.empty()) return error;
            continue;
        }
        // The "=" form is for long options: "--workers=4" splits at the first "=" into the name
        // and "4", while "-o=x" is looked up whole and fails as unknown. Without a split `equals`
        // is npos and substr returns the full argument.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        const OptionSpec* option = find_option(name);
        if (option == nullptr) return "unknown option " + escape_for_terminal(name);
        std::string value;
        if (equals != std::string::npos) {
            if (!option->takes_value) return name + " takes no value";
            value = arg.substr(equals + 1);
        } else if (option->takes_value) {
            if (i + 1 >= args.size()) return name + " needs a value";
            // The next argument is taken whatever it looks like, so "-o -" works and "-o --json"
            // names a file.
            value = args[++i];
        }
        // Options take effect in the order given, so the later of two --workers values wins.
        if (auto error = option->apply(request, value); !error.empty()) return name + ": " + error;
        // Returns before the checks on PATH and on clashing options, so --help works alone; an
        // error in an earlier argument has already been returned.
        if (request.help) return {};
    }
    if (request.json && !request.export_target.empty()) return "--json and -o cannot be used together";
    if (!request.import_source.empty()) {
        if (request.have_path) return "-f FILE takes the place of PATH";
    } else if (!request.have_path) {
        return "PATH missing";
    }
    return {};
}

}  // namespace

// Output that could not be written (a full disk, a closed pipe) is a failure
// the user hears of, not a silent exit status.
int finish_output(std::ostream& out, std::ostream& err, int status) {
    // A write that failed before the flush left its reason in errno.
    if (out.good()) {
        // Cleared so that a failing flush that sets no errno prints "write error" and not the
        // reason of an older call.
        errno = 0;
        out.flush();
        if (out.good()) return status;
    }
    // Saved before anything is written to `err`, as that could change errno.
    const int error = errno;
    err << "quiva-scan: cannot write the output: " << (error != 0 ? std::strerror(error) : "write error") << "\n";
    return kScanFailed;
}

int run_scan_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ScanRequest request;
    if (const std::string error = parse_arguments(args, request); !error.empty()) return usage_error(err, error);
    if (request.help) {
        out << kUsageHead << (native_path_rules().windows ? "" : kBackslashNote) << kUsageTail;
        return finish_output(out, err, kScanFinished);
    }
    const bool json = request.json;
    const bool cross = request.cross;
    const double time_limit = request.time_limit;
    const int workers = request.workers;
    // A copy, because an import replaces it with the root path of the tree it read.
    std::string path = request.path;
    const bool disk_usage = request.disk_usage;
    const std::string& export_target = request.export_target;
    const std::string& import_source = request.import_source;

    const auto start = std::chrono::steady_clock::now();
    FileInfoPtr tree;
    std::shared_ptr<const ScanArena> arena;
    WorkerFigures workers_used;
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
        // Carries the file's mark into the tree, so the warning below appears and a new export is
        // marked partial again.
        tree->scan_incomplete = imported.partial;
    } else {
        ParallelScan::Options options;
        options.max_scan_time = time_limit;
        options.cross_file_systems = cross;
        // An export needs this without --disk-usage as well: hard links are kept by node only when
        // usage is recorded, and the export writes their inodes.
        options.records_usage = disk_usage || !export_target.empty();
        ParallelScan scan(path, workers, options);
        std::string error;
        ScanCallbacks callbacks;
        // Both callbacks write to locals by reference, so neither may run after this block has
        // ended.
        callbacks.result = [&](FileInfoPtr t) { tree = std::move(t); };
        callbacks.error = [&](const std::string& message) { error = message; };
        scan.run(callbacks);
        // Tested first, so that a PATH that cannot be opened is named together with its reason;
        // the general message below covers a scan that gave no tree.
        if (!scan.counts().root_opened) {
            err << "quiva-scan: cannot read " << escape_for_terminal(path) << ": " << scan.counts().root_error << "\n";
            return kScanFailed;
        }
        if (!tree) {
            err << "quiva-scan: " << error << "\n";
            return kScanFailed;
        }
        arena = scan.arena();
        workers_used = {scan.max_workers, scan.counts().workers_started, scan.adaptive_workers};
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!export_target.empty()) {
        if (!arena || !write_export_to(export_target, *arena, path, tree->scan_incomplete, out, err)) return kScanFailed;
    } else if (json) {
        write_json_tree(out, tree);
    } else {
        write_report(out, tree, arena, elapsed, workers_used);
    }
    // The output is flushed before any warning, and a failed write outranks the other outcomes:
    // kScanFailed is returned even if the time limit also cut the scan.
    if (finish_output(out, err, kScanFinished) != kScanFinished) return kScanFailed;
    // Runs before the test for a cut scan, so the folders are named in that case too, although
    // kScanCutByTimeLimit then takes precedence over kScanSomeUnreadable.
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
