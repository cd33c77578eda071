// The start-up benchmark: runs the real program's window with its real engines
// and a 5 ms heartbeat timer, and prints the time from launch to the first
// frame, to the end of the loading panel and to a filled hardware page, and
// the worst gap between heartbeat ticks until both have happened (how long the
// window could not respond), with the most processor time the GUI thread spent
// between two ticks (the part of a gap that is the window's own work, not the
// machine's other load). Then it idles and prints the processor time and
// resident memory of that idle stretch.
//
// Usage: quiva-start-bench [IDLE_SECONDS]   (default 30)
#include "app/hardware/hardware_page_view.h"
#include "app/shell/main_window.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <algorithm>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// VmRSS of /proc/self/status in MiB.
double resident_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}

// Notes the first paint of anything in the window.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(const QElapsedTimer& clock) : _clock(clock) {}
    qint64 at = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (at < 0 && event->type() == QEvent::Paint) at = _clock.elapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& _clock;
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    const int idle_seconds = argc > 1 ? std::atoi(argv[1]) : 30;

    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    install_font_substitutions();
    FirstFrame first_frame(clock);
    app.installEventFilter(&first_frame);

    qint64 worst_gap = 0, worst_gap_at = 0, last_tick = clock.elapsed();
    double worst_work = 0, last_work = thread_cpu_ms();
    qint64 worst_work_at = 0;
    int worst_work_step = -1;
    struct Work {
        double ms;
        qint64 at;
        int step;
    };
    std::vector<Work> works;  // GUI-thread work between two ticks, the largest kept
    int worst_gap_step = -1;
    qint64 loading_ended = -1, page_filled = -1;
    MainWindow* window = nullptr;

    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, &heartbeat, [&] {
        const qint64 now = clock.elapsed();
        if (now - last_tick > worst_gap) {
            worst_gap = now - last_tick;
            worst_gap_at = now;
            worst_gap_step = window ? window->_load_step : -1;
        }
        last_tick = now;
        const double work = thread_cpu_ms();
        works.push_back({work - last_work, now, window ? window->_load_step : -1});
        if (work - last_work > worst_work) {
            worst_work = work - last_work;
            worst_work_at = now;
            worst_work_step = window ? window->_load_step : -1;
        }
        last_work = work;
        if (!window) return;
        if (loading_ended < 0 && window->loading_overlay == nullptr) loading_ended = now;
        auto* page = qobject_cast<HardwarePage*>(window->hardware_page);
        if (page_filled < 0 && page && page->is_filled()) page_filled = now;
        if (loading_ended >= 0 && page_filled >= 0) {
            heartbeat.stop();
            app.removeEventFilter(&first_frame);
            const double cpu_before = process_cpu_seconds();
            QElapsedTimer idle;
            idle.start();
            QTimer::singleShot(idle_seconds * 1000, &app, [&, cpu_before, idle] {
                const double wall = static_cast<double>(idle.elapsed()) / 1000.0;
                std::printf("first frame: %lld ms\n", static_cast<long long>(first_frame.at));
                std::printf("loading panel ended: %lld ms\n", static_cast<long long>(loading_ended));
                std::printf("hardware page filled: %lld ms\n", static_cast<long long>(page_filled));
                std::printf("worst event-loop gap during start-up: %lld ms (ending at %lld ms, load step %d)\n",
                            static_cast<long long>(worst_gap), static_cast<long long>(worst_gap_at), worst_gap_step);
                std::printf("most GUI-thread processor time between two ticks: %.0f ms (ending at %lld ms, load step %d)\n",
                            worst_work, static_cast<long long>(worst_work_at), worst_work_step);
                std::sort(works.begin(), works.end(), [](const Work& a, const Work& b) { return a.ms > b.ms; });
                std::printf("the next largest:");
                for (std::size_t i = 1; i < std::min<std::size_t>(works.size(), 4); ++i)
                    std::printf(" %.0f ms (at %lld ms, load step %d)", works[i].ms, static_cast<long long>(works[i].at),
                                works[i].step);
                std::printf("\n");
                std::printf("idle %d s: CPU %.2f %% of one core, RSS %.1f MiB\n", idle_seconds,
                            (process_cpu_seconds() - cpu_before) / wall * 100.0, resident_mib());
                std::fflush(stdout);
                QApplication::quit();
            });
        }
    });
    heartbeat.start();

    window = new MainWindow;
    window->show();
    const int code = QApplication::exec();
    delete window;
    return code;
}
