#include "app/disk/disk_scanner_qt.h"

#include <algorithm>

DiskScannerQt::DiskScannerQt(QObject* parent)
    : DiskScannerQt(
          [](const std::string& path) {
              // The page can show allocated space beside length.
              quiva::ParallelScan::Options options;
              options.records_usage = true;
              return new ScanWorker(path, 0, std::move(options));
          },
          parent) {}

DiskScannerQt::DiskScannerQt(WorkerFactory factory, QObject* parent)
    : QObject(parent), _factory(std::move(factory)) {}

DiskScannerQt::~DiskScannerQt() {
    // Every scan thread ends before its object goes: quitting during a scan is
    // prompt (the stop reaches every loop at its next test) and clean.
    std::vector<ScanWorker*> all;
    if (worker) all.push_back(worker);
    for (const auto& w : _forgotten) {
        if (w) all.push_back(w.data());
    }
    worker = nullptr;
    _forgotten.clear();
    for (ScanWorker* w : all) w->stop();
    for (ScanWorker* w : all) {
        w->wait();
        delete w;
    }
}

void DiskScannerQt::scan(const std::string& path, ProgressCallback progress_callback,
                         ResultCallback result_callback, ErrorCallback error_callback) {
    stop();
    // A worker still ending goes when its thread does.
    if (worker) _release(worker);
    worker = _factory(path);
    if (progress_callback) {
        connect(worker, &ScanWorker::progress_signal, this,
                [cb = std::move(progress_callback)](int percent, const QString& message, double eta) {
                    cb(percent, message, eta);
                },
                Qt::QueuedConnection);
    }
    if (result_callback) {
        connect(worker, &ScanWorker::result_signal, this,
                [cb = std::move(result_callback)](std::shared_ptr<quiva::FileInfo> tree) { cb(std::move(tree)); },
                Qt::QueuedConnection);
    }
    if (error_callback) {
        connect(worker, &ScanWorker::error_signal, this,
                [cb = std::move(error_callback)](const QString& message) { cb(message); }, Qt::QueuedConnection);
    }
    worker->start();
}

void DiskScannerQt::stop() {
    if (worker && worker->isRunning()) worker->stop();
}

bool DiskScannerQt::is_running() const { return worker && worker->isRunning(); }

// A worker whose thread has ended goes now; one still running goes when it ends.
void DiskScannerQt::_release(ScanWorker* w) {
    _forgotten.erase(std::remove_if(_forgotten.begin(), _forgotten.end(),
                                    [](const QPointer<ScanWorker>& p) { return p.isNull(); }),
                     _forgotten.end());
    _forgotten.emplace_back(w);
    connect(w, &QThread::finished, w, &QObject::deleteLater);
    if (!w->isRunning()) w->deleteLater();
}
