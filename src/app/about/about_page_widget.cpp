/*
 * Builds the About page as a scrolling column of cards and keeps its texts in the current
 * language. Labels that need translating pass through _keep_translated, which sets the text and
 * remembers the label with its source string; changeEvent walks that list again when the language
 * changes. The uninstall button stays out of the list because its caption also depends on whether
 * an uninstaller is running. A click on it enters _uninstall_app, which uses the hooks stored by
 * the constructor.
 */
#include "app/about/about_page_widget.h"

#include "app/about/about_web_url.h"
#include "app/shell/data_files.h"
#include "widgets/rounded_card.h"
#include "widgets/theme.h"
#include "quiva_version.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// `font` and `color` are keys into the theme's tables, not a family name or a colour value. The
// label starts without a parent, so the caller must put it in a layout that gives it one.
QLabel* colored_label(const QString& text, const char* font, const char* color) {
    auto* label = new QLabel(text);
    label->setFont(FONTS[font]);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(CYBERPUNK_COLORS[color]));
    return label;
}

QLabel* card_title(const QString& text) { return colored_label(text, "header", "accent"); }

// Marked with an explicit context because it stands outside the class; the context has to match
// the one AboutPage::tr looks in, or the lookup finds no translation.
const char* const kFeatures = QT_TRANSLATE_NOOP("AboutPage",
                                                "▸ 硬件信息检测 - 全面展示 CPU、内存、显卡、磁盘信息\n"
                                                "▸ 磁盘分析工具 - 快速扫描目录，支持文件搜索和大小分析\n"
                                                "▸ 网络监控 - 实时监控上传下载速度，测试网络延迟\n"
                                                "▸ 配置评分 - 智能评估系统配置等级\n"
                                                "▸ 文件操作 - 支持删除、强制删除、移动到回收站");

}  // namespace

// Both pointers are stored as they are. `source` must therefore be a string that lives as long as
// the page, such as a literal, and `label` must not be deleted before the page, since a later
// language change writes to it.
QLabel* AboutPage::_keep_translated(QLabel* label, const char* source) {
    label->setText(tr(source));
    _translated_labels.append({label, source});
    return label;
}

void AboutPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    for (const auto& [label, source] : _translated_labels) label->setText(tr(source));
    // _set_busy picks the caption from the running state, so a language change during an uninstall
    // keeps the busy text and the disabled button. The pointer is null until the uninstall card
    // has been built.
    if (_uninstall_button != nullptr) _set_busy(_uninstaller != nullptr);
}

AboutPage::AboutPage(UninstallHooks hooks, QWidget* parent) : QWidget(parent), _hooks(std::move(hooks)) {
    // The cards are taller than a 900-pixel window leaves for a page: they
    // scroll rather than squeeze their labels.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which lets word-wrapped labels reflow; with the
    // horizontal bar off, only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(20);

    // The label is created empty because _keep_translated fills it at once; the other translated
    // labels here follow the same pattern.
    auto* title = _keep_translated(colored_label({}, "title", "accent"), QT_TR_NOOP("◆ 关于 ◆"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(title);
    layout->addWidget(_create_logo_card());
    layout->addWidget(_create_features_card());
    layout->addWidget(_create_website_card());
    layout->addWidget(_create_notice_card());
    layout->addWidget(_create_uninstall_card());
    // Takes up spare height in a tall window, so the cards stay together at the top instead of
    // spreading out.
    layout->addStretch();
}

QWidget* AboutPage::_create_logo_card() {
    auto* card = new RoundedCard;
    auto* layout = new QVBoxLayout(card);
    layout->setSpacing(15);

    // The working folder first, then the program's own data folder.
    const QPixmap logo(find_data_file(QStringLiteral("image/4.png")));
    // An image that is not found or cannot be read gives a null pixmap; the card is then built
    // without a logo.
    if (!logo.isNull()) {
        auto* logo_label = new QLabel;
        logo_label->setObjectName(QStringLiteral("about_logo"));
        // Fits the image inside 80 by 80 without distortion: a 160 by 80 picture becomes 80 by 40.
        logo_label->setPixmap(logo.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        layout->addWidget(logo_label, 0, Qt::AlignCenter);
    }

    // The product name is the same in each language, so it is not registered for translation.
    auto* name = new QLabel(QStringLiteral("QUIVA"));
    name->setObjectName(QStringLiteral("about_product_name"));
    name->setFont(QFont(QStringLiteral("Orbitron"), 48, QFont::Bold));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(CYBERPUNK_COLORS["accent"]));
    layout->addWidget(name, 0, Qt::AlignCenter);

    auto* subtitle = _keep_translated(colored_label({}, "header", "text_primary"), QT_TR_NOOP("TAMBO工坊系统工具箱"));
    subtitle->setObjectName(QStringLiteral("about_subtitle"));
    layout->addWidget(subtitle, 0, Qt::AlignCenter);

    // QUIVA_VERSION is joined to the neighbouring literals at compile time, so it has to be a
    // string literal macro.
    auto* version = colored_label(QStringLiteral("Version " QUIVA_VERSION " (Qt 6 Edition)"), "normal", "text_secondary");
    version->setObjectName(QStringLiteral("about_version"));
    layout->addWidget(version, 0, Qt::AlignCenter);
    return card;
}

QWidget* AboutPage::_create_features_card() {
    auto* card = new RoundedCard;
    auto* layout = new QVBoxLayout(card);
    layout->setSpacing(10);
    layout->addWidget(_keep_translated(card_title({}), QT_TR_NOOP("◆ 功能特性")));

    auto* features = _keep_translated(colored_label({}, "normal", "text_secondary"), kFeatures);
    features->setWordWrap(true);
    layout->addWidget(features);
    return card;
}

QWidget* AboutPage::_create_website_card() {
    auto* card = new RoundedCard;
    auto* layout = new QVBoxLayout(card);
    layout->setSpacing(10);
    layout->addWidget(_keep_translated(card_title({}), QT_TR_NOOP("◆ 官方网站")));

    // The address comes from the environment: escape it so it stays plain text.
    const QString address = about_web_url().toHtmlEscaped();
    // One address fills both the target and the visible text. Passing both values to a single arg
    // call replaces the markers in one pass, so a sequence such as %20 inside the address is not
    // mistaken for a marker.
    auto* link = colored_label(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%1</a>")
                                   .arg(address, CYBERPUNK_COLORS["accent"]),
                               "normal", "text_secondary");
    link->setObjectName(QStringLiteral("about_web_link"));
    link->setTextFormat(Qt::RichText);
    link->setAlignment(Qt::AlignCenter);
    // Lets the label open the address itself; without it a click would just emit linkActivated, to
    // which nothing here is connected.
    link->setOpenExternalLinks(true);
    layout->addWidget(link);
    return card;
}

QWidget* AboutPage::_create_notice_card() {
    auto* card = new RoundedCard;
    auto* layout = new QVBoxLayout(card);

    auto* notice = _keep_translated(colored_label({}, "small", "text_secondary"), QT_TR_NOOP("© TAMBO工坊 版权所有"));
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);

    auto* thanks = _keep_translated(colored_label({}, "small", "accent"), QT_TR_NOOP("感谢使用 QUIVA 系统工具箱"));
    thanks->setAlignment(Qt::AlignCenter);
    layout->addWidget(thanks);
    return card;
}

QWidget* AboutPage::_create_uninstall_card() {
    auto* card = new RoundedCard;
    auto* layout = new QVBoxLayout(card);
    layout->setSpacing(10);
    layout->addWidget(_keep_translated(card_title({}), QT_TR_NOOP("◆ 卸载程序")));

    // Set directly rather than through _keep_translated, which would put the idle caption back on
    // a language change even while an uninstall is running.
    auto* button = new QPushButton(tr("卸载 QUIVA"));
    _uninstall_button = button;
    button->setObjectName(QStringLiteral("uninstall_button"));
    button->setFont(FONTS["normal"]);
    button->setCursor(Qt::PointingHandCursor);
    const auto c = CYBERPUNK_COLORS;
    // Marker %5, the accent colour, is used twice: for the border on hover and for the background
    // while pressed.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px solid %3; "
                                         "border-radius: 8px; padding: 10px 20px; }\n"
                                         "QPushButton:hover { background-color: %4; border-color: %5; }\n"
                                         "QPushButton:pressed { background-color: %5; color: %6; }")
                              .arg(c["bg_secondary"], c["text_primary"], c["border"], c["bg_hover"], c["accent"],
                                   c["bg_primary"]));
    connect(button, &QPushButton::clicked, this, &AboutPage::_uninstall_app);
    layout->addWidget(button);
    return card;
}
