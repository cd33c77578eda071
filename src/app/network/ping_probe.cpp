#include "app/network/ping_probe.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

PingProbe::PingProbe(std::shared_ptr<const quiva::NetworkMonitor> monitor, const quiva::CommandLine& command,
                     QObject* parent)
    : QObject(parent), _monitor(std::move(monitor)), _command(command) {}

PingProbe::~PingProbe() { _stop->store(true); }

void PingProbe::start() {
    if (_command.program.empty() || !_monitor) {
        // Reported from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this] { _finish(-1); });
        return;
    }
    // The worker holds the monitor and the stop flag itself, so it may outlive the probe.
    auto* watcher = new QFutureWatcher<quiva::PingReading>(this);
    connect(watcher, &QFutureWatcher<quiva::PingReading>::finished, this, [this, watcher] {
        const quiva::PingReading reading = watcher->result();
        _finish(reading.ms, reading.under_one_ms);
    });
    watcher->setFuture(QtConcurrent::run([monitor = _monitor, command = _command, stop = _stop] {
        try {
            return monitor->run_ping(command, stop.get());
        } catch (...) {  // nothing may leave a worker's entry: out of memory reads as a failed probe
            return quiva::PingReading{};
        }
    }));
}

void PingProbe::_finish(int latency_ms, bool under_one_ms) {
    if (_done) return;
    _done = true;
    emit finished(latency_ms, under_one_ms);
    deleteLater();
}
