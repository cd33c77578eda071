/*
 * Offers two checkable buttons as an either-or choice and reports a change as mode_chosen. The
 * button group keeps exactly one of them checked, so the checked button is the only record of the
 * mode. A click travels through toggled to the signal, while show_mode() sets the same state
 * silently.
 */
#include "app/disk/size_switch.h"

#include "widgets/theme.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

SizeSwitch::SizeSwitch(QWidget* parent) : QWidget(parent) {
    const auto c = CYBERPUNK_COLORS;
    setObjectName(QStringLiteral("sizeSwitch"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QString sheet = QStringLiteral(
                              "QPushButton { background-color: %1; color: %2; border: 2px solid %3; padding: 6px 12px; }"
                              "QPushButton:checked { background-color: %4; color: %5; border-color: %5; }")
                              .arg(c["bg_primary"], c["text_secondary"], c["border"], c["accent_light"], c["accent"]);
    _length = new QPushButton;
    _usage = new QPushButton;
    _set_texts();
    auto* group = new QButtonGroup(this);
    for (QPushButton* button : {_length, _usage}) {
        button->setCheckable(true);
        button->setFont(FONTS["small"]);
        button->setStyleSheet(sheet);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        row->addWidget(button);
    }
    // Checked before the handlers are connected, so construction emits no mode_chosen.
    _length->setChecked(true);
    // One switch toggles both buttons, one off and one on. Reacting only to "on" gives a single
    // signal for each change.
    connect(_length, &QPushButton::toggled, this, [this](bool on) {
        if (on) emit mode_chosen(SizeMode::length);
    });
    connect(_usage, &QPushButton::toggled, this, [this](bool on) {
        if (on) emit mode_chosen(SizeMode::usage);
    });
}

void SizeSwitch::_set_texts() {
    _length->setText(tr("文件大小"));
    _length->setToolTip(tr("文件的长度（字节数）"));
    _usage->setText(tr("占用空间"));
    _usage->setToolTip(tr("文件在磁盘上占用的空间：稀疏文件更小，小文件按块向上取整；删除后可腾出的就是这么多"));
}

void SizeSwitch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) _set_texts();
}

void SizeSwitch::show_mode(SizeMode mode) {
    QPushButton* button = mode == SizeMode::usage ? _usage : _length;
    if (button->isChecked()) return;
    // Without the blockers setChecked() would reach the handlers above and emit mode_chosen as if
    // the user had clicked. They lift when the function returns.
    const QSignalBlocker quiet_length(_length);
    const QSignalBlocker quiet_usage(_usage);
    button->setChecked(true);
}

SizeMode SizeSwitch::shown_mode() const { return _usage->isChecked() ? SizeMode::usage : SizeMode::length; }
