/*
 * Checks the about page, above all its uninstall flow, without removing an installed program. The
 * fixture feeds the page a site description and hooks that write to a log, so a test reads there
 * what would have been started and whether the program would have quit. Message boxes block inside
 * their own event loop, so a test registers its answer with on_next_box before it triggers the
 * page. A second fixture runs real shell scripts as the uninstaller and waits for their outcome.
 * The last tests check the logo, the texts and the web link.
 */
#include "app/about/about_page_widget.h"
#include "app/shell/language.h"
#include "platform/uninstall_guard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>

#include <unistd.h>

namespace {

// Records what would have been started; never starts anything.
class FakeLauncher : public quiva::UninstallLauncher {
public:
    explicit FakeLauncher(std::vector<std::string>* log, std::optional<std::string> failure = std::nullopt)
        : _log(log), _failure(std::move(failure)) {}

    // An entry is the program and its arguments joined by spaces, with "start " in front.
    // Returning no value means the start succeeded; a text is the reason it failed.
    std::optional<std::string> start_detached(const std::string& program,
                                              const std::vector<std::string>& arguments) override {
        std::string entry = "start " + program;
        for (const auto& argument : arguments) entry += " " + argument;
        _log->push_back(entry);
        return _failure;
    }

private:
    std::vector<std::string>* _log;
    std::optional<std::string> _failure;
};

// Runs `handle` on the next modal box once it shows; returns what it saw.
struct SeenBox {
    QString title;
    QString text;
};

// Must be called before the code that opens the box, since that code blocks until the box closes;
// the timer fires inside the box's own event loop. The timer has no parent and deletes itself
// after the first box, and seen must still exist then because the callback writes to it.
void on_next_box(SeenBox* seen, std::function<void(QMessageBox*)> handle) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, handle] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        // Stopped before handle runs, so the box is handled once even if handle lets events
        // through.
        poll->stop();
        poll->deleteLater();
        seen->title = box->windowTitle();
        seen->text = box->text();
        handle(box);
    });
    poll->start();
}

// Enter activates the default button, so the result shows which answer is the default.
void press_enter(QMessageBox* box) { QTest::keyClick(box, Qt::Key_Enter); }
void press_yes(QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }
void press_ok(QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }

// Describes a site inside a temporary folder and sets no uninstaller, so a test that needs one
// assigns it. The install folder is just a path here; SetUp does not create it.
class AboutPageUninstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        site.install_dir = temp.filePath("QUIVA").toStdString();
        site.script_path = temp.filePath("uninstall_quiva.sh").toStdString();
        site.script_text = "echo uninstall\n";
        site.script_command = {"/bin/sh", site.script_path};
    }

    // The page with every outside effect recorded in `log`.
    std::unique_ptr<AboutPage> page(std::optional<std::string> launch_failure = std::nullopt) {
        UninstallHooks hooks;
        // The hook reads the member when called, so a test may change site until the page asks for
        // it.
        hooks.site = [this] { return site; };
        hooks.launcher = std::make_shared<FakeLauncher>(&log, launch_failure);
        hooks.quit = [this] { log.push_back("quit"); };
        return std::make_unique<AboutPage>(hooks);
    }

    bool script_written() const { return QFile::exists(QString::fromStdString(site.script_path)); }

    QTemporaryDir temp;
    quiva::UninstallSite site;
    std::vector<std::string> log;
};

TEST_F(AboutPageUninstall, EnterInEitherQuestionAnswersNo) {
    for (bool with_uninstaller : {true, false}) {
        if (with_uninstaller) site.uninstaller = site.install_dir + "/uninstall";
        else site.uninstaller.reset();
        auto about = page();
        SeenBox seen;
        on_next_box(&seen, press_enter);
        about->_uninstall_app();
        EXPECT_EQ(seen.title, QStringLiteral("确认卸载"));
        EXPECT_TRUE(seen.text.startsWith(QStringLiteral("确定要卸载 QUIVA 吗？\n")));
        // The message after << is evaluated when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_FALSE(script_written());
    }
}

TEST_F(AboutPageUninstall, YesStartsTheUninstallerBesideTheProgramThenQuits) {
    site.uninstaller = site.install_dir + "/uninstall";
    auto about = page();
    SeenBox seen;
    on_next_box(&seen, press_yes);
    // Goes through the button, which also proves that it is connected to the uninstall flow.
    about->findChild<QPushButton*>("uninstall_button")->click();
    EXPECT_EQ(seen.text, QStringLiteral("确定要卸载 QUIVA 吗？\n这将启动官方卸载程序。"));
    EXPECT_EQ(log, (std::vector<std::string>{"start " + *site.uninstaller, "quit"}));
    EXPECT_FALSE(script_written());
}

TEST_F(AboutPageUninstall, YesWritesTheScriptStartsItThenQuits) {
    auto about = page();
    SeenBox seen;
    on_next_box(&seen, press_yes);
    about->_uninstall_app();
    EXPECT_EQ(seen.text, QStringLiteral("确定要卸载 QUIVA 吗？\n（未找到官方卸载程序，将直接删除文件）\n将删除目录：%1")
                             .arg(QString::fromStdString(site.install_dir)));
    EXPECT_EQ(log, (std::vector<std::string>{"start /bin/sh " + site.script_path, "quit"}));
    QFile script(QString::fromStdString(site.script_path));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll().toStdString(), site.script_text);
}

TEST_F(AboutPageUninstall, AFailedStartIsShownAndTheProgramStays) {
    for (bool with_uninstaller : {true, false}) {
        if (with_uninstaller) site.uninstaller = site.install_dir + "/uninstall";
        else site.uninstaller.reset();
        log.clear();
        auto about = page("No such file or directory");
        SeenBox question, failure;
        on_next_box(&question, [&failure](QMessageBox* box) {
            // Registered before Yes is clicked because the failure box opens before _uninstall_app
            // returns. The click closes the question in the same call, so the new timer cannot
            // fire while the question is still up.
            on_next_box(&failure, press_ok);
            press_yes(box);
        });
        about->_uninstall_app();
        EXPECT_EQ(failure.title, QStringLiteral("卸载失败"));
        EXPECT_TRUE(failure.text.contains(QStringLiteral("No such file or directory"))) << failure.text.toStdString();
        // One entry, and it is the start: had the page quit as well, there would be two.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind("start ", 0), 0u);
    }
}

TEST_F(AboutPageUninstall, AScriptThatCannotBeWrittenIsShownAndNothingStarts) {
    // The parent folder does not exist, so opening the file fails whatever rights the test runs
    // with.
    site.script_path = temp.filePath("missing/uninstall_quiva.sh").toStdString();
    auto about = page();
    SeenBox question, failure;
    on_next_box(&question, [&failure](QMessageBox* box) {
        on_next_box(&failure, press_ok);
        press_yes(box);
    });
    about->_uninstall_app();
    EXPECT_EQ(failure.title, QStringLiteral("卸载失败"));
    EXPECT_TRUE(failure.text.contains(QStringLiteral("无法写入卸载脚本")));
    EXPECT_TRUE(log.empty());
}

// Each of the guard's reasons, in its own words, and in English.
TEST_F(AboutPageUninstall, AFolderThatIsNotTheProgramsOwnIsRefusedWithoutAsking) {
    const quiva::DeletionGuard guard = quiva::posix_deletion_guard("/home/user", {}, "/tmp");
    const char* const folders[] = {"relative/QUIVA", "/", "/home/user/QUIVA", "/usr/bin", "/etc/quiva"};
    std::set<std::string> reasons;
    LanguageSwitch language;
    for (const char* folder : folders) {
        const auto reason = quiva::direct_deletion_refusal(folder, guard);
        ASSERT_TRUE(reason) << folder;
        // A set keeps distinct texts, so its final size of five proves that no two folders share a
        // reason.
        reasons.insert(*reason);
        site.install_dir = folder;
        site.refusal = reason;
        for (UiLanguage shown : {UiLanguage::chinese, UiLanguage::english}) {
            language.apply(shown);
            auto about = page();
            SeenBox seen;
            on_next_box(&seen, press_ok);
            about->_uninstall_app();
            EXPECT_TRUE(seen.text.contains(QString::fromUtf8(folder))) << seen.text.toStdString();
            if (shown == UiLanguage::chinese) {
                EXPECT_EQ(seen.title, QStringLiteral("无法卸载"));
                EXPECT_TRUE(seen.text.contains(QString::fromStdString(*reason))) << seen.text.toStdString();
            } else {
                EXPECT_EQ(seen.title, QStringLiteral("Cannot uninstall"));
                // The folder names hold no Chinese characters, so a match here means a part of the
                // message was left untranslated.
                EXPECT_FALSE(seen.text.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << seen.text.toStdString();
            }
        }
    }
    EXPECT_EQ(reasons.size(), std::size(folders));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(script_written());
}

// An uninstaller that reports its outcome, played by a small script in the
// test's folder: nothing is ever removed but the script itself.
class AboutPageWaitedUninstall : public AboutPageUninstall {
protected:
    void SetUp() override {
        AboutPageUninstall::SetUp();
        // Lies directly in the temporary folder and not in the install folder, which SetUp does
        // not create.
        site.uninstaller = temp.filePath("uninstall").toStdString();
        site.uninstaller_reports_outcome = true;
    }

    void write_uninstaller(const QString& body) {
        QFile file(QString::fromStdString(*site.uninstaller));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        // Closed before the script is run, because Linux refuses to execute a file that is still
        // open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Confirms, then waits until the program quits or shows why it stays.
    SeenBox confirm_and_wait(AboutPage& about, std::function<void(QMessageBox*)> answer_outcome = press_ok) {
        SeenBox question, outcome;
        on_next_box(&question, [&outcome, answer_outcome](QMessageBox* box) {
            on_next_box(&outcome, answer_outcome);
            press_yes(box);
        });
        about._uninstall_app();
        // _uninstall_app returns while the script may still be running, so this processes events
        // until the log gains an entry or a box fills in the title, for at most ten seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !log.empty() || !outcome.title.isEmpty(); }, 10000));
        return outcome;
    }
};

TEST_F(AboutPageWaitedUninstall, QuitsOnlyOnceThePackageIsGone) {
    // The script deletes itself to play a removed package, and the sleep leaves time to see the
    // busy state first.
    write_uninstaller(QStringLiteral("sleep 0.2; rm -f \"$0\"; exit 0"));
    auto about = page();
    auto* button = about->findChild<QPushButton*>("uninstall_button");
    SeenBox question;
    on_next_box(&question, press_yes);
    about->_uninstall_app();
    // Busy while the uninstaller runs; a second click starts nothing.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("正在卸载…"));
    // No answer is registered for this call, so a second question would block the test here.
    about->_uninstall_app();
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.empty(); }, 10000));
    // No start entry appears, since this path does not go through the fake launcher.
    EXPECT_EQ(log, (std::vector<std::string>{"quit"}));
}

TEST_F(AboutPageWaitedUninstall, EachFailureIsShownAndTheProgramStays) {
    // The bodies end in different ways: success with the file still there, exit codes that have
    // their own message, a code shown as a number with the script's output after a blank line, and
    // death by a signal.
    const struct {
        const char* body;
        const char* shown;
    } cases[] = {
        {"exit 0", "仍然安装"},  // reports success, yet the package is still there
        {"echo 'pkexec is not installed' >&2; exit 3", "未安装 pkexec"},
        {"exit 4", "身份验证被取消或未通过"},
        {"echo 'E: Unable to locate package quiva'; exit 1", "（退出码 1），QUIVA 未被卸载。\n\nE: Unable to locate package quiva"},
        {"kill -9 $$", "异常结束"},
    };
    for (const auto& c : cases) {
        log.clear();
        write_uninstaller(QString::fromUtf8(c.body));
        auto about = page();
        const SeenBox outcome = confirm_and_wait(*about);
        EXPECT_EQ(outcome.title, QStringLiteral("卸载失败")) << c.body;
        EXPECT_TRUE(outcome.text.contains(QString::fromUtf8(c.shown))) << outcome.text.toStdString();
        EXPECT_TRUE(outcome.text.contains(QStringLiteral("未被卸载")));
        EXPECT_TRUE(log.empty()) << c.body;
        auto* button = about->findChild<QPushButton*>("uninstall_button");
        // The button must be usable again after a failure, or the user could not retry from this
        // page.
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->text(), QStringLiteral("卸载 QUIVA"));
    }
}

TEST_F(AboutPageWaitedUninstall, ABusyPackageManagerCanBeRetried) {
    // Busy on the first run, removed on the second.
    write_uninstaller(QStringLiteral("if [ -e \"$0.tried\" ]; then rm -f \"$0\"; exit 0; fi\n"
                                     "touch \"$0.tried\"; exit 5"));
    auto about = page();
    // Returns after Retry is clicked; the second run then finds the marker file, deletes the
    // script and exits with 0, so the quit is awaited separately.
    const SeenBox busy = confirm_and_wait(*about, [](QMessageBox* box) { box->button(QMessageBox::Retry)->click(); });
    EXPECT_TRUE(busy.text.contains(QStringLiteral("重试"))) << busy.text.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.empty(); }, 10000));
    EXPECT_EQ(log, (std::vector<std::string>{"quit"}));
}

// pkexec refuses a caller whose parent has gone: the uninstaller must be our
// own child, in our own session.
TEST_F(AboutPageWaitedUninstall, TheUninstallerIsAChildOfTheProgram) {
    const QString facts = temp.filePath("facts");
    // Field 6 of /proc/$$/stat is the session id and PPID is the parent, so the file holds a line
    // such as "4242 4200". Exit code 4 makes the page show a box, which ends the wait after the
    // file is written.
    write_uninstaller(QStringLiteral("echo \"$PPID $(cut -d' ' -f6 /proc/$$/stat)\" > '%1'; exit 4").arg(facts));
    auto about = page();
    confirm_and_wait(*about);
    QFile file(facts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(),
              QStringLiteral("%1 %2").arg(QCoreApplication::applicationPid()).arg(getsid(0)));
}

// Runs the body with `folder` as the working directory.
void in_folder(const QString& folder, const std::function<void()>& body) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    // A failed ASSERT inside body returns from the lambda alone, so the old folder is still
    // restored.
    body();
    QDir::setCurrent(before);
}

QStringList texts_of(const AboutPage& page) {
    QStringList texts;
    for (const char* name : {"about_product_name", "about_subtitle", "about_version"}) {
        auto* label = page.findChild<QLabel*>(name);
        // A placeholder keeps a missing label visible as a difference instead of dereferencing
        // null.
        texts << (label ? label->text() : QStringLiteral("(missing)"));
    }
    return texts;
}

TEST(AboutPage, LogoComesFromTheWorkingDirectoryAndItsAbsenceChangesNothingElse) {
    QTemporaryDir with_logo, without_logo;
    ASSERT_TRUE(with_logo.isValid() && without_logo.isValid());
    ASSERT_TRUE(QDir(with_logo.path()).mkdir("image"));
    QImage logo(160, 100, QImage::Format_ARGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(with_logo.filePath("image/4.png")));

    QStringList shown_with, shown_without;
    in_folder(with_logo.path(), [&] {
        AboutPage page;
        auto* label = page.findChild<QLabel*>("about_logo");
        ASSERT_NE(label, nullptr);
        // The 160 x 100 image is halved, keeping its proportions.
        EXPECT_EQ(label->pixmap().size(), QSize(80, 50));
        shown_with = texts_of(page);
    });
    in_folder(without_logo.path(), [&] {
        AboutPage page;
        EXPECT_EQ(page.findChild<QLabel*>("about_logo"), nullptr);
        shown_without = texts_of(page);
    });
    EXPECT_EQ(shown_with, shown_without);
    EXPECT_EQ(shown_without, (QStringList{"QUIVA", "TAMBO工坊系统工具箱", "Version 3.0.0 (Qt 6 Edition)"}));
}

TEST(AboutPage, WebLinkTakesAnHttpAddressFromTheSettingOnly) {
    const struct {
        const char* setting;
        bool taken;
    } cases[] = {
        {"https://maker.test/quiva", true},
        {"http://maker.test/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://maker.test/\"><b>x</b>", false},
    };
    for (const auto& c : cases) {
        qputenv("QUIVA_WEB_URL", c.setting);
        AboutPage page;
        auto* link = page.findChild<QLabel*>("about_web_link");
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->openExternalLinks());
        // Taken means that the exact setting appears as the link target. The last case would end
        // the href attribute early and add bold text, which the next check also looks for.
        EXPECT_EQ(link->text().contains(QStringLiteral("href=\"%1\"").arg(c.setting)), c.taken) << c.setting;
        EXPECT_FALSE(link->text().contains("<b>"));
    }
    // The environment belongs to the whole process, so a leftover value would reach later tests.
    qunsetenv("QUIVA_WEB_URL");
}

}  // namespace
