// The hardware page offscreen: labels, formats, colour thresholds, separators,
// and a page filled from facts that arrive after it was built.
#include "app/hardware/hardware_page_view.h"
#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"
#include "hardware/hardware_fakes.h"
#include "widgets/rounded_card.h"
#include "widgets/theme.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace quiva;
using namespace quiva::testing_fakes;

namespace {

// 1024 cubed. The 64-bit type matters: products such as 500 * kGiB do not fit in an int.
constexpr std::int64_t kGiB = 1073741824;

// The list follows the order of the widget tree. Tests that compare whole lists or use an index
// therefore also pin the order in which a card adds its labels.
QStringList texts(QWidget* widget) {
    QStringList out;
    for (auto* label : widget->findChildren<QLabel*>()) out << label->text();
    return out;
}

// Matches the entire text, not a part of it, and returns the first hit or null. EXPECT_TRUE on the
// result is thus a check that a label with exactly this text exists.
QLabel* label(QWidget* widget, const QString& text) {
    for (auto* l : widget->findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

// Cuts the value out of the style sheet: "color: #ffaa00; font-size: 12px" gives "#ffaa00". The
// cut is made at the first "color:", which would also match the end of "background-color:". A null
// label gives a marker text, so a missing label fails the comparison instead of crashing the test.
QString color_of(QLabel* l) {
    if (!l) return QStringLiteral("<no label>");
    QString sheet = l->styleSheet();
    return sheet.section(QStringLiteral("color:"), 1).section(';', 0, 0).trimmed();
}

// QLabel and other widgets derive from QFrame and are found too, so the line shape and the height
// of one pixel pick out the separators.
int separators(QWidget* widget) {
    int count = 0;
    for (auto* frame : widget->findChildren<QFrame*>())
        if (frame->frameShape() == QFrame::HLine && frame->height() <= 1 && frame->maximumHeight() == 1) ++count;
    return count;
}

QList<RoundedCard*> cards(QWidget* widget) { return widget->findChildren<RoundedCard*>(); }

// The processor text and the name differ on purpose of the check: a card showing the wrong one of
// the two is noticed. Frequencies are in MHz, so 2400.0 appears as 2.40 GHz.
CpuFacts full_cpu(double usage) {
    CpuFacts cpu;
    cpu.processor = "Intel64 Family 6 Model 85 Stepping 7, GenuineIntel";
    cpu.physical_cores = 4;
    cpu.total_cores = 8;
    cpu.max_frequency = 4200.0;
    cpu.current_frequency = 2400.0;
    cpu.cpu_percent = usage;
    cpu.name = "Intel Xeon";
    return cpu;
}

// The defaults stand for facts that were not reported; the card is expected to leave out the line
// of an empty text or a zero total.
DiskFacts disk(std::string model, std::int64_t total, std::string media = "", std::string interface = "") {
    DiskFacts d;
    d.model = std::move(model);
    d.total = total;
    d.media_type = std::move(media);
    d.interface_type = std::move(interface);
    return d;
}

GpuFacts gpu(std::string name, std::int64_t ram, std::string driver, std::string resolution) {
    GpuFacts g;
    g.name = std::move(name);
    g.adapter_ram = ram;
    g.driver_version = std::move(driver);
    g.resolution = std::move(resolution);
    return g;
}

// Sizes and percentage keep their defaults, which is enough for tests that look at the type label
// alone.
MemoryFacts memory_of(std::string type, std::int64_t speed) {
    MemoryFacts m;
    m.type = std::move(type);
    m.speed = speed;
    return m;
}

}  // namespace

TEST(HardwareCpuCard, UsageColourThresholdAndLines) {
    // The warning colour starts at 80.0 itself; 79.9 is the nearest shown value still in the
    // accent colour.
    const std::tuple<double, const char*, const char*> cases[] = {
        {79.9, "79.9%", "accent"}, {80.0, "80.0%", "warning"}, {0.0, "0.0%", "accent"}, {100.0, "100.0%", "warning"}};
    for (const auto& [usage, text, colour] : cases) {
        // The card is created without a parent, so the test owns it. Its labels go with it, and
        // pointers from label() are valid only while the card lives.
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

// A tie goes to the even digit: 2.125 becomes 2.12, 4.375 becomes 4.38 and 12.25 becomes 12.2. All
// three are exact in binary, so they are true ties; rounding halves up would give 2.13 and 12.3.
TEST(HardwareNumbers, HalvesRoundAsTheRestOfTheProgramRounds) {
    CpuFacts cpu = full_cpu(12.25);
    cpu.current_frequency = 2125.0;
    cpu.max_frequency = 4375.0;
    std::unique_ptr<QWidget> cpu_card(HardwarePage::_create_cpu_card(cpu));
    EXPECT_TRUE(label(cpu_card.get(), "频率: 2.12 / 4.38 GHz")) << texts(cpu_card.get()).join('|').toStdString();
    EXPECT_TRUE(label(cpu_card.get(), "12.2%"));
    // Multiplying before dividing gives 2281701376 bytes, exactly 2.125 GiB. Dividing 2125 by 1000
    // first would leave 2 and no tie to round.
    std::unique_ptr<QWidget> disk_card(
        HardwarePage::_create_disk_card({disk("X", kGiB * 2125 / 1000)}));
    EXPECT_TRUE(label(disk_card.get(), "容量: 2.12 GB")) << texts(disk_card.get()).join('|').toStdString();
}

// Without a name the model line falls back to the processor text. Missing core counts are still
// shown as 0, while missing frequencies remove their line.
TEST(HardwareCpuCard, WithoutAFactSourceTheProcessorTextAndNoFrequency) {
    CpuFacts no_wmi;
    no_wmi.processor = "AMD64 Family 25 Model 68 Stepping 1, AuthenticAMD";
    std::unique_ptr<QWidget> card(HardwarePage::_create_cpu_card(no_wmi));
    EXPECT_TRUE(label(card.get(), "型号: AMD64 Family 25 Model 68 Stepping 1, AuthenticAMD"));
    EXPECT_TRUE(label(card.get(), "核心: 0 物理 / 0 逻辑"));
    EXPECT_TRUE(label(card.get(), "0.0%"));
    // Looks for the label's prefix, so a frequency line with any figures at all would fail.
    for (const auto& t : texts(card.get())) EXPECT_FALSE(t.startsWith("频率")) << t.toStdString();
}

TEST(HardwareMemoryCard, BarTypeLabelAndSwapLine) {
    MemoryFacts memory = memory_of("DDR4", 3200);
    memory.total = 16 * kGiB;
    memory.used = 12 * kGiB;
    memory.available = 4 * kGiB;
    // Differs from the 75% that 12 of 16 GiB would give, so the test shows that the card takes the
    // reported percentage and does not work it out from the sizes.
    memory.percentage = 80.0;
    memory.swap_total = 2 * kGiB;
    memory.swap_used = kGiB;
    std::unique_ptr<QWidget> card(HardwarePage::_create_memory_card(memory));
    EXPECT_EQ(color_of(label(card.get(), "80.0%")), CYBERPUNK_COLORS["warning"]);
    auto* bar = card->findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), 80);
    EXPECT_FALSE(bar->isTextVisible());
    EXPECT_EQ(bar->maximumHeight(), 8);
    // The filled part of the bar is styled through the chunk selector, and its colour must change
    // together with that of the percentage text.
    EXPECT_TRUE(bar->styleSheet().contains("::chunk { background-color: " + CYBERPUNK_COLORS["warning"]));
    EXPECT_TRUE(label(card.get(), "总容量: 16.00 GB"));
    EXPECT_TRUE(label(card.get(), "已用: 12.00 GB"));
    EXPECT_TRUE(label(card.get(), "可用: 4.00 GB"));
    EXPECT_EQ(color_of(label(card.get(), "DDR4 @ 3200 MHz")), CYBERPUNK_COLORS["accent"]);
    EXPECT_EQ(color_of(label(card.get(), "虚拟内存: 1.00 / 2.00 GB")), CYBERPUNK_COLORS["text_secondary"]);

    MemoryFacts low;
    low.percentage = 79.9;
    std::unique_ptr<QWidget> low_card(HardwarePage::_create_memory_card(low));
    // The bar takes whole numbers and the fraction is cut off, not rounded: 79.9 gives 79.
    // Rounding would put the bar at 80 while its colour still says below the threshold.
    EXPECT_EQ(low_card->findChild<QProgressBar*>()->value(), 79);
    EXPECT_TRUE(low_card->findChild<QProgressBar*>()->styleSheet().contains(CYBERPUNK_COLORS["accent"]));
    for (const auto& t : texts(low_card.get())) EXPECT_FALSE(t.startsWith("虚拟内存")) << t.toStdString();
}

TEST(HardwareMemoryCard, TypeLabelRule) {
    // The label appears when the type is known or the speed is not 0, and a speed of 0 drops the
    // "@" part. With type "Unknown" and speed 0 there is nothing to tell and the label is left
    // out, as checked below the loop.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"Unknown", 3200, "Unknown @ 3200 MHz"}, {"DDR4", 0, "DDR4"}, {"DDR5", 4800, "DDR5 @ 4800 MHz"},
        {"LPDDR5", 6400, "LPDDR5 @ 6400 MHz"}};
    for (const auto& [type, speed, text] : cases) {
        std::unique_ptr<QWidget> card(HardwarePage::_create_memory_card(memory_of(type, speed)));
        EXPECT_TRUE(label(card.get(), text)) << text;
    }
    std::unique_ptr<QWidget> none(HardwarePage::_create_memory_card(memory_of("Unknown", 0)));
    // Header (icon, title, usage) and three figures: no type label.
    EXPECT_EQ(texts(none.get()).size(), 6);
}

TEST(HardwareDiskCard, CapacityUnitsAndColours) {
    // Terabytes start at exactly 1024 to the fourth power. One byte less stays in gigabytes and
    // rounds up to 1024.00 GB. The third size is a drive sold as 2 TB: 2000398934016 /
    // 1099511627776 is about 1.82.
    const std::pair<std::int64_t, const char*> sizes[] = {
        {1099511627776, "容量: 1.00 TB"}, {1099511627775, "容量: 1024.00 GB"}, {2000398934016, "容量: 1.82 TB"}};
    for (const auto& [bytes, text] : sizes) {
        std::unique_ptr<QWidget> card(HardwarePage::_create_disk_card({disk("X", bytes)}));
        EXPECT_EQ(color_of(label(card.get(), text)), CYBERPUNK_COLORS["text_secondary"]) << text;
    }
    // Each of the two lacks something: the first has no capacity, the second no interface. The
    // media types differ as well, because the SSD is shown in the accent colour and the hard disk
    // in the secondary one.
    const std::vector<DiskFacts> disks{disk("Samsung SSD 980", 0, "Fixed SSD", "NVMe"),
                                       disk("/dev/sda1", 500 * kGiB, "Fixed hard disk media")};
    std::unique_ptr<QWidget> card(HardwarePage::_create_disk_card(disks));
    EXPECT_TRUE(label(card.get(), "▸ Samsung SSD 980"));
    EXPECT_TRUE(label(card.get(), "▸ /dev/sda1"));
    EXPECT_EQ(color_of(label(card.get(), "类型: Fixed SSD")), CYBERPUNK_COLORS["accent"]);
    EXPECT_EQ(color_of(label(card.get(), "类型: Fixed hard disk media")), CYBERPUNK_COLORS["text_secondary"]);
    EXPECT_EQ(color_of(label(card.get(), "接口: NVMe")), CYBERPUNK_COLORS["text_secondary"]);
    EXPECT_TRUE(label(card.get(), "容量: 500.00 GB"));
    // An unknown capacity must vanish, not appear as zero.
    for (const auto& t : texts(card.get())) EXPECT_NE(t, "容量: 0.00 GB");
    // Separators stand between entries, not after each one: two drives give one.
    EXPECT_EQ(separators(card.get()), 1);

    // An empty list still gives a card, with a message in place of the entries.
    std::unique_ptr<QWidget> empty(HardwarePage::_create_disk_card({}));
    EXPECT_EQ(color_of(label(empty.get(), "未检测到存储设备")), CYBERPUNK_COLORS["text_secondary"]);
}

TEST(HardwareGpuCard, BlocksSeparatorsAndHiddenLabels) {
    std::vector<GpuFacts> three;
    // Three adapters tell "between" from "after": two separators are expected, where one after
    // every block would give three.
    for (int i = 0; i < 3; ++i) three.push_back(gpu("GPU-" + std::to_string(i), 8 * kGiB, "31.0.15", "2560 x 1440"));
    std::unique_ptr<QWidget> card(HardwarePage::_create_gpu_card(three));
    EXPECT_EQ(separators(card.get()), 2);
    EXPECT_TRUE(label(card.get(), "▸ GPU-2"));
    EXPECT_EQ(color_of(label(card.get(), "显存: 8.00 GB")), CYBERPUNK_COLORS["text_secondary"]);
    EXPECT_EQ(color_of(label(card.get(), "驱动: 31.0.15")), CYBERPUNK_COLORS["text_secondary"]);
    EXPECT_EQ(color_of(label(card.get(), "分辨率: 2560 x 1440")), CYBERPUNK_COLORS["text_secondary"]);

    // A memory size of 0, the driver "Unknown" and the resolution "0 x 0" all count as not
    // reported and hide their lines. The second adapter has no name and still gets its bare
    // marker, since the card fills in no names; fill_shown_defaults does that earlier, when facts
    // are collected for the page.
    const std::vector<GpuFacts> bare{gpu("Basic", 0, "Unknown", "0 x 0"), GpuFacts{}};
    std::unique_ptr<QWidget> bare_card(HardwarePage::_create_gpu_card(bare));
    // Header, then a name line each and nothing else.
    EXPECT_EQ(texts(bare_card.get()), (QStringList{"◉", "显卡 (GPU)", "▸ Basic", "▸ "}));

    std::unique_ptr<QWidget> one(HardwarePage::_create_gpu_card({three[0]}));
    EXPECT_EQ(separators(one.get()), 0);
    std::unique_ptr<QWidget> none(HardwarePage::_create_gpu_card({}));
    EXPECT_EQ(color_of(label(none.get(), "未检测到独立显卡")), CYBERPUNK_COLORS["text_secondary"]);
}

TEST(HardwareSystemCard, RowAndEmptyFields) {
    SystemFacts system;
    system.system = "Debian GNU/Linux 12 (bookworm)";
    system.release = "6.1.0-18-amd64";
    system.machine = "x86_64 (64-bit)";
    system.hostname = "vm";
    system.boot_time = "2026-12-15 02:09:31";
    std::unique_ptr<QWidget> card(HardwarePage::_create_system_card(system));
    EXPECT_EQ(texts(card.get()), (QStringList{"◐", "操作系统", "系统: Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64",
                                              "架构: x86_64 (64-bit)", "主机名: vm", "启动时间: 2026-12-15 02:09:31"}));
    EXPECT_EQ(color_of(label(card.get(), "主机名: vm")), CYBERPUNK_COLORS["text_secondary"]);
    // The system row is kept even when empty: the space after the colon and the one between name
    // and release remain, hence two spaces at the end. The other rows disappear with their values.
    std::unique_ptr<QWidget> empty(HardwarePage::_create_system_card(SystemFacts{}));
    EXPECT_EQ(texts(empty.get()), (QStringList{"◐", "操作系统", "系统:  "}));
}

TEST(HardwarePage, GradeColours) {
    // "Z" is not a grade in the scale; it shows that an unknown text gets the same green as the S
    // grades.
    const std::pair<const char*, const char*> cases[] = {
        {"SSS", "#00ff41"}, {"SS", "#00ff41"}, {"S", "#00ff41"}, {"A", "#00cc33"}, {"B", "#88ff00"},
        {"C", "#ffaa00"},   {"D", "#ff8800"},  {"E", "#ff6600"}, {"F", "#ff4400"}, {"G", "#ff2200"},
        {"H", "#ff0000"},   {"I", "#aa0000"},  {"Z", "#00ff41"}};
    for (const auto& [grade, colour] : cases) EXPECT_EQ(HardwarePage::grade_color(grade), colour) << grade;
}

namespace {

// Both engines share one set of statistics and facts, so a test that changes stats or facts
// affects the collector and the rating alike. The console is declared before the engines that
// write to it, and so is destroyed after them.
struct Engines {
    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();
    std::shared_ptr<FakeFactProvider> facts = std::make_shared<FakeFactProvider>();
    std::ostringstream console;
    std::shared_ptr<HardwareInfo> info;
    std::shared_ptr<ConfigRating> rating;
    Engines() {
        // The usual case here is a machine without a fact source. A test that wants one sets fails
        // to false before it collects.
        facts->fails = true;
        info = std::make_shared<HardwareInfo>(stats, facts, std::make_shared<FakeRegistry>(),
                                              std::make_shared<FakeHost>(), console);
        rating = std::make_shared<ConfigRating>(stats, facts, std::make_shared<FakeRegistry>(),
                                                std::make_shared<FakeStorage>(), std::make_shared<FakeHost>(), console);
    }
};

// Narrows a search to the scroll area, which leaves out the rating card because that sits in the
// page's own layout. Returns null when the page has no scroll area.
QWidget* scroll_content(QWidget* page) {
    auto* scroll = page->findChild<QScrollArea*>();
    return scroll ? scroll->widget() : nullptr;
}

}  // namespace

TEST(HardwarePage, RatingCardAndCardsWithoutAFactSource) {
    Engines e;
    // A page constructed with its facts is complete at once, without the event loop; the page
    // built empty and given facts later is tested at the end.
    HardwarePage page(collect_hardware_page_facts(e.rating, e.info));
    EXPECT_TRUE(page.is_filled());
    auto* layout = qobject_cast<QVBoxLayout*>(page.layout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->contentsMargins(), QMargins(30, 20, 30, 20));
    EXPECT_EQ(layout->spacing(), 15);
    EXPECT_EQ(color_of(label(&page, "◆ 硬件信息 ◆")), CYBERPUNK_COLORS["accent"]);
    auto* scroll = page.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // The stretch gives the scroll area the spare height, so title and rating card keep their own
    // size.
    EXPECT_EQ(layout->stretch(layout->indexOf(scroll)), 1);
    EXPECT_TRUE(scroll->widgetResizable());
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The rating: no adapter gives the fixed G in its colour; the sub-grade items in order.
    Record rating = e.rating->get_rating();
    // Item 0 is the title, and the rating card comes directly below it.
    auto* rating_card = qobject_cast<RoundedCard*>(layout->itemAt(1)->widget());
    ASSERT_TRUE(rating_card);
    QStringList rating_texts = texts(rating_card);
    EXPECT_EQ(rating_texts.mid(0, 2),
              (QStringList{QString::fromStdString(rating.text("grade")),
                           QStringLiteral("综合评分: %1 分").arg(rating.integer("total_score"))}));
    EXPECT_EQ(rating_texts.mid(2, 1), QStringList{"CPU"});
    EXPECT_EQ(rating_texts[6], "显卡");
    EXPECT_EQ(rating_texts[7], "G");
    // Index 7 is the same label whose text was just compared, because texts() walks the same
    // findChildren list. Its colour is the one grade_color gives for "G".
    QLabel* gpu_grade = rating_card->findChildren<QLabel*>()[7];
    EXPECT_EQ(color_of(gpu_grade), "#ff2200");
    EXPECT_EQ(gpu_grade->font().pointSize(), 18);

    // Without a fact source: the processor text as model, no adapter, drives from partitions.
    QWidget* content = scroll_content(&page);
    ASSERT_TRUE(content);
    EXPECT_EQ(cards(content).size(), 5);
    EXPECT_TRUE(label(content, "型号: Intel64 Family 6 Model 85 Stepping 7, GenuineIntel"));
    EXPECT_TRUE(label(content, "未检测到独立显卡"));
    // This name comes from the fake statistics' partition, as the failing fact source has no
    // drives to offer.
    EXPECT_TRUE(label(content, "▸ /"));
    for (const auto& t : texts(content)) {
        EXPECT_FALSE(t.startsWith("类型")) << t.toStdString();
        EXPECT_FALSE(t.startsWith("接口")) << t.toStdString();
    }
}

// Either engine may be missing or fail, and the page still has to build with what is left.
TEST(HardwarePage, MissingEnginesAndAFailedCollection) {
    Engines e;
    HardwarePage no_collector(collect_hardware_page_facts(e.rating, nullptr));
    EXPECT_TRUE(cards(scroll_content(&no_collector)).empty());
    EXPECT_EQ(cards(&no_collector).size(), 1);  // the rating card only

    HardwarePage no_rating(collect_hardware_page_facts(nullptr, e.info));
    EXPECT_EQ(qobject_cast<QVBoxLayout*>(no_rating.layout())->count(), 2);  // title and scroll area
    EXPECT_EQ(cards(scroll_content(&no_rating)).size(), 5);

    Engines broken;
    // Has to be set before the facts are collected, since the page works from that result and does
    // not ask the engines itself.
    broken.stats->counts_fail = true;  // the collector passes this failure on
    const HardwarePageFacts failed_facts = collect_hardware_page_facts(nullptr, broken.info);
    // The failed collection is an absent value rather than an exception, and the page turns it
    // into an empty scroll area.
    EXPECT_FALSE(failed_facts.hardware);
    HardwarePage failed(failed_facts);
    EXPECT_TRUE(cards(scroll_content(&failed)).empty());
}

TEST(HardwarePageFacts, FactsTheSystemDidNotReportGetTheShownDefaults) {
    // A CPU name that is absent or empty gives way to the processor text, and if that is empty
    // too, to "Unknown". Adapters and drives are numbered by their place in the whole list,
    // counting from 1: {"", "RTX 4070", ""} becomes GPU 1, RTX 4070, GPU 3, not GPU 2.
    const struct {
        std::optional<std::string> cpu_name;
        std::string processor;
        std::vector<std::string> gpus, disks;
        std::string system;
        std::string shown_cpu;
        std::vector<std::string> shown_gpus, shown_disks;
        std::string shown_system;
    } cases[] = {
        {std::nullopt, "AMD64 Family 25", {}, {}, "Windows 10", "AMD64 Family 25", {}, {}, "Windows 10"},
        {std::nullopt, "", {""}, {""}, "", "Unknown", {"GPU 1"}, {"Disk 1"}, "Unknown"},
        {"", "AMD64 Family 25", {}, {}, "Linux", "AMD64 Family 25", {}, {}, "Linux"},
        {"Ryzen 9 6900HX", "AMD64 Family 25", {"", "RTX 4070", ""}, {"Samsung SSD", ""}, "Linux",
         "Ryzen 9 6900HX", {"GPU 1", "RTX 4070", "GPU 3"}, {"Samsung SSD", "Disk 2"}, "Linux"},
    };
    for (const auto& c : cases) {
        HardwareFacts facts;
        facts.cpu.name = c.cpu_name;
        facts.cpu.processor = c.processor;
        for (const auto& name : c.gpus) facts.gpu.emplace_back().name = name;
        for (const auto& model : c.disks) facts.disks.emplace_back().model = model;
        facts.system.system = c.system;
        fill_shown_defaults(facts);
        // The name is an optional, so this also fails if it was left without a value.
        EXPECT_EQ(facts.cpu.name, c.shown_cpu);
        std::vector<std::string> gpus, disks;
        for (const auto& gpu : facts.gpu) gpus.push_back(gpu.name);
        for (const auto& disk : facts.disks) disks.push_back(disk.model);
        EXPECT_EQ(gpus, c.shown_gpus);
        EXPECT_EQ(disks, c.shown_disks);
        EXPECT_EQ(facts.system.system, c.shown_system);
    }
}

TEST(HardwarePage, AnAdapterAndADriveWithoutANameShowTheirNumber) {
    Engines e;
    e.facts->fails = false;
    // The second adapter is empty and the drive below has just a size, so their shown names can
    // only come from the defaults. This checks that collecting for the page applies them, which
    // the table test above does by a direct call.
    e.facts->source->adapters = {{.name = "NVIDIA GeForce RTX 4070"}, {}};
    e.facts->source->drives = {{.size = 1000}};
    HardwarePage page(collect_hardware_page_facts(nullptr, e.info));
    QWidget* content = scroll_content(&page);
    ASSERT_TRUE(content);
    EXPECT_TRUE(label(content, "▸ NVIDIA GeForce RTX 4070"));
    EXPECT_TRUE(label(content, "▸ GPU 2"));
    EXPECT_TRUE(label(content, "▸ Disk 1"));
}

TEST(HardwarePage, FilledOnceWhenTheFactsArriveLater) {
    Engines e;
    HardwarePage page;
    // The spy is connected before the facts are handed over, so it cannot miss the signal.
    QSignalSpy filled(&page, &HardwarePage::filled);
    EXPECT_FALSE(page.is_filled());
    EXPECT_TRUE(cards(&page).empty());
    EXPECT_TRUE(label(&page, "◆ 硬件信息 ◆"));

    const HardwarePageFacts facts = collect_hardware_page_facts(e.rating, e.info);
    page.show_facts(facts);
    // A card per turn of the event loop: none of them lays out the whole page.
    EXPECT_FALSE(page.is_filled());
    // Runs the event loop until the signal arrives, for at most five seconds; the cards are built
    // during this wait.
    ASSERT_TRUE(filled.wait(5000));
    EXPECT_TRUE(page.is_filled());
    EXPECT_EQ(filled.count(), 1);
    auto* layout = qobject_cast<QVBoxLayout*>(page.layout());
    // The page was laid out before a rating existed, so its card has to be inserted above the
    // scroll area rather than appended.
    EXPECT_TRUE(qobject_cast<RoundedCard*>(layout->itemAt(1)->widget()));  // the rating card under the title
    QWidget* content = scroll_content(&page);
    ASSERT_EQ(cards(content).size(), 5);
    // The cards stand in their order above the closing stretch.
    auto* column = qobject_cast<QVBoxLayout*>(content->layout());
    EXPECT_TRUE(label(column->itemAt(0)->widget(), "处理器 (CPU)"));
    EXPECT_TRUE(label(column->itemAt(4)->widget(), "操作系统"));
    // Item 5 directly after the five cards shows that they were inserted before the stretch;
    // appended cards would have been pushed below it.
    EXPECT_TRUE(column->itemAt(5)->spacerItem());

    // Facts given to a filled page are ignored: no second set of cards and no second signal.
    // Processing the pending events gives any work queued by this call a chance to show itself
    // before the counts are compared.
    page.show_facts(facts);
    QCoreApplication::processEvents();
    EXPECT_EQ(cards(content).size(), 5);
    EXPECT_EQ(filled.count(), 1);
}
