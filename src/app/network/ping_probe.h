#pragma once

#include "engines/network/network_monitor.h"

#include <QObject>

#include <atomic>
#include <memory>

// One latency probe run by the monitor's process runner on a worker thread:
// the GUI thread never waits for it. Emits `finished` once with whole
// milliseconds or -1 (and whether the reply took under a millisecond), then
// deletes itself. Destroying it early (with its parent) stops the process.
class PingProbe : public QObject {
    Q_OBJECT
public:
    // Takes the command as built by the monitor; an empty program reports -1.
    PingProbe(std::shared_ptr<const quiva::NetworkMonitor> monitor, const quiva::CommandLine& command,
              QObject* parent);
    ~PingProbe() override;
    void start();

signals:
    void finished(int latency_ms, bool under_one_ms);

private:
    void _finish(int latency_ms, bool under_one_ms = false);

    std::shared_ptr<const quiva::NetworkMonitor> _monitor;
    quiva::CommandLine _command;
    std::shared_ptr<std::atomic<bool>> _stop = std::make_shared<std::atomic<bool>>(false);
    bool _done = false;
};
