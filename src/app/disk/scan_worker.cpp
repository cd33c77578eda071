/*
 * Runs one engine scan as the body of a QThread and turns the engine's plain callbacks into Qt
 * signals. Control calls pass straight through to the shared scan object. run() holds a mutex for
 * its whole length, and the destructor takes the same mutex last.
 */
#include "app/disk/scan_worker.h"

ScanWorker::ScanWorker(std::string path_, int max_workers_, quiva::ParallelScan::Options options,
                       QObject* parent)
    : QThread(parent),
      path(path_),
      max_workers(0),
      _scan(std::make_shared<quiva::ParallelScan>(std::move(path_), max_workers_, std::move(options))) {
    // The engine settles the count, so a request of 0 is replaced here by the number it chose.
    max_workers = _scan->max_workers;
    qRegisterMetaType<std::shared_ptr<quiva::FileInfo>>();
}

ScanWorker::~ScanWorker() {
    // A running thread must not lose its object; owners wait before deleting.
    if (isRunning()) {
        // Without the stop, wait() would block until the scan ended by itself.
        _scan->stop();
        wait();
    }
    std::lock_guard<std::mutex> ended(_run_mutex);
}

void ScanWorker::stop() { _scan->stop(); }

bool ScanWorker::_is_stopped() const { return _scan->_is_stopped(); }

bool ScanWorker::_is_timeout() const { return _scan->_is_timeout(); }

double ScanWorker::_calculate_eta(int percent) const { return _scan->_calculate_eta(percent); }

void ScanWorker::run() {
    std::lock_guard<std::mutex> running(_run_mutex);
    quiva::ScanCallbacks callbacks;
    callbacks.progress = [this](int percent, const std::string& message, double eta) {
        emit progress_signal(percent, QString::fromStdString(message), eta);
    };
    callbacks.result = [this](quiva::FileInfoPtr tree) { emit result_signal(std::move(tree)); };
    callbacks.error = [this](const std::string& message) { emit error_signal(QString::fromStdString(message)); };
    _scan->run(callbacks);
}
