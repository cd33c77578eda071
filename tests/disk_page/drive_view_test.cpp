/*
 * Runs the real window over FakeDiskStats to check the drive cards, the usage bar of an opened
 * drive, the animated switch between cards and browser, and the status text. A test fills the
 * fake, builds the window and calls page(), which spins the event loop until the page exists.
 * Later results come from workers, so they are waited for rather than read at once. The fake is
 * shared with those workers: once a window exists, the tests take its lock before touching it.
 */
#include "disk_page_support.h"

#include "widgets/battery_drive_widget.h"
#include "widgets/segmented_progress_bar.h"
#include "widgets/theme.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QStackedWidget>

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t GiB = 1073741824ULL;

TEST(DiskDriveView, OneCardPerReadyDriveInPartitionOrder) {
    auto stats = std::make_shared<FakeDiskStats>();
    stats->add_drive("/", usage_of(100 * GiB, 10 * GiB, 90.0));
    // Has no usage entry, so disk_usage() answers with a Failure. It stands between the two ready
    // drives, so a card drawn for it would upset both the count and index 1 below.
    stats->partitions.push_back({"/media/not-ready", "/media/not-ready", "vfat", "rw"});
    stats->add_drive("/media/someone/A long removable volume", usage_of(8 * GiB, 6 * GiB, 25.0));
    DiskWindow window(stats);
    DiskPageView& page = window.page();

    ASSERT_TRUE(window.wait_for_cards(2));
    EXPECT_EQ(page.drive_cards().cards()[0]->drive, QByteArray("/"));
    EXPECT_EQ(page.drive_cards().cards()[1]->drive, QByteArray("/media/someone/A long removable volume"));
    EXPECT_FALSE(page.browser_shown());
    EXPECT_FALSE(page.model().drive().has_value());
    // Cards then one stretch.
    EXPECT_EQ(page.drive_cards().row_items(), 3);
    EXPECT_TRUE(page.drive_cards().row_ends_in_stretch());
    {
        std::lock_guard guard(stats->lock);
        EXPECT_FALSE(stats->asked_on_gui_thread);
    }

    // Pressing a card, with any button, opens the browser for that drive.
    window.show();
    QTest::mouseClick(page.drive_cards().cards()[1], Qt::RightButton);
    EXPECT_EQ(*page.model().drive(), "/media/someone/A long removable volume");
    // A drive just opened starts at its own root, so folder and drive are the same path.
    EXPECT_EQ(*page.model().folder(), *page.model().drive());
    EXPECT_TRUE(page.browser_shown());
}

TEST(DiskDriveView, FillBarTakesTheWholePercentAndItsColourReadOffTheGuiThread) {
    auto stats = std::make_shared<FakeDiskStats>();
    // Pushed by hand instead of through add_drive(), which for "/" would also file the usage under
    // "//". With only the key "/" present, a query spelled "//" fails and the bar misses its
    // value.
    stats->partitions.push_back({"/", "/", "ext4", "rw"});
    DiskWindow window(stats);
    DiskPageView& page = window.page();
    auto set_usage = [&](std::optional<quiva::DiskUsage> usage) {
        std::lock_guard guard(stats->lock);
        // Clearing first lets nullopt mean "no entry", which makes the query fail.
        stats->usage.clear();
        if (usage) stats->usage["/"] = *usage;
    };
    // Each pair straddles a colour limit. The percent is cut, not rounded: 90.9 gives 90 and stays
    // amber, 91.0 gives 91 and turns red; 70.9 gives 70 and stays green, 71.0 turns amber.
    const struct {
        double percent;
        int value;
        const char* color;
    } cases[] = {{90.9, 90, "#ffaa00"}, {91.0, 91, "#ff3333"}, {70.9, 70, "#00ff41"}, {71.0, 71, "#ffaa00"}};
    for (const auto& c : cases) {
        set_usage(usage_of(100 * GiB, 50 * GiB, c.percent));
        page.show_drives();
        page.open_drive("/");
        // No two neighbouring cases share a value, so the bar left by the round before cannot
        // satisfy this wait.
        ASSERT_TRUE(wait_until([&] { return page.browser().space_bar().value == c.value; })) << c.percent;
        EXPECT_EQ(page.browser().space_bar().bar_color, QColor(c.color)) << c.percent;
    }
    // The usage is read for the drive's root, with one separator.
    {
        std::lock_guard guard(stats->lock);
        EXPECT_EQ(stats->queried.back(), "/");
    }
    ASSERT_TRUE(page.model().drive_free());
    // The percent was 71.0 in the last round, while 50 of 100 GiB are free: the free space is
    // taken from the usage itself and not worked out from the percent.
    EXPECT_EQ(*page.model().drive_free(), 50 * GiB);

    // Unreadable usage: the bar drops to 0 and the free space is unknown.
    set_usage(std::nullopt);
    page.show_drives();
    page.open_drive("/");
    // Waits on the workers, because a bar at 0 would not by itself prove that the failed query had
    // come back.
    ASSERT_TRUE(wait_until([&] { return page.jobs.running() == 0; }));
    QTest::qWait(20);
    EXPECT_EQ(page.browser().space_bar().value, 0);
    EXPECT_FALSE(page.model().drive_free());
}

TEST(DiskDriveView, ReturnDuringAScanStopsItAndRebuildsTheCardsWithTheScannedMark) {
    DriveTree tree;
    auto stats = std::make_shared<FakeDiskStats>();
    stats->add_drive(tree.root, usage_of(100 * GiB, 50 * GiB, 50.0));
    DiskWindow window(stats);
    DiskPageView& page = window.page();
    ASSERT_TRUE(window.wait_for_cards(1));
    EXPECT_FALSE(page.drive_cards().cards()[0]->is_scanned);

    page.open_drive(QByteArray::fromStdString(tree.root));
    page.scan();
    // The scan has to be under way here, or the return below would have nothing to stop.
    ASSERT_TRUE(window.disk_scanner->is_running());
    page.show_drives();  // asks the scan to stop and goes back at once
    // Read with no wait in between: the return does not hold the GUI thread until the scan has
    // ended.
    EXPECT_FALSE(page.model().drive().has_value());
    EXPECT_FALSE(page.model().folder().has_value());
    EXPECT_FALSE(page.browser_shown());
    ASSERT_TRUE(wait_until([&] { return window.status() == QStringLiteral("扫描已取消"); }));
    // The second scan uses the same scanner, so the first has to be over before it starts.
    ASSERT_TRUE(wait_until([&] { return !window.disk_scanner->is_running(); }));

    page.open_drive(QByteArray::fromStdString(tree.root));
    page.scan();
    ASSERT_TRUE(wait_until([&] { return window.status().startsWith(QStringLiteral("扫描完成:")); }));
    page.show_drives();
    ASSERT_EQ(page.drive_cards().cards().size(), 1);
    EXPECT_TRUE(page.drive_cards().cards()[0]->is_scanned);
    EXPECT_TRUE(tree_of(page, tree.root));  // kept on return
}

TEST(DiskDriveView, InterruptedSwitchLeavesNoOpacityEffect) {
    auto stats = std::make_shared<FakeDiskStats>();
    stats->add_drive("/", usage_of(100 * GiB, 50 * GiB, 50.0));
    DiskWindow window(stats);
    DiskPageView& page = window.page();
    window.show();
    page.open_drive("/");
    QTest::qWait(60);
    // Guards the test itself: had the first switch already ended after 60 ms, nothing would be
    // interrupted.
    ASSERT_TRUE(page.view_switch_running());
    page.show_drives();  // the second switch stops the first
    EXPECT_FALSE(page.browser_shown());
    ASSERT_TRUE(wait_until([&] { return !page.view_switch_running(); }));
    QTest::qWait(120);  // the incoming view's effect goes 50 ms after the end
    EXPECT_EQ(page.drive_cards().graphicsEffect(), nullptr);
    EXPECT_EQ(page.browser().graphicsEffect(), nullptr);
}

}  // namespace

namespace {

TEST(DiskDriveView, TheDiskPagesStatusStaysOnTheDiskPage) {
    DriveTree tree;
    auto stats = std::make_shared<FakeDiskStats>();
    stats->add_drive(tree.root, usage_of(100 * GiB, 50 * GiB, 50.0));
    DiskWindow window(stats);
    DiskPageView& page = window.page();
    window._switch_tab(QStringLiteral("disk"));
    page.open_drive(QByteArray::fromStdString(tree.root));
    ASSERT_TRUE(wait_until([&] { return window.status().startsWith(QStringLiteral("当前目录: ")); }));
    const QString disk_status = window.status();
    window._switch_tab(QStringLiteral("network"));
    EXPECT_EQ(window.status(), QStringLiteral("就绪"));
    page.refresh();  // work of the disk page finishing meanwhile
    // That no text arrives cannot be waited for, so the refresh simply gets time to finish.
    QTest::qWait(100);
    EXPECT_EQ(window.status(), QStringLiteral("就绪"));
    window._switch_tab(QStringLiteral("disk"));
    EXPECT_EQ(window.status(), disk_status);
}

}  // namespace

namespace {

// A mount watch the test fires by hand.
class HandMountWatch : public quiva::MountWatch {
public:
    // Takes one pending change per return, so two quick calls of fire() give two returns, and one
    // made before the wait starts is not lost. A stop request ends the wait with false when
    // nothing is pending.
    bool wait_for_change(std::stop_token stop) override {
        std::unique_lock lock(_mutex);
        const bool fired = _changed.wait(lock, stop, [&] { return _changes > 0; });
        if (fired) --_changes;
        return fired;
    }
    void fire() {
        {
            // The counter changes under the mutex, so a waiter cannot test it, miss the change and
            // then go to sleep.
            std::lock_guard lock(_mutex);
            ++_changes;
        }
        // Notified after the inner lock is released, so the woken thread need not block on the
        // mutex at once.
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    // The plain std::condition_variable has no wait that takes a stop_token.
    std::condition_variable_any _changed;
    int _changes = 0;
};

TEST(DiskDriveView, TheCardsFollowMountsWhileTheyShow) {
    auto stats = std::make_shared<FakeDiskStats>();
    stats->add_drive("/", usage_of(100 * GiB, 50 * GiB, 50.0));
    DiskWindow window(stats);
    DiskPageView& page = window.page();
    auto watch = std::make_shared<HandMountWatch>();
    page.watch_mounts(watch);
    ASSERT_TRUE(window.wait_for_cards(1));

    {
        // add_drive() does not lock by itself, and the page's workers may be reading both
        // containers.
        std::lock_guard guard(stats->lock);
        stats->add_drive("/media/stick", usage_of(8 * GiB, 6 * GiB, 25.0));
    }
    // Fired only after the drive is in place and the lock is free, so the reading it sets off
    // finds the new list.
    watch->fire();
    ASSERT_TRUE(window.wait_for_cards(2));
    EXPECT_EQ(page.drive_cards().cards()[1]->drive, QByteArray("/media/stick"));
    EXPECT_FALSE(page.browser_shown());

    {
        std::lock_guard guard(stats->lock);
        // Removes "/" from the partitions but leaves its usage entry: the card has to go because
        // the mount is gone, not because a query fails.
        stats->partitions.erase(stats->partitions.begin());
    }
    watch->fire();
    ASSERT_TRUE(window.wait_for_cards(1));
    EXPECT_EQ(page.drive_cards().cards()[0]->drive, QByteArray("/media/stick"));
    EXPECT_FALSE(page.browser_shown());
}

}  // namespace
