// A file the file system itself refuses to remove (the immutable flag that
// `chattr +i` sets): no delete may report success while it stays.
#include "engines/fileops/file_operations.h"
#include "fileops/fileops_sandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

using quiva::FileOperations;
using quiva::OperationResult;
using sandbox::exists;

namespace {

// Sets the immutable flag on a file for its lifetime, as chattr +i does.
class Immutable {
public:
    explicit Immutable(const std::string& path) : _path(path) { _set = change(true); }
    ~Immutable() {
        if (_set) change(false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;

    bool set() const { return _set; }
    const std::string& error() const { return _error; }

private:
    bool change(bool on) {
        const int fd = open(_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        int flags = 0;
        bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (!ok) _error = std::strerror(errno);
        if (fd >= 0) close(fd);
        return ok;
    }

    std::string _path;
    std::string _error;
    bool _set = false;
};

}  // namespace

TEST(FileOperationsImmutable, NoDeleteReportsSuccessWhileTheFileStays) {
    const std::string top = sandbox::fresh_dir("immutable") + "/top";
    std::filesystem::create_directories(top + "/sub");
    sandbox::write_file(top + "/sub/held", "held");
    sandbox::write_file(top + "/sub/other");
    sandbox::write_file(top + "/plain");
    const Immutable held(top + "/sub/held");
    if (!held.set()) GTEST_SKIP() << "the immutable flag cannot be set here: " << held.error();
    const std::string eperm = std::strerror(EPERM);

    // The forced delete cannot clear the flag, so it is not what the plain one advises.
    const std::string immutable = "权限不足: '" + top + "/sub/held' 被设为不可更改（immutable），强制删除也无法删除";
    FileOperations ops;
    EXPECT_EQ(ops.delete_path(top + "/sub/held"), OperationResult(false, immutable));
    EXPECT_EQ(ops.force_delete(top + "/sub/held"), OperationResult(false, "强制删除失败: " + eperm));
    EXPECT_EQ(ops.delete_path(top), OperationResult(false, immutable));
    // What is left: the held file, its folder and the top folder.
    EXPECT_EQ(ops.force_delete(top),
              OperationResult(false, "强制删除失败: 3 项无法删除，首个原因: " + eperm + ": '" + top + "/sub/held'"));
    EXPECT_EQ(sandbox::read_file(top + "/sub/held"), "held");
    EXPECT_FALSE(exists(top + "/sub/other"));
    EXPECT_FALSE(exists(top + "/plain"));
}
