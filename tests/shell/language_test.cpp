// The "中文"/"EN" switch: first start by the system's locale, the choice kept
// in the settings, and every text of the translated parts in English at once.
#include "shell_test_support.h"

#include "app/about/about_page_widget.h"
#include "app/network/network_page_view.h"
#include "app/shell/language.h"
#include "widgets/animated_button.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every label and button text under `root`.
QStringList visible_texts(const QWidget& root) {
    QStringList texts;
    for (const auto* label : root.findChildren<QLabel*>()) texts << label->text();
    for (const auto* button : root.findChildren<QAbstractButton*>()) texts << button->text();
    return texts;
}

// Texts with Chinese characters, apart from the language button's own name.
QStringList chinese_texts(const QWidget& root) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QStringList found;
    for (const QString& text : visible_texts(root))
        if (text.contains(han) && text != QStringLiteral("中文")) found << text;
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

TEST(Language, NetworkPageSwitchesAtOnceAndBack) {
    NetworkPage page(nullptr);
    const QStringList chinese = visible_texts(page);
    LanguageSwitch language;
    language.apply(UiLanguage::english);
    QCoreApplication::processEvents();  // LanguageChange is posted
    EXPECT_EQ(chinese_texts(page), QStringList()) << visible_texts(page).join(" | ").toStdString();
    EXPECT_TRUE(visible_texts(page).contains(QStringLiteral("◆ Test latency")));
    // The grade's words follow too.
    EXPECT_EQ(NetworkPage::_calculate_network_score(0, 13107200).text, QStringLiteral("Very fast"));

    language.apply(UiLanguage::chinese);
    QCoreApplication::processEvents();
    EXPECT_EQ(visible_texts(page), chinese);
    EXPECT_EQ(NetworkPage::_calculate_network_score(0, 13107200).text, QStringLiteral("网速极快"));
}

TEST(Language, TheWindowsButtonsChooseTheLanguage) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    ShellWindow window(shell_factory(log, sound.path));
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
    window.lang_btn_zh->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.nav_buttons["network"]->text(), QStringLiteral("网络监控"));
    EXPECT_EQ(window.status_label->text(), QStringLiteral("就绪"));
    EXPECT_EQ(chosen, (std::vector<UiLanguage>{UiLanguage::english, UiLanguage::chinese}));
}

TEST(Language, AboutPageSwitchesAtOnceAndBack) {
    AboutPage page;
    const QStringList chinese = visible_texts(page);
    LanguageSwitch language;
    language.apply(UiLanguage::english);
    QCoreApplication::processEvents();
    QStringList left = chinese_texts(page);
    // The maker's name is a name.
    left.removeIf([](const QString& text) { return QString(text).remove(QStringLiteral("TAMBO工坊")).contains(QRegularExpression("\\p{Han}")) == false; });
    EXPECT_EQ(left, QStringList()) << visible_texts(page).join(" | ").toStdString();
    EXPECT_TRUE(visible_texts(page).contains(QStringLiteral("Uninstall QUIVA")));
    language.apply(UiLanguage::chinese);
    QCoreApplication::processEvents();
    EXPECT_EQ(visible_texts(page), chinese);
}
