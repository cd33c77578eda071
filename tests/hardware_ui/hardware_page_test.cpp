// The hardware page offscreen: labels, formats, colour thresholds, separators,
// defaults for missing keys and the silent partial build.
#include "app/hardware/hardware_page_view.h"
#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"
#include "hardware/hardware_fakes.h"
#include "widgets/rounded_card.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace quiva;
using namespace quiva::testing_fakes;

namespace {

constexpr std::int64_t kGiB = 1073741824;

QStringList texts(QWidget* widget) {
    QStringList out;
    for (auto* label : widget->findChildren<QLabel*>()) out << label->text();
    return out;
}

QLabel* label(QWidget* widget, const QString& text) {
    for (auto* l : widget->findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

QString color_of(QLabel* l) {
    if (!l) return QStringLiteral("<no label>");
    QString sheet = l->styleSheet();
    return sheet.section(QStringLiteral("color:"), 1).section(';', 0, 0).trimmed();
}

int separators(QWidget* widget) {
    int count = 0;
    for (auto* frame : widget->findChildren<QFrame*>())
        if (frame->frameShape() == QFrame::HLine && frame->height() <= 1 && frame->maximumHeight() == 1) ++count;
    return count;
}

QList<RoundedCard*> cards(QWidget* widget) { return widget->findChildren<RoundedCard*>(); }

Record full_cpu(double usage) {
    return Record{{"processor", "Intel64 Family 6 Model 85 Stepping 7, GenuineIntel"},
                  {"physical_cores", 4}, {"total_cores", 8}, {"max_frequency", 4200.0},
                  {"current_frequency", 2400.0}, {"cpu_percent", usage}, {"name", "Intel Xeon"}};
}

}  // namespace

TEST(HardwareCpuCard, UsageColourThresholdAndLines) {
    const std::tuple<double, const char*, const char*> cases[] = {
        {79.9, "79.9%", "accent"}, {80.0, "80.0%", "warning"}, {0.0, "0.0%", "accent"}, {100.0, "100.0%", "warning"}};
    for (const auto& [usage, text, colour] : cases) {
        std::unique_ptr<QWidget> card(HardwarePage::_create_cpu_card(full_cpu(usage)));
        EXPECT_EQ(color_of(label(card.get(), text)), CYBERPUNK_COLORS[colour]) << text;
    }
    std::unique_ptr<QWidget> card(HardwarePage::_create_cpu_card(full_cpu(12.0)));
    EXPECT_TRUE(label(card.get(), "处理器 (CPU)"));
    EXPECT_TRUE(label(card.get(), "▣"));
    EXPECT_TRUE(label(card.get(), "型号: Intel Xeon"));
    EXPECT_TRUE(label(card.get(), "型号: Intel Xeon")->wordWrap());
    EXPECT_TRUE(label(card.get(), "核心: 4 物理 / 8 逻辑"));
    EXPECT_TRUE(label(card.get(), "频率: 2.40 / 4.20 GHz"));
}

TEST(HardwareNumbers, HalvesRoundAsTheRestOfTheProgramRounds) {
    Record cpu = full_cpu(12.25);
    cpu.set("current_frequency", 2125.0);
    cpu.set("max_frequency", 4375.0);
    std::unique_ptr<QWidget> cpu_card(HardwarePage::_create_cpu_card(cpu));
    EXPECT_TRUE(label(cpu_card.get(), "频率: 2.12 / 4.38 GHz")) << texts(cpu_card.get()).join('|').toStdString();
    EXPECT_TRUE(label(cpu_card.get(), "12.2%"));
    std::unique_ptr<QWidget> disk_card(
        HardwarePage::_create_disk_card(RecordList{Record{{"model", "X"}, {"total", kGiB * 2125 / 1000}}}));
    EXPECT_TRUE(label(disk_card.get(), "容量: 2.12 GB")) << texts(disk_card.get()).join('|').toStdString();
}

TEST(HardwareCpuCard, MissingKeysReadAsDefaults) {
    Record without_name = full_cpu(1);
    Record no_wmi{{"processor", "AMD64 Family 25 Model 68 Stepping 1, AuthenticAMD"}, {"max_frequency", 0.0}};
    std::unique_ptr<QWidget> card(HardwarePage::_create_cpu_card(no_wmi));
    EXPECT_TRUE(label(card.get(), "型号: AMD64 Family 25 Model 68 Stepping 1, AuthenticAMD"));
    EXPECT_TRUE(label(card.get(), "核心: 0 物理 / 0 逻辑"));
    EXPECT_TRUE(label(card.get(), "0.0%"));
    for (const auto& t : texts(card.get())) EXPECT_FALSE(t.startsWith("频率")) << t.toStdString();

    std::unique_ptr<QWidget> empty(HardwarePage::_create_cpu_card(Record{}));
    EXPECT_TRUE(label(empty.get(), "型号: Unknown"));
}

TEST(HardwareMemoryCard, BarTypeLabelAndSwapLine) {
    Record memory{{"total", 16 * kGiB}, {"used", 12 * kGiB}, {"available", 4 * kGiB}, {"percentage", 80.0},
                  {"swap_total", 2 * kGiB}, {"swap_used", kGiB}, {"type", "DDR4"}, {"speed", 3200}};
    std::unique_ptr<QWidget> card(HardwarePage::_create_memory_card(memory));
    EXPECT_EQ(color_of(label(card.get(), "80.0%")), CYBERPUNK_COLORS["warning"]);
    auto* bar = card->findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), 80);
    EXPECT_FALSE(bar->isTextVisible());
    EXPECT_EQ(bar->maximumHeight(), 8);
    EXPECT_TRUE(bar->styleSheet().contains("::chunk { background-color: " + CYBERPUNK_COLORS["warning"]));
    EXPECT_TRUE(label(card.get(), "总容量: 16.00 GB"));
    EXPECT_TRUE(label(card.get(), "已用: 12.00 GB"));
    EXPECT_TRUE(label(card.get(), "可用: 4.00 GB"));
    EXPECT_EQ(color_of(label(card.get(), "DDR4 @ 3200 MHz")), CYBERPUNK_COLORS["accent"]);
    EXPECT_EQ(color_of(label(card.get(), "虚拟内存: 1.00 / 2.00 GB")), CYBERPUNK_COLORS["text_secondary"]);

    Record low{{"percentage", 79.9}};
    std::unique_ptr<QWidget> low_card(HardwarePage::_create_memory_card(low));
    EXPECT_EQ(low_card->findChild<QProgressBar*>()->value(), 79);
    EXPECT_TRUE(low_card->findChild<QProgressBar*>()->styleSheet().contains(CYBERPUNK_COLORS["accent"]));
    for (const auto& t : texts(low_card.get())) EXPECT_FALSE(t.startsWith("虚拟内存")) << t.toStdString();
}

TEST(HardwareMemoryCard, TypeLabelRule) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"Unknown", 3200, "Unknown @ 3200 MHz"}, {"DDR4", 0, "DDR4"}, {"DDR5", 4800, "DDR5 @ 4800 MHz"}};
    for (const auto& [type, speed, text] : cases) {
        std::unique_ptr<QWidget> card(HardwarePage::_create_memory_card(Record{{"type", type}, {"speed", speed}}));
        EXPECT_TRUE(label(card.get(), text)) << text;
    }
    std::unique_ptr<QWidget> none(HardwarePage::_create_memory_card(Record{{"type", "Unknown"}, {"speed", 0}}));
    // Header (icon, title, usage) and three figures: no type label.
    EXPECT_EQ(texts(none.get()).size(), 6);
}

TEST(HardwareDiskCard, CapacityUnitsColoursAndDefaults) {
    const std::pair<std::int64_t, const char*> sizes[] = {
        {1099511627776, "容量: 1.00 TB"}, {1099511627775, "容量: 1024.00 GB"}, {2000398934016, "容量: 1.82 TB"}};
    for (const auto& [bytes, text] : sizes) {
        std::unique_ptr<QWidget> card(HardwarePage::_create_disk_card(RecordList{Record{{"model", "X"}, {"total", bytes}}}));
        EXPECT_EQ(color_of(label(card.get(), text)), CYBERPUNK_COLORS["text_secondary"]) << text;
    }
    RecordList disks{Record{{"model", "Samsung SSD 980"}, {"total", 0}, {"media_type", "Fixed SSD"},
                            {"interface_type", "NVMe"}},
                     Record{{"total", 500 * kGiB}, {"media_type", "Fixed hard disk media"}}};
    std::unique_ptr<QWidget> card(HardwarePage::_create_disk_card(disks));
    EXPECT_TRUE(label(card.get(), "▸ Samsung SSD 980"));
    EXPECT_TRUE(label(card.get(), "▸ Disk 2"));
    EXPECT_EQ(color_of(label(card.get(), "类型: Fixed SSD")), CYBERPUNK_COLORS["accent"]);
    EXPECT_EQ(color_of(label(card.get(), "类型: Fixed hard disk media")), CYBERPUNK_COLORS["text_secondary"]);
    EXPECT_EQ(color_of(label(card.get(), "接口: NVMe")), CYBERPUNK_COLORS["text_secondary"]);
    EXPECT_TRUE(label(card.get(), "容量: 500.00 GB"));
    for (const auto& t : texts(card.get())) EXPECT_NE(t, "容量: 0.00 GB");
    EXPECT_EQ(separators(card.get()), 1);

    std::unique_ptr<QWidget> empty(HardwarePage::_create_disk_card({}));
    EXPECT_EQ(color_of(label(empty.get(), "未检测到存储设备")), CYBERPUNK_COLORS["text_secondary"]);
}

TEST(HardwareGpuCard, BlocksSeparatorsAndHiddenLabels) {
    RecordList three;
    for (int i = 0; i < 3; ++i)
        three.push_back(Record{{"name", "GPU-" + std::to_string(i)}, {"adapter_ram", 8 * kGiB},
                               {"driver_version", "31.0.15"}, {"resolution", "2560 x 1440"}});
    std::unique_ptr<QWidget> card(HardwarePage::_create_gpu_card(three));
    EXPECT_EQ(separators(card.get()), 2);
    EXPECT_TRUE(label(card.get(), "▸ GPU-2"));
    EXPECT_EQ(color_of(label(card.get(), "显存: 8.00 GB")), CYBERPUNK_COLORS["text_secondary"]);
    EXPECT_EQ(color_of(label(card.get(), "驱动: 31.0.15")), CYBERPUNK_COLORS["text_secondary"]);
    EXPECT_EQ(color_of(label(card.get(), "分辨率: 2560 x 1440")), CYBERPUNK_COLORS["text_secondary"]);

    RecordList bare{Record{{"name", "Basic"}, {"adapter_ram", 0}, {"driver_version", "Unknown"}, {"resolution", "0 x 0"}},
                    Record{{"adapter_ram", nullptr}}};
    std::unique_ptr<QWidget> bare_card(HardwarePage::_create_gpu_card(bare));
    // Header, then a name line each and nothing else.
    EXPECT_EQ(texts(bare_card.get()), (QStringList{"◉", "显卡 (GPU)", "▸ Basic", "▸ GPU 2"}));

    std::unique_ptr<QWidget> one(HardwarePage::_create_gpu_card(RecordList{three[0]}));
    EXPECT_EQ(separators(one.get()), 0);
    std::unique_ptr<QWidget> none(HardwarePage::_create_gpu_card({}));
    EXPECT_EQ(color_of(label(none.get(), "未检测到独立显卡")), CYBERPUNK_COLORS["text_secondary"]);
}

TEST(HardwareSystemCard, RowAndDefaults) {
    Record system{{"system", "Debian GNU/Linux 12 (bookworm)"}, {"release", "6.1.0-18-amd64"},
                  {"machine", "x86_64 (64-bit)"}, {"hostname", "vm"}, {"boot_time", "2026-12-15 02:09:31"}};
    std::unique_ptr<QWidget> card(HardwarePage::_create_system_card(system));
    EXPECT_EQ(texts(card.get()), (QStringList{"◐", "操作系统", "系统: Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64",
                                              "架构: x86_64 (64-bit)", "主机名: vm", "启动时间: 2026-12-15 02:09:31"}));
    EXPECT_EQ(color_of(label(card.get(), "主机名: vm")), CYBERPUNK_COLORS["text_secondary"]);
    std::unique_ptr<QWidget> empty(HardwarePage::_create_system_card(Record{}));
    EXPECT_EQ(texts(empty.get()), (QStringList{"◐", "操作系统", "系统: Unknown "}));
}

TEST(HardwarePage, GradeColours) {
    const std::pair<const char*, const char*> cases[] = {
        {"SSS", "#00ff41"}, {"SS", "#00ff41"}, {"S", "#00ff41"}, {"A", "#00cc33"}, {"B", "#88ff00"},
        {"C", "#ffaa00"},   {"D", "#ff8800"},  {"E", "#ff6600"}, {"F", "#ff4400"}, {"G", "#ff2200"},
        {"H", "#ff0000"},   {"I", "#aa0000"},  {"Z", "#00ff41"}};
    for (const auto& [grade, colour] : cases) EXPECT_EQ(HardwarePage::grade_color(grade), colour) << grade;
}

namespace {

struct Engines {
    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();
    std::shared_ptr<FakeWmiConnector> wmi = std::make_shared<FakeWmiConnector>();
    std::ostringstream console;
    std::shared_ptr<HardwareInfo> info;
    std::shared_ptr<ConfigRating> rating;
    Engines() {
        wmi->fails = true;
        info = std::make_shared<HardwareInfo>(stats, wmi, std::make_shared<FakeRegistry>(), std::make_shared<FakeHost>(),
                                              console);
        rating = std::make_shared<ConfigRating>(stats, wmi, std::make_shared<FakeRegistry>(),
                                                std::make_shared<FakeStorage>(), std::make_shared<FakeHost>(), console);
    }
};

QWidget* scroll_content(QWidget* page) {
    auto* scroll = page->findChild<QScrollArea*>();
    return scroll ? scroll->widget() : nullptr;
}

}  // namespace

TEST(HardwarePage, RatingCardAndCardsWithoutWmi) {
    Engines e;
    HardwarePage page(e.info, e.rating);
    auto* layout = qobject_cast<QVBoxLayout*>(page.layout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->contentsMargins(), QMargins(30, 20, 30, 20));
    EXPECT_EQ(layout->spacing(), 15);
    EXPECT_EQ(color_of(label(&page, "◆ 硬件信息 ◆")), CYBERPUNK_COLORS["accent"]);
    auto* scroll = page.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(layout->stretch(layout->indexOf(scroll)), 1);
    EXPECT_TRUE(scroll->widgetResizable());
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The rating: no adapter gives the fixed G in its colour; the sub-grade items in order.
    Record rating = e.rating->get_rating();
    auto* rating_card = qobject_cast<RoundedCard*>(layout->itemAt(1)->widget());
    ASSERT_TRUE(rating_card);
    QStringList rating_texts = texts(rating_card);
    EXPECT_EQ(rating_texts.mid(0, 2),
              (QStringList{QString::fromStdString(rating.text("grade")),
                           QStringLiteral("综合评分: %1 分").arg(rating.integer("total_score"))}));
    EXPECT_EQ(rating_texts.mid(2, 1), QStringList{"CPU"});
    EXPECT_EQ(rating_texts[6], "显卡");
    EXPECT_EQ(rating_texts[7], "G");
    QLabel* gpu_grade = rating_card->findChildren<QLabel*>()[7];
    EXPECT_EQ(color_of(gpu_grade), "#ff2200");
    EXPECT_EQ(gpu_grade->font().pointSize(), 18);

    // Without WMI: the processor text as model, no adapter, drives from partitions.
    QWidget* content = scroll_content(&page);
    ASSERT_TRUE(content);
    EXPECT_EQ(cards(content).size(), 5);
    EXPECT_TRUE(label(content, "型号: Intel64 Family 6 Model 85 Stepping 7, GenuineIntel"));
    EXPECT_TRUE(label(content, "未检测到独立显卡"));
    EXPECT_TRUE(label(content, "▸ /"));
    for (const auto& t : texts(content)) {
        EXPECT_FALSE(t.startsWith("类型")) << t.toStdString();
        EXPECT_FALSE(t.startsWith("接口")) << t.toStdString();
    }
}

TEST(HardwarePage, MissingEnginesAndSilentPartialBuild) {
    Engines e;
    HardwarePage no_collector(nullptr, e.rating);
    EXPECT_TRUE(cards(scroll_content(&no_collector)).empty());
    EXPECT_EQ(cards(&no_collector).size(), 1);  // the rating card only

    HardwarePage no_rating(e.info, nullptr);
    EXPECT_EQ(qobject_cast<QVBoxLayout*>(no_rating.layout())->count(), 2);  // title and scroll area
    EXPECT_EQ(cards(scroll_content(&no_rating)).size(), 5);

    Engines broken;
    broken.stats->counts_throw = true;  // the collector passes this failure on
    HardwarePage failed(broken.info, nullptr);
    EXPECT_TRUE(cards(scroll_content(&failed)).empty());

    // A record that breaks after two cards keeps those two.
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    Record partial{{"cpu", full_cpu(5)}, {"memory", Record{}}, {"gpu", "not a list"}};
    HardwarePage::_add_hardware_cards(column, [&] { return partial; });
    EXPECT_EQ(column->count(), 2);
    Record malformed{{"cpu", Record{}}, {"memory", Record{}}, {"gpu", RecordList{RecordValue(3)}}};
    HardwarePage::_add_hardware_cards(column, [&] { return malformed; });
    EXPECT_EQ(column->count(), 4);
}
