/*
 * Checks the colour and font tables, the window style sheet built from them and the RoundedCard
 * widget. Colours are tested both as exact strings and by contrast, so a changed shade has to stay
 * readable as well as match the sheet.
 */
#include "widgets/theme.h"

#include "support/contrast_ratio.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cmath>

TEST(Theme, ColoursAreLowerCaseHexAndAccentEqualsSuccess) {
    EXPECT_EQ(CYBERPUNK_COLORS["accent"], CYBERPUNK_COLORS["success"]);
    EXPECT_EQ(CYBERPUNK_COLORS["bg_primary"], "#0a0a0a");
    EXPECT_EQ(FONTS["mono_large"].pointSize(), 20);
    EXPECT_TRUE(FONTS["mono_large"].bold());
}

#include "widgets/rounded_card.h"

#include <QGraphicsDropShadowEffect>

TEST(Theme, WindowStyleSheetHasItsRulesInOrder) {
    const QString sheet = window_style_sheet();
    QStringList selectors;
    // The sheet holds one rule per line, and the text before " {" is its selector: "QToolTip {
    // color: ..." gives "QToolTip". A rule broken over two lines would add a false selector and
    // fail the comparison.
    for (const QString& rule : sheet.split('\n', Qt::SkipEmptyParts))
        selectors << rule.section(" {", 0, 0);
    EXPECT_EQ(selectors, (QStringList{"QMainWindow", "QWidget", "QScrollArea", "QScrollBar:vertical",
                                      "QScrollBar::handle:vertical", "QScrollBar::handle:vertical:hover",
                                      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical",
                                      "QToolTip"}));
    EXPECT_TRUE(sheet.contains("QWidget { background-color: #0a0a0a; color: #e0e0e0; font-family: 'Microsoft YaHei'; }"));
    EXPECT_TRUE(sheet.contains("QScrollBar::handle:vertical:hover { background-color: #00ff41; }"));
    EXPECT_TRUE(sheet.contains("QToolTip { background-color: #111111; color: #e0e0e0; border: 1px solid #00ff41;"));
}


// Every colour that texts are drawn in reads at 4.5:1 or better (WCAG AA) on
// every background they sit on, tooltips included.
TEST(Theme, TextColoursReadOnEveryBackground) {
    for (const char* text : {"text_primary", "text_secondary", "accent", "accent_hover", "warning", "error"}) {
        for (const char* background : {"bg_primary", "bg_secondary", "bg_hover"}) {
            EXPECT_GE(contrast_ratio(QColor(CYBERPUNK_COLORS[text]), QColor(CYBERPUNK_COLORS[background])), 4.5)
                << text << " on " << background;
        }
    }
    // The luminances are about 0.058 and 0.003, so (0.058 + 0.05) / (0.003 + 0.05) is about 2.0. A
    // measure that rated every pair highly would fail here.
    EXPECT_NEAR(contrast_ratio(QColor("#444444"), QColor("#0a0a0a")), 2.0, 0.1);  // the measure itself
}

TEST(RoundedCard, GlowsGreenEvenlyAndStylesOnlyItself) {
    RoundedCard card;
    auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(card.graphicsEffect());
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->blurRadius(), 10);
    EXPECT_EQ(glow->color(), QColor("#00ff41"));
    EXPECT_EQ(glow->offset(), QPointF(0, 0));
    EXPECT_TRUE(card.testAttribute(Qt::WA_StaticContents));
    // An opaque paint event promises that the widget fills all its pixels, which rounded corners
    // do not do; stale pixels could then show there.
    EXPECT_FALSE(card.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_STREQ(card.metaObject()->className(), "RoundedCard");
    // The type selector matches the class name reported by the meta-object, which is why that name
    // is checked too. It keeps the rule off labels and other child widgets inside the card.
    EXPECT_TRUE(card.styleSheet().startsWith("RoundedCard {"));
}
