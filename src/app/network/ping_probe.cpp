#include "app/network/ping_probe.h"

#include "engines/network/ping_result.h"
#include "platform/ping_command.h"

#include <QProcess>
#include <QTimer>

PingProbe::PingProbe(const quiva::CommandLine& command, QObject* parent) : QObject(parent), _command(command) {}

void PingProbe::start() {
    if (_command.program.empty()) {
        // Reported from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this] { _finish(-1); });
        return;
    }
    _process = new QProcess(this);
    _process->setProgram(QString::fromStdString(_command.program));
    QStringList arguments;
    for (const auto& a : _command.arguments) arguments << QString::fromStdString(a);
    _process->setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [key, value] : _command.environment)
        env.insert(QString::fromStdString(key), QString::fromStdString(value));
    _process->setProcessEnvironment(env);
    _process->setStandardInputFile(QProcess::nullDevice());
    // On Windows QProcess already starts console programs without a window
    // when the caller has no console.

    _limit = new QTimer(this);
    _limit->setSingleShot(true);
    _limit->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire up to 5 % early
    connect(_limit, &QTimer::timeout, this, [this] {
        _process->kill();
        _finish(-1);
    });
    connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) _finish(-1);
    });
    connect(_process, &QProcess::finished, this, [this](int exit_code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) {
            _finish(-1);
            return;
        }
        const std::string output = quiva::ping_output_text(_process->readAllStandardOutput().toStdString());
        const quiva::PingReading reading = quiva::read_ping_output(exit_code, output);
        _finish(reading.ms, reading.under_one_ms);
    });
    _limit->start(time_limit_ms);
    _process->start();
}

void PingProbe::_finish(int latency_ms, bool under_one_ms) {
    if (_done) return;
    _done = true;
    if (_limit) _limit->stop();
    emit finished(latency_ms, under_one_ms);
    // A killed process is reaped first, so that nothing waits for it here.
    if (_process && _process->state() != QProcess::NotRunning)
        connect(_process, &QProcess::finished, this, &QObject::deleteLater);
    else
        deleteLater();
}
