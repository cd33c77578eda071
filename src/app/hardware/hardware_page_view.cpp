#include "app/hardware/hardware_page_view.h"

#include "widgets/rounded_card.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr double kGiB = 1073741824.0;
constexpr double kTiB = 1099511627776.0;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QLabel* make_label(const QString& text, const char* font, const QString& color) {
    auto* label = new QLabel(text);
    label->setFont(FONTS[font]);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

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

QLabel* usage_label(double usage) {
    return make_label(fixed(usage, 1) + QStringLiteral("%"), "mono_large", HardwarePage::usage_color(usage));
}

}  // namespace

HardwarePage::HardwarePage(QWidget* parent) : QWidget(parent) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(30, 20, 30, 20);
    _layout->setSpacing(15);
    _layout->addWidget(make_label(QStringLiteral("◆ 硬件信息 ◆"), "title", "accent"));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background-color: %1; border: none; }").arg(CYBERPUNK_COLORS["bg_primary"]));

    auto* content = new QWidget;
    _cards = new QVBoxLayout(content);
    _cards->setSpacing(15);
    _cards->addStretch();
    scroll->setWidget(content);
    _layout->addWidget(scroll, 1);
}

HardwarePage::HardwarePage(const HardwarePageFacts& facts, QWidget* parent) : HardwarePage(parent) {
    _showing = facts;
    while (_add_next_card()) {
    }
    _showing.reset();
    _filled = true;
}

void HardwarePage::show_facts(const HardwarePageFacts& facts) {
    if (_filled || _showing) return;
    _showing = facts;
    _add_cards_in_turns();
}

void HardwarePage::_add_cards_in_turns() {
    if (_add_next_card()) {
        QTimer::singleShot(0, this, &HardwarePage::_add_cards_in_turns);
        return;
    }
    _showing.reset();
    _filled = true;
    emit filled();
}

bool HardwarePage::_add_next_card() {
    const int card = _next_card++;
    const HardwarePageFacts& facts = *_showing;
    if (card == 0) {
        if (facts.rating) _layout->insertWidget(1, _create_rating_card(*facts.rating));
        return true;
    }
    if (!facts.hardware) return false;
    const quiva::HardwareFacts& info = *facts.hardware;
    const int at = card - 1;  // in order, before the stretch
    switch (card) {
    case 1:
        _cards->insertWidget(at, _create_cpu_card(info.cpu));
        return true;
    case 2:
        _cards->insertWidget(at, _create_memory_card(info.memory));
        return true;
    case 3:
        _cards->insertWidget(at, _create_gpu_card(info.gpu));
        return true;
    case 4:
        _cards->insertWidget(at, _create_disk_card(info.disks));
        return true;
    case 5:
        _cards->insertWidget(at, _create_system_card(info.system));
        return false;
    default:
        return false;
    }
}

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

QString HardwarePage::capacity_text(double bytes) {
    if (bytes >= kTiB) return fixed(bytes / kTiB, 2) + QStringLiteral(" TB");
    return fixed(bytes / kGiB, 2) + QStringLiteral(" GB");
}

QWidget* HardwarePage::_create_rating_card(const quiva::RatingFacts& rating) {
    auto* card = new RoundedCard;
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(20, 15, 20, 15);

    const QString grade = qtext(rating.grade);
    layout->addWidget(make_label(grade, "rounded", grade_color(grade)));
    layout->addWidget(make_label(QStringLiteral("综合评分: %1 分").arg(rating.total_score), "header",
                                 "text_primary"));
    layout->addStretch();

    const std::pair<const quiva::SubRating*, QString> items[] = {
        {&rating.cpu, QStringLiteral("CPU")}, {&rating.memory, QStringLiteral("内存")},
        {&rating.gpu, QStringLiteral("显卡")}, {&rating.disk, QStringLiteral("磁盘")}};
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
    Card c = make_card(QStringLiteral("▣"), QStringLiteral("处理器 (CPU)"));
    c.header->addWidget(usage_label(cpu_info.cpu_percent));

    const std::string& name = cpu_info.name ? *cpu_info.name : cpu_info.processor;
    auto* model = make_label(QStringLiteral("型号: ") + qtext(name), "normal", "text_secondary");
    model->setWordWrap(true);
    c.layout->addWidget(model);

    auto* row = info_row(20);
    row->addWidget(make_label(QStringLiteral("核心: %1 物理 / %2 逻辑")
                                  .arg(cpu_info.physical_cores)
                                  .arg(cpu_info.total_cores),
                              "normal", "text_secondary"));
    const double max_frequency = cpu_info.max_frequency;
    if (max_frequency > 0) {
        const double current = cpu_info.current_frequency;
        row->addWidget(make_label(QStringLiteral("频率: %1 / %2 GHz").arg(fixed(current / 1000, 2), fixed(max_frequency / 1000, 2)),
                                  "normal", "text_secondary"));
    }
    row->addStretch();
    c.layout->addLayout(row);
    return c.card;
}

QWidget* HardwarePage::_create_memory_card(const quiva::MemoryFacts& mem_info) {
    Card c = make_card(QStringLiteral("◈"), QStringLiteral("内存 (RAM)"));
    const double usage = mem_info.percentage;
    c.header->addWidget(usage_label(usage));

    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(static_cast<int>(usage));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 4px; }"
                                      "QProgressBar::chunk { background-color: %2; border-radius: 4px; }")
                           .arg(CYBERPUNK_COLORS["bg_primary"], usage_color(usage)));
    c.layout->addWidget(bar);

    auto* row = info_row(20);
    row->addWidget(make_label(QStringLiteral("总容量: %1 GB").arg(fixed(static_cast<double>(mem_info.total) / kGiB, 2)),
                              "normal", "text_secondary"));
    row->addWidget(make_label(QStringLiteral("已用: %1 GB").arg(fixed(static_cast<double>(mem_info.used) / kGiB, 2)),
                              "normal", "text_secondary"));
    row->addWidget(make_label(QStringLiteral("可用: %1 GB").arg(fixed(static_cast<double>(mem_info.available) / kGiB, 2)),
                              "normal", "text_secondary"));
    const std::string& type = mem_info.type;
    const std::int64_t speed = mem_info.speed;
    if (type != "Unknown" || speed > 0) {
        QString text = qtext(type);
        if (speed > 0) text += QStringLiteral(" @ %1 MHz").arg(speed);
        row->addWidget(make_label(text, "normal", "accent"));
    }
    row->addStretch();
    c.layout->addLayout(row);

    const double swap_total = static_cast<double>(mem_info.swap_total);
    if (swap_total > 0) {
        const double swap_used = static_cast<double>(mem_info.swap_used);
        c.layout->addWidget(make_label(
            QStringLiteral("虚拟内存: %1 / %2 GB").arg(fixed(swap_used / kGiB, 2), fixed(swap_total / kGiB, 2)),
            "small", "text_secondary"));
    }
    return c.card;
}

QWidget* HardwarePage::_create_gpu_card(const std::vector<quiva::GpuFacts>& gpu_list) {
    Card c = make_card(QStringLiteral("◉"), QStringLiteral("显卡 (GPU)"));
    if (gpu_list.empty()) {
        c.layout->addWidget(make_label(QStringLiteral("未检测到独立显卡"), "normal", "text_secondary"));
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
        const double vram = static_cast<double>(gpu.adapter_ram);
        if (vram > 0)
            row->addWidget(make_label(QStringLiteral("显存: %1 GB").arg(fixed(vram / kGiB, 2)), "normal", "text_secondary"));
        const std::string& driver = gpu.driver_version;
        if (driver != "Unknown")
            row->addWidget(make_label(QStringLiteral("驱动: ") + qtext(driver), "small", "text_secondary"));
        const std::string& resolution = gpu.resolution;
        if (!resolution.empty() && resolution != "0 x 0")
            row->addWidget(make_label(QStringLiteral("分辨率: ") + qtext(resolution), "small", "text_secondary"));
        row->addStretch();
    }
    return c.card;
}

QWidget* HardwarePage::_create_disk_card(const std::vector<quiva::DiskFacts>& disk_list) {
    Card c = make_card(QStringLiteral("◫"), QStringLiteral("存储设备"));
    if (disk_list.empty()) {
        c.layout->addWidget(make_label(QStringLiteral("未检测到存储设备"), "normal", "text_secondary"));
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
            row->addWidget(make_label(QStringLiteral("容量: ") + capacity_text(total), "normal", "text_secondary"));
        const QString media = qtext(disk.media_type);
        if (!media.isEmpty())
            row->addWidget(make_label(QStringLiteral("类型: ") + media, "small",
                                      media.contains(QStringLiteral("SSD")) ? "accent" : "text_secondary"));
        const QString interface = qtext(disk.interface_type);
        if (!interface.isEmpty())
            row->addWidget(make_label(QStringLiteral("接口: ") + interface, "small", "text_secondary"));
        row->addStretch();
    }
    return c.card;
}

QWidget* HardwarePage::_create_system_card(const quiva::SystemFacts& system_info) {
    Card c = make_card(QStringLiteral("◐"), QStringLiteral("操作系统"));
    auto* row = info_row(30);
    row->addWidget(make_label(QStringLiteral("系统: %1 %2")
                                  .arg(qtext(system_info.system), qtext(system_info.release)),
                              "normal", "text_primary"));
    const QString machine = qtext(system_info.machine);
    if (!machine.isEmpty()) row->addWidget(make_label(QStringLiteral("架构: ") + machine, "normal", "text_secondary"));
    const QString hostname = qtext(system_info.hostname);
    if (!hostname.isEmpty()) row->addWidget(make_label(QStringLiteral("主机名: ") + hostname, "small", "text_secondary"));
    const QString boot = qtext(system_info.boot_time);
    if (!boot.isEmpty()) row->addWidget(make_label(QStringLiteral("启动时间: ") + boot, "small", "text_secondary"));
    row->addStretch();
    c.layout->addLayout(row);
    return c.card;
}
