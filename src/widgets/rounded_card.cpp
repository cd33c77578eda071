/*
 * Builds a frame whose fill and border come from a style sheet and whose glow is a drop shadow
 * effect, both coloured from the theme table at construction.
 */
#include "widgets/rounded_card.h"

#include "widgets/theme.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>

RoundedCard::RoundedCard(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    // Selecting by class name styles the card itself and none of its children.
    setStyleSheet(QStringLiteral("RoundedCard { background-color: %1; border: 2px solid %2; "
                                 "border-radius: 12px; }")
                      .arg(CYBERPUNK_COLORS["bg_secondary"], CYBERPUNK_COLORS["border"]));
    setAttribute(Qt::WA_StaticContents, true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setBlurRadius(10);
    glow->setColor(QColor(CYBERPUNK_COLORS["accent"]));
    glow->setOffset(0, 0);
    // The widget takes ownership of the effect and holds one at a time, so setting another would
    // delete this glow.
    setGraphicsEffect(glow);
}

