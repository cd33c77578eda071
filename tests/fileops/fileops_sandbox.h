#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

// Every test here works below one temporary folder created before main runs.
// HOME and XDG_DATA_HOME point into it, so GIO's trash is a temporary one on
// the same filesystem as the trees the tests create.
namespace sandbox {

// The temporary root (mode 0755 so an unprivileged child can reach into it).
const std::string& root();
const std::string& data_home();
// A fresh empty folder below root(), named after `hint`.
std::string fresh_dir(const std::string& hint);

void write_file(const std::string& path, const std::string& content = "x");
std::string read_file(const std::string& path);
bool exists(const std::string& path);  // without following a final link
// The permission bits of the entry itself; 07777 when it cannot be read.
unsigned mode_of(const std::string& path);
// Gives the whole tree to the unprivileged uid/gid 65534.
void chown_tree(const std::string& path);

using Outcome = std::pair<bool, std::string>;

// Runs `body` in a forked child and returns the pair it produced. The child
// never returns into the test runner; a crash or a pair that cannot be sent
// throws.
Outcome in_child(const std::function<Outcome()>& body);

// in_child, the child having dropped to uid/gid 65534 first.
Outcome as_nobody(const std::function<Outcome()>& body);

// Every entry below `dir` (not following links) with its type, mode and
// content or link target, for byte-for-byte comparison. Empty when `dir` is
// missing.
std::map<std::string, std::string> snapshot(const std::string& dir);

// Makes `levels` nested folders named `name` below `top` (beyond PATH_MAX if
// need be) and returns nothing; the deepest one holds a file "leaf.txt".
void make_chain(const std::string& top, int levels, const std::string& name = "dddd");

// Changes the working folder for its lifetime.
class CurrentDir {
public:
    explicit CurrentDir(const std::string& dir);
    ~CurrentDir();
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    std::filesystem::path _old;
};

}  // namespace sandbox
