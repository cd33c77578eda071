#include "app/hardware/hardware_page_view.h"

#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"
#include "widgets/rounded_card.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <memory>

using quiva::Record;
using quiva::RecordList;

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

HardwarePage::HardwarePage(std::shared_ptr<quiva::HardwareInfo> hardware_info,
                           std::shared_ptr<quiva::ConfigRating> config_rating, QWidget* parent)
    : QWidget(parent), _hardware_info(std::move(hardware_info)), _config_rating(std::move(config_rating)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);

    layout->addWidget(make_label(QStringLiteral("◆ 硬件信息 ◆"), "title", "accent"));
    if (_config_rating) layout->addWidget(_create_rating_card());

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background-color: %1; border: none; }").arg(CYBERPUNK_COLORS["bg_primary"]));

    auto* content = new QWidget;
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setSpacing(15);
    if (_hardware_info) {
        auto collector = _hardware_info;
        _add_hardware_cards(content_layout, [collector] { return collector->get_all_info(); });
    }
    content_layout->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
}

void HardwarePage::_add_hardware_cards(QVBoxLayout* layout, const std::function<Record()>& collect) {
    try {
        const Record info = collect();
        layout->addWidget(_create_cpu_card(info.at("cpu").as_record()));
        layout->addWidget(_create_memory_card(info.at("memory").as_record()));
        layout->addWidget(_create_gpu_card(info.at("gpu").as_list()));
        layout->addWidget(_create_disk_card(info.at("disks").as_list()));
        layout->addWidget(_create_system_card(info.at("system").as_record()));
    } catch (const std::exception&) {
        // Silent by design: the cards built so far are the page.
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

QWidget* HardwarePage::_create_rating_card() {
    const Record rating = _config_rating->get_rating(true);
    auto* card = new RoundedCard;
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(20, 15, 20, 15);

    const QString grade = qtext(rating.text("grade"));
    layout->addWidget(make_label(grade, "rounded", grade_color(grade)));
    layout->addWidget(make_label(QStringLiteral("综合评分: %1 分").arg(rating.integer("total_score")), "header",
                                 "text_primary"));
    layout->addStretch();

    const std::pair<const char*, QString> items[] = {
        {"cpu", QStringLiteral("CPU")}, {"memory", QStringLiteral("内存")},
        {"gpu", QStringLiteral("显卡")}, {"disk", QStringLiteral("磁盘")}};
    for (const auto& [key, name] : items) {
        const Record* detail = rating.record(key);
        const QString sub_grade = detail ? qtext(detail->text("grade")) : QString();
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

QWidget* HardwarePage::_create_cpu_card(const Record& cpu_info) {
    Card c = make_card(QStringLiteral("▣"), QStringLiteral("处理器 (CPU)"));
    c.header->addWidget(usage_label(cpu_info.number("cpu_percent", 0)));

    std::string name = "Unknown";
    if (cpu_info.contains("name")) name = cpu_info.text("name");
    else if (cpu_info.contains("processor")) name = cpu_info.text("processor");
    auto* model = make_label(QStringLiteral("型号: ") + qtext(name), "normal", "text_secondary");
    model->setWordWrap(true);
    c.layout->addWidget(model);

    auto* row = info_row(20);
    row->addWidget(make_label(QStringLiteral("核心: %1 物理 / %2 逻辑")
                                  .arg(cpu_info.integer("physical_cores", 0))
                                  .arg(cpu_info.integer("total_cores", 0)),
                              "normal", "text_secondary"));
    const double max_frequency = cpu_info.number("max_frequency", 0);
    if (max_frequency > 0) {
        const double current = cpu_info.number("current_frequency", 0);
        row->addWidget(make_label(QStringLiteral("频率: %1 / %2 GHz").arg(fixed(current / 1000, 2), fixed(max_frequency / 1000, 2)),
                                  "normal", "text_secondary"));
    }
    row->addStretch();
    c.layout->addLayout(row);
    return c.card;
}

QWidget* HardwarePage::_create_memory_card(const Record& mem_info) {
    Card c = make_card(QStringLiteral("◈"), QStringLiteral("内存 (RAM)"));
    const double usage = mem_info.number("percentage", 0);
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
    row->addWidget(make_label(QStringLiteral("总容量: %1 GB").arg(fixed(mem_info.number("total", 0) / kGiB, 2)),
                              "normal", "text_secondary"));
    row->addWidget(make_label(QStringLiteral("已用: %1 GB").arg(fixed(mem_info.number("used", 0) / kGiB, 2)),
                              "normal", "text_secondary"));
    row->addWidget(make_label(QStringLiteral("可用: %1 GB").arg(fixed(mem_info.number("available", 0) / kGiB, 2)),
                              "normal", "text_secondary"));
    const std::string type = mem_info.text("type", "Unknown");
    const std::int64_t speed = mem_info.integer("speed", 0);
    if (type != "Unknown" || speed > 0) {
        QString text = qtext(type);
        if (speed > 0) text += QStringLiteral(" @ %1 MHz").arg(speed);
        row->addWidget(make_label(text, "normal", "accent"));
    }
    row->addStretch();
    c.layout->addLayout(row);

    const double swap_total = mem_info.number("swap_total", 0);
    if (swap_total > 0) {
        const double swap_used = mem_info.number("swap_used", 0);
        c.layout->addWidget(make_label(
            QStringLiteral("虚拟内存: %1 / %2 GB").arg(fixed(swap_used / kGiB, 2), fixed(swap_total / kGiB, 2)),
            "small", "text_secondary"));
    }
    return c.card;
}

QWidget* HardwarePage::_create_gpu_card(const RecordList& gpu_list) {
    Card c = make_card(QStringLiteral("◉"), QStringLiteral("显卡 (GPU)"));
    if (gpu_list.empty()) {
        c.layout->addWidget(make_label(QStringLiteral("未检测到独立显卡"), "normal", "text_secondary"));
        return c.card;
    }
    std::unique_ptr<RoundedCard> guard(c.card);  // freed if a record is malformed
    for (std::size_t i = 0; i < gpu_list.size(); ++i) {
        const Record& gpu = gpu_list[i].as_record();
        if (i > 0) c.layout->addWidget(separator());
        auto* block = new QVBoxLayout;
        block->setSpacing(5);
        c.layout->addLayout(block);
        const QString name = gpu.contains("name") ? qtext(gpu.text("name")) : QStringLiteral("GPU %1").arg(i + 1);
        block->addWidget(make_label(QStringLiteral("▸ ") + name, "normal", "text_primary"));

        auto* row = info_row(20);
        block->addLayout(row);
        const double vram = gpu.number("adapter_ram", 0);
        if (vram > 0)
            row->addWidget(make_label(QStringLiteral("显存: %1 GB").arg(fixed(vram / kGiB, 2)), "normal", "text_secondary"));
        const std::string driver = gpu.text("driver_version", "Unknown");
        if (driver != "Unknown")
            row->addWidget(make_label(QStringLiteral("驱动: ") + qtext(driver), "small", "text_secondary"));
        const std::string resolution = gpu.text("resolution", "");
        if (!resolution.empty() && resolution != "0 x 0")
            row->addWidget(make_label(QStringLiteral("分辨率: ") + qtext(resolution), "small", "text_secondary"));
        row->addStretch();
    }
    return guard.release();
}

QWidget* HardwarePage::_create_disk_card(const RecordList& disk_list) {
    Card c = make_card(QStringLiteral("◫"), QStringLiteral("存储设备"));
    if (disk_list.empty()) {
        c.layout->addWidget(make_label(QStringLiteral("未检测到存储设备"), "normal", "text_secondary"));
        return c.card;
    }
    std::unique_ptr<RoundedCard> guard(c.card);  // freed if a record is malformed
    for (std::size_t i = 0; i < disk_list.size(); ++i) {
        const Record& disk = disk_list[i].as_record();
        if (i > 0) c.layout->addWidget(separator());
        auto* block = new QVBoxLayout;
        block->setSpacing(5);
        c.layout->addLayout(block);
        const QString model = disk.contains("model") ? qtext(disk.text("model")) : QStringLiteral("Disk %1").arg(i + 1);
        block->addWidget(make_label(QStringLiteral("▸ ") + model, "normal", "text_primary"));

        auto* row = info_row(20);
        block->addLayout(row);
        const double total = disk.number("total", 0);
        if (total > 0)
            row->addWidget(make_label(QStringLiteral("容量: ") + capacity_text(total), "normal", "text_secondary"));
        const QString media = qtext(disk.text("media_type", ""));
        if (!media.isEmpty())
            row->addWidget(make_label(QStringLiteral("类型: ") + media, "small",
                                      media.contains(QStringLiteral("SSD")) ? "accent" : "text_secondary"));
        const QString interface = qtext(disk.text("interface_type", ""));
        if (!interface.isEmpty())
            row->addWidget(make_label(QStringLiteral("接口: ") + interface, "small", "text_secondary"));
        row->addStretch();
    }
    return guard.release();
}

QWidget* HardwarePage::_create_system_card(const Record& system_info) {
    Card c = make_card(QStringLiteral("◐"), QStringLiteral("操作系统"));
    auto* row = info_row(30);
    row->addWidget(make_label(QStringLiteral("系统: %1 %2")
                                  .arg(qtext(system_info.text("system", "Unknown")), qtext(system_info.text("release", ""))),
                              "normal", "text_primary"));
    const QString machine = qtext(system_info.text("machine", ""));
    if (!machine.isEmpty()) row->addWidget(make_label(QStringLiteral("架构: ") + machine, "normal", "text_secondary"));
    const QString hostname = qtext(system_info.text("hostname", ""));
    if (!hostname.isEmpty()) row->addWidget(make_label(QStringLiteral("主机名: ") + hostname, "small", "text_secondary"));
    const QString boot = qtext(system_info.text("boot_time", ""));
    if (!boot.isEmpty()) row->addWidget(make_label(QStringLiteral("启动时间: ") + boot, "small", "text_secondary"));
    row->addStretch();
    c.layout->addLayout(row);
    return c.card;
}
