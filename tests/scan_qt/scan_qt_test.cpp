/*
 * Runs the Qt facade over fake listings, and once over a real folder, and records what its
 * callbacks deliver. A factory makes one ScanWorker per scan; reports from the worker's thread
 * reach the callbacks through the GUI thread's event loop, which the tests keep turning with QTRY
 * macros or qWait. Stopping only asks: the worker stays current until its threads end, and the
 * cancel still arrives as an error. The last test drives a ScanWorker without the facade.
 */
#include "app/disk/disk_scanner_qt.h"
#include "app/disk/scan_worker.h"
#include "../scan/scan_test_support.h"
#include "engines/scan/scan_supervisor.h"
#include "support/held_listing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>

using namespace scan_test;

namespace {

// Collects what one scan reports. The callbacks capture this object's address, so it must neither
// move nor go away while its scan can still report.
struct Recorded {
    std::vector<std::pair<int, QString>> progress;
    std::vector<std::shared_ptr<quiva::FileInfo>> results;
    std::vector<QString> errors;
    // Sticky: the callbacks combine into it with |=, so a single delivery on another thread is
    // remembered to the end of the test.
    bool off_gui_thread = false;

    DiskScannerQt::ProgressCallback on_progress() {
        return [this](int p, const QString& m, double) {
            off_gui_thread |= QThread::currentThread() != qApp->thread();
            progress.emplace_back(p, m);
        };
    }
    DiskScannerQt::ResultCallback on_result() {
        return [this](std::shared_ptr<quiva::FileInfo> t) {
            off_gui_thread |= QThread::currentThread() != qApp->thread();
            results.push_back(std::move(t));
        };
    }
    DiskScannerQt::ErrorCallback on_error() {
        return [this](const QString& m) {
            off_gui_thread |= QThread::currentThread() != qApp->thread();
            errors.push_back(m);
        };
    }
    bool ended() const { return !results.empty() || !errors.empty(); }
};

// A complete scan of this tree totals 15: f with 10 directly in /r, and g with 5 in /r/a.
std::shared_ptr<FakeListing> small_listing() {
    auto fake = std::make_shared<FakeListing>();
    fake->dirs["/r"] = {{"a", true, 0}, {"f", false, 10}};
    fake->dirs["/r/a"] = {{"g", false, 5}};
    return fake;
}

// Lists slowly and never ends by itself.
std::shared_ptr<FakeListing> endless_listing() {
    auto fake = std::make_shared<FakeListing>();
    fake->delay_per_entry = std::chrono::milliseconds(5);
    // Any path is answered with two more folders, so the tree doubles at each level and a scan of
    // it can end only by being stopped.
    fake->generated = [](const std::string&) {
        return std::vector<FakeListing::Entry>{{"a", true, 0}, {"b", true, 0}, {"f", false, 1}};
    };
    return fake;
}

// The root has eight folders whose listings each hang for `hang` whatever
// stops are asked for, like a listing stuck in the kernel.
std::shared_ptr<FakeListing> stuck_listing(std::chrono::milliseconds hang) {
    auto fake = std::make_shared<FakeListing>();
    fake->generated = [hang](const std::string& path) {
        if (path == "/r") {
            std::vector<FakeListing::Entry> dirs;
            // Eight folders are twice the four workers factory_for uses by default, enough to
            // occupy each of them with a hanging listing.
            for (int i = 0; i < 8; ++i) dirs.push_back({"d" + std::to_string(i), true, 0});
            return dirs;
        }
        std::this_thread::sleep_for(hang);
        return std::vector<FakeListing::Entry>{};
    };
    return fake;
}

DiskScannerQt::WorkerFactory factory_for(std::shared_ptr<FakeListing> listing, int workers = 4) {
    // Captures by value, so the factory stays usable after this function returns; the workers it
    // makes share one listing.
    return [listing, workers](const std::string& path) {
        return new ScanWorker(path, workers, options_with(listing));
    };
}

}  // namespace

TEST(DiskScannerQt, ScanDeliversReportsAndTreeOnTheGuiThread) {
    DiskScannerQt scanner(factory_for(small_listing(), 3));
    EXPECT_FALSE(scanner.is_running());
    EXPECT_EQ(scanner.worker, nullptr);
    Recorded rec;
    scanner.scan("/r", rec.on_progress(), rec.on_result(), rec.on_error());
    ASSERT_NE(scanner.worker, nullptr);
    EXPECT_EQ(scanner.worker->path, "/r");
    EXPECT_EQ(scanner.worker->max_workers, 3);
    // Turns the event loop while waiting. A blocking wait here would keep the queued reports from
    // being delivered and the test would time out.
    QTRY_VERIFY_WITH_TIMEOUT(rec.ended(), 10000);
    EXPECT_FALSE(rec.off_gui_thread);
    ASSERT_EQ(rec.results.size(), 1u);
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_EQ(rec.results[0]->size, 15u);
    ASSERT_GE(rec.progress.size(), 5u);
    EXPECT_EQ(rec.progress.front(), std::make_pair(0, QString("开始扫描 (使用3线程)...")));
    EXPECT_EQ(rec.progress.back(), std::make_pair(100, QString("扫描完成")));

    // A finished worker stays until the next scan; stop() leaves it.
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.is_running(), 5000);
    ScanWorker* finished = scanner.worker;
    scanner.stop();
    EXPECT_EQ(scanner.worker, finished);

    // Absent callbacks are fine.
    scanner.scan("/r");
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.is_running(), 10000);
}

TEST(DiskScannerQt, StopCancelsAndTheCancelStillReachesTheCallbacks) {
    DiskScannerQt scanner(factory_for(endless_listing()));
    Recorded rec;
    scanner.scan("/r", rec.on_progress(), rec.on_result(), rec.on_error());
    QTRY_VERIFY_WITH_TIMEOUT(!rec.progress.empty(), 5000);
    EXPECT_TRUE(scanner.is_running());
    ScanWorker* running = scanner.worker;
    scanner.stop();
    EXPECT_EQ(scanner.worker, running);  // it stays current until its threads have ended
    QTRY_VERIFY_WITH_TIMEOUT(!rec.errors.empty(), 5000);
    EXPECT_EQ(rec.errors, std::vector<QString>{"扫描已取消"});
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.is_running(), 5000);
    // Leaves time for a late result to arrive, so that the empty list below means that none was
    // sent.
    QTest::qWait(50);
    EXPECT_TRUE(rec.results.empty());
}

TEST(DiskScannerQt, NewScanStopsTheRunningOneWhoseCancelGoesToItsOwnCallbacks) {
    auto slow = endless_listing();
    auto quick = small_listing();
    int made = 0;
    DiskScannerQt scanner([&](const std::string& path) {
        // The first worker made gets the endless listing and later ones the small tree, so the
        // second scan can finish only if it does not wait for the first to complete by itself.
        return new ScanWorker(path, 4, options_with(made++ == 0 ? slow : quick));
    });
    Recorded first, second;
    scanner.scan("/r", first.on_progress(), first.on_result(), first.on_error());
    QTRY_VERIFY_WITH_TIMEOUT(!first.progress.empty(), 5000);
    scanner.scan("/r", second.on_progress(), second.on_result(), second.on_error());
    QTRY_VERIFY_WITH_TIMEOUT(second.ended() && first.ended(), 10000);
    EXPECT_EQ(first.errors, std::vector<QString>{"扫描已取消"});
    EXPECT_TRUE(first.results.empty());
    ASSERT_EQ(second.results.size(), 1u);
    EXPECT_EQ(second.results[0]->size, 15u);
    EXPECT_TRUE(second.errors.empty());
}

TEST(DiskScannerQt, AStopOnAFolderThatHangsReturnsAtOnceSaysSoAndEndsWhenTheFolderReturns) {
    // The listing of /r/a does not return until release() is called, which lets the test look at
    // the state between the stop and the real end of the scan.
    auto held = std::make_shared<HeldListing>(small_listing(), "/r/a");
    DiskScannerQt scanner([held](const std::string& path) {
        auto options = options_with(held);
        // With no minimum wait, the line about waiting on a folder is due as soon as the stop
        // finds one still busy.
        options.waiting_after = std::chrono::milliseconds(0);
        return new ScanWorker(path, 2, std::move(options));
    });
    Recorded rec;
    scanner.scan("/r", rec.on_progress(), rec.on_result(), rec.on_error());
    held->wait_entered();
    // A QPointer turns null if its object is deleted, so the comparison at the end never uses a
    // dangling address.
    QPointer<ScanWorker> stopped = scanner.worker;
    scanner.stop();  // returns while the folder still holds a listing thread
    const QString waiting = QString::fromUtf8(quiva::kWaitingOnFolderLine);
    // Reports keep arriving on the GUI thread, so its event loop runs meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(!rec.progress.empty() && rec.progress.back().second == waiting, 10000);
    EXPECT_TRUE(scanner.is_running());
    EXPECT_TRUE(rec.errors.empty());

    held->release();
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.is_running(), 10000);
    // The thread may have ended with its last report still queued; this delivers it before the
    // checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.errors, std::vector<QString>{"扫描已取消"});
    EXPECT_TRUE(rec.results.empty());
    EXPECT_FALSE(rec.off_gui_thread);
    EXPECT_EQ(scanner.worker, stopped.data());
}

TEST(DiskScannerQt, DestroyingTheFacadeDuringAScanIsPromptAndClean) {
    for (bool stuck : {false, true}) {
        auto listing = stuck ? stuck_listing(std::chrono::milliseconds(1500)) : endless_listing();
        auto* scanner = new DiskScannerQt(factory_for(listing));
        Recorded rec;
        scanner->scan("/r", rec.on_progress(), rec.on_result(), rec.on_error());
        // Lets the scan get under way, so that the deletion meets busy listing threads and not a
        // worker that has yet to start.
        QTest::qWait(200);
        QElapsedTimer timer;
        timer.start();
        delete scanner;
        // A stuck listing sleeps its 1500 ms whatever is asked of it, so that round gets a wider
        // limit than the endless one, which pauses just 5 ms per entry.
        EXPECT_LT(timer.elapsed(), stuck ? 4000 : 1500) << stuck;
        QTest::qWait(20);  // nothing left to deliver to a gone facade
        EXPECT_TRUE(rec.results.empty());
    }
}

TEST(DiskScannerQt, DefaultWorkerScansTheRealFileSystem) {
    TempDir tmp;
    std::ofstream(tmp.path + "/x", std::ios::binary) << std::string(1234, 'x');
    DiskScannerQt scanner;
    Recorded rec;
    scanner.scan(tmp.path, rec.on_progress(), rec.on_result(), rec.on_error());
    QTRY_VERIFY_WITH_TIMEOUT(rec.ended(), 10000);
    ASSERT_EQ(rec.results.size(), 1u);
    EXPECT_EQ(rec.results[0]->size, 1234u);
    EXPECT_EQ(rec.results[0]->children.at(0)->path(), tmp.path + "/x");
}

TEST(ScanWorker, RunEmitsTheEndingOnceAndStopIsSticky) {
    ScanWorker worker("/r", 2, options_with(small_listing()));
    // Lives in the test's thread, so signals emitted on the worker's thread are queued to it and
    // the lambdas touch these locals without a race.
    QObject context;
    std::vector<QString> messages;
    int results = 0;
    QObject::connect(&worker, &ScanWorker::progress_signal, &context,
                     [&](int, const QString& m, double) { messages.push_back(m); });
    QObject::connect(&worker, &ScanWorker::result_signal, &context, [&](std::shared_ptr<quiva::FileInfo> t) {
        // A null tree would not be counted, so reaching 1 also shows that the result carried a
        // tree.
        results += t ? 1 : 0;
    });
    EXPECT_FALSE(worker._is_timeout());
    EXPECT_EQ(worker._calculate_eta(50), 0.0);
    worker.start();
    // QThread::wait blocks without running the event loop; the queued signals are delivered by the
    // calls after it.
    ASSERT_TRUE(worker.wait(10000));
    QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(results, 1, 2000);
    EXPECT_EQ(messages.back(), "扫描完成");

    ScanWorker stopped("/r", 2, options_with(small_listing()));
    QString error;
    QObject::connect(&stopped, &ScanWorker::error_signal, &context, [&](const QString& m) { error = m; });
    // Stopped before it is started: run() must keep the request and not reset it, so the scan ends
    // as cancelled though its listing could finish.
    stopped.stop();
    EXPECT_TRUE(stopped._is_stopped());
    stopped.start();
    ASSERT_TRUE(stopped.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(error, QString("扫描已取消"), 2000);
}
