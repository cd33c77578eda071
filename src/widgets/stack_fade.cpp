/*
 * Cross-fades two pages of a stacked widget by giving both an opacity effect and animating the two
 * effects in one parallel group. The stack changes page before the group starts, so the animation
 * affects the look and not which page is current. The caller's running pointer ties successive
 * calls together: it lets a new call stop the previous group, and it is cleared when the group it
 * holds finishes.
 */
#include "widgets/stack_fade.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>

namespace {

void add_fade(QParallelAnimationGroup* group, QGraphicsOpacityEffect* effect, double from, double to,
              int duration_ms, QEasingCurve::Type curve) {
    // The group is the parent, so deleting the group deletes the fade.
    auto* fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(duration_ms);
    fade->setStartValue(from);
    fade->setEndValue(to);
    fade->setEasingCurve(curve);
    group->addAnimation(fade);
}

QGraphicsOpacityEffect* give_opacity(QWidget* page, double opacity) {
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(opacity);
    // Qt deletes the effect the page had before, which clears one left by a stopped fade.
    page->setGraphicsEffect(effect);
    return effect;
}

}  // namespace

void fade_stack_page(QStackedWidget* stack, int from_index, int to_index, int out_ms, int in_ms,
                     QObject* owner, QParallelAnimationGroup*& running) {
    if (running != nullptr) {
        // A stopped group never reaches its finish handler.
        running->stop();
        running->deleteLater();
        running = nullptr;
    }
    QWidget* outgoing = stack->widget(from_index);
    QWidget* incoming = stack->widget(to_index);
    if (outgoing == nullptr || incoming == nullptr) {
        stack->setCurrentIndex(to_index);
        return;
    }
    incoming->update();
    auto* out_effect = give_opacity(outgoing, 1.0);
    auto* in_effect = give_opacity(incoming, 0.0);
    stack->setCurrentIndex(to_index);
    incoming->raise();

    auto* group = new QParallelAnimationGroup(owner);
    add_fade(group, out_effect, 1.0, 0.0, out_ms, QEasingCurve::OutQuad);
    add_fade(group, in_effect, 0.0, 1.0, in_ms, QEasingCurve::OutCubic);
    running = group;

    // The handler keeps a reference to the caller's pointer, so that variable must live as long as
    // owner, whose destruction drops the connection.
    QObject::connect(group, &QAbstractAnimation::finished, owner, [&running, group, outgoing, incoming, owner] {
        if (running == group) running = nullptr;
        group->deleteLater();
        outgoing->setGraphicsEffect(nullptr);
        // Remove only the effect this fade installed: a switch started within
        // the next 50 ms has given the page a fresh one that is still fading.
        QPointer<QWidget> page(incoming);
        QPointer<QGraphicsEffect> effect(incoming->graphicsEffect());
        // Both pointers turn null if the page or the effect is deleted during the delay.
        QTimer::singleShot(50, owner, [page, effect] {
            if (page != nullptr && effect != nullptr && page->graphicsEffect() == effect)
                page->setGraphicsEffect(nullptr);
        });
    });
    group->start();
}
