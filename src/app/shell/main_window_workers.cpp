/*
 * Builds the disk analyzer and gathers the hardware facts on pool threads. Each result goes to a
 * continuation bound to the window, which Qt runs in the window's own thread, so results are
 * stored in members only there. The lambdas copy what a worker needs beforehand and never capture
 * the window for the worker's part.
 */
#include "app/hardware/hardware_page_view.h"
#include "app/shell/console.h"
#include "app/shell/main_window.h"
#include "engines/analyzer/disk_analyzer.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <stdexcept>

namespace {

// A `then` continuation that takes a plain value is skipped when the future holds an exception, so
// the failure travels as data.
struct BuiltAnalyzer {
    std::shared_ptr<quiva::DiskAnalyzer> analyzer;
    std::exception_ptr failure;
};

}  // namespace

// The analyzer's constructor samples the processor load for 0.3 s.
void MainWindow::_start_disk_analyzer() {
    auto make = _factory.disk_analyzer;
    QtConcurrent::run([make] {
        BuiltAnalyzer built;
        try {
            if (!make) throw std::runtime_error("no constructor");
            built.analyzer = make();
        } catch (...) {
            built.failure = std::current_exception();
        }
        return built;
    }).then(this, [this](const BuiltAnalyzer& built) {
        disk_analyzer = built.analyzer;
        if (built.failure)
            console_line(QStringLiteral("磁盘分析初始化失败: %1").arg(failure_text(built.failure)));
    });
}

// The collector samples the processor load for one second; the engines are
// used only on the worker until it is done.
void MainWindow::_start_hardware_facts() {
    if (_hardware_facts_started) return;
    _hardware_facts_started = true;
    auto rating = config_rating;
    auto collector = hardware_info;
    QtConcurrent::run([rating, collector] { return collect_hardware_page_facts(rating, collector); })
        .then(this, [this](HardwarePageFacts facts) { _on_hardware_facts(std::move(facts)); });
}

void MainWindow::_on_hardware_facts(HardwarePageFacts facts) {
    hardware_facts = std::move(facts);
    if (auto* page = qobject_cast<HardwarePage*>(hardware_page)) {
        // Connected before show_facts, so a `filled` emitted inside that call is not missed;
        // single shot, so one connection starts one prepaint.
        connect(page, &HardwarePage::filled, this, &MainWindow::_prepaint_behind_loading, Qt::SingleShotConnection);
        page->show_facts(*hardware_facts);
    }
}
