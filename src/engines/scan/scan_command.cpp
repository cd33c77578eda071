#include "engines/scan/scan_command.h"

#include "engines/scan/format_size.h"
#include "engines/scan/json_tree.h"
#include "engines/scan/parallel_scan.h"
#include "engines/scan/utf8_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    "An option's value may follow it as the next argument or after '='\n"
    "(--workers 4, --workers=4).\n"
    "\n"
    "Exit status: 0 when the scan finished, 1 when it failed, PATH cannot be\n"
    "read or the output cannot be written, 2 on a usage error, 3 when the time\n"
    "limit cut the scan short (the totals then miss the folders not yet listed;\n"
    "a warning says so on standard error).\n";

// One line that says what is wrong, one that says where to look.
int usage_error(std::ostream& err, const std::string& message) {
    err << "quiva-scan: " << message << "\nTry 'quiva-scan --help' for more information.\n";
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


// What the command line asked for.
struct ScanRequest {
    bool help = false;
    bool json = false;
    bool cross = false;
    double time_limit = 30.0;
    int workers = 0;
    std::string path;
    bool have_path = false;
};

// One long option: a flag, or one that takes a value ("--name VALUE" or
// "--name=VALUE"). `apply` returns an error message, or empty when it took
// the value.
struct OptionSpec {
    const char* name;
    bool takes_value;
    std::string (*apply)(ScanRequest& request, const std::string& value);
};

const OptionSpec kOptions[] = {
    {"--help", false, [](ScanRequest& r, const std::string&) { r.help = true; return std::string(); }},
    {"-h", false, [](ScanRequest& r, const std::string&) { r.help = true; return std::string(); }},
    {"--json", false, [](ScanRequest& r, const std::string&) { r.json = true; return std::string(); }},
    {"--cross-file-systems", false,
     [](ScanRequest& r, const std::string&) {
         r.cross = true;
         return std::string();
     }},
    {"--time-limit", true,
     [](ScanRequest& r, const std::string& value) {
         return parse_seconds(value, r.time_limit) ? std::string() : "not a number >= 0: " + escape_for_terminal(value);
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
    auto take_path = [&request](const std::string& path) {
        if (request.have_path) return std::string("only one PATH");
        request.path = path;
        request.have_path = true;
        return std::string();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            for (++i; i < args.size(); ++i) {
                if (auto error = take_path(args[i]); !error.empty()) return error;
            }
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            if (auto error = take_path(arg); !error.empty()) return error;
            continue;
        }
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
            value = args[++i];
        }
        if (auto error = option->apply(request, value); !error.empty()) return name + ": " + error;
        if (request.help) return {};
    }
    if (!request.have_path) return "PATH missing";
    return {};
}

}  // namespace

// Output that could not be written (a full disk, a closed pipe) is a failure
// the user hears of, not a silent exit status.
int finish_output(std::ostream& out, std::ostream& err, int status) {
    // A write that failed before the flush left its reason in errno.
    if (out.good()) {
        errno = 0;
        out.flush();
        if (out.good()) return status;
    }
    const int error = errno;
    err << "quiva-scan: cannot write the output: " << (error != 0 ? std::strerror(error) : "write error") << "\n";
    return kScanFailed;
}

int run_scan_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ScanRequest request;
    if (const std::string error = parse_arguments(args, request); !error.empty()) return usage_error(err, error);
    if (request.help) {
        out << kUsage;
        return finish_output(out, err, kScanFinished);
    }
    const bool json = request.json;
    const bool cross = request.cross;
    const double time_limit = request.time_limit;
    const int workers = request.workers;
    const std::string& path = request.path;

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
    if (finish_output(out, err, kScanFinished) != kScanFinished) return kScanFailed;
    if (tree->scan_incomplete) {
        err << "quiva-scan: warning: the time limit of " << time_limit
            << " s cut the scan short; folders not yet listed are missing from the totals\n";
        return kScanCutByTimeLimit;
    }
    return kScanFinished;
}

}  // namespace quiva
