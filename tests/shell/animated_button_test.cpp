/*
 * Checks the hover slide, the style sheet and the padding of AnimatedButton. Synthetic enter and
 * leave events are sent straight to the button, which then sets the start and end rectangles of
 * its animation; the tests read those at once and let the event loop run until the button arrives.
 * The rule behind the hover tests is that a resting place is remembered, so a slide interrupted
 * halfway still returns to it.
 */
#include "widgets/animated_button.h"

#include <QEnterEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// sendEvent delivers synchronously, so the animation already has its new end value when this
// returns, with no need for a real mouse or a window under it.
void send_enter(QWidget* w) {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(w, &event);
}

void send_leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// Waits on the position and not on a fixed time, since the slide advances only while the event
// loop runs; gives up after 2 seconds.
bool wait_for_x(QWidget* w, int x) {
    return QTest::qWaitFor([&] { return w->x() == x; }, 2000);
}

}  // namespace

TEST(AnimatedButton, FixedWidthButtonMovesTwoPixelsLeftOnHoverAndBackOnLeave) {
    QWidget parent;
    parent.resize(400, 100);
    auto* button = new AnimatedButton(QStringLiteral("磁盘分析"), &parent);
    button->setFixedWidth(120);
    button->move(100, 10);
    parent.show();
    EXPECT_EQ(button->height(), 40);
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button->_animation->duration(), 150);
    EXPECT_EQ(button->_animation->easingCurve().type(), QEasingCurve::OutCubic);

    send_enter(button);
    // From rest at x 100 and width 120, the target is 2 to the left and 4 wider: 98 and 124. The
    // fixed width then holds the real button at 120, so only the move is seen.
    EXPECT_EQ(button->_animation->endValue().toRect(), QRect(98, 10, 124, 40));
    ASSERT_TRUE(wait_for_x(button, 98));
    EXPECT_EQ(button->geometry(), QRect(98, 10, 120, 40));

    send_leave(button);
    EXPECT_EQ(button->_animation->startValue().toRect(), QRect(98, 10, 120, 40));
    EXPECT_EQ(button->_animation->endValue().toRect(), QRect(100, 10, 120, 40));
    ASSERT_TRUE(wait_for_x(button, 100));
    EXPECT_EQ(button->geometry(), QRect(100, 10, 120, 40));
}

TEST(AnimatedButton, LeavingMidAnimationSlidesBackToTheRestingPlace) {
    QWidget parent;
    parent.resize(400, 100);
    auto* button = new AnimatedButton(QStringLiteral("关于"), &parent);
    button->setFixedWidth(120);
    button->move(100, 10);
    parent.show();

    send_enter(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->x() != 100; }, 2000));
    send_leave(button);
    // Where the way back begins is taken from the animation itself; it lies between the hover
    // position 98 and the rest at 100.
    const int x_at_leave = button->_animation->startValue().toRect().x();
    EXPECT_LT(x_at_leave, 100);
    EXPECT_GE(x_at_leave, 98);
    EXPECT_EQ(button->_animation->endValue().toRect(), QRect(100, 10, 120, 40));
    ASSERT_TRUE(wait_for_x(button, 100));
    EXPECT_EQ(button->width(), 120);
}

TEST(AnimatedButton, QuickHoversNeverWalkTheButtonAwayAndALayoutMoveIsTheNewRest) {
    QWidget parent;
    parent.resize(400, 100);
    auto* button = new AnimatedButton(QStringLiteral("网络监控"), &parent);
    button->setFixedWidth(120);
    button->move(100, 10);
    parent.show();
    // Each hover lasts about 5 ms of a 150 ms slide, so the turns come mid-way. Were the current
    // position taken as the rest at each enter, the button would drift left over the 30 rounds.
    for (int i = 0; i < 30; ++i) {
        send_enter(button);
        QTest::qWait(5);
        send_leave(button);
        QTest::qWait(5);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->_animation->state() == QAbstractAnimation::Stopped; }, 2000));
    EXPECT_EQ(button->geometry(), QRect(100, 10, 120, 40));

    // Moved while no animation runs, so the new position counts as the rest: the hover target
    // becomes 198 and the way back ends at 200.
    button->move(200, 10);  // the layout placed it anew, as after a window resize
    send_enter(button);
    EXPECT_EQ(button->_animation->endValue().toRect(), QRect(198, 10, 124, 40));
    send_leave(button);
    EXPECT_EQ(button->_animation->endValue().toRect(), QRect(200, 10, 120, 40));
    ASSERT_TRUE(wait_for_x(button, 200));
}

TEST(AnimatedButton, StyleSheetCarriesTheHoverAndPressedLooks) {
    AnimatedButton button(QStringLiteral("EN"));
    const QString sheet = button.styleSheet();
    EXPECT_TRUE(sheet.contains("QPushButton { background-color: #111111; color: #e0e0e0; border: 2px solid #003311;"));
    EXPECT_TRUE(sheet.contains("QPushButton:hover { background-color: #1a3d1a; border-color: #00ff41; color: #00ff41; }"));
    EXPECT_TRUE(sheet.contains("QPushButton:pressed { background-color: #00ff41; color: #000000; }"));
}

TEST(AnimatedButton, ANarrowButtonWithLessPaddingShowsItsWholeLabel) {
    AnimatedButton button(QStringLiteral("中文"));
    button.setFixedWidth(60);
    EXPECT_GT(button.sizeHint().width(), 60);  // the usual 20 px each side cut "中文" off
    button.set_side_padding(4);
    // The hint must fit the fixed 60 px, or part of the label would be cut.
    EXPECT_LE(button.sizeHint().width(), 60);
    EXPECT_TRUE(button.styleSheet().contains("padding: 8px 4px;"));
}
