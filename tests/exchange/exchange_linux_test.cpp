// The exchange format: what quiva-scan writes reads back the same, and files
// from elsewhere (ncdu and gdu shapes) or broken ones give the tree or a clear
// error naming the byte, never a crash.
#include "engines/exchange/export_reader.h"
#include "engines/exchange/export_writer.h"
#include "engines/scan/file_info.h"
#include "engines/scan/scan_arena.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <pthread.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

using quiva::ImportResult;

// Parses from memory with the Linux path rules. On failure the result has no arena and its error
// holds the message, which is why the tests check arena before they read anything from it.
ImportResult import_text(const std::string& text, const quiva::ImportLimits& limits = {}) {
    std::istringstream in(text);
    return quiva::import_export(in, quiva::linux_path_rules(), {}, limits);
}

// Packs the text in a single deflate call. Adding 16 to the window bits asks zlib for a gzip
// header and trailer instead of its own, and deflateBound sizes the buffer so that one Z_FINISH
// can complete. total_out must be read before deflateEnd, to cut off the unused tail.
std::string gzip(const std::string& text) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Uses a fixed version and leaves the other header fields at their defaults, so two exports of
// equal trees can be compared as whole strings.
std::string export_of(const quiva::ScanArena& arena, const std::string& root, bool partial = false) {
    std::ostringstream out;
    quiva::ExportHeader header;
    header.version = "test";
    header.partial = partial;
    quiva::write_export(out, arena, root, header);
    return out.str();
}

// Names of the children of `index`, in tree order, with sizes.
std::string listing(const quiva::ScanArena& arena, std::uint32_t index) {
    // Children lie next to each other in the arena, so first_child and child_count are enough to
    // walk them. A folder gets a slash after its size and each entry ends in a space, as in
    // "sub=5/ a=5 ".
    std::string out;
    const quiva::TreeNode& dir = arena.node(index);
    for (std::uint32_t k = 0; k < dir.child_count; ++k) {
        const quiva::TreeNode& n = arena.node(dir.first_child + k);
        out += std::string(arena.name(n.name_ref())) + "=" + std::to_string(n.size) + (n.is_directory() ? "/" : "") + " ";
    }
    return out;
}

// A file as ncdu 1.18 writes it: a hard-linked file (three links, two here),
// a sparse file without dsize, a pipe, a name with a raw 0xff byte, an
// unreadable folder and a mount point.
const std::string kNcduFile =
    "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1},\n"
    "[{\"name\":\"/tmp/t\",\"asize\":4096,\"dsize\":4096,\"dev\":65024},\n"
    "{\"name\":\"sparse\",\"asize\":10485760},\n"
    "[{\"name\":\"locked\",\"asize\":4096,\"dsize\":4096,\"read_error\":true}],\n"
    "{\"name\":\"fifo\",\"notreg\":true},\n"
    "{\"name\":\"bad\xff\\u0001name\"},\n"
    "{\"name\":\"mnt\",\"excluded\":\"otherfs\"},\n"
    "[{\"name\":\"sub\",\"asize\":4096,\"dsize\":4096},\n"
    "{\"name\":\"a2\",\"asize\":5,\"dsize\":4096,\"ino\":42,\"hlnkc\":true,\"nlink\":3},\n"
    "{\"name\":\"a3\",\"asize\":5,\"dsize\":4096,\"ino\":42,\"hlnkc\":true,\"nlink\":3}],\n"
    "{\"name\":\"a\",\"asize\":5,\"dsize\":4096,\"ino\":42,\"hlnkc\":true,\"nlink\":3}]]\n";

}  // namespace

TEST(ExportReader, ReadsAnNcduFileWithLinksOnceAndItsMarks) {
    // The packed text goes in through the same call with no hint, so the reader has to recognise
    // gzip from the bytes themselves.
    for (const bool packed : {false, true}) {
        const ImportResult r = import_text(packed ? gzip(kNcduFile) : kNcduFile);
        ASSERT_TRUE(r.arena) << r.error;
        const quiva::ScanArena& a = *r.arena;
        EXPECT_EQ(r.program, "ncdu");
        EXPECT_FALSE(r.partial);
        EXPECT_EQ(a.root_path, "/tmp/t");
        // The three links share inode 42 and add their 5 bytes once. The folders' own 4096 bytes
        // are not part of size; they appear in folder_lengths instead.
        EXPECT_EQ(a.node(quiva::ScanArena::kRoot).size, 10485760u + 5);
        EXPECT_EQ(a.usage(quiva::ScanArena::kRoot), 4 * 4096u);  // root, locked, sub, one link
        EXPECT_EQ(a.folder_lengths(), 3 * 4096u);
        // The excluded mount point counts as a folder beside the root, locked and sub. The six
        // files include the pipe and all three link names, although the links' bytes count once.
        EXPECT_EQ(a.directories, 4u);
        EXPECT_EQ(a.files, 6u);
        // Children are ordered by size, largest first, and equal sizes keep the order of the file:
        // sub comes before a, and locked before fifo. The indexes used for the path check below
        // rest on this order.
        EXPECT_EQ(listing(a, 0), "sparse=10485760 sub=5/ a=5 locked=0/ fifo=0 bad\xff\x01name=0 mnt=0/ ");
        ASSERT_EQ(a.unreadable.size(), 1u);
        EXPECT_EQ(a.name(a.node(a.unreadable[0].node).name_ref()), "locked");
        auto tree = quiva::FileInfo::scan_root(r.arena);
        EXPECT_EQ(tree->children[1]->children[1]->path(), "/tmp/t/sub/a3");
    }
}

// The first export cannot equal the ncdu text, whose header and child order differ. The test
// therefore reads the export back, writes it again and compares the two exports. Passing partial
// as true also shows that the flag survives, since the ncdu file itself reads as not partial.
TEST(ExportReader, WhatTheWriterWritesReadsBackByteForByte) {
    const ImportResult first = import_text(kNcduFile);
    ASSERT_TRUE(first.arena) << first.error;
    const std::string written = export_of(*first.arena, first.arena->root_path, true);
    EXPECT_NE(written.find("\"name\":\"bad\xff\\u0001name\""), std::string::npos) << written;
    EXPECT_NE(written.find("{\"name\":\"mnt\",\"excluded\":\"otherfs\"}"), std::string::npos) << written;
    EXPECT_NE(written.find("\"read_error\":true"), std::string::npos);
    const ImportResult second = import_text(written);
    ASSERT_TRUE(second.arena) << second.error;
    EXPECT_TRUE(second.partial);
    EXPECT_EQ(export_of(*second.arena, second.arena->root_path, true), written);
    EXPECT_EQ(listing(*second.arena, 0), listing(*first.arena, 0));
}

TEST(ExportReader, GduShapesReadToo) {
    // gdu writes folders without sizes and marks only later links.
    const std::string gdu =
        "[1,2,{\"progname\":\"gdu\",\"progver\":\"5.22.0\",\"timestamp\":1},\n"
        "[{\"name\":\"/t\",\"mtime\":1},\n"
        "[{\"name\":\"sub\",\"mtime\":1},\n"
        "{\"name\":\"a2\",\"asize\":5,\"dsize\":4096,\"mtime\":1,\"ino\":7,\"hlnkc\":true}],\n"
        "{\"name\":\"a\",\"asize\":5,\"dsize\":4096,\"mtime\":1,\"ino\":7,\"hlnkc\":true},\n"
        "{\"name\":\"bad\\ufffdname\",\"mtime\":1}]]";
    const ImportResult r = import_text(gdu);
    ASSERT_TRUE(r.arena) << r.error;
    // Both links carry inode 7 but no nlink, and still add up to 5 rather than 10. The folders
    // have no asize at all, which must not be an error.
    EXPECT_EQ(r.arena->node(0).size, 5u);
    EXPECT_EQ(listing(*r.arena, 0), "sub=5/ a=5 bad\xef\xbf\xbdname=0 ");
}

TEST(ExportReader, BrokenFilesGiveErrorsNamingTheByte) {
    // Offsets count from 0. A bad value is reported where it starts: the quoted "12" begins at
    // byte 42. Faults that show only once an entry is complete are reported just after its closing
    // brace, as at byte 33 for the missing name and 36 for "a/b".
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "the file ends too early (truncated?), expected '[' (this is not an export file) at byte 0"},
        {"{\"a\":1}", "expected '[' (this is not an export file) at byte 0"},
        {"[2,0,{},[{\"name\":\"/\"}]]", "format version 1 at byte 2"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"x\",\"asize\":\"12\"}]]", "expected a number for \"asize\" at byte 42"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"x\",\"asize\":-1}]]", "expected a whole number from 0 to 2^64-1 at byte 42"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"x\",\"asize\":1.5}]]", "expected a whole number from 0 to 2^64-1 at byte 42"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":7}]]", "expected a string for \"name\" at byte 30"},
        {"[1,0,{},[{\"name\":\"/\"},{\"asize\":7}]]", "an entry without a name at byte 33"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"a/b\"}]]", "a name that is not a single path component at byte 36"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"x\",\"notreg\":1}]]", "expected true or false for \"notreg\" at byte 43"},
        {"[1,0,{},[{\"name\":\"/\"},7]]", "expected '[' or '{' for an entry at byte 22"},
        {"[1,0,{},[{\"name\":\"/\"}]] x", "expected nothing after the closing ']' at byte 24"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"a\\q\"}]]", "expected a valid escape after \\ at byte 33"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"a\nb\"}]]", "expected no control character inside a string at byte 32"},
    };
    for (const auto& c : cases) {
        const ImportResult r = import_text(c.text);
        EXPECT_FALSE(r.arena) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

TEST(ExportReader, EveryTruncationIsAnErrorPlainOrPacked) {
    ASSERT_TRUE(import_text(kNcduFile).arena);
    const std::string full = kNcduFile.substr(0, kNcduFile.size() - 1);  // without the final newline
    // Starts at 0, so empty input is covered too, and stops one short of the full text, which
    // would parse.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const ImportResult r = import_text(full.substr(0, n));
        EXPECT_FALSE(r.arena) << n;
        EXPECT_NE(r.error.find("ends too early"), std::string::npos) << n << ": " << r.error << " [" << full.substr(0, n) << "]";
    }
    const std::string packed = gzip(kNcduFile);
    // A gzip file ends in a checksum and a length, so a cut within its last 8 bytes is an error
    // even though all the text may already be unpacked. The wording may vary with the place of the
    // cut, so only the presence of a message is checked.
    for (std::size_t n = 1; n < packed.size(); ++n) {
        const ImportResult r = import_text(packed.substr(0, n));
        EXPECT_FALSE(r.arena) << n;
        EXPECT_FALSE(r.error.empty()) << n;
    }
    std::string damaged = packed;
    // Flips four bits of one byte in the middle; the unpacking or the gzip checksum has to notice.
    damaged[damaged.size() / 2] ^= 0x55;
    EXPECT_FALSE(import_text(damaged).arena);
}

TEST(ExportReader, DeepNestingStaysOffTheCallStack) {
    constexpr int kDepth = 100000;
    std::string deep = "[1,2,{\"x\":";
    // Nests twice: first as the value of an unknown header key, which is skipped, then as real
    // folders below /r. Both paths through the reader have to manage without recursion.
    deep += std::string(kDepth, '[') + std::string(kDepth, ']');
    deep += "},[{\"name\":\"/r\"}";
    for (int i = 0; i < kDepth; ++i) deep += ",[{\"name\":\"d\"}";
    // The run of brackets closes the folders named d; the last two close /r and the outer array.
    deep += ",{\"name\":\"f\",\"asize\":3}" + std::string(kDepth, ']') + "]]";
    // A 256 KiB stack: recursion of this depth would overflow it.
    ImportResult r;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // This leaves under 3 bytes of stack for each of the 100000 levels, far less than any call
    // frame needs.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    struct Job {
        const std::string* text;
        ImportResult* result;
    } job{&deep, &r};
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* j = static_cast<Job*>(p);
                      *j->result = import_text(*j->text);
                      return nullptr;
                  },
                  &job),
              0);
    // The thread writes into r through the job, and both live on this stack, so the join has to
    // come before r is read and before the test can return.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_TRUE(r.arena) << r.error;
    // The 3 bytes of the deepest file must climb through every folder to the root, so the adding
    // up is tested at this depth as well.
    EXPECT_EQ(r.arena->node(0).size, 3u);
    EXPECT_EQ(r.arena->directories, static_cast<std::size_t>(kDepth) + 1);
    // Past the limit: an error, not a tree.
    quiva::ImportLimits limits;
    limits.max_depth = 1000;
    const ImportResult limited = import_text(deep, limits);
    EXPECT_FALSE(limited.arena);
    EXPECT_NE(limited.error.find("deeper than 1000"), std::string::npos) << limited.error;
}

TEST(ExportReader, HugeNamesAndOddBytesAreErrorsOrKeptExactly) {
    const std::string huge(10 << 20, 'n');
    const ImportResult name = import_text("[1,0,{},[{\"name\":\"/\"},{\"name\":\"" + huge + "\"}]]");
    EXPECT_FALSE(name.arena);
    // The string's content starts at byte 31. The reader gives up after its 8192nd byte, at 31 +
    // 8192 = 8223, instead of collecting all 10 MiB first.
    EXPECT_EQ(name.error, "a string longer than 8191 bytes at byte 8223");
    const ImportResult root = import_text("[1,0,{},[{\"name\":\"" + huge + "\"}]]");
    EXPECT_FALSE(root.arena);
    // Unknown keys may hold anything, however long; it is skipped, not kept.
    const ImportResult skipped = import_text("[1,0,{},[{\"name\":\"/\"},{\"name\":\"x\",\"note\":\"" + huge + "\"}]]");
    ASSERT_TRUE(skipped.arena) << skipped.error;
    // Invalid UTF-8 stays as bytes; \udcXX alone gives the byte back, pairs join.
    const ImportResult odd = import_text(
        "[1,0,{},[{\"name\":\"/\"},{\"name\":\"\xc3\x28\xff\"},{\"name\":\"\\udcff\\ud83d\\ude00\\ud800\"}]]");
    ASSERT_TRUE(odd.arena) << odd.error;
    EXPECT_EQ(listing(*odd.arena, 0), "\xc3\x28\xff=0 \xff\xf0\x9f\x98\x80\xef\xbf\xbd=0 ");
}

TEST(ExportWriter, EveryByteSurvivesTheEdgesOfItsBuffer) {
    // The format's escapes, written out here independently of the writer.
    auto quoted = [](const std::string& s) {
        std::string out = "\"";
        for (const char ch : s) {
            // Where char is signed, 0xff would compare as less than 0x20 and be escaped by
            // mistake; the cast keeps such bytes raw.
            const auto c = static_cast<unsigned char>(ch);
            char hex[8];
            if (c == '"' || c == '\\') {
                out += '\\';
                out += ch;
            } else if (c < 0x20 || c == 0x7f) {
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            } else {
                out += ch;
            }
        }
        return out + "\"";
    };
    // Thousands of names of many lengths, some long, with every byte that is
    // escaped and bytes that are not UTF-8, so entries straddle every flush.
    const std::string odd = std::string("\"\\\x01\x1f\x7f\xff") + "\xe6\x96\x87";
    std::string entries;
    const int files = 30000;
    for (int i = 0; i < files; ++i) {
        std::string name = "f" + std::to_string(i);
        for (int k = 0; k < i % 7; ++k) name += odd[std::size_t(i + k) % odd.size()];
        // The longest name stays near 8000 bytes, below the reader's limit of 8191, so the text
        // can still be imported.
        if (i % 997 == 0) name += std::string(7000 + i % 1000, char('a' + i % 26));
        // Lengths fall with every i, so the tree's order by size is the order written here and the
        // texts can be compared directly. The first is about 30 billion, which needs 64 bits.
        const std::uint64_t length = std::uint64_t(files - i) * 1000003u;
        entries += ",\n{\"name\":" + quoted(name) + ",\"asize\":" + std::to_string(length);
        // Every third entry has no dsize, and the writer has to leave it out again instead of
        // writing a zero.
        if (i % 3) entries += ",\"dsize\":" + std::to_string(4096 * (i % 5 + 1));
        entries += "}";
    }
    auto file_with_root = [&](const std::string& root) {
        return "[1,2,{\"progname\":\"quiva-scan\",\"progver\":\"test\",\"timestamp\":0},\n[{\"name\":" + quoted(root) +
               ",\"dev\":7}" + entries + "]]\n";
    };
    const std::string text = file_with_root("/r");
    const ImportResult r = import_text(text);
    ASSERT_TRUE(r.arena) << r.error;
    EXPECT_EQ(export_of(*r.arena, "/r"), text);
    // A start name longer than the whole buffer goes out a piece at a time.
    std::string long_root = "/";
    for (int i = 0; i < 60000; ++i) long_root += odd[std::size_t(i) % odd.size()];
    // The long name goes only to the writer, as the root argument, together with the arena already
    // read; the reader would refuse a name of this length.
    EXPECT_EQ(export_of(*r.arena, long_root), file_with_root(long_root));
}
