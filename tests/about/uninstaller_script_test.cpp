// The packaged uninstaller (packaging/uninstall) run with stand-ins for id,
// pkexec, apt-get and dpkg-query on its PATH: nothing real is ever removed.
#include "platform/uninstall_outcome.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The ASSERT leaves only this helper, so a caller carries on even if the file could not be opened.
// The execute bit set at the end is what lets the script start the tool by name.
void write_tool(const QTemporaryDir& bin, const char* name, const char* body) {
    QFile file(bin.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("#!/bin/sh\n") + body + "\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

struct Machine {
    const char* uid;            // what id -u says
    bool has_pkexec;
    const char* pkexec_exit;    // empty: pkexec grants root and runs the command
    const char* apt_output;
    // True makes apt-get leave a marker and exit with 0; false makes it exit with 100.
    bool apt_removes;
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The exit code is
// read only after the wait, once the process has ended.
quiva::UninstallOutcome run_uninstaller(const Machine& machine) {
    QTemporaryDir bin;
    EXPECT_TRUE(bin.isValid());
    write_tool(bin, "id", "echo \"${FAKE_UID}\"");
    if (machine.has_pkexec)
        write_tool(bin, "pkexec", "[ -n \"$FAKE_PKEXEC_EXIT\" ] && exit \"$FAKE_PKEXEC_EXIT\"\nFAKE_UID=0 exec \"$@\"");
    // Refuses to work unless id reports 0, so a removal succeeds only as root or through pkexec,
    // which sets FAKE_UID to 0 for the command it runs.
    write_tool(bin, "apt-get",
               "[ \"$(id)\" = 0 ] || exit 100\n"
               "echo \"$FAKE_APT_OUTPUT\"\n"
               "[ \"$FAKE_APT_REMOVES\" = yes ] && { : > \"$FAKE_BIN/removed\"; exit 0; }\nexit 100");
    // Reads the marker left by apt-get, so the package state changes only after a simulated
    // removal.
    write_tool(bin, "dpkg-query",
               "if [ -e \"$FAKE_BIN/removed\" ]; then printf 'deinstall ok config-files'; "
               "else printf 'install ok installed'; fi");

    QProcess process;
    QProcessEnvironment env;
    env.insert("PATH", bin.path());
    env.insert("FAKE_BIN", bin.path());
    env.insert("FAKE_UID", machine.uid);
    env.insert("FAKE_PKEXEC_EXIT", machine.pkexec_exit);
    env.insert("FAKE_APT_OUTPUT", machine.apt_output);
    env.insert("FAKE_APT_REMOVES", machine.apt_removes ? "yes" : "no");
    process.setProcessEnvironment(env);
    process.start("/bin/sh", {QStringLiteral(QUIVA_SOURCE_DIR "/packaging/uninstall")});
    EXPECT_TRUE(process.waitForFinished(10000));
    return quiva::uninstall_outcome(process.exitCode());
}

TEST(PackagedUninstaller, ExitCodeNamesTheOutcome) {
    using quiva::UninstallOutcome;
    // In the last two rows apt-get ends with the same 100; only this text separates a busy package
    // manager from a plain failure.
    const char* lock = "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)";
    const struct {
        Machine machine;
        UninstallOutcome expected;
    } cases[] = {
        {{"1000", true, "", "Removing quiva", true}, UninstallOutcome::removed},
        {{"0", false, "", "Removing quiva", true}, UninstallOutcome::removed},
        {{"1000", false, "", "", true}, UninstallOutcome::no_pkexec},
        {{"1000", true, "126", "", true}, UninstallOutcome::authentication_refused},
        {{"1000", true, "127", "", true}, UninstallOutcome::authentication_refused},
        {{"1000", true, "", lock, false}, UninstallOutcome::package_manager_busy},
        {{"0", true, "", "E: Unable to locate package quiva", false}, UninstallOutcome::failed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_uninstaller(c.machine), c.expected)
            << "uid " << c.machine.uid << " pkexec " << c.machine.has_pkexec << " exit " << c.machine.pkexec_exit
            << " apt " << c.machine.apt_output;
    }
}

}  // namespace
