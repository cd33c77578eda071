/*
 * Runs one external command without blocking the event loop and reduces its outcome to a single
 * latency or -1. start() prepares the process and a time limit and returns at once; what happens
 * next arrives as signals. A failed start, an abnormal exit, the time limit and a normal exit all
 * end in _finish(), where the first outcome wins.
 */
#include "app/ping_probe.h"

#include "engines/network/ping_result.h"

#include <QProcess>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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
    // Added on top of the inherited environment: a name that already exists is replaced, the
    // others stay.
    for (const auto& [key, value] : _command.environment)
        env.insert(QString::fromStdString(key), QString::fromStdString(value));
    _process->setProcessEnvironment(env);
    _process->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    _process->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
#endif

    _limit = new QTimer(this);
    _limit->setSingleShot(true);
    _limit->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire up to 5 % early
    // Killing the process makes it report an abnormal exit later; by then _done is set, so that
    // second report is dropped.
    connect(_limit, &QTimer::timeout, this, [this] {
        _process->kill();
        _finish(-1);
    });
    // Qt emits no finished signal for a process that failed to start, so this case needs its own
    // handler.
    connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) _finish(-1);
    });
    connect(_process, &QProcess::finished, this, [this](int exit_code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) {
            _finish(-1);
            return;
        }
        const QByteArray raw = _process->readAllStandardOutput();
#ifdef Q_OS_WIN
        // ping.exe writes in the console code page.
        const std::string output = QString::fromLocal8Bit(raw).toStdString();
#else
        const std::string output = raw.toStdString();
#endif
        _finish(quiva::parse_ping_output(exit_code, output));
    });
    // The limit runs before the process starts, so a start that fails at once still finds a timer
    // to stop.
    _limit->start(time_limit_ms);
    _process->start();
}

void PingProbe::_finish(int latency_ms) {
    if (_done) return;
    _done = true;
    if (_limit) _limit->stop();
    emit finished(latency_ms);
    // A killed process is reaped first, so that nothing waits for it here.
    if (_process && _process->state() != QProcess::NotRunning)
        connect(_process, &QProcess::finished, this, &QObject::deleteLater);
    else
        deleteLater();
}
