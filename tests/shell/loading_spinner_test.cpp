/*
 * Checks how the spinner's angle advances and where its arc is painted for a given angle. Both
 * tests stop the spinner's timer before setting the angle, so that only the test changes it.
 */
#include "widgets/loading_spinner.h"
#include "widgets/theme.h"

#include <QImage>

#include <cmath>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(LoadingSpinner, TurnsTenDegreesPerTickAndWraps) {
    LoadingSpinner spinner(nullptr, 60);
    EXPECT_EQ(spinner.size(), QSize(60, 60));
    EXPECT_EQ(spinner._timer->interval(), 16);
    EXPECT_TRUE(spinner._timer->isActive());
    spinner._timer->stop();
    spinner._angle = 0;
    // 35 ticks of 10 degrees reach 350; the next one would make 360 and wraps to 0.
    for (int i = 0; i < 35; ++i) spinner._rotate();
    EXPECT_EQ(spinner._angle, 350);
    spinner._rotate();
    EXPECT_EQ(spinner._angle, 0);
}

TEST(LoadingSpinner, DrawsTheArcClockwiseFromTheAngleOverTheTrackRing) {
    LoadingSpinner spinner(nullptr, 60);
    spinner._timer->stop();
    const QColor accent(CYBERPUNK_COLORS["accent"]);
    const QColor track(CYBERPUNK_COLORS["bg_secondary"]);
    // Ring centre (30, 30), radius 26: sample the pen line at a few angles.
    auto pixel_at = [&](int angle_deg) {
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(Qt::black);
        spinner.render(&image);
        const double rad = angle_deg * M_PI / 180.0;
        // Image rows grow downwards, so the sine is subtracted, and adding 0.5 rounds to the
        // nearest pixel: 45 degrees samples (48, 12), midway along a quarter arc and clear of its
        // ends.
        return image.pixelColor(int(30 + 26 * std::cos(rad) + 0.5), int(30 - 26 * std::sin(rad) + 0.5));
    };
    spinner._angle = 0;  // arc from 3 o'clock counter-clockwise to 12 o'clock
    EXPECT_EQ(pixel_at(45), accent);
    EXPECT_EQ(pixel_at(225), track);
    spinner._angle = 90;  // starts at -90 (6 o'clock) and spans to 3 o'clock
    EXPECT_EQ(pixel_at(-45), accent);
    EXPECT_EQ(pixel_at(45), track);
}
