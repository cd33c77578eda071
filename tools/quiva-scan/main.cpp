// quiva-scan: the parallel scan of the disk page on the command line.
#include "engines/scan/format_size.h"
#include "engines/scan/parallel_scan.h"
#include "engines/scan/json_tree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* const kUsage =
    "Usage: quiva-scan [options] PATH\n"
    "\n"
    "Scans the directory tree at PATH with the parallel scan of the disk page and\n"
    "prints the total size (bytes and size text), the numbers of directories and\n"
    "files, the elapsed seconds and the ten largest entries directly in PATH.\n"
    "Symbolic links are not followed; each counts with its own size.\n"
    "\n"
    "Options:\n"
    "  --json            write the whole tree as JSON to standard output instead\n"
    "                    (bytes that are not UTF-8 appear as \\udcXX escapes)\n"
    "  --time-limit S    stop listing after S seconds and report what was found\n"
    "                    (default 30; 0 means no limit)\n"
    "  --workers N       number of listing threads (default: chosen from the\n"
    "                    processor count and load)\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 when the scan finished (also after the time limit), 1 when it\n"
    "failed, 2 on a usage error.\n";

int usage_error(const std::string& message) {
    std::cerr << "quiva-scan: " << message << "\n\n" << kUsage;
    return 2;
}

bool parse_number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == 0 && end != text && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    double time_limit = 30.0;
    double workers = 0;
    std::string path;
    bool have_path = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "quiva-scan " QUIVA_VERSION "\n";
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--time-limit" || arg == "--workers") {
            if (i + 1 >= argc) return usage_error(arg + " needs a value");
            double value = 0;
            if (!parse_number(argv[++i], value)) return usage_error(arg + ": not a number >= 0: " + argv[i]);
            (arg == "--time-limit" ? time_limit : workers) = value;
        } else if (arg == "--") {
            if (i + 1 < argc && !have_path) {
                path = argv[++i];
                have_path = true;
            }
        } else if (arg.size() > 1 && arg[0] == '-' ) {
            return usage_error("unknown option " + arg);
        } else if (!have_path) {
            path = arg;
            have_path = true;
        } else {
            return usage_error("only one PATH");
        }
    }
    if (!have_path) return usage_error("PATH missing");

    quiva::ParallelScan::Options options;
    options.max_scan_time = time_limit;
    const auto start = std::chrono::steady_clock::now();
    quiva::ParallelScan scan(path, static_cast<int>(workers), options);

    quiva::FileInfoPtr tree;
    std::string error;
    quiva::ScanCallbacks callbacks;
    callbacks.result = [&](quiva::FileInfoPtr t) { tree = std::move(t); };
    callbacks.error = [&](const std::string& message) { error = message; };
    scan.run(callbacks);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!tree) {
        std::cerr << "quiva-scan: " << error << "\n";
        return 1;
    }
    if (json) {
        std::ios::sync_with_stdio(false);
        quiva::write_json_tree(std::cout, tree);
    } else {
        const quiva::ScanCounts counts = scan.counts();
        std::printf("path: %s\n", tree->path().c_str());
        std::printf("total: %llu bytes (%s)\n", static_cast<unsigned long long>(tree->size),
                    quiva::format_size(tree->size).c_str());
        std::printf("directories: %zu\nfiles: %zu\n", counts.directories, counts.files);
        std::printf("elapsed: %.3f s\n", elapsed);
        std::printf("workers: %d\n", scan.max_workers);
        std::printf("largest:\n");
        const std::size_t shown = std::min<std::size_t>(10, tree->children.size());
        for (std::size_t i = 0; i < shown; ++i) {
            const auto& child = tree->children[i];
            std::printf("  %12s  %s%s\n", quiva::format_size(child->size).c_str(), child->name().c_str(),
                        child->is_directory ? "/" : "");
        }
    }
    std::cout.flush();
    std::fflush(stdout);
    // The tree dies with the process; releasing half a million nodes first
    // would only delay the exit.
    std::_Exit(std::cout.good() && !std::ferror(stdout) ? 0 : 1);
}
