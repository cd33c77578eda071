#pragma once

#include "app/disk/scan_worker.h"
#include "engines/scan/file_info.h"
#include "engines/scan/format_size.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The size text of the scanner module; the same rule as every other size text.
using quiva::format_size;

// What the window holds to scan: one current ScanWorker at a time.
// All calls on the GUI thread; callbacks run there too (queued).
class DiskScannerQt : public QObject {
    Q_OBJECT
public:
    using ProgressCallback = std::function<void(int percent, const QString& message, double eta)>;
    using ResultCallback = std::function<void(std::shared_ptr<quiva::FileInfo> tree)>;
    using ErrorCallback = std::function<void(const QString& message)>;
    // Makes the worker for one scan; tests pass one with fakes and short limits.
    using WorkerFactory = std::function<ScanWorker*(const std::string& path)>;

    explicit DiskScannerQt(QObject* parent = nullptr);
    explicit DiskScannerQt(WorkerFactory factory, QObject* parent = nullptr);
    // Stops every scan and waits for its thread, which joins its listing threads
    // first: no scan thread outlives the facade, even one whose folder hangs.
    ~DiskScannerQt() override;

    // Stops a running scan (which ends on its own thread), then starts a new
    // one on `path` (exact bytes). Any callback may be empty. Returns at once.
    void scan(const std::string& path, ProgressCallback progress_callback = {},
              ResultCallback result_callback = {}, ErrorCallback error_callback = {});
    // Asks the running scan to stop and returns at once. It stays the current
    // worker, running, until every listing thread has ended (a folder the system
    // does not answer for is reported meanwhile), then reports its cancel.
    void stop();
    bool is_running() const;

    // The current worker, also after it ended or was stopped; null at construction.
    ScanWorker* worker = nullptr;

private:
    void _release(ScanWorker* w);

    WorkerFactory _factory;
    std::vector<QPointer<ScanWorker>> _forgotten;
};
