/*
 * Runs a real ShellWindow, with a recording sound player, through tab switches and checks page,
 * highlight, sound and fade together. A switch between pages starts one parallel animation group
 * held in `_page_anim_group`; the pointer returns to null when the group finishes, and the
 * incoming page's opacity effect is dropped about 50 ms later. Several tests act inside those time
 * windows, so their waits are chosen against the 180 and 200 ms fades and the 50 ms delay.
 */
#include "shell_test_support.h"

#include "widgets/animated_button.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

class TabSwitch : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<ShellWindow>(shell_factory(log, sound.path));
        window->show();
        ASSERT_TRUE(wait_until_loaded(*window));
    }

    // Finds the highlighted tab from the bold font in the button style sheets, since that is what
    // the user sees. No bold button gives an empty string and more than one gives "several", so a
    // highlight left behind on an old tab fails the comparison.
    QString active_tab() const {
        QString active;
        for (auto it = window->nav_buttons.cbegin(); it != window->nav_buttons.cend(); ++it) {
            if (it.value()->styleSheet().contains(QStringLiteral("font-weight: bold"))) {
                if (!active.isEmpty()) return QStringLiteral("several");
                active = it.key();
            }
        }
        return active;
    }

    QWidget* page(int index) const { return window->stack->widget(index); }

    // Idle means only that the group is gone. The incoming page can still carry its effect for a
    // moment, so tests that expect no effect must wait further.
    bool wait_until_idle() {
        return QTest::qWaitFor([&] { return window->_page_anim_group == nullptr; }, 3000);
    }

    SoundFile sound;
    std::shared_ptr<PlayerLog> log = std::make_shared<PlayerLog>();
    // Declared last so that it is destroyed first, while the sound file and the log still exist.
    std::unique_ptr<ShellWindow> window;
};

}  // namespace

TEST_F(TabSwitch, SameTabPlaysTheClickAndRestylesButStartsNoFade) {
    // Moves only the highlight away from the current page. Without this step the check for
    // "hardware" below would pass even if the switch restyled nothing.
    window->_update_navbar_style(QStringLiteral("about"));
    window->_switch_tab(QStringLiteral("hardware"));
    EXPECT_EQ(log->played.size(), 1u);
    EXPECT_EQ(active_tab(), "hardware");
    EXPECT_EQ(window->_page_anim_group, nullptr);
    EXPECT_EQ(window->stack->currentIndex(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page(i)->graphicsEffect(), nullptr) << i;

    // An unknown id stands for the first page.
    window->_switch_tab(QStringLiteral("settings"));
    EXPECT_EQ(log->played.size(), 2u);
    EXPECT_EQ(window->_page_anim_group, nullptr);
    // The unknown id selects page 0 but matches no button, so no tab is left bold.
    EXPECT_EQ(active_tab(), "");
}

TEST_F(TabSwitch, ClickingATabFadesItsPageInAndThenDropsBothEffects) {
    QTest::mouseClick(window->nav_buttons["network"], Qt::LeftButton);
    EXPECT_EQ(log->played.size(), 1u);
    EXPECT_EQ(active_tab(), "network");
    EXPECT_EQ(window->stack->currentIndex(), 2);

    QParallelAnimationGroup* group = window->_page_anim_group;
    ASSERT_NE(group, nullptr);
    // A parallel group lasts as long as its longest member: 180 and 200 ms give 200.
    EXPECT_EQ(group->duration(), 200);
    ASSERT_EQ(group->animationCount(), 2);
    auto* fade_out = qobject_cast<QPropertyAnimation*>(group->animationAt(0));
    auto* fade_in = qobject_cast<QPropertyAnimation*>(group->animationAt(1));
    ASSERT_TRUE(fade_out && fade_in);
    EXPECT_EQ(fade_out->targetObject(), page(0)->graphicsEffect());
    EXPECT_EQ(fade_out->duration(), 180);
    EXPECT_EQ(fade_out->easingCurve().type(), QEasingCurve::OutQuad);
    EXPECT_EQ(fade_out->endValue().toDouble(), 0.0);
    EXPECT_EQ(fade_in->targetObject(), page(2)->graphicsEffect());
    EXPECT_EQ(fade_in->duration(), 200);
    EXPECT_EQ(fade_in->easingCurve().type(), QEasingCurve::OutCubic);
    EXPECT_EQ(fade_in->endValue().toDouble(), 1.0);

    // Right after the finish handler the outgoing effect is gone and the incoming one stays 50 ms more.
    bool handled = false;
    QGraphicsEffect* incoming_effect_at_finish = nullptr;
    // Both variables start with the value that would fail the checks below, so they pass only if
    // the handler really ran and saw the effects.
    QGraphicsEffect* outgoing_effect_at_finish = page(0)->graphicsEffect();
    // Slots run in the order they were connected, so this one, added after the switch, sees the
    // pages as the window's own finish handler left them.
    QObject::connect(group, &QAbstractAnimation::finished, group, [&] {
        handled = true;
        incoming_effect_at_finish = page(2)->graphicsEffect();
        outgoing_effect_at_finish = page(0)->graphicsEffect();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 3000));
    EXPECT_EQ(window->_page_anim_group, nullptr);
    EXPECT_EQ(outgoing_effect_at_finish, nullptr);
    EXPECT_NE(incoming_effect_at_finish, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(2)->graphicsEffect() == nullptr; }, 1000));
}

TEST_F(TabSwitch, SecondClickWithinTheFadeStopsTheFirstAndLeavesNoEffectOnItsPages) {
    window->_switch_tab(QStringLiteral("disk"));
    QPointer<QParallelAnimationGroup> first = window->_page_anim_group;
    ASSERT_NE(first, nullptr);
    // 60 ms is well inside both fades, so the second switch has to interrupt a running group.
    QTest::qWait(60);
    window->_switch_tab(QStringLiteral("about"));

    // The QPointer turns null if the stopped group has been deleted, so either a deleted or a
    // stopped group is accepted.
    EXPECT_TRUE(first == nullptr || first->state() == QAbstractAnimation::Stopped);
    ASSERT_NE(window->_page_anim_group, nullptr);
    EXPECT_NE(window->_page_anim_group, first.data());
    EXPECT_EQ(window->stack->currentIndex(), 3);
    EXPECT_EQ(active_tab(), "about");
    auto* fresh = qobject_cast<QGraphicsOpacityEffect*>(page(3)->graphicsEffect());
    ASSERT_NE(fresh, nullptr);
    // Read straight after the switch, a new fade is still near 0; a value of 0.5 or more would
    // mean that the page appeared without fading in.
    EXPECT_LT(fresh->opacity(), 0.5);
    EXPECT_EQ(log->played.size(), 2u);

    ASSERT_TRUE(wait_until_idle());
    // Outlasts the 50 ms for which the incoming effect stays after the fade.
    QTest::qWait(120);
    EXPECT_EQ(page(1)->graphicsEffect(), nullptr);
    EXPECT_EQ(page(3)->graphicsEffect(), nullptr);
    EXPECT_TRUE(page(3)->isVisible());
    EXPECT_FALSE(page(1)->isVisible());
}

TEST_F(TabSwitch, LateEffectRemovalSparesTheEffectOfANewerFade) {
    window->_switch_tab(QStringLiteral("disk"));
    ASSERT_TRUE(wait_until_idle());
    // Within the 50 ms before the finished fade drops page 1's effect, page 1
    // fades in again and must keep its new effect.
    window->_switch_tab(QStringLiteral("hardware"));
    // No event loop runs between these two switches, so the removal left over from the first fade
    // is still pending when page 1 gets its new effect.
    window->_switch_tab(QStringLiteral("disk"));
    QGraphicsEffect* fresh = page(1)->graphicsEffect();
    ASSERT_NE(fresh, nullptr);
    // 90 ms is past the old 50 ms removal but short of the new 200 ms fade. If the effect were
    // gone now, only the old removal could have taken it.
    QTest::qWait(90);
    EXPECT_EQ(page(1)->graphicsEffect(), fresh);
    ASSERT_TRUE(wait_until_idle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(1)->graphicsEffect() == nullptr; }, 1000));
}

TEST_F(TabSwitch, WithoutASoundManagerTheSwitchGoesOn) {
    window->sound_manager.reset();
    window->_switch_tab(QStringLiteral("network"));
    EXPECT_EQ(window->stack->currentIndex(), 2);
    EXPECT_EQ(active_tab(), "network");
    EXPECT_TRUE(log->played.empty());
}

// They choose the language (language_test.cpp) and leave page, tab look and sound alone.
TEST_F(TabSwitch, LanguageButtonsLeaveThePageAndTabsAlone) {
    const QString styles_before = window->nav_buttons["hardware"]->styleSheet();
    QTest::mouseClick(window->lang_btn_zh, Qt::LeftButton);
    QTest::mouseClick(window->lang_btn_en, Qt::LeftButton);
    EXPECT_EQ(window->lang_btn_zh->width(), 60);
    EXPECT_EQ(window->stack->currentIndex(), 0);
    EXPECT_EQ(window->nav_buttons["hardware"]->styleSheet(), styles_before);
    EXPECT_TRUE(log->played.empty());
    EXPECT_EQ(window->status_label->text(), "就绪");
}
