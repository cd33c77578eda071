#pragma once

#include "disk_page/disk_page_support.h"
#include "engines/fileops/file_operations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <deque>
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
        if (box == nullptr || box == _last) return;
        _last = box;
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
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

// Receives the file URLs the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void handle(const QUrl& url) { urls.push_back(url); }
};
