/*
 * Drives the network page with a real monitor whose ping command is replaced by small shell
 * scripts, and reads the results from its labels, chart and message boxes. A refresh cycle fills
 * the speed cards at once, lets the probe run in the background, and then sets latency, grade and
 * chart sample before the refreshed signal is counted. Results arrive through the event loop, so
 * the tests must keep it turning with wait_for. The button's probe takes a separate path that ends
 * in a message box.
 */
#include "support/blank_system_stats.h"
#include "app/network/network_page_view.h"
#include "engines/network/network_monitor.h"
#include "widgets/network_chart_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include <signal.h>

using quiva::CommandLine;
using quiva::NetworkMonitor;

namespace {

// Network figures are not what these tests look at: every reading is zero.
using ZeroStats = BlankSystemStats;

// A monitor whose probe runs `script` in sh instead of ping.
std::shared_ptr<NetworkMonitor> monitor_probing_with(const std::string& script) {
    // The script is captured by value because the monitor keeps the callback after this function
    // has returned. The string passed to the callback is ignored, so no outside host is contacted.
    return std::make_shared<NetworkMonitor>(std::make_shared<ZeroStats>(), quiva::default_process_runner(),
                                            [script](const std::string&) {
                                                return CommandLine{"sh", {"-c", script}, {}};
                                            });
}

// Polls the condition while handling events, so timers fire and probe results reach the page. The
// condition is tested before the time, and false means the limit passed. With a condition that is
// always false it serves as a fixed pause that keeps the event loop alive.
bool wait_for(const std::function<bool()>& done, int limit_ms = 8000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QString text(QLabel* label) { return label->text(); }

}  // namespace

TEST(NetworkGrade, ThresholdsInBytesPerSecond) {
    // Each limit appears together with the value one byte below it, which shows that a limit
    // belongs to the better grade. For example 13107200, or 12.5 MiB/s, is S and 13107199 is A.
    // Zero and negative rates get the dash when there is no upload either.
    const struct {
        double download;
        const char* grade;
        const char* text;
        const char* color;
    } cases[] = {
        {13107200, "S", "网速极快", "#00ff41"}, {13107199, "A", "网速很快", "#00cc33"},
        {6553600, "A", "网速很快", "#00cc33"},  {6553599, "B", "网速良好", "#88ff00"},
        {2621440, "B", "网速良好", "#88ff00"},  {2621439, "C", "网速一般", "#ffaa00"},
        {1310720, "C", "网速一般", "#ffaa00"},  {1310719, "D", "网速较慢", "#ff8800"},
        {655360, "D", "网速较慢", "#ff8800"},   {655359, "E", "网速很慢", "#ff4400"},
        {1, "E", "网速很慢", "#ff4400"},        {0, "-", "暂无网络流量", "#8a8a8a"},
        {-5000, "-", "暂无网络流量", "#8a8a8a"},
    };
    for (const auto& c : cases) {
        const NetworkScore s = NetworkPage::_calculate_network_score(0, c.download);
        EXPECT_EQ(s.grade, QString::fromUtf8(c.grade)) << c.download;
        EXPECT_EQ(s.text, QString::fromUtf8(c.text)) << c.download;
        EXPECT_EQ(s.color, QString::fromUtf8(c.color)) << c.download;
    }
    // The upload plays no part, except that some traffic is there to grade.
    EXPECT_EQ(NetworkPage::_calculate_network_score(1e12, 0).grade, "E");
    EXPECT_EQ(NetworkPage::_calculate_network_score(1e12, 13107200).grade, "S");
}

TEST(NetworkPageView, FirstTextsAndNullMonitorKeepsThem) {
    NetworkPage page(nullptr);
    ASSERT_EQ(page.network_cards.size(), 3);
    for (const char* key : {"upload", "download", "ping"}) EXPECT_EQ(text(page.network_cards[key]), "--") << key;
    EXPECT_EQ(text(page.network_score_label), "-");
    EXPECT_EQ(text(page.network_score_text), "正在检测...");
    ASSERT_NE(page.chart_widget, nullptr);

    // Without a monitor both calls must do nothing: no card changes, no chart sample is stored and
    // no message box opens.
    page._start_network_monitor();
    page._test_ping();
    QApplication::processEvents();
    EXPECT_EQ(text(page.network_cards["upload"]), "--");
    EXPECT_TRUE(page.chart_widget->upload_data.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    auto* button = page.findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "◆ 测试延迟");
    EXPECT_EQ(button->width(), 150);
}

TEST(NetworkPageView, EventLoopKeepsTurningWhileASlowProbeRuns) {
    // The reply line comes only after 1.5 s, which leaves time to look at the page while the probe
    // is still running.
    auto monitor = monitor_probing_with("sleep 1.5; echo '64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=7.30 ms'");
    NetworkPage page(monitor);
    page.show();
    int ticks = 0;
    QTimer ticker;
    // The ticker counts only when the event loop runs. If the page waited for the probe in this
    // thread, the count would stay near zero.
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { ++ticks; });
    ticker.start(20);

    QElapsedTimer clock;
    clock.start();
    page._start_network_monitor();
    // The refresh returned at once: speed cards filled, the probe still running.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_TRUE(monitor->running);
    EXPECT_EQ(text(page.network_cards["upload"]), "0.0 B/s");
    EXPECT_EQ(text(page.network_cards["download"]), "0.0 B/s");
    EXPECT_EQ(text(page.network_cards["ping"]), "--");
    // The chart gets its sample at the end of the cycle, so it must still be empty while the probe
    // runs.
    EXPECT_TRUE(page.chart_widget->upload_data.isEmpty());

    ASSERT_TRUE(wait_for([&] { return text(page.network_cards["ping"]) != "--"; }));
    // Slightly less than the 1500 ms of the sleep, to allow for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_GT(ticks, 30);  // ~75 ticks of 20 ms fit in the probe's 1.5 s
    // The cycle finished in order: latency, grade, chart sample.
    EXPECT_EQ(text(page.network_cards["ping"]), "7 ms");
    // All readings are zero, so the finished cycle shows the dash again, but the text beside it
    // changes from the waiting message to the one for no traffic.
    EXPECT_EQ(text(page.network_score_label), "-");
    EXPECT_EQ(text(page.network_score_text), "暂无网络流量");
    EXPECT_EQ(page.chart_widget->upload_data.size(), 1);
}

TEST(NetworkPageView, ChainRefreshesAgainAfterASecondAndStopsWithTheMonitor) {
    // The reply uses a localised word in place of "time", and the latency must still be found in
    // it.
    auto monitor = monitor_probing_with("printf '时间=0ms'");
    NetworkPage page(monitor);
    page.show();
    // The spy must be in place before the monitor starts, or the first cycle could go uncounted.
    QSignalSpy refreshed(&page, &NetworkPage::refreshed);
    QElapsedTimer clock;
    clock.start();
    page._start_network_monitor();
    ASSERT_TRUE(wait_for([&] { return refreshed.count() >= 2; }));
    EXPECT_GE(clock.elapsed(), 1000);  // the next cycle waits 1000 ms after the last ended
    // A whole 0 in the reply is shown as it is, unlike a fraction such as 0.049, which is shown as
    // <1 ms.
    EXPECT_EQ(text(page.network_cards["ping"]), "0 ms");  // 0 counts as success
    EXPECT_EQ(page.chart_widget->upload_data.size(), 2);

    monitor->stop_monitor();
    const int count = refreshed.count();
    // Long enough for two more cycles if the chain had not stopped. The result is ignored because
    // this wait always times out.
    wait_for([] { return false; }, 2500);
    EXPECT_LE(refreshed.count(), count + 1);  // a cycle under way may finish; none follows
}

TEST(NetworkPageView, LatencyCardReadsFailureAndSubMillisecondReplies) {
    // The first script prints a valid time but exits with 1, so the exit status outweighs the
    // output. The other two show that fractions are cut to whole milliseconds, with anything
    // between 0 and 1 shown as <1 ms.
    const struct {
        const char* script;
        const char* shown;
    } cases[] = {
        {"echo 'time=5ms'; exit 1", "-- ms"},
        {"echo '64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.049 ms'", "<1 ms"},
        {"echo '64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=1.049 ms'", "1 ms"},
    };
    for (const auto& c : cases) {
        auto monitor = monitor_probing_with(c.script);
        NetworkPage page(monitor);
        page.show();
        page._start_network_monitor();
        // The card starts with "--" and a failed probe writes "-- ms", so any change of text means
        // the probe has answered, whether well or badly.
        ASSERT_TRUE(wait_for([&] { return text(page.network_cards["ping"]) != "--"; }));
        EXPECT_EQ(text(page.network_cards["ping"]), c.shown) << c.script;
        monitor->stop_monitor();
    }
}

// Probes are counted by the lines the stand-in for ping appends to a file.
TEST(NetworkPageView, ProbesOnlyWhileThePageIsVisibleAndAtOnceWhenShown) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString count_file = temp.filePath("probes");
    auto monitor = monitor_probing_with("echo probe >> '" + count_file.toStdString() + "'; echo 'time=3 ms'");
    auto probes = [&] {
        QFile file(count_file);
        // The file does not exist until the first probe has run, so failing to open it counts as
        // zero probes.
        return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
    };
    QStackedWidget stack;
    auto* other_page = new QWidget;
    auto* page = new NetworkPage(monitor);
    // The first widget added becomes the current one, so the network page starts out hidden. The
    // stack takes ownership of both pages and deletes them.
    stack.addWidget(other_page);
    stack.addWidget(page);
    stack.show();
    QSignalSpy refreshed(page, &NetworkPage::refreshed);

    page->_start_network_monitor();
    ASSERT_TRUE(wait_for([&] { return refreshed.count() >= 3; }));
    EXPECT_EQ(probes(), 0);  // the cycle runs on (speeds, chart) without probing
    EXPECT_EQ(page->chart_widget->upload_data.size(), refreshed.count());
    EXPECT_EQ(text(page->network_cards["ping"]), "--");

    QElapsedTimer clock;
    clock.start();
    stack.setCurrentWidget(page);
    ASSERT_TRUE(wait_for([&] { return text(page->network_cards["ping"]) == "3 ms"; }));
    // Cycles are 1000 ms apart, so an answer within 900 ms points to a probe started by showing
    // the page.
    EXPECT_LT(clock.elapsed(), 900);  // shown: the first probe does not wait for the next cycle
    wait_for([] { return false; }, 2500);
    const int while_shown = probes();
    // One probe on showing and about one a second over the 2.5 s pause give roughly three or four.
    // The upper bound catches a second chain of cycles running beside the first.
    EXPECT_GE(while_shown, 3);
    EXPECT_LE(while_shown, 5);

    stack.setCurrentWidget(other_page);
    wait_for([] { return false; }, 300);  // one probe under way may finish
    const int after_hiding = probes();
    wait_for([] { return false; }, 2500);
    EXPECT_EQ(probes(), after_hiding);
    // At most the probe that was already running when the page was hidden may be added to the
    // earlier count.
    EXPECT_LE(after_hiding, while_shown + 1);
    monitor->stop_monitor();
}

TEST(NetworkPageView, ButtonProbeAnswersInAMessageBoxAndLeavesTheCard) {
    const struct {
        std::string script;
        QString box_text;
        QMessageBox::Icon icon;
    } cases[] = {
        {"echo 'Reply from 127.0.0.1: bytes=32 time=12ms TTL=128'", "当前延迟: 12 ms", QMessageBox::Information},
        {"exit 2", "测试失败，请检查网络连接", QMessageBox::Warning},
    };
    for (const auto& c : cases) {
        NetworkPage page(monitor_probing_with(c.script));
        QString seen_title, seen_text;
        QMessageBox::Icon seen_icon = QMessageBox::NoIcon;
        QTimer closer;
        // The box needs an answer, so a timer looks for it every 20 ms, copies its contents and
        // accepts it. Timers also fire inside a dialog's own event loop, so this works even if the
        // box blocks its caller.
        QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen_title = box->windowTitle();
                seen_text = box->text();
                seen_icon = box->icon();
                box->accept();
            }
        });
        closer.start(20);
        page._test_ping();
        // Text is copied only from a box that was found, so a non-empty text shows that it
        // appeared.
        ASSERT_TRUE(wait_for([&] { return !seen_text.isEmpty(); }));
        EXPECT_EQ(seen_title, "延迟测试");
        EXPECT_EQ(seen_text, c.box_text);
        EXPECT_EQ(seen_icon, c.icon);
        // No monitoring cycle was started here, so a changed card could only come from the
        // button's probe.
        EXPECT_EQ(text(page.network_cards["ping"]), "--");
    }
}

TEST(NetworkPageView, ButtonStartsNoSecondProbeWhileOneRuns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string runs = dir.filePath("runs").toStdString();
    // The half second of sleep keeps the first probe running while the test tries to start others.
    // Each script that runs adds a line to the file.
    NetworkPage page(monitor_probing_with("echo run >> '" + runs + "'; sleep 0.5; echo 'time=12ms'"));
    int boxes = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->accept();
        }
    });
    closer.start(20);
    page._test_ping();
    EXPECT_FALSE(page.ping_button->isEnabled());
    // The direct call goes past the disabled button and so tests the guard in the method itself.
    // The click after it tests the button, as Qt ignores click() on a disabled one.
    page._test_ping();
    page.ping_button->click();
    ASSERT_TRUE(wait_for([&] { return boxes > 0; }));
    EXPECT_TRUE(page.ping_button->isEnabled());
    wait_for([] { return false; }, 1000);  // time enough for a second probe to answer
    // The boxes show how many answers were reported and the file how many scripts ran. Both are
    // needed, since a second probe could run without opening a box.
    EXPECT_EQ(boxes, 1);
    QFile file(QString::fromStdString(runs));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "run\n");

    page._test_ping();  // once it has answered, the button probes again
    ASSERT_TRUE(wait_for([&] { return boxes == 2; }));
}

TEST(NetworkPageView, HangingProbeIsAbandonedAfterFiveSeconds) {
    // With exec the shell becomes the sleep itself, so there is a single process to end.
    auto monitor = monitor_probing_with("exec sleep 60");
    NetworkPage page(monitor);
    page.show();
    QElapsedTimer clock;
    clock.start();
    page._start_network_monitor();
    // The limit is raised above the 8 s default to leave a margin beyond the five seconds the
    // probe may take.
    ASSERT_TRUE(wait_for([&] { return text(page.network_cards["ping"]) != "--"; }, 9000));
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_EQ(text(page.network_cards["ping"]), "-- ms");
}

TEST(NetworkPageView, ClosingThePageEndsAProbeUnderWay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pid_file = dir.filePath("pid");
    // The shell writes its pid and then turns into sleep under the same pid, so the file names the
    // process that must end. The test keeps no reference to the monitor, which leaves its lifetime
    // to the page.
    auto page = std::make_unique<NetworkPage>(monitor_probing_with("echo $$ > '" + pid_file.toStdString() + "'; exec sleep 60"));
    page->_test_ping();
    int pid = 0;
    ASSERT_TRUE(wait_for([&] {
        QFile file(pid_file);
        // The redirection creates the file before the pid is written. An empty read converts to 0,
        // and the wait goes on.
        if (file.open(QIODevice::ReadOnly)) pid = file.readAll().trimmed().toInt();
        return pid > 0;
    }));
    page.reset();
    // A killed process that nobody has reaped still answers signal 0, so this succeeds only after
    // the reaping too.
    EXPECT_TRUE(wait_for([&] { return ::kill(pid, 0) != 0; }, 3000));  // killed and reaped, not left for a minute
}
