/*
 * Runs the scan command inside the test process against temporary folders and checks its exit
 * status, its report and its error text. Most tests go through run(), which hands string streams
 * to quiva::run_scan_command; the test of a failing output passes a stream of its own. The
 * statuses expected are 0 for a finished scan, 1 for input that cannot be read or output that
 * cannot be written, 2 for a wrong command line and 3 for a scan cut by the time limit. Expected
 * sizes come from the bytes a test writes or from lstat, so a change to the wording or the
 * counting rules shows up here.
 */
#include "scan_test_support.h"

#include "engines/scan/scan_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace scan_test;

namespace {

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Keeps report and errors in separate streams, so a test can require one to be empty while the
// other holds text. The status is stored first because the strings are complete only after the
// command returns.
CommandRun run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = quiva::run_scan_command(args, out, err);
    return {status, out.str(), err.str()};
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the file has
// its full size before a scan starts. An existing file is truncated and keeps its inode.
void write_file(const std::string& path, std::size_t bytes) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

}  // namespace

TEST(ScanCommand, AStartThatCannotBeReadIsAnError) {
    TempDir tmp;
    write_file(tmp.path + "/plain", 5);
    // The start must be a folder: a regular file that exists is refused just like a missing path.
    for (const std::string& path : {tmp.path + "/missing", tmp.path + "/plain"}) {
        const CommandRun r = run({"--time-limit", "0", path});
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_EQ(r.out, "") << path;
        // rfind with position 0 can match only at the start, so this is a prefix test. The reason
        // after the last colon is left out of the comparison.
        EXPECT_EQ(r.err.rfind("quiva-scan: cannot read " + path + ": ", 0), 0u) << r.err;
    }
}

TEST(ScanCommand, WorkersFromOneToSixtyFourElseAUsageError) {
    TempDir tmp;
    // 0 and 65 sit just outside the range. The other values cover a sign, letters, a fraction, an
    // empty value and a number well above the limit.
    for (const char* bad : {"0", "65", "-1", "abc", "2.5", "", "100"}) {
        const CommandRun r = run({"--workers", bad, tmp.path});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--workers: not a whole number from 1 to 64"), std::string::npos) << bad;
    }
    EXPECT_EQ(run({"--workers"}).status, 2);
    for (const char* good : {"1", "64"}) {
        const CommandRun r = run({"--workers", good, tmp.path});
        EXPECT_EQ(r.status, 0) << good << r.err;
        // The newline is part of the match, so "workers: 1" cannot be satisfied by a longer number
        // or by the adaptive wording, which goes on after the count.
        EXPECT_NE(r.out.find(std::string("workers: ") + good + "\n"), std::string::npos) << r.out;
    }
}

TEST(ScanCommand, NamesAreEscapedInTheReportAndExactInJson) {
    TempDir tmp;
    // Holds an escape byte, a bell, a newline and 0xFF, which is not valid UTF-8. Linux allows all
    // of them in a file name, while a terminal could act on the first three.
    const std::string evil = "a\x1b]0;owned\x07\nb\xff";
    write_file(tmp.path + "/" + evil, 3);
    const CommandRun text = run({"--time-limit", "0", tmp.path});
    ASSERT_EQ(text.status, 0) << text.err;
    // In the text report the control bytes and 0xFF become visible backslash escapes, so the name
    // stays on one line and no raw escape byte is printed.
    EXPECT_NE(text.out.find("a\\x1B]0;owned\\x07\\nb\\xFF\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);

    const CommandRun json = run({"--json", "--time-limit", "0", tmp.path});
    ASSERT_EQ(json.status, 0) << json.err;
    // JSON strings hold Unicode, so the stray byte 0xFF is carried as the lone surrogate 0xDC00 +
    // 0xFF = 0xDCFF. A reader can turn it back into the exact byte.
    EXPECT_NE(json.out.find("\"name\":\"a\\u001b]0;owned\\u0007\\u000ab\\udcff\""), std::string::npos) << json.out;
}

TEST(ScanCommand, ACutByTheTimeLimitWarnsAndExitsWithThree) {
    TempDir tmp;
    for (int i = 0; i < 20; ++i) {
        const std::string dir = tmp.path + "/d" + std::to_string(i);
        mkdir(dir.c_str(), 0755);
        write_file(dir + "/f", 10);
    }
    // Past the limit before any worker starts: nothing below the start is listed.
    const CommandRun cut = run({"--time-limit", "0.000000001", tmp.path});
    // A cut scan has a status of its own, and the report with its total is still printed, so a
    // script can tell partial figures from complete ones.
    EXPECT_EQ(cut.status, 3) << cut.err;
    EXPECT_NE(cut.err.find("quiva-scan: warning: the time limit"), std::string::npos) << cut.err;
    EXPECT_NE(cut.out.find("total: "), std::string::npos);

    const CommandRun whole = run({"--time-limit", "0", tmp.path});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    // 20 folders with one file of 10 bytes each make 200; the folders' own sizes are not part of
    // this total.
    EXPECT_NE(whole.out.find("total: 200 bytes"), std::string::npos) << whole.out;
    EXPECT_NE(run({"--help"}).out.find("3 when the time\nlimit cut the scan short"), std::string::npos);
}

TEST(ScanCommand, UsageErrorsAreOneLineAndPointToTheHelp) {
    TempDir tmp;
    // Each message is the bare text; the loop adds the program name and the help hint and compares
    // the whole error output, so an extra line would fail the test too.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--bogus", tmp.path}, "unknown option --bogus"},
        {{"--bogus=1", tmp.path}, "unknown option --bogus"},
        {{"--json=yes", tmp.path}, "--json takes no value"},
        {{"--time-limit"}, "--time-limit needs a value"},
        {{"--time-limit=", tmp.path}, "--time-limit: not a number of seconds from 0 to 1e9: "},
        // Beyond what the clock holds once added to the start time.
        {{"--time-limit", "9.3e9", tmp.path}, "--time-limit: not a number of seconds from 0 to 1e9: 9.3e9"},
        {{"--time-limit=1e300", tmp.path}, "--time-limit: not a number of seconds from 0 to 1e9: 1e300"},
        {{"--time-limit=inf", tmp.path}, "--time-limit: not a number of seconds from 0 to 1e9: inf"},
        {{"--time-limit=nan", tmp.path}, "--time-limit: not a number of seconds from 0 to 1e9: nan"},
        {{"--time-limit=-1", tmp.path}, "--time-limit: not a number of seconds from 0 to 1e9: -1"},
        {{"--workers=65", tmp.path}, "--workers: not a whole number from 1 to 64: 65"},
        {{tmp.path, tmp.path}, "only one PATH"},
        {{}, "PATH missing"},
    };
    for (const auto& c : cases) {
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "quiva-scan: " + c.message + "\nTry 'quiva-scan --help' for more information.\n");
    }
}

TEST(ScanCommand, OptionValuesAfterAnEqualsSignOrAsTheNextArgument) {
    TempDir tmp;
    // The same settings in three spellings: joined by "=", as separate arguments, and in swapped
    // order with "--" before the path.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--workers=3", "--time-limit=0", tmp.path},
          std::vector<std::string>{"--workers", "3", "--time-limit", "0", tmp.path},
          std::vector<std::string>{"--time-limit=0", "--workers=3", "--", tmp.path}}) {
        const CommandRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("workers: 3\n"), std::string::npos) << r.out;
    }
    // The largest limit taken scans to the end.
    const CommandRun longest = run({"--time-limit=1e9", tmp.path});
    EXPECT_EQ(longest.status, 0) << longest.err;
    // The default count adapts, and says where it started.
    const CommandRun adaptive = run({"--time-limit=0", tmp.path});
    EXPECT_NE(adaptive.out.find(" at first, "), std::string::npos) << adaptive.out;
    // A PATH that looks like an option is taken after "--".
    const CommandRun dashed = run({"--time-limit=0", "--", "--json"});
    // Status 1 shows that "--json" was tried as a path; read as an option it would have left PATH
    // missing, which is status 2. The test relies on the working directory having no folder of
    // that name.
    EXPECT_EQ(dashed.status, 1);
    EXPECT_EQ(dashed.err.rfind("quiva-scan: cannot read --json: ", 0), 0u) << dashed.err;
}

namespace {

// A stream whose every write fails as on a full disk.
class FullDisk : public std::streambuf {
protected:
    // No buffer is ever set, so a single character written to the stream lands here at once.
    // Returning eof makes the ostream set its bad state.
    int overflow(int) override {
        errno = ENOSPC;
        return traits_type::eof();
    }
    // Strings arrive here as a block. Reporting 0 characters taken, fewer than asked, is what
    // marks the stream as failed.
    std::streamsize xsputn(const char*, std::streamsize) override {
        errno = ENOSPC;
        return 0;
    }
};

}  // namespace

TEST(ScanCommand, AnOutputThatCannotBeWrittenIsReported) {
    TempDir tmp;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--time-limit=0", tmp.path},
                                                 std::vector<std::string>{"--json", "--time-limit=0", tmp.path},
                                                 std::vector<std::string>{"--help"}}) {
        FullDisk full;
        std::ostream out(&full);
        std::ostringstream err;
        // The help text is covered as well: it goes to the same output, so losing it must not end
        // with status 0.
        EXPECT_EQ(quiva::run_scan_command(args, out, err), 1) << args[0];
        EXPECT_EQ(err.str().rfind("quiva-scan: cannot write the output: ", 0), 0u) << err.str();
    }
}

TEST(ScanCommand, DiskUsageAndExportAgreeWithTheFilesAndReadBack) {
    TempDir tmp;
    const std::string r = tmp.path;
    mkdir((r + "/sub").c_str(), 0755);
    write_file(r + "/one", 5000);
    // Two names for one inode: the expected totals count its 5000 bytes once, but the file count
    // includes both names.
    ASSERT_EQ(link((r + "/one").c_str(), (r + "/sub/two").c_str()), 0);
    ASSERT_EQ(truncate((r + "/one").c_str(), 0), 0);  // both names see the same inode
    write_file(r + "/one", 5000);
    {
        std::ofstream sparse(r + "/sparse", std::ios::binary);
    }
    // Extends the empty file to 50 << 20 = 52428800 bytes without writing data, so its length and
    // its disk usage differ widely and a mix-up of the two would show.
    ASSERT_EQ(truncate((r + "/sparse").c_str(), 50 << 20), 0);
    std::uint64_t blocks = 0, lengths = 0;
    // "" stands for the scanned folder itself. "/sub/two" is left out because it shares its inode
    // with "/one" and would be added twice.
    for (const char* p : {"", "/sub", "/one", "/sparse"}) {
        struct stat st;
        ASSERT_EQ(lstat((r + p).c_str(), &st), 0);
        // st_blocks counts units of 512 bytes on Linux, whatever the block size of the file
        // system.
        blocks += static_cast<std::uint64_t>(st.st_blocks) * 512;
        lengths += static_cast<std::uint64_t>(st.st_size);
    }
    const CommandRun scanned = run({"--disk-usage", "--time-limit", "0", r});
    ASSERT_EQ(scanned.status, 0) << scanned.err;
    const std::string files = "total: " + std::to_string(5000 + (50 << 20)) + " bytes";
    EXPECT_NE(scanned.out.find(files), std::string::npos) << scanned.out;
    EXPECT_NE(scanned.out.find("disk usage: " + std::to_string(blocks) + " bytes"), std::string::npos) << scanned.out;
    EXPECT_NE(scanned.out.find("apparent size with folders: " + std::to_string(lengths) + " bytes"), std::string::npos)
        << scanned.out;

    // Puts the export beside the scanned folder, for example /tmp/x/../x.export, so that the file
    // being written does not become part of the scan.
    const std::string file = r + "/../" + r.substr(r.rfind('/') + 1) + ".export";
    const CommandRun written = run({"-o", file, "--time-limit", "0", r});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    const CommandRun read = run({"--disk-usage", "-f", file});
    std::remove(file.c_str());
    ASSERT_EQ(read.status, 0) << read.err;
    // The figures read from the export must match those of the direct scan. The 2 directories are
    // the root and "sub"; the 3 files are "one", "two" and "sparse".
    for (const std::string& line : std::initializer_list<std::string>{files, "disk usage: " + std::to_string(blocks) + " bytes",
                                    "path: " + r + "\n", std::string("directories: 2\nfiles: 3\n")}) {
        EXPECT_NE(read.out.find(line), std::string::npos) << line << "\n" << read.out;
    }
}

TEST(ScanCommand, ABrokenExportFileIsAnErrorNamingTheByte) {
    TempDir tmp;
    // The text is 43 bytes long and stops right after the colon, so the reported byte 43 is the
    // end of the file, counted from 0.
    std::ofstream(tmp.path + "/cut.json") << "[1,2,{},[{\"name\":\"/x\"},{\"name\":\"a\",\"asize\":";
    const CommandRun r = run({"-f", tmp.path + "/cut.json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("the file ends too early (truncated?), expected a number for \"asize\" at byte 43"), std::string::npos)
        << r.err;
    EXPECT_EQ(run({"-f", tmp.path + "/missing"}).status, 1);
    // Conflicting options give status 2 even though both paths exist: an export file replaces the
    // scan of a PATH, and --json does not go together with -o.
    EXPECT_EQ(run({"-f", tmp.path + "/cut.json", tmp.path}).status, 2);
    EXPECT_EQ(run({"--json", "-o", "-", tmp.path}).status, 2);
    EXPECT_EQ(run({"-o"}).status, 2);
}
