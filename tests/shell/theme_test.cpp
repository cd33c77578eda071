#include "widgets/theme.h"

#include <gtest/gtest.h>

TEST(Theme, ColoursAreLowerCaseHexAndAccentEqualsSuccess) {
    EXPECT_EQ(CYBERPUNK_COLORS["accent"], CYBERPUNK_COLORS["success"]);
    EXPECT_EQ(CYBERPUNK_COLORS["bg_primary"], "#0a0a0a");
    EXPECT_EQ(FONTS["mono_large"].pointSize(), 20);
    EXPECT_TRUE(FONTS["mono_large"].bold());
}

#include "widgets/rounded_card.h"

#include <QGraphicsDropShadowEffect>

TEST(Theme, WindowStyleSheetHasItsSevenRulesInOrder) {
    const QString sheet = window_style_sheet();
    QStringList selectors;
    for (const QString& rule : sheet.split('\n', Qt::SkipEmptyParts))
        selectors << rule.section(" {", 0, 0);
    EXPECT_EQ(selectors, (QStringList{"QMainWindow", "QWidget", "QScrollArea", "QScrollBar:vertical",
                                      "QScrollBar::handle:vertical", "QScrollBar::handle:vertical:hover",
                                      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"}));
    EXPECT_TRUE(sheet.contains("QWidget { background-color: #0a0a0a; color: #e0e0e0; font-family: 'Microsoft YaHei'; }"));
    EXPECT_TRUE(sheet.contains("QScrollBar::handle:vertical:hover { background-color: #00ff41; }"));
}

TEST(RoundedCard, GlowsGreenEvenlyAndStylesOnlyItself) {
    RoundedCard card;
    auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(card.graphicsEffect());
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->blurRadius(), 10);
    EXPECT_EQ(glow->color(), QColor("#00ff41"));
    EXPECT_EQ(glow->offset(), QPointF(0, 0));
    EXPECT_TRUE(card.testAttribute(Qt::WA_StaticContents));
    EXPECT_FALSE(card.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_STREQ(card.metaObject()->className(), "RoundedCard");
    EXPECT_TRUE(card.styleSheet().startsWith("RoundedCard {"));
}
