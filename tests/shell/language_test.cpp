// The "中文"/"EN" switch: first start by the system's locale, the choice kept
// in the settings, and every text of the pages in English at once.
#include "shell_test_support.h"

#include "blank_system_stats.h"
#include "app/about/about_page_widget.h"
#include "app/disk/disk_texts.h"
#include "app/hardware/hardware_page_view.h"
#include "app/network/network_page_view.h"
#include "app/shell/language.h"
#include "engines/scan/scan_supervisor.h"
#include "widgets/animated_button.h"
#include "widgets/loading_widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every label, button and tooltip text under `root`.
QStringList visible_texts(const QWidget& root) {
    QStringList texts;
    for (const auto* label : root.findChildren<QLabel*>()) texts << label->text();
    for (const auto* button : root.findChildren<QAbstractButton*>()) texts << button->text();
    for (const auto* widget : root.findChildren<QWidget*>())
        if (!widget->toolTip().isEmpty()) texts << widget->toolTip();
    return texts;
}

// Texts with Chinese characters, apart from the language button's own name
// and the maker's name.
QStringList chinese_texts(const QWidget& root) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QStringList found;
    for (const QString& text : visible_texts(root))
        if (QString(text).remove(QStringLiteral("TAMBO工坊")).contains(han) && text != QStringLiteral("中文")) found << text;
    return found;
}

}  // namespace

TEST(Language, FirstStartFollowsTheSystemLocaleThenTheSavedChoice) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QSettings settings(temp.filePath("quiva.ini"), QSettings::IniFormat);
    const struct {
        const char* locale;
        UiLanguage expected;
    } first_starts[] = {
        {"zh_CN", UiLanguage::chinese}, {"zh_TW", UiLanguage::chinese}, {"en_US", UiLanguage::english},
        {"de_DE", UiLanguage::english}, {"C", UiLanguage::english},
    };
    for (const auto& c : first_starts)
        EXPECT_EQ(saved_or_system_language(settings, QLocale(c.locale)), c.expected) << c.locale;

    save_language(settings, UiLanguage::english);
    EXPECT_EQ(saved_or_system_language(settings, QLocale("zh_CN")), UiLanguage::english);
    save_language(settings, UiLanguage::chinese);
    QSettings reread(temp.filePath("quiva.ini"), QSettings::IniFormat);
    EXPECT_EQ(saved_or_system_language(reread, QLocale("en_US")), UiLanguage::chinese);
}

namespace {

// Facts that fill every line of every hardware card.
HardwarePageFacts full_hardware_facts() {
    quiva::RatingFacts rating;
    rating.total_score = 72;
    rating.grade = "A";
    rating.cpu = {80, "A"};
    rating.memory = {70, "B"};
    rating.gpu = {60, "C"};
    rating.disk = {90, "S"};
    quiva::HardwareFacts hardware;
    quiva::CpuFacts& cpu = hardware.cpu;
    cpu.physical_cores = 4;
    cpu.total_cores = 8;
    cpu.max_frequency = 4200;
    cpu.current_frequency = 2400;
    cpu.name = "Ryzen 7";
    quiva::MemoryFacts& memory = hardware.memory;
    memory.total = 16LL << 30;
    memory.used = 4LL << 30;
    memory.available = 12LL << 30;
    memory.swap_total = 2LL << 30;
    memory.type = "DDR5";
    memory.speed = 4800;
    quiva::GpuFacts& gpu = hardware.gpu.emplace_back();
    gpu.name = "Radeon";
    gpu.adapter_ram = 8LL << 30;
    gpu.driver_version = "6.1";
    gpu.resolution = "1920 x 1080";
    hardware.gpu.emplace_back().name = "GPU 2";
    quiva::DiskFacts& disk = hardware.disks.emplace_back();
    disk.model = "Samsung SSD";
    disk.total = 1LL << 40;
    disk.media_type = "SSD";
    disk.interface_type = "NVMe";
    hardware.disks.emplace_back().model = "Disk 2";
    quiva::SystemFacts& system = hardware.system;
    system.system = "Linux";
    system.release = "6.1";
    system.machine = "x86_64";
    system.hostname = "box";
    system.boot_time = "2026-12-17 08:00:00";
    return {rating, hardware};
}

HardwarePageFacts nothing_detected() {
    HardwarePageFacts facts;
    facts.hardware.emplace().system.system = "Linux";
    return facts;
}

}  // namespace

// Each page in English has no Chinese left but the maker's name, and back in
// Chinese every text is the one it had before.
TEST(Language, EveryPageSwitchesAtOnceAndBack) {
    const struct {
        const char* page;
        std::function<QWidget*()> make;
        QString english;  // one text the English page shows
    } pages[] = {
        {"hardware", [] { return new HardwarePage(full_hardware_facts()); }, "Cores: 4 physical / 8 logical"},
        {"hardware, nothing detected", [] { return new HardwarePage(nothing_detected()); }, "No storage device detected"},
        {"hardware, before its facts", [] { return new HardwarePage; }, "◆ Hardware Information ◆"},
        {"network", [] { return new NetworkPage(nullptr); }, "◆ Test latency"},
        {"about", [] { return new AboutPage; }, "Uninstall QUIVA"},
        {"loading panel", [] { return new LoadingWidget; }, "TAMBO工坊 - System Tools"},
    };
    for (const auto& c : pages) {
        SCOPED_TRACE(c.page);
        std::unique_ptr<QWidget> page(c.make());
        const QStringList chinese = visible_texts(*page);
        ASSERT_FALSE(chinese_texts(*page).isEmpty());
        LanguageSwitch language;
        language.apply(UiLanguage::english);
        QCoreApplication::processEvents();  // LanguageChange is posted
        EXPECT_EQ(chinese_texts(*page), QStringList()) << visible_texts(*page).join(" | ").toStdString();
        EXPECT_TRUE(visible_texts(*page).contains(c.english)) << visible_texts(*page).join(" | ").toStdString();

        language.apply(UiLanguage::chinese);
        QCoreApplication::processEvents();
        EXPECT_EQ(visible_texts(*page), chinese);
    }
}

// Words the page picks as it runs follow the language too.
TEST(Language, TheNetworkGradeFollows) {
    LanguageSwitch language;
    language.apply(UiLanguage::english);
    EXPECT_EQ(NetworkPage::_calculate_network_score(0, 13107200).text, QStringLiteral("Very fast"));
    language.apply(UiLanguage::chinese);
    EXPECT_EQ(NetworkPage::_calculate_network_score(0, 13107200).text, QStringLiteral("网速极快"));
}

// A system that is not Chinese gets an English loading panel from its first step.
TEST(Language, TheLoadingStepsInEnglish) {
    LanguageSwitch language;
    language.apply(UiLanguage::english);
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    ShellWindow window(shell_factory(log, sound.path));
    QStringList steps;
    QObject::connect(window.loading_widget, &LoadingWidget::progress_set, window.loading_widget,
                     [&](int, const QString& text) { steps << text; });
    ASSERT_TRUE(wait_until_loaded(window));
    ASSERT_EQ(steps.size(), 18);
    EXPECT_EQ(steps.front(), QStringLiteral("Initializing..."));
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const QString& step : steps) EXPECT_FALSE(step.contains(han)) << step.toStdString();
}

namespace {

// Every status text of the disk page, the scan engines' progress lines among them.
std::vector<std::string> disk_status_texts(const std::string& name) {
    namespace t = disk_texts;
    return {
        t::loading(), t::current_folder(name, 2048), t::current_folder_unsized(name, false),
        t::empty_or_unreadable(), t::load_failed(name), t::refreshed(),
        t::scan_done(name, 2048, true) + t::unreadable_folders(3), t::scan_started(name), t::scan_running(),
        t::scan_no_path(), t::scan_unavailable(), t::scan_progress("开始扫描 (使用4线程)...", 0),
        t::scan_progress("开始快速扫描 (使用4线程)...", 0), t::scan_progress("扫描中... 已发现 120 个目录", 12),
        t::scan_progress("汇总目录大小... (120个目录)", 0), t::scan_progress("汇总中... (60/120)", 0),
        t::scan_progress("构建结果...", 0), t::scan_progress("扫描完成", 0), t::scan_progress("完成", 0),
        t::scan_progress(quiva::kWaitingOnFolderLine, 0),
        t::scan_stopping(), t::searching(name), t::search_done(2), t::search_none(name), t::search_failed(name),
        t::search_stopped(2), t::unreadable_cell(), t::import_started(name), t::import_progress("1 MB", "2 MB"),
        t::import_running(), t::import_stopping(), t::import_stopped(), t::import_failed(name),
        t::import_done(name, "result"), t::import_folder_missing(), t::import_not_scannable(),
        t::import_actions_refused(),
    };
}

}  // namespace

// Names and paths keep their exact bytes in either language, UTF-8 or not.
TEST(Language, DiskStatusTexts) {
    const std::string name = "caf\xe9 %2";  // Latin-1, with a placeholder of its own
    const std::vector<std::string> chinese = disk_status_texts(name);
    LanguageSwitch language;
    language.apply(UiLanguage::english);
    const std::vector<std::string> english = disk_status_texts(name);
    ASSERT_EQ(english.size(), chinese.size());
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_TRUE(QString::fromUtf8(chinese[i]).contains(han)) << chinese[i];
        EXPECT_FALSE(QString::fromUtf8(english[i]).contains(han)) << english[i];
        EXPECT_EQ(english[i].find(name) != std::string::npos, chinese[i].find(name) != std::string::npos) << english[i];
    }
    EXPECT_EQ(english[13], "Scanning... 120 folders found (about 12 s left)");
    EXPECT_EQ(english[4], "Cannot load the folder: " + name);
    language.apply(UiLanguage::chinese);
    EXPECT_EQ(disk_status_texts(name), chinese);
}

namespace {

// The shell's window with the real disk page, which hands the status line back when left.
class WindowWithDiskPage : public ShellWindow {
public:
    using ShellWindow::ShellWindow;
    QWidget* _create_disk_page() override { return MainWindow::_create_disk_page(); }
};

}  // namespace

TEST(Language, TheWindowsButtonsChooseTheLanguage) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    WindowWithDiskPage window(shell_factory(log, sound.path));
    window.system_stats = std::make_shared<BlankSystemStats>();
    ASSERT_TRUE(wait_until_loaded(window));
    LanguageSwitch language;
    std::vector<UiLanguage> chosen;
    QObject::connect(&window, &MainWindow::language_chosen, [&](UiLanguage l) {
        chosen.push_back(l);
        language.apply(l);
    });
    window.lang_btn_en->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.nav_buttons["network"]->text(), QStringLiteral("Network"));
    EXPECT_EQ(window.status_label->text(), QStringLiteral("Ready"));
    window._switch_tab(QStringLiteral("disk"));
    window._switch_tab(QStringLiteral("network"));
    EXPECT_EQ(window.status_label->text(), QStringLiteral("Ready"));
    window.lang_btn_zh->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.nav_buttons["network"]->text(), QStringLiteral("网络监控"));
    EXPECT_EQ(window.status_label->text(), QStringLiteral("就绪"));
    EXPECT_EQ(chosen, (std::vector<UiLanguage>{UiLanguage::english, UiLanguage::chinese}));
}
