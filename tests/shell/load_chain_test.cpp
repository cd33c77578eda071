/*
 * Runs a ShellWindow through MainWindow's loading sequence and checks what it reports, what it
 * leaves behind and how it copes with failing engines, a failing page and an early close. The
 * window gets a factory with a working sound manager and otherwise null or throwing engines.
 * Loading advances on timers, so nothing moves until a test processes events. A Recorder collects
 * the progress reports as they are emitted, and the overlay pointer turning null marks the end of
 * loading. The later tests cover page ownership, overlay geometry, the starting size and the end
 * of the event loop.
 */
#include "shell_test_support.h"

#include "widgets/animated_button.h"

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <utility>
#include <vector>

namespace {

using Progress = std::pair<int, QString>;


// The connected lambda holds a raw pointer to this recorder, so the object must stay at one
// address and outlive the last report. Attach before events are processed, or the first steps are
// missed.
struct Recorder {
    std::vector<Progress> seen;
    void attach(MainWindow& window) {
        QObject::connect(window.loading_widget, &LoadingWidget::progress_set, window.loading_widget,
                         [this](int value, const QString& text) { seen.emplace_back(value, text); });
    }
};

// Compared by position, because the network monitoring text occurs twice, at 20 and at 75. The
// percentages rise by 5 except for the jumps from 40 to 50 and from 90 to 100. The position is
// also the step number: entry 11 is the content area at 65, entry 17 the final 100.
const std::vector<Progress> kExpectedChain = {
    {5, "正在初始化..."},          {10, "正在初始化音效系统..."}, {15, "正在加载配置信息..."},
    {20, "正在初始化网络监控..."}, {25, "正在初始化磁盘分析..."}, {30, "正在初始化文件系统..."},
    {35, "正在初始化扫描引擎..."}, {40, "正在检测硬件信息..."},   {50, "正在准备界面..."},
    {55, "正在创建主窗口..."},     {60, "正在创建导航栏..."},     {65, "正在创建内容区域..."},
    {70, "正在创建状态栏..."},     {75, "正在初始化网络监控..."}, {80, "正在完成初始化..."},
    {85, "即将完成..."},           {90, "准备就绪..."},           {100, "加载完成！"},
};

}  // namespace

TEST(LoadChain, RunsEighteenStepsInOrderAndEndsOnTheHardwarePage) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    ShellWindow window(shell_factory(log, sound.path));
    ASSERT_NE(window.loading_widget, nullptr);
    // No event has been processed yet, so these are the panel's starting texts, and the central
    // widget does not exist until a later step builds it.
    EXPECT_EQ(window.loading_widget->progress_label->text(), "0%");
    EXPECT_EQ(window.loading_widget->status_label->text(), "正在初始化...");
    EXPECT_EQ(window.centralWidget(), nullptr);
    Recorder recorder;
    recorder.attach(window);
    window.show();

    // The panel shows 100 % for a while before the overlay goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.seen.size() == kExpectedChain.size(); }, 10000));
    EXPECT_NE(window.loading_overlay, nullptr);
    EXPECT_EQ(window.loading_widget->progress_label->text(), "100%");
    EXPECT_EQ(window.loading_widget->status_label->text(), "加载完成！");
    ASSERT_TRUE(wait_until_loaded(window));

    // Checked again after the overlay has gone: a further report in that interval would make the
    // list longer, and the loop below indexes both lists together.
    ASSERT_EQ(recorder.seen.size(), kExpectedChain.size());
    for (size_t i = 0; i < kExpectedChain.size(); ++i) {
        EXPECT_EQ(recorder.seen[i].first, kExpectedChain[i].first) << "step " << i;
        EXPECT_EQ(recorder.seen[i].second, kExpectedChain[i].second) << "step " << i;
    }
    // The counter rests on the zero-based number of the last step, so 18 reports leave it at 17.
    EXPECT_EQ(window._load_step, 17);
    EXPECT_EQ(window.loading_widget, nullptr);
    EXPECT_EQ(window.network_starts, 1);
    // ShellWindow notes whether the overlay existed when network monitoring was started, which
    // pins the order: start first, then remove the overlay.
    EXPECT_TRUE(window.overlay_present_at_network_start);
    EXPECT_NE(window.sound_manager, nullptr);

    ASSERT_NE(window.stack, nullptr);
    ASSERT_EQ(window.stack->count(), 4);
    EXPECT_EQ(window.stack->currentIndex(), 0);
    EXPECT_EQ(window.stack->widget(0), window.hardware_page);
    EXPECT_EQ(window.stack->widget(3), window.about_page);
    EXPECT_EQ(window.hardware_page->objectName(), "hardware");
    EXPECT_EQ(window.status_label->text(), "就绪");
    // The keys are expected in alphabetical order, which differs from the page order in the stack.
    EXPECT_EQ(window.nav_buttons.keys(), (QStringList{"about", "disk", "hardware", "network"}));
    EXPECT_TRUE(window.nav_buttons["hardware"]->styleSheet().contains("font-weight: bold"));
    EXPECT_FALSE(window.nav_buttons["disk"]->styleSheet().contains("font-weight: bold"));
    EXPECT_TRUE(window.styleSheet().startsWith("QMainWindow { background-color: #0a0a0a; }"));

    // Frame order: navigation bar, stack (taking the spare height), status bar.
    ASSERT_NE(window._main_layout, nullptr);
    ASSERT_EQ(window._main_layout->count(), 3);
    EXPECT_EQ(window._main_layout->itemAt(1)->widget(), window.stack);
    EXPECT_EQ(window._main_layout->stretch(1), 1);
    EXPECT_EQ(window._main_layout->itemAt(0)->widget()->height(), 60);
    EXPECT_EQ(window._main_layout->itemAt(2)->widget()->height(), 30);
}

template <typename T>
std::function<std::shared_ptr<T>()> throwing(const char* what) {
    // The return type has to be spelled out: a lambda that only throws would be deduced as
    // returning void and would not convert to the std::function. Only the pointer is captured, so
    // the text must outlive the factory, as a string literal does.
    return [what]() -> std::shared_ptr<T> { throw std::runtime_error(what); };
}

TEST(LoadChain, FailedEngineConstructionLeavesNullAndAConsoleLineAndGoesOn) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    const struct {
        bool all_fail;
        std::string expected_out;
    } cases[] = {
        {true,
         "音效系统初始化失败: e1\n配置加载失败: e2\n网络监控初始化失败: e3\n"
         "文件系统初始化失败: e5\n扫描引擎初始化失败: e6\n硬件信息初始化失败: e7\n"},
        {false, ""},
    };
    // The disk analyzer throws in both rounds. In the second round most other engines come back
    // null without throwing, and the empty expected text shows that a null result alone prints
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.all_fail);
        EngineFactory factory = shell_factory(log, sound.path);
        factory.disk_analyzer = throwing<quiva::DiskAnalyzer>("e4");
        if (c.all_fail) {
            factory.sound_manager = throwing<SoundManager>("e1");
            factory.config_rating = throwing<quiva::ConfigRating>("e2");
            factory.network_monitor = throwing<quiva::NetworkMonitor>("e3");
            factory.file_operations = throwing<quiva::FileOperations>("e5");
            factory.disk_scanner = throwing<DiskScannerQt>("e6");
            factory.hardware_info = throwing<quiva::HardwareInfo>("e7");
        }
        testing::internal::CaptureStdout();
        ShellWindow window(std::move(factory));
        const bool loaded = wait_until_loaded(window);
        // Fetched before the assertion below, since a failing ASSERT_TRUE leaves the test at once
        // and stdout would stay captured.
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
        // The analyzer is built on a worker, so its line lands when that is done.
        const std::string analyzer_line = "磁盘分析初始化失败: e4\n";
        const auto at = out.find(analyzer_line);
        ASSERT_NE(at, std::string::npos) << out;
        // The analyzer's line may land anywhere among the others, so it is cut out and the rest
        // compared exactly, order included.
        out.erase(at, analyzer_line.size());
        EXPECT_EQ(out, c.expected_out);
        EXPECT_EQ(window.sound_manager == nullptr, c.all_fail);
        EXPECT_EQ(window.disk_analyzer, nullptr);
        EXPECT_EQ(window.stack->count(), 4);
        EXPECT_EQ(window.network_starts, 1);
    }
}

TEST(LoadChain, PageThatFailsToBuildStopsTheChainAtZeroPercent) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    ShellWindow window(shell_factory(log, sound.path));
    // Setting this after construction is early enough, because pages are built only once events
    // are processed.
    window.failing_page_error = "页面构建出错";
    Recorder recorder;
    recorder.attach(window);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Thirteen reports are the twelve regular ones from 5 to 65 plus the failure at 0. Waiting for
    // at least 13 lets the exact count below catch a chain that ran on.
    const bool reached = QTest::qWaitFor([&] { return recorder.seen.size() >= 13; }, 10000);
    // Long enough for several more steps and the overlay removal, had the chain gone on.
    QTest::qWait(800);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(reached);

    ASSERT_EQ(recorder.seen.size(), 13u);
    EXPECT_EQ(recorder.seen[11], Progress(65, "正在创建内容区域..."));
    EXPECT_EQ(recorder.seen[12], Progress(0, "加载失败: 页面构建出错"));
    ASSERT_NE(window.loading_widget, nullptr);
    ASSERT_NE(window.loading_overlay, nullptr);
    EXPECT_EQ(window.loading_widget->progress_label->text(), "0%");
    EXPECT_EQ(window.loading_widget->status_label->text(), "加载失败: 页面构建出错");
    EXPECT_EQ(out, "初始化失败: 页面构建出错\n");
    EXPECT_NE(err.find("页面构建出错"), std::string::npos);
    // The counter stays on the step that threw, number 11, whose report of 65 had already gone
    // out.
    EXPECT_EQ(window._load_step, 11);
    EXPECT_EQ(window.network_starts, 0);
    EXPECT_EQ(window.stack, nullptr);
}

TEST(LoadChain, ContentAreaInPartsAndAWindowClosedHalfwayLeavesNoPage) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    // The chain's first timer never fires: no events are processed here.
    auto window = std::make_unique<ShellWindow>(shell_factory(log, sound.path));
    auto* central = new QWidget(window.get());
    auto* layout = new QVBoxLayout(central);
    window->setCentralWidget(central);

    // The function returns false while parts remain. After two calls the disk and about pages
    // exist, but neither the stack nor a layout entry does.
    EXPECT_FALSE(window->_create_content_area_part(layout));
    EXPECT_FALSE(window->_create_content_area_part(layout));
    // The test's pages have no parent until the stack takes them.
    auto built = [](const QString& name) -> QWidget* {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == name) return w;
        return nullptr;
    };
    // Looked up before the second window is built, because its pages carry the same object names
    // and the search returns the first match. The assertion on both pointers keeps the isNull
    // checks at the end from passing on pages that were never found.
    const QPointer<QWidget> disk = built("disk");
    const QPointer<QWidget> about = built("about");
    ASSERT_TRUE(disk && about);
    EXPECT_EQ(window->stack, nullptr);
    EXPECT_EQ(layout->count(), 0);

    auto whole = std::make_unique<ShellWindow>(shell_factory(log, sound.path));
    auto* whole_layout = new QVBoxLayout(new QWidget(whole.get()));
    // Starts at 1 because the call that returns true ends the loop uncounted: three false results
    // and one true make 4.
    int parts = 1;
    while (!whole->_create_content_area_part(whole_layout)) ++parts;
    EXPECT_EQ(parts, 4);
    ASSERT_NE(whole->stack, nullptr);
    EXPECT_EQ(whole_layout->itemAt(0)->widget(), whole->stack);
    QStringList order;
    for (int i = 0; i < whole->stack->count(); ++i) order << whole->stack->widget(i)->objectName();
    EXPECT_EQ(order, (QStringList{"hardware", "disk", "network", "about"}));

    // Without a parent the pages are not deleted by Qt's object tree, so the window must delete
    // them itself; the QPointers turn null when it does.
    window.reset();
    EXPECT_TRUE(disk.isNull());
    EXPECT_TRUE(about.isNull());
}

TEST(LoadingOverlay, CoversTheWindowAndKeepsThePanelCentredOnResize) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    ShellWindow window(shell_factory(log, sound.path));
    // The panel is 600x400, and halving drops the remainder: a 1401x901 window gives 801 / 2 = 400
    // and 501 / 2 = 250, the same position as 1400x900.
    EXPECT_EQ(window.loading_widget->pos(), QPoint((window.width() - 600) / 2, (window.height() - 400) / 2));
    window.show();

    const struct {
        QSize size;
        QPoint panel;
    } cases[] = {
        {{1600, 1000}, {500, 300}},
        {{1401, 901}, {400, 250}},
        {{1400, 900}, {400, 250}},
    };
    for (const auto& c : cases) {
        window.resize(c.size);
        // Waiting for the new size also lets loading go on, so the overlay has to be checked for
        // null before its geometry is read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == c.size; }, 2000));
        ASSERT_NE(window.loading_overlay, nullptr) << "loading ended before the check";
        EXPECT_EQ(window.loading_overlay->geometry(), QRect(QPoint(0, 0), c.size));
        EXPECT_EQ(window.loading_widget->pos(), c.panel) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(window.loading_widget->size(), QSize(600, 400));
    }
}

// At most 1400x900, never more than the screen offers, and small enough for a
// 1366x768 desktop with a panel and a title bar.
TEST(MainWindowSize, FitsTheScreen) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    ShellWindow window(shell_factory(log, sound.path));
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The order matters: the screen limits the size first, then the minimum size raises it again,
    // so the minimum wins on a very small screen.
    EXPECT_EQ(window.size(), QSize(1400, 900).boundedTo(available).expandedTo(window.minimumSize()));
    EXPECT_LE(window.minimumWidth(), 1366);
    EXPECT_LE(window.minimumHeight(), 768 - 100);
}

TEST(WindowClose, EndsTheEventLoopWithZeroDuringAndAfterLoading) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    for (const int close_after_ms : {150, 600, 2500}) {
        SCOPED_TRACE(close_after_ms);
        auto window = std::make_unique<ShellWindow>(shell_factory(log, sound.path));
        window->show();
        QPointer<MainWindow> guard = window.get();
        QTimer::singleShot(close_after_ms, window.get(), [guard] { guard->close(); });
        // Fails the test instead of hanging it when closing does not end the loop.
        QTimer watchdog;
        // Exit code 99 tells a timeout from a normal end. A single-shot timer turns inactive when
        // it fires, so isActive() afterwards proves that the close ended the loop. For a close at
        // 150 ms the limit is 3150 ms.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [] { QCoreApplication::exit(99); });
        watchdog.start(close_after_ms + 3000);
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(watchdog.isActive());
        EXPECT_FALSE(window->isVisible());
    }
}
