#pragma once

#include "platform/process_runner.h"

#include <QObject>

class QProcess;
class QTimer;

// One latency probe run as an asynchronous process: the GUI thread never waits
// for it. Emits `finished` once with whole milliseconds or -1 (and whether the
// reply took under a millisecond), then deletes itself.
// Destroying it early (with its parent) kills the process.
class PingProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int time_limit_ms = 5000;

    // Takes the command as built by the monitor; an empty program reports -1.
    PingProbe(const quiva::CommandLine& command, QObject* parent);
    void start();

signals:
    void finished(int latency_ms, bool under_one_ms);

private:
    void _finish(int latency_ms, bool under_one_ms = false);

    quiva::CommandLine _command;
    QProcess* _process = nullptr;
    QTimer* _limit = nullptr;
    bool _done = false;
};
