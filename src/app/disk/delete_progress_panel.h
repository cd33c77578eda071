#pragma once

#include "platform/file_system.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

class AnimatedButton;
class QLabel;

// The running delete on the disk page: after half a second it shows how many
// entries went (of how many, when known) and a "■ 停止" that stops the delete
// between two entries. The delete's worker owns the work; this only watches
// its counter and holds the way to stop it.
class DeleteProgressPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;
    static constexpr int kRefreshMs = 100;

    explicit DeleteProgressPanel(QWidget* parent = nullptr);

    // Starts watching one delete of the entry shown as `name`.
    void follow(const QString& name, std::shared_ptr<const quiva::RemovalWatch> watch,
                std::optional<std::uint64_t> total, std::stop_source stop);
    // The delete has ended: hides the panel.
    void finish();
    bool following() const { return _watch != nullptr; }
    // Asks the delete to stop; it ends before its next entry.
    void stop();
    bool stop_asked() const { return _stop_asked; }
    const QString& name() const { return _name; }

    QLabel* label = nullptr;
    AnimatedButton* stop_button = nullptr;

signals:
    // Each progress line, for the status line.
    void progress_text(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _tick();

    QString _name;
    std::shared_ptr<const quiva::RemovalWatch> _watch;
    std::optional<std::uint64_t> _total;
    std::stop_source _stop;
    bool _stop_asked = false;
    QElapsedTimer _since;
    QTimer _timer;
};
