#pragma once

#include "engines/scan/file_info.h"
#include "engines/scan/parallel_scan.h"

#include <QMetaType>
#include <QString>
#include <QThread>

#include <memory>
#include <mutex>
#include <string>

Q_DECLARE_METATYPE(std::shared_ptr<quiva::FileInfo>)

// One scan on its own thread. run() drives the parallel walk of the engine and
// reports through queued signals; the tree passes to the receiver of result_signal.
class ScanWorker : public QThread {
    Q_OBJECT
public:
    // max_workers 0: chosen from the processor count and load at construction.
    explicit ScanWorker(std::string path, int max_workers = 0,
                        quiva::ParallelScan::Options options = {}, QObject* parent = nullptr);
    ~ScanWorker() override;

    const std::string path;
    int max_workers;

    void stop();
    bool _is_stopped() const;
    bool _is_timeout() const;
    double _calculate_eta(int percent) const;

    // The Qt-free scan this thread runs (counts, limits, test hooks).
    quiva::ParallelScan& engine() { return *_scan; }

signals:
    void progress_signal(int percent, QString message, double eta);
    void result_signal(std::shared_ptr<quiva::FileInfo> tree);
    void error_signal(QString message);

protected:
    void run() override;

private:
    std::shared_ptr<quiva::ParallelScan> _scan;
    // Held by run(); the destructor takes it too, so the end of the thread body
    // visibly comes before the object goes (also to race checkers, which do not
    // see through Qt's own wait).
    std::mutex _run_mutex;
};
