/*
 * Builds the window's frame, meaning the navigation bar, the page stack and the status line, and
 * switches between pages. kTabs ties it together: its order gives the buttons and the stack
 * indexes, and its ids are the keys of nav_buttons. A click goes through _switch_tab(), which
 * restyles the buttons, tells the disk page whether it is shown and starts the fade. The language
 * buttons only emit a signal; the new texts arrive later through _retranslate_frame().
 */
#include "app/shell/main_window.h"

#include "app/disk/disk_page_view.h"

#include "app/shell/sound_manager.h"
#include "widgets/animated_button.h"
#include "widgets/loading_widget.h"
#include "widgets/stack_fade.h"
#include "widgets/theme.h"
#include "quiva_version.h"

#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

struct Tab {
    const char* id;
    const char* text;
};

// Order of the bar and of the stack.
constexpr Tab kTabs[] = {
    {"hardware", QT_TRANSLATE_NOOP("MainWindow", "硬件信息")},
    {"disk", QT_TRANSLATE_NOOP("MainWindow", "磁盘分析")},
    {"network", QT_TRANSLATE_NOOP("MainWindow", "网络监控")},
    {"about", QT_TRANSLATE_NOOP("MainWindow", "关于")},
};

// Turns an id into its stack index, so "network" gives 2; an unknown id falls back to 0, the
// hardware page.
int page_index(const QString& tab_id) {
    for (int i = 0; i < static_cast<int>(std::size(kTabs)); ++i) {
        if (tab_id == QLatin1String(kTabs[i].id)) return i;
    }
    return 0;
}

QString active_tab_sheet() {
    const auto c = CYBERPUNK_COLORS;
    // One argument fills both places of %1, so background and border share the accent colour.
    return QStringLiteral("QPushButton { background-color: %1; color: #000000; border: 2px solid %1; "
                          "border-radius: 8px; padding: 8px 20px; font-weight: bold; }")
        .arg(c["accent"]);
}

QString inactive_tab_sheet() {
    const auto c = CYBERPUNK_COLORS;
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px solid %3; "
                          "border-radius: 8px; padding: 8px 20px; }\n"
                          "QPushButton:hover { background-color: %4; border-color: %5; color: %5; }")
        .arg(c["bg_secondary"], c["text_primary"], c["border"], c["accent_light"], c["accent"]);
}

}  // namespace

void MainWindow::_create_navbar(QVBoxLayout* parent_layout) {
    auto* bar = new QFrame;
    bar->setFixedHeight(60);
    bar->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border-bottom: 2px solid %2; }")
                           .arg(CYBERPUNK_COLORS["bg_primary"], CYBERPUNK_COLORS["border"]));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("◆ QUIVA ◆"));
    title->setFont(FONTS["header"]);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(CYBERPUNK_COLORS["accent"]));
    row->addWidget(title);
    row->addStretch();

    for (const Tab& tab : kTabs) {
        const QString id = QString::fromLatin1(tab.id);
        auto* button = new AnimatedButton(tr(tab.text));
        button->setFixedWidth(120);
        // The id is captured by value: each button keeps its own, and the loop's variable is gone
        // by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, id] { _switch_tab(id); });
        // Kept by id for later restyling and retranslation.
        nav_buttons.insert(id, button);
        row->addWidget(button);
    }
    row->addSpacing(20);

    // Each language's button keeps its own name in every language.
    lang_btn_zh = new AnimatedButton(QStringLiteral("中文"));
    lang_btn_en = new AnimatedButton(QStringLiteral("EN"));
    for (AnimatedButton* button : {lang_btn_zh, lang_btn_en}) {
        button->setFixedWidth(60);
        button->set_side_padding(4);  // "中文" fits the 60 px
        row->addWidget(button);
    }
    // Nothing changes here directly: the signal's receiver installs the translators, and Qt then
    // sends the LanguageChange event that updates the texts.
    connect(lang_btn_zh, &QPushButton::clicked, this, [this] { emit language_chosen(UiLanguage::chinese); });
    connect(lang_btn_en, &QPushButton::clicked, this, [this] { emit language_chosen(UiLanguage::english); });

    parent_layout->addWidget(bar);
    // Matches the stack, which starts at index 0. The buttons must already be in nav_buttons,
    // since styling walks that map.
    _update_navbar_style(QStringLiteral("hardware"));
}

// Each part is a few milliseconds of the GUI thread: the disk page; the network
// and about pages; the hardware page and the stack; the stack into the window.
// Until the stack takes them the pages are held, so a page that fails to build
// leaks nothing and leaves no stack. The hardware page is built last because
// the facts it shows may land at any turn.
bool MainWindow::_create_content_area_part(QVBoxLayout* parent_layout) {
    // Created on the first call and kept between calls, so next_part remembers where to go on.
    if (!_pending_pages) _pending_pages = std::make_unique<PendingPages>();
    PendingPages& pending = *_pending_pages;
    try {
        // The counter moves on before the part runs. Calls one to three build and return false;
        // the fourth reaches default, leaves the switch and returns true.
        switch (pending.next_part++) {
        case 0:
            pending.disk.reset(_create_disk_page());
            return false;
        case 1:
            pending.network.reset(_create_network_page());
            pending.about.reset(_create_about_page());
            return false;
        case 2: {
            // Owned locally until the stack takes it, so an exception while the stack is made
            // still deletes it.
            std::unique_ptr<QWidget> hardware(_create_hardware_page());
            auto new_stack = std::make_unique<QStackedWidget>();
            new_stack->setStyleSheet(
                QStringLiteral("background-color: %1;").arg(CYBERPUNK_COLORS["bg_primary"]));
            // The plain pointers are read before the release() calls below, which empty the
            // owners. By now every page has been built.
            hardware_page = hardware.get();
            disk_page = pending.disk.get();
            network_page = pending.network.get();
            about_page = pending.about.get();
            // The stack becomes the owner of each page. The order must stay that of kTabs, because
            // page_index() uses a tab's position there as the stack index.
            new_stack->addWidget(hardware.release());
            new_stack->addWidget(pending.disk.release());
            new_stack->addWidget(pending.network.release());
            new_stack->addWidget(pending.about.release());
            new_stack->setCurrentIndex(0);
            stack = new_stack.get();
            pending.stack = std::move(new_stack);
            return false;
        }
        default:
            break;
        }
    } catch (...) {
        // Deletes the pages held so far, then the exception goes on to _continue_load_step(),
        // which shows it and stops loading.
        _pending_pages.reset();
        disk_page_view = nullptr;  // went with the disk page
        throw;
    }
    // The layout's parent widget takes ownership. Stretch 1 gives the stack the height the fixed
    // bars leave: 900 - 60 - 30 = 810 pixels in a window 900 high.
    parent_layout->addWidget(pending.stack.release(), 1);
    _pending_pages.reset();
    return true;
}

void MainWindow::_retranslate_frame() {
    // May run at any stage of loading, so each widget is checked before use; value() yields null
    // for a button not yet created.
    if (loading_widget != nullptr) loading_widget->status_label->setText(_loading_text());
    for (const Tab& tab : kTabs) {
        if (auto* button = nav_buttons.value(QString::fromLatin1(tab.id))) button->setText(tr(tab.text));
    }
    // Only the resting text; a page's own report stays until it reports again.
    if (status_label != nullptr && (status_label->text() == QStringLiteral("就绪") || status_label->text() == "Ready"))
        status_label->setText(tr("就绪"));
}

void MainWindow::_create_statusbar(QVBoxLayout* parent_layout) {
    auto* bar = new QFrame;
    bar->setFixedHeight(30);
    bar->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border-top: 1px solid %2; }")
                           .arg(CYBERPUNK_COLORS["bg_secondary"], CYBERPUNK_COLORS["border"]));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 5, 20, 5);

    status_label = new QLabel(tr("就绪"));
    status_label->setFont(FONTS["small"]);
    row->addWidget(status_label);
    row->addStretch();
    // Adjacent literals are joined by the compiler, so QUIVA_VERSION has to be a string literal.
    auto* version = new QLabel(QStringLiteral("v" QUIVA_VERSION));
    version->setFont(FONTS["small"]);
    version->setStyleSheet(QStringLiteral("color: %1;").arg(CYBERPUNK_COLORS["text_secondary"]));
    row->addWidget(version);

    parent_layout->addWidget(bar);
}

void MainWindow::_update_navbar_style(const QString& active_tab) {
    // Both sheets are built once per call and shared by the buttons; an id that matches no key
    // leaves them all inactive.
    const QString active = active_tab_sheet();
    const QString inactive = inactive_tab_sheet();
    for (auto it = nav_buttons.cbegin(); it != nav_buttons.cend(); ++it)
        it.value()->setStyleSheet(it.key() == active_tab ? active : inactive);
}

void MainWindow::_switch_tab(const QString& tab_id) {
    if (sound_manager) sound_manager->play_click();
    _update_navbar_style(tab_id);
    // Sound and button style come before this check, so a click while the pages are still loading
    // highlights its tab but changes no page.
    if (stack == nullptr) return;
    const int index = page_index(tab_id);
    // Clicking the tab already shown starts no fade and leaves the status text alone.
    if (index == stack->currentIndex()) return;
    // The status line belongs to the page shown: the disk page's text leaves with it.
    if (disk_page_view != nullptr) {
        // Compared by pointer, so the test holds wherever the disk page sits in the stack.
        const bool to_disk = stack->widget(index) == disk_page_view;
        disk_page_view->set_shown(to_disk);
        // The resting text is the frame's, in the language chosen.
        if (!to_disk && status_label != nullptr) status_label->setText(tr("就绪"));
    }
    _animate_page_switch(stack->currentIndex(), index);
}

void MainWindow::_animate_page_switch(int from_index, int to_index) {
    // Hands over _page_anim_group, the field through which the destructor stops an animation.
    fade_stack_page(stack, from_index, to_index, 180, 200, this, _page_anim_group);
}
