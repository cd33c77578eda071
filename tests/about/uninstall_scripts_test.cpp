/*
 * Checks the uninstall scripts as text, then runs the POSIX one with /bin/sh against temporary
 * folders and looks at what is left. The path under test goes from a folder name through
 * shell_single_quote into posix_uninstall_script, onto disk through write_uninstall_script, and
 * into a shell. The Windows script is only compared byte by byte. Tests that depend on environment
 * variables redirect them with ScopedEnv before they ask for desktop entries or the uninstall
 * site, since the answers follow those variables.
 */
#include "platform/linux/xdg_desktop_entries.h"
#include "platform/uninstall_scripts.h"
#include "platform/uninstall_site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds the whole expected script around its one variable line, the eighth. The Chinese text is
// spelled as UTF-8 bytes, so the comparison does not depend on how the compiler reads this source
// file.
std::string windows_expected(const std::string& line8) {
    return "@echo off\r\n"
           "chcp 65001 >nul\r\n"
           "title \xe5\x8d\xb8\xe8\xbd\xbd QUIVA\r\n"
           "echo \xe6\xad\xa3\xe5\x9c\xa8\xe5\x8d\xb8\xe8\xbd\xbd QUIVA...\r\n"
           "echo.\r\n"
           "\r\n"
           "REM \xe5\x88\xa0\xe9\x99\xa4\xe5\xae\x89\xe8\xa3\x85\xe7\x9b\xae\xe5\xbd\x95\r\n" +
           line8 + "\r\n" +
           "\r\n"
           "REM \xe5\x88\xa0\xe9\x99\xa4\xe5\xbc\x80\xe5\xa7\x8b\xe8\x8f\x9c\xe5\x8d\x95\xe5\xbf\xab\xe6\x8d\xb7\xe6\x96\xb9\xe5\xbc\x8f\r\n"
           "rd /s /q \"%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\QUIVA\"\r\n"
           "\r\n"
           "REM \xe5\x88\xa0\xe9\x99\xa4\xe6\xa1\x8c\xe9\x9d\xa2\xe5\xbf\xab\xe6\x8d\xb7\xe6\x96\xb9\xe5\xbc\x8f\r\n"
           "del /f /q \"%Public%\\Desktop\\QUIVA.lnk\" 2>nul\r\n"
           "del /f /q \"%USERPROFILE%\\Desktop\\QUIVA.lnk\" 2>nul\r\n"
           "\r\n"
           "echo.\r\n"
           "echo QUIVA \xe5\xb7\xb2\xe6\x88\x90\xe5\x8a\x9f\xe5\x8d\xb8\xe8\xbd\xbd\xef\xbc\x81\r\n"
           "pause\r\n";
}

TEST(WindowsUninstallScript, IsTheNineteenLineScriptByteForByte) {
    struct Case {
        std::string install_dir;
        std::string line8;
    };
    // A batch file expands %NAME%, so each percent sign in the folder has to be doubled: "100%"
    // becomes "100%%" and "QUIVA%PATH%" becomes "QUIVA%%PATH%%". Left single, the rd line would
    // aim at another folder.
    const Case cases[] = {
        {"C:\\Program Files\\QUIVA", "rd /s /q \"C:\\Program Files\\QUIVA\""},
        {"D:\\Apps\\100%\\QUIVA%PATH%", "rd /s /q \"D:\\Apps\\100%%\\QUIVA%%PATH%%\""},
        // "D:\软件\工具箱" in UTF-8.
        {"D:\\\xe8\xbd\xaf\xe4\xbb\xb6\\\xe5\xb7\xa5\xe5\x85\xb7\xe7\xae\xb1",
         "rd /s /q \"D:\\\xe8\xbd\xaf\xe4\xbb\xb6\\\xe5\xb7\xa5\xe5\x85\xb7\xe7\xae\xb1\""},
    };
    for (const auto& c : cases) {
        const std::string text = quiva::windows_uninstall_script(c.install_dir);
        EXPECT_EQ(text, windows_expected(c.line8)) << c.install_dir;
        // With position 0, rfind can match only at the start, which makes this a prefix test. The
        // code page must be switched to UTF-8 before the first line with non-ASCII bytes, the
        // title.
        EXPECT_EQ(text.rfind("@echo off\r\nchcp 65001 >nul\r\n", 0), 0u) << "no BOM, ASCII first";
        size_t lines = 0;
        // Counts line feeds and wants a carriage return before each one; the i > 0 test keeps the
        // index valid if the text starts with a line feed.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n') continue;
            ++lines;
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
        EXPECT_EQ(lines, 19u);
    }
}

TEST(ShellSingleQuote, TakesEveryCharacterLiterally) {
    EXPECT_EQ(quiva::shell_single_quote("plain"), "'plain'");
    // A single quote cannot stand inside single quotes, so the text is closed, an escaped quote
    // added, and the text opened again: 'it' then \' then 's'.
    EXPECT_EQ(quiva::shell_single_quote("it's"), "'it'\\''s'");
    // The empty string still needs a pair of quotes, or the argument would vanish from the command
    // line.
    EXPECT_EQ(quiva::shell_single_quote(""), "''");

    // The shell must give back exactly the bytes that went in.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Mixes a leading dash, both kinds of quote, a newline, two forms of command substitution, a
    // separator, a glob, a backslash and a byte that is not valid UTF-8.
    const std::string nasty = "-rf it's a \"dir\"\n$(printf X) `printf Y` ; * \\ \xff";
    const QString script = temp.filePath("echo.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // With %s, printf neither interprets the backslash nor adds a newline, so the output can be
    // compared with the input byte for byte.
    const std::string text = "printf %s " + quiva::shell_single_quote(nasty) + "\n";
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    QProcess sh;
    sh.start("/bin/sh", {script});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(sh.readAllStandardOutput().toStdString(), nasty);
    // A substitution or a stray command run by mistake could leave a complaint here even if the
    // output looked right.
    EXPECT_EQ(sh.readAllStandardError().toStdString(), "");
}

const char* const kAwkwardNames[] = {"it's", "with space", "new\nline", "-rf", "$(echo hi) `echo hi`;*"};

TEST(PosixUninstallScript, ParsesWithEveryAwkwardPath) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    for (const char* name : kAwkwardNames) {
        const std::string dir = "/opt/" + std::string(name);
        const std::string script = quiva::posix_uninstall_script(dir, {dir + "/quiva.desktop"});
        // The "--" ends option parsing, so a path that begins with a dash could not be read as a
        // flag by rm.
        EXPECT_NE(script.find("rm -rf -- " + quiva::shell_single_quote(dir)), std::string::npos);

        const QString path = temp.filePath("script.sh");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(script.data(), static_cast<qint64>(script.size()));
        file.close();
        QProcess sh;
        // With -n the shell parses the script without running it, so the rm lines for folders
        // under /opt have no effect here.
        sh.start("/bin/sh", {"-n", path});
        ASSERT_TRUE(sh.waitForFinished(10000));
        EXPECT_EQ(sh.exitCode(), 0) << name << ": " << sh.readAllStandardError().toStdString();
    }
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// on return. A missing parent folder goes unreported.
void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Uses lstat so that a link counts as present even when its target is gone.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Environment variables pointed at the test's own folders for one test.
class ScopedEnv {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid afterwards. An empty optional records that the variable was not set at all, which
    // differs from being set to an empty text.
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        _saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // Walks backwards so that a name set twice ends at its first saved value. If A was unset
        // and then set to 1 and to 2, the list holds "unset" and "1"; going back restores 1 and
        // then removes A.
        for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    // One entry for each call of set, in call order; the destructor relies on that order.
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

TEST(PosixUninstallScript, RemovesOnlyTheInstallationAndTheDesktopEntries) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    const std::string home = root + "/home";
    ScopedEnv env;
    env.set("HOME", home);
    env.set("XDG_DATA_HOME", root + "/data");
    env.set("XDG_DATA_DIRS", root + "/shared1:" + root + "/shared2");
    env.set("XDG_CONFIG_HOME", root + "/config");
    // Parents come before their children, because mkdir creates one level at a time.
    for (const char* dir : {"/home", "/home/Schreibtisch", "/data", "/data/applications", "/shared1",
                            "/shared1/applications", "/shared2", "/shared2/applications", "/config"}) {
        ASSERT_EQ(mkdir((root + dir).c_str(), 0755), 0) << dir;
    }
    // Gives the desktop a name other than "Desktop", so the expected entry is found only if this
    // file is read and $HOME in it is replaced.
    write_file(root + "/config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");

    const std::vector<std::string> entries = quiva::program_desktop_entries();
    // The order matters too: the user's data folder, the shared folders as listed in
    // XDG_DATA_DIRS, then the desktop.
    const std::vector<std::string> expected_entries = {
        root + "/data/applications/quiva.desktop", root + "/shared1/applications/quiva.desktop",
        root + "/shared2/applications/quiva.desktop", home + "/Schreibtisch/quiva.desktop"};
    // Fatal, because the script built below deletes every path in this list.
    ASSERT_EQ(entries, expected_entries);  // all inside the temporary folder

    // Any expansion or split would aim the removal at another name and leave this folder.
    const std::string install = root + "/-QUIVA it's a\nfolder $(printf X) `printf Y`; false *";
    ASSERT_EQ(mkdir(install.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((install + "/lib").c_str(), 0755), 0);
    write_file(install + "/quiva", "binary");
    write_file(install + "/lib/libquiva.so", "library");
    for (const auto& entry : entries) write_file(entry, "[Desktop Entry]\n");
    // This entry and the sibling folder name below sit right beside things that are removed, so a
    // removal that reaches too far would take them as well.
    write_file(root + "/data/applications/other.desktop", "[Desktop Entry]\n");
    write_file(root + "/-QUIVA keep", "sibling");

    const std::string script_path = root + "/uninstall_quiva.sh";
    // An empty result means success; on failure the optional carries the error text.
    ASSERT_FALSE(quiva::write_uninstall_script(script_path, quiva::posix_uninstall_script(install, entries)));
    QProcess sh;
    sh.start("/bin/sh", {QString::fromStdString(script_path)});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    EXPECT_TRUE(sh.readAllStandardOutput().contains("QUIVA 已成功卸载！"));

    EXPECT_FALSE(exists(install));
    for (const auto& entry : entries) EXPECT_FALSE(exists(entry)) << entry;
    EXPECT_TRUE(exists(root + "/data/applications/other.desktop"));
    EXPECT_TRUE(exists(root + "/-QUIVA keep"));
    EXPECT_TRUE(exists(home + "/Schreibtisch"));
}

// The script must end with status 1 and leave the file in place when rm is denied. The test itself
// needs the right to change user, otherwise the child leaves with 100 and the status check fails.
TEST(PosixUninstallScript, ReportsAFolderItCouldNotRemove) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    const std::string install = root + "/quiva";
    ASSERT_EQ(mkdir(install.c_str(), 0755), 0);
    write_file(install + "/quiva", "binary");
    const std::string script_path = root + "/uninstall_quiva.sh";
    ASSERT_FALSE(quiva::write_uninstall_script(script_path, quiva::posix_uninstall_script(install, {})));
    // The file belongs to the user running the test, so "nobody" needs the read bit for others to
    // run it.
    ASSERT_EQ(chmod(script_path.c_str(), 0755), 0);

    // Root ignores permission bits, so the script runs as "nobody", who may not
    // remove a file from a folder it does not own.
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only through execl or _exit, so it never returns into the test framework or
    // runs the destructor that deletes the temporary folder. Codes 100 and 101 keep a failed setup
    // apart from the script's own 1.
    if (child == 0) {
        // The group goes first, since a process that has given up root may no longer change its
        // group.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(100);
        execl("/bin/sh", "sh", script_path.c_str(), static_cast<char*>(nullptr));
        _exit(101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(exists(install + "/quiva"));
}

TEST(WriteUninstallScript, ReplacesTheFileAndNeverFollowsALink) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    const std::string victim = root + "/victim";
    write_file(victim, "precious");
    const std::string script = root + "/uninstall_quiva.sh";
    // Puts a link where the script belongs; opening that path for writing in the ordinary way
    // would overwrite the victim.
    ASSERT_EQ(symlink(victim.c_str(), script.c_str()), 0);

    EXPECT_FALSE(quiva::write_uninstall_script(script, "new text"));
    std::ifstream victim_file(victim);
    std::stringstream victim_text;
    victim_text << victim_file.rdbuf();
    EXPECT_EQ(victim_text.str(), "precious");
    struct stat info {};
    ASSERT_EQ(lstat(script.c_str(), &info), 0);
    // lstat describes the entry itself, so a regular file here proves that the link was replaced
    // and not written through.
    EXPECT_TRUE(S_ISREG(info.st_mode));
    std::ifstream script_file(script);
    std::stringstream script_text;
    script_text << script_file.rdbuf();
    EXPECT_EQ(script_text.str(), "new text");
    // Only the victim and the script may be listed; a leftover work file with a visible name would
    // make it three.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size(), 2);

    // The missing folder is not created; the caller gets a text it can show.
    const auto error = quiva::write_uninstall_script(root + "/missing/uninstall_quiva.sh", "text");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
}

}  // namespace

namespace {

TEST(CurrentUninstallSite, DescribesThisProgramsFolderAndTheScriptInTmpdir) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ScopedEnv env;
    // Must come before current_uninstall_site, which takes the script's folder from TMPDIR.
    env.set("TMPDIR", temp.path().toStdString());
    const quiva::UninstallSite site = quiva::current_uninstall_site();
    // With a null buffer realpath allocates the result, so it is copied and then freed.
    char* exe = realpath("/proc/self/exe", nullptr);
    ASSERT_NE(exe, nullptr);
    const std::string exe_path(exe);
    std::free(exe);
    // Keeps what stands before the last slash: "/a/b/test" gives "/a/b".
    EXPECT_EQ(site.install_dir, exe_path.substr(0, exe_path.rfind('/')));
    EXPECT_EQ(site.script_path, temp.path().toStdString() + "/uninstall_quiva.sh");
    EXPECT_EQ(site.script_command, (std::vector<std::string>{"/bin/sh", site.script_path}));
    EXPECT_NE(site.script_text.find("rm -rf -- " + quiva::shell_single_quote(site.install_dir) + " "),
              std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(site.script_path))) << "nothing is written yet";
}

}  // namespace
