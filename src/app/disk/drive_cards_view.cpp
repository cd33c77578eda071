/*
 * Builds the drive picking page once, then refills its row of cards whenever draw() is called. The
 * constructor lays out the fixed parts; draw() empties the row and adds a card for each drive, the
 * scan file's card if the model holds an imported tree, and a closing stretch. The model is only
 * read here, and clicks leave as signals. _set_texts() words the fixed parts and runs again on a
 * language change; the scan file's facts are kept as text so that its card can be reworded without
 * the model.
 */
#include "app/disk/drive_cards_view.h"

#include "app/disk/disk_model.h"
#include "app/disk/display_name.h"
#include "engines/scan/format_size.h"
#include "widgets/animated_button.h"
#include "widgets/battery_drive_widget.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

DriveCardsView::DriveCardsView(QWidget* parent) : QWidget(parent) {
    const auto c = CYBERPUNK_COLORS;
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(15);

    _heading = new QLabel;
    _heading->setFont(FONTS["header"]);
    _heading->setStyleSheet(QStringLiteral("color: %1;").arg(c["text_primary"]));
    layout->addWidget(_heading);

    _hint = new QLabel;
    _hint->setFont(FONTS["small"]);
    _hint->setStyleSheet(QStringLiteral("color: %1;").arg(c["text_secondary"]));
    layout->addWidget(_hint);

    auto* scroll = new QScrollArea;
    // The container follows the viewport's size and still grows past it when the cards need more
    // width, which is when the horizontal bar appears.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(380);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { border: none; background: %1; }"
        "QScrollBar:horizontal { background: %1; height: 12px; border-radius: 6px; }"
        "QScrollBar::handle:horizontal { background: %2; border-radius: 6px; min-width: 30px; }"
        "QScrollBar::handle:horizontal:hover { background: %3; }")
                              .arg(c["bg_primary"], c["bg_secondary"], c["accent"]));
    auto* container = new QWidget;
    _row = new QHBoxLayout(container);
    _row->setSpacing(20);
    _row->setAlignment(Qt::AlignLeft);
    scroll->setWidget(container);
    layout->addWidget(scroll);
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(_create_scan_file_button());
    file_row->addStretch();
    layout->addLayout(file_row);
    layout->addStretch();
    // Comes last because it writes to the labels and the button created above.
    _set_texts();
}

QWidget* DriveCardsView::_create_scan_file_button() {
    _open_button = new AnimatedButton(QString());
    _open_button->setFixedHeight(40);
    connect(_open_button, &QPushButton::clicked, this, &DriveCardsView::open_scan_file_clicked);
    return _open_button;
}

void DriveCardsView::_set_texts() {
    _heading->setText(tr("选择磁盘"));
    _hint->setText(tr("点击电池卡片选择要分析的磁盘"));
    _open_button->setText(tr("打开扫描文件…"));
    // The size hint depends on the text, so this follows setText(). A hint of 210 gives a minimum
    // of 210, and one of 130 gives 160.
    _open_button->setMinimumWidth(std::max(160, _open_button->sizeHint().width()));
    _open_button->setToolTip(tr("读取 quiva-scan -o、ncdu -o 或 gdu -o 写的扫描文件（可为 gzip 压缩），在这里浏览"));
    // Null until draw() has added the card, and again whenever the model holds no imported tree.
    if (_scan_file_card != nullptr) _scan_file_card->setText(tr("📂 扫描文件\n\n%1").arg(_scan_file_facts));
}

void DriveCardsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) _set_texts();
}

void DriveCardsView::draw(const DiskModel& model) {
    // takeAt() hands over the layout item but not its widget, so both are disposed of here. The
    // widget goes through deleteLater() because a redraw may be running inside that card's own
    // click signal; hiding it first keeps it from showing until then.
    while (QLayoutItem* item = _row->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old cards are about to be destroyed, so the pointers to them are dropped before new ones
    // are added.
    _cards.clear();
    _scan_file_card = nullptr;
    for (const DriveCard& drive : model.drive_cards()) {
        auto* card = new BatteryDriveWidget(QByteArray::fromStdString(drive.drive), drive.usage,
                                            model.has_tree(drive.drive));
        connect(card, &BatteryDriveWidget::clicked, this, &DriveCardsView::drive_clicked);
        _row->addWidget(card);
        _cards.append(card);
    }
    _add_scan_file_card(model);
    _row->addStretch();
}

void DriveCardsView::_add_scan_file_card(const DiskModel& model) {
    const HeldTree* held = model.imported_tree();
    if (!held) return;
    const auto c = CYBERPUNK_COLORS;
    // Keeps what follows the last slash: "/tmp/a.json" has it at 4, so the name starts at 5.
    // Without a slash, npos + 1 wraps to 0 and the whole string stays.
    const std::string name = held->file.substr(held->file.find_last_of('/') + 1);
    // One arg() call fills the three places in a single pass, so a file name that contains "%2" is
    // shown as it is and not filled in.
    _scan_file_facts = QStringLiteral("%1\n\n%2\n%3")
                           .arg(display_name_of(name), display_name_of(held->root->path()),
                                QString::fromStdString(quiva::format_size(held->root->size)));
    auto* card = new QPushButton(tr("📂 扫描文件\n\n%1").arg(_scan_file_facts));
    card->setObjectName(QStringLiteral("scanFileCard"));
    card->setToolTip(display_name_of(held->file));
    card->setFixedSize(200, 320);
    card->setFont(FONTS["normal"]);
    card->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px dashed %3; "
                                       "border-radius: 12px; padding: 10px; }"
                                       "QPushButton:hover { border-color: %4; }")
                            .arg(c["bg_secondary"], c["text_primary"], c["border"], c["accent"]));
    connect(card, &QPushButton::clicked, this, &DriveCardsView::scan_file_card_clicked);
    _row->addWidget(card);
    _scan_file_card = card;
}

int DriveCardsView::row_items() const { return _row->count(); }

bool DriveCardsView::row_ends_in_stretch() const {
    const int count = _row->count();
    // An empty row has no last item, so the count is tested first. spacerItem() is null for an
    // item that holds a widget.
    return count > 0 && _row->itemAt(count - 1)->spacerItem() != nullptr;
}
