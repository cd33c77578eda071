#pragma once

#include <functional>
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
// Gives the whole tree to the unprivileged uid/gid 65534.
void chown_tree(const std::string& path);

// Runs `body` in a forked child that has dropped to uid/gid 65534 and returns
// the pair it produced. The child never returns into the test runner.
std::pair<bool, std::string> as_nobody(const std::function<std::pair<bool, std::string>()>& body);

}  // namespace sandbox
