// Writes the scan benchmark tree: the same tree for the same seed, every time.
//
// About 25,000 directories and 500,000 files (both can be changed), depth up to 12, one directory of
// 20,000 files, short and long names, symbolic links to files and folders,
// looping and dangling ones, and hard links. Files are sparse (their sizes cost
// no disk space).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Rng {  // splitmix64
    std::uint64_t s;
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
};

struct Dir {
    std::string path;
    int depth;
};

constexpr int kDefaultDirs = 25000;
constexpr int kDefaultFiles = 500000;
constexpr int kBigDirFiles = 20000;
constexpr int kMaxDepth = 12;
constexpr int kSymlinks = 2000;
constexpr int kHardLinks = 2000;

// Joins pieces by appending (GCC 12 warns falsely on chains of operator+).
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out.append(part);
    return out;
}

std::string make_name(Rng& rng, const char* stem, int n) {
    std::string name = cat({stem, std::to_string(n)});
    if (rng.below(10) == 0) {  // one in ten is long
        const int extra = 40 + static_cast<int>(rng.below(140));
        name += '_';
        for (int i = 0; i < extra; ++i) name += static_cast<char>('a' + rng.below(26));
    }
    return name;
}

void die(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

void make_file(const std::string& path, std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die(path);
    if (size > 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0) die(path);
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    int dir_count = kDefaultDirs;
    int file_count = kDefaultFiles;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        if ((std::strcmp(argv[i], "--files") == 0 || std::strcmp(argv[i], "--dirs") == 0) && i + 1 < argc) {
            (argv[i][2] == 'f' ? file_count : dir_count) = std::max(1, std::atoi(argv[i + 1]));
            ++i;
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.empty() || std::strcmp(positional[0], "--help") == 0 || file_count <= kBigDirFiles) {
        std::fprintf(stderr,
                     "Usage: quiva-bench-tree DIR [SEED] [--files N] [--dirs N]\n"
                     "Writes the benchmark tree into DIR (must not exist); N files (more than %d) in N\n"
                     "directories (defaults %d and %d).\n",
                     kBigDirFiles, kDefaultFiles, kDefaultDirs);
        return 2;
    }
    const std::string root = positional[0];
    Rng rng{positional.size() > 1 ? std::strtoull(positional[1], nullptr, 10) : 20260101ULL};
    if (::mkdir(root.c_str(), 0755) != 0) die(root);

    std::vector<Dir> dirs{{root, 0}};
    dirs.reserve(dir_count + 1);
    for (int i = 0; i < dir_count; ++i) {
        // Prefer recent directories as parents, so chains reach the depth limit.
        const Dir* parent;
        do {
            const std::size_t span = std::min<std::size_t>(dirs.size(), 64);
            parent = rng.below(3) == 0 ? &dirs[rng.below(dirs.size())] : &dirs[dirs.size() - 1 - rng.below(span)];
        } while (parent->depth >= kMaxDepth);
        Dir d{cat({parent->path, "/", make_name(rng, "d", i)}), parent->depth + 1};
        if (::mkdir(d.path.c_str(), 0755) != 0) die(d.path);
        dirs.push_back(std::move(d));
    }

    std::vector<std::string> files;
    files.reserve(file_count);
    auto file_size = [&] {
        // Mostly small, some large: 2^k plus a random tail, k up to 27.
        const int k = static_cast<int>(rng.below(28));
        return (std::uint64_t{1} << k) + rng.below(std::uint64_t{1} << k);
    };
    const std::string big = cat({root, "/big"});
    if (::mkdir(big.c_str(), 0755) != 0) die(big);
    for (int i = 0; i < kBigDirFiles; ++i) {
        files.push_back(cat({big, "/", make_name(rng, "f", i)}));
        make_file(files.back(), file_size());
    }
    for (int i = kBigDirFiles; i < file_count; ++i) {
        const Dir& d = dirs[rng.below(dirs.size())];
        files.push_back(cat({d.path, "/", make_name(rng, "f", i)}));
        make_file(files.back(), file_size());
    }

    for (int i = 0; i < kSymlinks; ++i) {
        const Dir& d = dirs[rng.below(dirs.size())];
        const std::string link = cat({d.path, "/l", std::to_string(i)});
        std::string target;
        switch (i % 5) {
            case 0: target = files[rng.below(files.size())]; break;           // to a file
            case 1: target = dirs[rng.below(dirs.size())].path; break;        // to a folder
            case 2: target = root; break;                                      // loop to an ancestor
            case 3: target = cat({"l", std::to_string(i)}); break;              // to itself
            default: target = cat({d.path, "/missing", std::to_string(i)}); break;  // dangling
        }
        if (::symlink(target.c_str(), link.c_str()) != 0) die(link);
    }
    for (int i = 0; i < kHardLinks; ++i) {
        const Dir& d = dirs[rng.below(dirs.size())];
        const std::string link = cat({d.path, "/h", std::to_string(i)});
        if (::link(files[rng.below(files.size())].c_str(), link.c_str()) != 0) die(link);
    }
    std::printf("%d directories, %d files, %d symbolic links, %d hard links in %s\n", dir_count + 2, file_count, kSymlinks,
                kHardLinks, root.c_str());
    return 0;
}
