/*
 * Supplies the fakes that let file action tests run unattended: a drive with fixed usage figures,
 * an object that answers message boxes, and an opener that only records paths. The box answerer
 * works from a timer, so it still runs while a modal box holds the calling test in its own event
 * loop. The opener can be called from worker threads, so a mutex guards its list of paths.
 */
#pragma once

#include "disk_page/disk_page_support.h"
#include "engines/fileops/file_operations.h"
#include "platform/file_opener.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <mutex>
#include <functional>

// Statistics with `root` as the only drive: 100 GiB, 40 GiB free.
inline std::shared_ptr<FakeDiskStats> one_drive_stats(const std::string& root) {
    auto s = std::make_shared<FakeDiskStats>();
    s->add_drive(root, usage_of(100ULL << 30, 40ULL << 30, 60.0));
    return s;
}

// Answers the modal message boxes the code under test opens, in order, and
// records each box's title and text.
class BoxAnswerer : public QObject {
public:
    enum class Answer { yes, no, close, ok, enter, escape };
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    explicit BoxAnswerer(std::deque<Answer> answers) : _answers(std::move(answers)) {
        connect(&_timer, &QTimer::timeout, this, [this] { poll(); });
        _timer.start(5);
    }
    std::vector<Seen> seen;
    bool all_used() const { return _answers.empty(); }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box stays active over several 5 ms ticks, and _last keeps it from being answered
        // twice. As a QPointer it turns null once the box is destroyed, so a later box at the same
        // address still counts as new.
        if (box == nullptr || box == _last) return;
        _last = box;
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        // With no answers left, the box is still recorded and then closed, so an unexpected one
        // shows up in the size of seen instead of hanging the test.
        const Answer answer = _answers.empty() ? Answer::close : _answers.front();
        if (!_answers.empty()) _answers.pop_front();
        switch (answer) {
            case Answer::yes: box->button(QMessageBox::Yes)->click(); break;
            case Answer::no: box->button(QMessageBox::No)->click(); break;
            case Answer::ok: box->button(QMessageBox::Ok)->click(); break;
            case Answer::close: box->close(); break;
            case Answer::enter: QTest::keyClick(box, Qt::Key_Return); break;
            case Answer::escape: QTest::keyClick(box, Qt::Key_Escape); break;
        }
    }

    std::deque<Answer> _answers;
    QPointer<QMessageBox> _last;
    QTimer _timer;
};

// Stands in for xdg-open: records what it was asked to open, from any thread.
class FakeOpener : public quiva::FileOpener {
public:
    quiva::OpenOutcome answer{true, {}};
    quiva::OpenOutcome open(const std::string& path) override {
        std::lock_guard lock(_lock);
        _opened.push_back(path);
        return answer;
    }
    std::vector<std::string> opened() {
        std::lock_guard lock(_lock);
        return _opened;
    }

private:
    std::mutex _lock;
    std::vector<std::string> _opened;
};
