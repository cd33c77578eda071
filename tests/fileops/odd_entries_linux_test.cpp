// Entries the browser lists that are neither files nor folders: they exist
// as entries of their own and are deleted as such.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

using quiva::FileOperations;
using quiva::OperationResult;
using sandbox::exists;

namespace {

// Each maker creates one kind of entry at the path; false when this machine
// does not allow it (a device node needs root).
struct Kind {
    const char* name;
    std::function<bool(const std::string&)> make;
};

bool make_socket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return bound;
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"dangling link", [](const std::string& p) { return symlink((p + "-nowhere").c_str(), p.c_str()) == 0; }},
        {"link loop",
         [](const std::string& p) {
             return symlink((p + "-b").c_str(), p.c_str()) == 0 && symlink(p.c_str(), (p + "-b").c_str()) == 0;
         }},
        {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }},
        {"socket", make_socket},
        // The numbers of /dev/null; the node is only ever removed, never opened.
        {"device node", [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
    };
    return all;
}

}  // namespace

TEST(FileOperationsSpecialEntries, AreDeletedAsEntriesOfTheirOwn) {
    FileOperations ops;
    using Op = std::function<OperationResult(const std::string&)>;
    const std::vector<Op> operations = {
        [&](const std::string& p) { return ops.delete_path(p); },
        [&](const std::string& p) { return ops.force_delete(p); },
        [&](const std::string& p) { return ops.delete_file(p); },
        [&](const std::string& p) { return ops.delete_file(p + "/", true); },
    };
    for (const Kind& kind : kinds()) {
        for (std::size_t i = 0; i < operations.size(); ++i) {
            const std::string dir = sandbox::fresh_dir("special");
            const std::string entry = dir + "/entry";
            if (!kind.make(entry)) {
                // Only a device node needs root to be made.
                EXPECT_TRUE(geteuid() != 0 && std::string(kind.name) == "device node")
                    << kind.name << ": " << std::strerror(errno);
                break;
            }
            EXPECT_EQ(operations[i](entry), OperationResult(true, "文件已删除")) << kind.name << " #" << i;
            EXPECT_FALSE(exists(entry)) << kind.name << " #" << i;
        }
    }
}

TEST(FileOperationsSpecialEntries, ADanglingLinkGoesToTheTrashAsALink) {
    FileOperations ops;
    const std::string dir = sandbox::fresh_dir("trash-dangling");
    const std::string link = dir + "/dangling-link";
    ASSERT_EQ(symlink((dir + "/nowhere").c_str(), link.c_str()), 0);
    EXPECT_EQ(ops.move_to_recycle_bin(link), OperationResult(true, "已移动到回收站"));
    EXPECT_FALSE(exists(link));
    const std::string trashed = sandbox::data_home() + "/Trash/files/dangling-link";
    struct stat st {};
    ASSERT_EQ(lstat(trashed.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}
