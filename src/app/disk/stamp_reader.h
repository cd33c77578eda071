#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Reads modification times on its own thread, for the rows the list paints,
// so no file is queried on the GUI thread. Answers come back as queued signals.
class StampReader : public QObject {
    Q_OBJECT
public:
    // Seconds since the epoch; this when the time cannot be read.
    static constexpr qint64 kUnreadable = INT64_MIN;

    explicit StampReader(QObject* parent = nullptr);
    ~StampReader() override;

    void request(quint64 generation, int row, std::string path);
    // Forgets every request not yet read.
    void drop_pending();

signals:
    void read(quint64 generation, int row, qint64 stamp);

private:
    struct Request {
        quint64 generation;
        int row;
        std::string path;
    };
    void run(std::stop_token stop);

    std::mutex _lock;
    std::condition_variable_any _wake;
    std::deque<Request> _queue;
    std::jthread _thread;
};
