#pragma once

#include <QFont>
#include <QString>

// The theme's named colours: "#rrggbb" texts usable in style sheets and as QColor.
// An unknown key is a programming error and aborts.
struct ColorTable {
    QString operator[](const char* key) const;
};

// The theme's named fonts: family, point size and weight only.
struct FontTable {
    QFont operator[](const char* key) const;
};

inline constexpr ColorTable CYBERPUNK_COLORS{};
inline constexpr FontTable FONTS{};

// Maps the Windows font families the theme asks for onto fonts a Linux
// desktop has, so labels keep the intended look without shipping fonts.
void install_font_substitutions();

// The window-wide style sheet installed by MainWindow::_setup_window_style.
QString window_style_sheet();

