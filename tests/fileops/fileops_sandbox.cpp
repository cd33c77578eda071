#include "fileops/fileops_sandbox.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sandbox {
namespace {

struct Sandbox {
    std::string root;
    std::string data_home;
    int counter = 0;

    Sandbox() {
        char templ[] = "/tmp/quiva-fileops-XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        root = templ;
        chmod(root.c_str(), 0755);
        const std::string home = root + "/home";
        data_home = home + "/.local/share";
        std::filesystem::create_directories(data_home);
        // Before anything can ask GLib for them: it keeps the first answer.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    }
    ~Sandbox() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Sandbox& box() {
    static Sandbox instance;
    return instance;
}

// Set up during static initialisation, before the test main starts Qt.
const bool initialised = (box(), true);

}  // namespace

const std::string& root() { return box().root; }
const std::string& data_home() { return box().data_home; }

std::string fresh_dir(const std::string& hint) {
    std::string dir = root() + "/" + hint + "-" + std::to_string(++box().counter);
    std::filesystem::create_directories(dir);
    chmod(dir.c_str(), 0755);
    return dir;
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

unsigned mode_of(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

void chown_tree(const std::string& path) {
    lchown(path.c_str(), 65534, 65534);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    for (const auto& entry : std::filesystem::directory_iterator(path)) chown_tree(entry.path().string());
}

Outcome in_child(const std::function<Outcome()>& body) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        close(fds[0]);
        Outcome result = body();
        std::string wire = (result.first ? "1" : "0") + result.second;
        ssize_t written = write(fds[1], wire.data(), wire.size());
        _exit(written == static_cast<ssize_t>(wire.size()) ? 0 : 4);
    }
    close(fds[1]);
    std::string wire;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) wire.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || wire.empty())
        throw std::runtime_error("child failed, status " + std::to_string(status));
    return {wire[0] == '1', wire.substr(1)};
}

Outcome as_nobody(const std::function<Outcome()>& body) {
    return in_child([&]() -> Outcome {
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(3);
        return body();
    });
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(dir, ec))) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        std::string what = std::to_string(st.st_mode) + ":";
        if (S_ISLNK(st.st_mode)) what += std::filesystem::read_symlink(path).string();
        else if (S_ISREG(st.st_mode)) what += read_file(path);
        out[path.substr(dir.size())] = what;
    }
    return out;
}

void make_chain(const std::string& top, int levels, const std::string& name) {
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) throw std::runtime_error("open " + top);
    for (int i = 0; i < levels; ++i) {
        if (mkdirat(fd, name.c_str(), 0755) != 0) throw std::runtime_error("mkdirat");
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        if (next < 0) throw std::runtime_error("openat");
        fd = next;
    }
    int leaf = openat(fd, "leaf.txt", O_CREAT | O_WRONLY, 0644);
    if (leaf >= 0) close(leaf);
    close(fd);
}

CurrentDir::CurrentDir(const std::string& dir) : _old(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

CurrentDir::~CurrentDir() { std::filesystem::current_path(_old); }

}  // namespace sandbox
