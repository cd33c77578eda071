/*
 * Shows the progress of one running delete by polling a shared counter on a timer. `follow()`
 * starts the timer but leaves the widget hidden; a tick shows it once enough time has passed, so a
 * quick delete never flashes it. `stop()` only raises the stop request and does not wait, and the
 * lines go on until `finish()` lets go of the counter.
 */
#include "app/disk/delete_progress_panel.h"

#include "app/disk/delete_progress_text.h"
#include "widgets/animated_button.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

DeleteProgressPanel::DeleteProgressPanel(QWidget* parent) : QWidget(parent) {
    const auto c = CYBERPUNK_COLORS;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label = new QLabel;
    label->setFont(FONTS["normal"]);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(c["warning"]));
    row->addWidget(label, 1);
    stop_button = new AnimatedButton(tr("■ 停止"));
    stop_button->setMinimumWidth(80);
    connect(stop_button, &QPushButton::clicked, this, &DeleteProgressPanel::stop);
    row->addWidget(stop_button);
    _timer.setInterval(kRefreshMs);
    connect(&_timer, &QTimer::timeout, this, &DeleteProgressPanel::_tick);
    hide();
}

void DeleteProgressPanel::follow(const QString& name, std::shared_ptr<const quiva::RemovalWatch> watch,
                                 std::optional<std::uint64_t> total, std::stop_source stop) {
    _name = name;
    _watch = std::move(watch);
    _total = total;
    _stop = std::move(stop);
    _stop_asked = false;
    stop_button->setEnabled(true);
    _since.start();
    _timer.start();
}

void DeleteProgressPanel::finish() {
    _timer.stop();
    _watch.reset();
    // A fresh stop source replaces the shared one; this does not ask the delete to stop.
    _stop = {};
    hide();
}

void DeleteProgressPanel::stop() {
    if (!_watch || _stop_asked) return;
    _stop_asked = true;
    _stop.request_stop();
    stop_button->setEnabled(false);
    _tick();
}

void DeleteProgressPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    stop_button->setText(tr("■ 停止"));
    if (isVisible()) _tick();
}

void DeleteProgressPanel::_tick() {
    // At 400 ms nothing is shown or emitted, even if a stop was just asked; the first line comes
    // on a tick at 500 ms or later.
    if (!_watch || _since.elapsed() < kShowAfterMs) return;
    // Relaxed order is enough: the number is only displayed, and no other data is read on the
    // strength of it.
    const std::uint64_t removed = _watch->removed.load(std::memory_order_relaxed);
    QString text = QString::fromStdString(delete_progress_line(_name.toStdString(), removed, _total));
    if (_stop_asked) text += QString::fromStdString(delete_stopping_suffix());
    label->setText(text);
    if (!isVisible()) show();
    emit progress_text(text);
}
