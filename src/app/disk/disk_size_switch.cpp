// The switch between a file's length and the space it takes on disk.

#include "app/disk/disk_page_view.h"

#include "widgets/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

// Builds the two buttons in a box without a parent, so the caller has to place it in a layout or
// otherwise own it.
QWidget* DiskPageView::_create_size_switch() {
    const auto c = CYBERPUNK_COLORS;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sizeSwitch"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QString sheet = QStringLiteral(
                              "QPushButton { background-color: %1; color: %2; border: 2px solid %3; padding: 6px 12px; }"
                              "QPushButton:checked { background-color: %4; color: %5; border-color: %5; }")
                              .arg(c["bg_primary"], c["text_secondary"], c["border"], c["accent_light"], c["accent"]);
    length_button = new QPushButton(QStringLiteral("文件大小"));
    length_button->setToolTip(QStringLiteral("文件的长度（字节数）"));
    usage_button = new QPushButton(QStringLiteral("占用空间"));
    usage_button->setToolTip(
        QStringLiteral("文件在磁盘上占用的空间：稀疏文件更小，小文件按块向上取整；删除后可腾出的就是这么多"));
    // A button group is exclusive by default, so checking one button unchecks the other. The box
    // owns the group.
    auto* group = new QButtonGroup(box);
    for (QPushButton* button : {length_button, usage_button}) {
        button->setCheckable(true);
        button->setFont(FONTS["small"]);
        button->setStyleSheet(sheet);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        row->addWidget(button);
    }
    // Checked before the signals are connected, so building the page does not call the model; the
    // model's starting mode has to match this button.
    length_button->setChecked(true);
    connect(length_button, &QPushButton::toggled, this, [this](bool on) {
        // One click toggles both buttons, one off and one on; acting only on the "on" signal sets
        // the mode once.
        if (on) _model.set_size_mode(SizeMode::length);
    });
    connect(usage_button, &QPushButton::toggled, this, [this](bool on) {
        if (on) _model.set_size_mode(SizeMode::usage);
    });
    return box;
}
