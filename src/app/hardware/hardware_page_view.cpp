/*
 * Builds the hardware page from a kept snapshot of facts: static functions turn each group of
 * facts into a card, and the page puts the cards in place. Filling goes through _add_card, either
 * for all indexes at once or one index per event loop turn, with _facts deciding which cards
 * exist. _shown_cards records what was placed, so that a language change can delete the cards and
 * build them again. The turns and the language change share _next_card and _filled: a change
 * halfway through sends the turns back to the first card instead of building a second set.
 */
#include "app/hardware/hardware_page_view.h"

#include "widgets/rounded_card.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtAlgorithms>

#include <cstdio>

namespace {

// Binary units as doubles, so that a division keeps its fraction; one kTiB is 1024 kGiB.
constexpr double kGiB = 1073741824.0;
constexpr double kTiB = 1099511627776.0;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// The label has no parent yet; the card takes it over once it is added to the card's layout.
QLabel* make_label(const QString& text, const char* font, const QString& color) {
    auto* label = new QLabel(text);
    label->setFont(FONTS[font]);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

// Chosen when the third argument is a plain string literal, which is looked up as a theme key. A
// color value such as "#00ff41" has to be a QString to reach the overload above.
QLabel* make_label(const QString& text, const char* font, const char* color_key) {
    return make_label(text, font, CYBERPUNK_COLORS[color_key]);
}

// printf's rounding, the one the traffic chart's labels use: 2.125 gives "2.12", not Qt's "2.13".
QString fixed(double value, int decimals) {
    char text[512];  // room for the widest double in fixed notation
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return QString::fromLatin1(text);
}

// A card with the common frame: margins, spacing and the icon/title header row.
struct Card {
    RoundedCard* card;
    QVBoxLayout* layout;
    QHBoxLayout* header;
};

// The card has no parent until _add_card puts it into a layout. The header ends in a stretch, so a
// widget added to it later, such as a usage label, sits at the right edge.
Card make_card(const QString& icon, const QString& title) {
    auto* card = new RoundedCard;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(make_label(icon, "mono_large", "accent"));
    header->addWidget(make_label(title, "header", "text_primary"));
    header->addStretch();
    layout->addLayout(header);
    return {card, layout, header};
}

// Belongs to nobody until the caller adds it to a card's layout or block, which also makes the
// card the parent of its labels.
QHBoxLayout* info_row(int spacing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    return row;
}

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(CYBERPUNK_COLORS["border"]));
    return line;
}

// The rating card and the column's five.
constexpr int kCardCount = 6;

// The color goes by the unrounded value, the text by one decimal: 79.96 reads "80.0%" but is still
// below 80 and keeps the accent color.
QLabel* usage_label(double usage) {
    return make_label(fixed(usage, 1) + QStringLiteral("%"), "mono_large", HardwarePage::usage_color(usage));
}

}  // namespace

// Leaves two places for the cards: index 1 of _layout, between title and scroll area, for the
// rating card, and the column inside the scroll area for the others.
HardwarePage::HardwarePage(QWidget* parent) : QWidget(parent) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(30, 20, 30, 20);
    _layout->setSpacing(15);
    _title = make_label(tr("◆ 硬件信息 ◆"), "title", "accent");
    _layout->addWidget(_title);

    auto* scroll = new QScrollArea;
    _scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background-color: %1; border: none; }").arg(CYBERPUNK_COLORS["bg_primary"]));

    auto* content = new QWidget;
    _cards = new QVBoxLayout(content);
    _cards->setSpacing(15);
    // The stretch stays last and takes the spare height, which keeps the cards together at the
    // top; _add_card inserts in front of it.
    _cards->addStretch();
    scroll->setWidget(content);
    _layout->addWidget(scroll, 1);
}

// Fills without emitting filled(), since nothing can be connected to a page still under
// construction; is_filled() tells instead. With _facts set, a later show_facts does nothing.
HardwarePage::HardwarePage(const HardwarePageFacts& facts, QWidget* parent) : HardwarePage(parent) {
    _facts = facts;
    _add_cards();
    _filled = true;
}

// _facts doubles as the mark of a page filled or being filled, so a second call returns even
// between turns. Facts with both parts empty count too: the turns then pass without a card and
// filled() is still emitted.
void HardwarePage::show_facts(const HardwarePageFacts& facts) {
    if (_facts) return;
    _facts = facts;
    _next_card = 0;
    _add_cards_in_turns();
}

// The first card is built within show_facts itself, the other five in later turns; the seventh
// call finds _next_card at 6 and ends the filling. A card left out for lack of facts still uses
// its turn.
void HardwarePage::_add_cards_in_turns() {
    if (_next_card < kCardCount) {
        _add_card(_next_card++);
        // With the page as context, a timer still pending when the page is destroyed is dropped.
        // One timer is pending between turns, and changeEvent relies on it to carry on after
        // resetting _next_card.
        QTimer::singleShot(0, this, &HardwarePage::_add_cards_in_turns);
        return;
    }
    // Set before the signal, so that a slot connected to filled() already finds is_filled() true.
    _filled = true;
    emit filled();
}

// Needs _facts to be set. Column cards have to come in index order, as each goes in at the end:
// with three placed, count() is 4 including the stretch and the next card goes in at 3.
void HardwarePage::_add_card(int index) {
    QWidget* card = nullptr;
    if (index == 0) {
        if (!_facts->rating) return;
        card = _create_rating_card(*_facts->rating);
        _layout->insertWidget(1, card);
    } else {
        if (!_facts->hardware) return;
        const quiva::HardwareFacts& info = *_facts->hardware;
        switch (index) {
        case 1: card = _create_cpu_card(info.cpu); break;
        case 2: card = _create_memory_card(info.memory); break;
        case 3: card = _create_gpu_card(info.gpu); break;
        case 4: card = _create_disk_card(info.disks); break;
        default: card = _create_system_card(info.system); break;
        }
        _cards->insertWidget(_cards->count() - 1, card);  // before the stretch
    }
    _shown_cards.append(card);
}

void HardwarePage::_add_cards() {
    for (int index = 0; index < kCardCount; ++index) _add_card(index);
}

// Deleting a widget also takes it out of its layout, so the positions _add_card uses hold again.
// The list is cleared at once because its pointers no longer lead anywhere.
void HardwarePage::_remove_cards() {
    qDeleteAll(_shown_cards);
    _shown_cards.clear();
}

void HardwarePage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    _title->setText(tr("◆ 硬件信息 ◆"));
    if (!_facts) return;
    // The texts are fixed when the labels are built, so the cards are replaced rather than given
    // new texts one by one.
    _remove_cards();
    if (!_filled) {
        _next_card = 0;  // the turns still to come build every card in the new language
        return;
    }
    // The reader stays where they were in the column.
    const int scrolled = _scroll->verticalScrollBar()->value();
    _add_cards();
    _scroll->verticalScrollBar()->setValue(scrolled);
}

// An exact, case-sensitive match; any other text, an empty one included, gets the theme's accent
// color.
QString HardwarePage::grade_color(const QString& grade) {
    if (grade == "SSS" || grade == "SS" || grade == "S") return QStringLiteral("#00ff41");
    if (grade == "A") return QStringLiteral("#00cc33");
    if (grade == "B") return QStringLiteral("#88ff00");
    if (grade == "C") return QStringLiteral("#ffaa00");
    if (grade == "D") return QStringLiteral("#ff8800");
    if (grade == "E") return QStringLiteral("#ff6600");
    if (grade == "F") return QStringLiteral("#ff4400");
    if (grade == "G") return QStringLiteral("#ff2200");
    if (grade == "H") return QStringLiteral("#ff0000");
    if (grade == "I") return QStringLiteral("#aa0000");
    return CYBERPUNK_COLORS["accent"];
}

QString HardwarePage::usage_color(double usage) {
    return usage < 80 ? CYBERPUNK_COLORS["accent"] : CYBERPUNK_COLORS["warning"];
}

// 2000398934016 bytes give "1.82 TB"; 1000204886016 bytes are below kTiB and give "931.51 GB".
QString HardwarePage::capacity_text(double bytes) {
    if (bytes >= kTiB) return fixed(bytes / kTiB, 2) + QStringLiteral(" TB");
    return fixed(bytes / kGiB, 2) + QStringLiteral(" GB");
}

// A single row without the common header: overall grade and score at the left, and the four part
// grades pushed to the right by the stretch.
QWidget* HardwarePage::_create_rating_card(const quiva::RatingFacts& rating) {
    auto* card = new RoundedCard;
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(20, 15, 20, 15);

    const QString grade = qtext(rating.grade);
    layout->addWidget(make_label(grade, "rounded", grade_color(grade)));
    layout->addWidget(make_label(tr("综合评分: %1 分").arg(rating.total_score), "header", "text_primary"));
    layout->addStretch();

    // Pointers into rating, so that no sub-rating is copied; they are used only within this call.
    const std::pair<const quiva::SubRating*, QString> items[] = {
        {&rating.cpu, QStringLiteral("CPU")}, {&rating.memory, tr("内存")},
        {&rating.gpu, tr("显卡")}, {&rating.disk, tr("磁盘")}};
    for (const auto& [sub, name] : items) {
        const QString sub_grade = qtext(sub->grade);
        auto* item = new QWidget;
        auto* column = new QVBoxLayout(item);
        column->setSpacing(5);
        column->addWidget(make_label(name, "small", "text_secondary"));
        auto* grade_label = new QLabel(sub_grade);
        grade_label->setFont(QFont(QStringLiteral("Arial Rounded MT Bold"), 18, QFont::Bold));
        grade_label->setStyleSheet(QStringLiteral("color: %1;").arg(grade_color(sub_grade)));
        column->addWidget(grade_label);
        layout->addWidget(item);
    }
    return card;
}

QWidget* HardwarePage::_create_cpu_card(const quiva::CpuFacts& cpu_info) {
    Card c = make_card(QStringLiteral("▣"), tr("处理器 (CPU)"));
    c.header->addWidget(usage_label(cpu_info.cpu_percent));

    // Both sides are existing strings, so the reference binds to one of them without a copy;
    // processor stands in when name is not set.
    const std::string& name = cpu_info.name ? *cpu_info.name : cpu_info.processor;
    auto* model = make_label(tr("型号: %1").arg(qtext(name)), "normal", "text_secondary");
    model->setWordWrap(true);
    c.layout->addWidget(model);

    auto* row = info_row(20);
    row->addWidget(make_label(tr("核心: %1 物理 / %2 逻辑")
                                  .arg(cpu_info.physical_cores)
                                  .arg(cpu_info.total_cores),
                              "normal", "text_secondary"));
    // A maximum of 0 leaves out the whole label, current frequency included. The division by 1000
    // turns 3600 into "3.60".
    const double max_frequency = cpu_info.max_frequency;
    if (max_frequency > 0) {
        const double current = cpu_info.current_frequency;
        row->addWidget(make_label(tr("频率: %1 / %2 GHz").arg(fixed(current / 1000, 2), fixed(max_frequency / 1000, 2)),
                                  "normal", "text_secondary"));
    }
    row->addStretch();
    c.layout->addLayout(row);
    return c.card;
}

QWidget* HardwarePage::_create_memory_card(const quiva::MemoryFacts& mem_info) {
    Card c = make_card(QStringLiteral("◈"), tr("内存 (RAM)"));
    const double usage = mem_info.percentage;
    c.header->addWidget(usage_label(usage));

    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    // The bar takes whole numbers and the cast drops the fraction: 79.9 fills it to 79 while the
    // header reads "79.9%".
    bar->setValue(static_cast<int>(usage));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 4px; }"
                                      "QProgressBar::chunk { background-color: %2; border-radius: 4px; }")
                           .arg(CYBERPUNK_COLORS["bg_primary"], usage_color(usage)));
    c.layout->addWidget(bar);

    auto* row = info_row(20);
    row->addWidget(make_label(tr("总容量: %1 GB").arg(fixed(static_cast<double>(mem_info.total) / kGiB, 2)),
                              "normal", "text_secondary"));
    row->addWidget(make_label(tr("已用: %1 GB").arg(fixed(static_cast<double>(mem_info.used) / kGiB, 2)),
                              "normal", "text_secondary"));
    row->addWidget(make_label(tr("可用: %1 GB").arg(fixed(static_cast<double>(mem_info.available) / kGiB, 2)),
                              "normal", "text_secondary"));
    const std::string& type = mem_info.type;
    const std::int64_t speed = mem_info.speed;
    // Either fact is enough for the label: "DDR4" and 3200 give "DDR4 @ 3200 MHz", a speed of 0
    // leaves "DDR4", and an unknown type with a speed reads "Unknown @ 3200 MHz".
    if (type != "Unknown" || speed > 0) {
        QString text = qtext(type);
        if (speed > 0) text += QStringLiteral(" @ %1 MHz").arg(speed);
        row->addWidget(make_label(text, "normal", "accent"));
    }
    row->addStretch();
    c.layout->addLayout(row);

    const double swap_total = static_cast<double>(mem_info.swap_total);
    // A swap total of 0 gets no line at all.
    if (swap_total > 0) {
        const double swap_used = static_cast<double>(mem_info.swap_used);
        c.layout->addWidget(make_label(
            tr("虚拟内存: %1 / %2 GB").arg(fixed(swap_used / kGiB, 2), fixed(swap_total / kGiB, 2)),
            "small", "text_secondary"));
    }
    return c.card;
}

// One card holds every adapter, each in a block of its own. An empty list still gives a card, with
// a message in it, so the column keeps its place for graphics.
QWidget* HardwarePage::_create_gpu_card(const std::vector<quiva::GpuFacts>& gpu_list) {
    Card c = make_card(QStringLiteral("◉"), tr("显卡 (GPU)"));
    if (gpu_list.empty()) {
        c.layout->addWidget(make_label(tr("未检测到独立显卡"), "normal", "text_secondary"));
        return c.card;
    }
    for (std::size_t i = 0; i < gpu_list.size(); ++i) {
        const quiva::GpuFacts& gpu = gpu_list[i];
        if (i > 0) c.layout->addWidget(separator());
        auto* block = new QVBoxLayout;
        block->setSpacing(5);
        c.layout->addLayout(block);
        block->addWidget(make_label(QStringLiteral("▸ ") + qtext(gpu.name), "normal", "text_primary"));

        auto* row = info_row(20);
        block->addLayout(row);
        // Each fact is added only when known, so the row may end up with nothing but its stretch.
        // 8589934592 bytes read "8.00 GB".
        const double vram = static_cast<double>(gpu.adapter_ram);
        if (vram > 0)
            row->addWidget(make_label(tr("显存: %1 GB").arg(fixed(vram / kGiB, 2)), "normal", "text_secondary"));
        const std::string& driver = gpu.driver_version;
        if (driver != "Unknown")
            row->addWidget(make_label(tr("驱动: %1").arg(qtext(driver)), "small", "text_secondary"));
        const std::string& resolution = gpu.resolution;
        if (!resolution.empty() && resolution != "0 x 0")
            row->addWidget(make_label(tr("分辨率: %1").arg(qtext(resolution)), "small", "text_secondary"));
        row->addStretch();
    }
    return c.card;
}

// Laid out like the graphics card, one block per drive, but the missing texts are recognized by
// being empty, not by the word "Unknown".
QWidget* HardwarePage::_create_disk_card(const std::vector<quiva::DiskFacts>& disk_list) {
    Card c = make_card(QStringLiteral("◫"), tr("存储设备"));
    if (disk_list.empty()) {
        c.layout->addWidget(make_label(tr("未检测到存储设备"), "normal", "text_secondary"));
        return c.card;
    }
    for (std::size_t i = 0; i < disk_list.size(); ++i) {
        const quiva::DiskFacts& disk = disk_list[i];
        if (i > 0) c.layout->addWidget(separator());
        auto* block = new QVBoxLayout;
        block->setSpacing(5);
        c.layout->addLayout(block);
        block->addWidget(make_label(QStringLiteral("▸ ") + qtext(disk.model), "normal", "text_primary"));

        auto* row = info_row(20);
        block->addLayout(row);
        const double total = static_cast<double>(disk.total);
        if (total > 0)
            row->addWidget(make_label(tr("容量: %1").arg(capacity_text(total)), "normal", "text_secondary"));
        // Any type text that contains "SSD" in capitals, "NVMe SSD" for example, gets the accent
        // color.
        const QString media = qtext(disk.media_type);
        if (!media.isEmpty())
            row->addWidget(make_label(tr("类型: %1").arg(media), "small",
                                      media.contains(QStringLiteral("SSD")) ? "accent" : "text_secondary"));
        const QString interface = qtext(disk.interface_type);
        if (!interface.isEmpty())
            row->addWidget(make_label(tr("接口: %1").arg(interface), "small", "text_secondary"));
        row->addStretch();
    }
    return c.card;
}

QWidget* HardwarePage::_create_system_card(const quiva::SystemFacts& system_info) {
    Card c = make_card(QStringLiteral("◐"), tr("操作系统"));
    auto* row = info_row(30);
    // Both strings go into one arg call, so a "%2" inside the first would not be taken for the
    // place of the second. This label is always there; those after it drop out when their text is
    // empty.
    row->addWidget(make_label(tr("系统: %1 %2")
                                  .arg(qtext(system_info.system), qtext(system_info.release)),
                              "normal", "text_primary"));
    const QString machine = qtext(system_info.machine);
    if (!machine.isEmpty()) row->addWidget(make_label(tr("架构: %1").arg(machine), "normal", "text_secondary"));
    const QString hostname = qtext(system_info.hostname);
    if (!hostname.isEmpty()) row->addWidget(make_label(tr("主机名: %1").arg(hostname), "small", "text_secondary"));
    const QString boot = qtext(system_info.boot_time);
    if (!boot.isEmpty()) row->addWidget(make_label(tr("启动时间: %1").arg(boot), "small", "text_secondary"));
    row->addStretch();
    c.layout->addLayout(row);
    return c.card;
}
