/*
 * Builds the main window in timed steps behind a loading panel, then handles its closing, resizing
 * and language changes. The constructor shows the panel and a timer starts do_load_step(), which
 * announces a step; _continue_load_step() runs its work and schedules the next. _load_step is the
 * shared position. Engines come first, then the layout, bars and pages that rely on them, and the
 * panel goes last. A failed engine leaves a null pointer and loading goes on, while an exception
 * that escapes a step ends it.
 */
#include "app/shell/main_window.h"

#include "app/disk/disk_page_view.h"
#include "app/shell/console.h"
#include "widgets/loading_widget.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QParallelAnimationGroup>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <typeinfo>

namespace {

struct LoadStep {
    int percent;
    const char* status_text;
};

// A row's index is the step number that _run_load_step_work() switches on, so inserting or moving
// a row means renumbering its cases. The texts are only marked for translation here; tr() looks
// them up when they are shown.
constexpr LoadStep kLoadSteps[] = {
    {5, QT_TRANSLATE_NOOP("MainWindow", "正在初始化...")},
    {10, QT_TRANSLATE_NOOP("MainWindow", "正在初始化音效系统...")},
    {15, QT_TRANSLATE_NOOP("MainWindow", "正在加载配置信息...")},
    {20, QT_TRANSLATE_NOOP("MainWindow", "正在初始化网络监控...")},
    {25, QT_TRANSLATE_NOOP("MainWindow", "正在初始化磁盘分析...")},
    {30, QT_TRANSLATE_NOOP("MainWindow", "正在初始化文件系统...")},
    {35, QT_TRANSLATE_NOOP("MainWindow", "正在初始化扫描引擎...")},
    {40, QT_TRANSLATE_NOOP("MainWindow", "正在检测硬件信息...")},
    {50, QT_TRANSLATE_NOOP("MainWindow", "正在准备界面...")},
    {55, QT_TRANSLATE_NOOP("MainWindow", "正在创建主窗口...")},
    {60, QT_TRANSLATE_NOOP("MainWindow", "正在创建导航栏...")},
    {65, QT_TRANSLATE_NOOP("MainWindow", "正在创建内容区域...")},
    {70, QT_TRANSLATE_NOOP("MainWindow", "正在创建状态栏...")},
    {75, QT_TRANSLATE_NOOP("MainWindow", "正在初始化网络监控...")},
    {80, QT_TRANSLATE_NOOP("MainWindow", "正在完成初始化...")},
    {85, QT_TRANSLATE_NOOP("MainWindow", "即将完成...")},
    {90, QT_TRANSLATE_NOOP("MainWindow", "准备就绪...")},
    {100, QT_TRANSLATE_NOOP("MainWindow", "加载完成！")},
};
constexpr int kLastLoadStep = static_cast<int>(std::size(kLoadSteps)) - 1;

// Half of v rounded down, also for negative v.
int floor_half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// A failed construction leaves the field null and names the engine on the console.
template <typename T>
void construct_engine(std::shared_ptr<T>& field, const std::function<std::shared_ptr<T>()>& make,
                      const char* failure_label) {
    try {
        // An empty factory entry takes the same path as a constructor that throws: null field, one
        // console line.
        if (!make) throw std::runtime_error("no constructor");
        field = make();
    } catch (...) {
        field.reset();
        console_line(QStringLiteral("%1: %2").arg(QString::fromUtf8(failure_label),
                                                  failure_text(std::current_exception())));
    }
}

// No stack is left to walk once the failure is caught, so the trace names
// the step and the failure's type instead.
void trace_line(int step, std::exception_ptr error) {
    const char* type = "unknown";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Applied to a reference to a polymorphic class, typeid names the type actually thrown,
        // not std::exception.
        type = typeid(e).name();
    } catch (...) {
    }
    std::fprintf(stderr, "Stack trace: MainWindow::do_load_step, step %d: %s: %s\n", step, type,
                 failure_text(error).toUtf8().constData());
    std::fflush(stderr);
}

}  // namespace

MainWindow::MainWindow(EngineFactory factory, QWidget* parent)
    : QMainWindow(parent), _factory(std::move(factory)) {
    setWindowTitle(QStringLiteral("QUIVA - TAMBO工坊"));
    // Fits a 1366x768 screen; pages that need more room scroll.
    setMinimumSize(960, 600);
    QSize size(1400, 900);
    // Each side is cut separately: with 1366x728 available, 1400x900 becomes 1366x728. Without a
    // screen the full size stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    _show_loading_screen();
    // Loading starts from the event loop, after the constructor has returned and the caller could
    // show the window.
    QTimer::singleShot(100, this, &MainWindow::_init_all_modules);
}

MainWindow::~MainWindow() {
    if (_page_anim_group != nullptr) _page_anim_group->stop();
    // Pages go first, while the engines they may still reach are alive.
    _pending_pages.reset();
    // Members are destroyed before the QMainWindow base, which would otherwise delete the pages
    // only after the engines. Taking the central widget out first reverses that; with none set,
    // this deletes null, which does nothing.
    delete takeCentralWidget();
}

void MainWindow::_setup_window_style() { setStyleSheet(window_style_sheet()); }

void MainWindow::_show_loading_screen() {
    // A child placed by hand, outside any layout, so resizeEvent() has to keep it at the window's
    // size.
    loading_overlay = new QFrame(this);
    loading_overlay->setGeometry(rect());
    loading_overlay->setStyleSheet(
        QStringLiteral("QFrame { background-color: %1; border: none; }").arg(CYBERPUNK_COLORS["bg_primary"]));
    loading_widget = new LoadingWidget(loading_overlay);
    // Centres the panel; a difference of 101 gives 50, and one of -3, when the panel is wider than
    // the window, gives -2.
    loading_widget->move(floor_half(width() - loading_widget->width()),
                         floor_half(height() - loading_widget->height()));
    loading_overlay->show();
    loading_widget->show();
    QApplication::processEvents();
}

void MainWindow::_init_all_modules() {
    _load_step = 0;
    do_load_step();
}

// A widget added to the window later can be stacked above the panel, so the steps that add the
// central widget, the bars and the pages call this afterwards.
void MainWindow::ensure_loading_on_top() {
    if (loading_overlay != nullptr) {
        loading_overlay->raise();
        loading_overlay->show();
    }
    if (loading_widget != nullptr) {
        loading_widget->raise();
        loading_widget->show();
    }
}

void MainWindow::do_load_step() {
    const int step = _load_step;
    if (step < 0 || step > kLastLoadStep) return;
    if (loading_widget != nullptr)
        loading_widget->set_progress(kLoadSteps[step].percent, tr(kLoadSteps[step].status_text));
    _continue_load_step();
}

// Kept apart from do_load_step() so that a step done in parts can come back here without
// announcing itself again.
void MainWindow::_continue_load_step() {
    const int step = _load_step;
    if (step < 0 || step > kLastLoadStep) return;
    try {
        if (!_run_load_step_work(step)) {
            // The step has parts left; _load_step stays the same and waiting events get their turn
            // before the next part.
            QTimer::singleShot(0, this, &MainWindow::_continue_load_step);
            return;
        }
    } catch (...) {
        const QString e = failure_text(std::current_exception());
        console_line(QStringLiteral("初始化失败: %1").arg(e));
        trace_line(step, std::current_exception());
        // Stored before _loading_text() is called, because that function reads it. It also lets a
        // later language change show the failure again. With no further timer set, loading stops
        // here and the panel stays.
        _load_failure = e;
        if (loading_widget != nullptr) loading_widget->set_progress(0, _loading_text());
        return;
    }
    // Step 17 is the last and schedules nothing; the 17 pauses before it add up to at least 850
    // ms.
    if (step < kLastLoadStep) {
        _load_step = step + 1;
        QTimer::singleShot(50, this, &MainWindow::do_load_step);
    }
}

bool MainWindow::_run_load_step_work(int step) {
    switch (step) {
    case 0:
        _setup_window_style();
        break;
    case 1:
        construct_engine(sound_manager, _factory.sound_manager, "音效系统初始化失败");
        break;
    case 2:
        construct_engine(config_rating, _factory.config_rating, "配置加载失败");
        break;
    case 3:
        construct_engine(network_monitor, _factory.network_monitor, "网络监控初始化失败");
        break;
    case 4:
        _start_disk_analyzer();
        break;
    case 5:
        construct_engine(file_operations, _factory.file_operations, "文件系统初始化失败");
        break;
    case 6:
        construct_engine(disk_scanner, _factory.disk_scanner, "扫描引擎初始化失败");
        break;
    case 7:
        construct_engine(hardware_info, _factory.hardware_info, "硬件信息初始化失败");
        // Called even when the engine above could not be built and hardware_info is null.
        _start_hardware_facts();
        break;
    case 8:
        _init_disk_state();
        break;
    case 9: {
        auto* central = new QWidget(this);
        // Steps 10 to 12 append to this layout, so their order is the order on screen: navigation
        // bar, pages, status bar.
        _main_layout = new QVBoxLayout(central);
        _main_layout->setContentsMargins(0, 0, 0, 0);
        _main_layout->setSpacing(0);
        setCentralWidget(central);
        ensure_loading_on_top();
        break;
    }
    case 10:
        _create_navbar(_main_layout);
        ensure_loading_on_top();
        break;
    case 11:
        // The one step that reports unfinished work; the panel is raised once the stack is in the
        // window.
        if (!_create_content_area_part(_main_layout)) return false;
        ensure_loading_on_top();
        break;
    case 12:
        _create_statusbar(_main_layout);
        ensure_loading_on_top();
        break;
    case 13:
        // Runs outside the try block of _continue_load_step(), hence its own. With the window as
        // context object, the timer is dropped if the window is destroyed first.
        QTimer::singleShot(100, this, [this] {
            // A failure here must not unwind through the event loop.
            try {
                _start_network_monitor();
            } catch (...) {
                console_line(QStringLiteral("初始化失败: %1").arg(failure_text(std::current_exception())));
            }
        });
        break;
    case 17:
        // The finished state stays visible for half a second. The panel is hidden before a waiting
        // scan file is opened.
        QTimer::singleShot(500, this, [this] {
            _hide_loading_screen();
            _open_pending_scan_file();
        });
        break;
    default:
        break;
    }
    return true;
}

QString MainWindow::_loading_text() const {
    // A failure outranks the step's text, so retranslating the panel doesn't bring back a progress
    // line.
    if (_load_failure) return tr("加载失败: %1").arg(*_load_failure);
    return tr(kLoadSteps[std::clamp(_load_step, 0, kLastLoadStep)].status_text);
}

void MainWindow::_hide_loading_screen() {
    if (loading_widget != nullptr) {
        // Deletion waits for the event loop, but the pointers are cleared at once, so the null
        // checks elsewhere already treat the panel as gone.
        loading_widget->deleteLater();
        loading_widget = nullptr;
    }
    if (loading_overlay != nullptr) {
        loading_overlay->deleteLater();
        loading_overlay = nullptr;
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) _retranslate_frame();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Refusing the close keeps the window and a running delete alive; without a disk page there is
    // nothing to ask.
    if (disk_page_view != nullptr && !disk_page_view->confirm_close_during_delete()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Once loading is over the panel is null and layouts alone handle resizing.
    if (loading_overlay == nullptr || !loading_overlay->isVisible()) return;
    loading_overlay->setGeometry(rect());
    if (loading_widget != nullptr && loading_widget->isVisible()) {
        loading_widget->move(floor_half(width() - loading_widget->width()),
                             floor_half(height() - loading_widget->height()));
    }
}
