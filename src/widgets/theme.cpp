/*
 * Holds the colour and font tables and turns their entries into Qt values. The two lookup
 * operators scan their table by key and return a new QString or QFont, so callers cannot alter the
 * entries; an absent key ends the program. The style sheet draws on the same colour table as the
 * painted widgets, which keeps them in step, and the font substitutions are keyed by the family
 * names in the font table.
 */
#include "widgets/theme.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct ColorEntry {
    const char* key;
    const char* value;
};

// Values are plain text since the same entry may go into a style sheet or a QColor. Keys must be
// unique, as the first match is returned.
constexpr ColorEntry kColors[] = {
    {"bg_primary", "#0a0a0a"},   {"bg_secondary", "#111111"}, {"bg_accent", "#0d1f0d"},
    {"bg_hover", "#1a1a1a"},     {"accent", "#00ff41"},       {"accent_hover", "#00cc33"},
    {"accent_light", "#1a3d1a"}, {"text_primary", "#e0e0e0"}, {"text_secondary", "#888888"},
    {"text_disabled", "#444444"}, {"border", "#003311"},      {"success", "#00ff41"},
    {"warning", "#ffaa00"},      {"error", "#ff3333"},
};

struct FontEntry {
    const char* key;
    const char* family;
    int point_size;
    QFont::Weight weight;
};

constexpr FontEntry kFonts[] = {
    {"title", "Orbitron", 24, QFont::Bold},
    {"header", "Orbitron", 16, QFont::Bold},
    {"normal", "Microsoft YaHei", 11, QFont::Normal},
    {"small", "Microsoft YaHei", 9, QFont::Normal},
    {"mono", "Consolas", 11, QFont::Normal},
    {"mono_large", "Consolas", 20, QFont::Bold},
    {"rounded", "Arial Rounded MT Bold", 36, QFont::Bold},
};

// Being noreturn lets the lookup operators end with this call in place of a return value.
[[noreturn]] void unknown_key(const char* table, const char* key) {
    std::fprintf(stderr, "%s: unknown key '%s'\n", table, key);
    std::abort();
}

}  // namespace

QString ColorTable::operator[](const char* key) const {
    for (const auto& entry : kColors) {
        if (std::strcmp(entry.key, key) == 0) return QString::fromLatin1(entry.value);
    }
    unknown_key("CYBERPUNK_COLORS", key);
}

QFont FontTable::operator[](const char* key) const {
    for (const auto& entry : kFonts) {
        if (std::strcmp(entry.key, key) == 0) {
            QFont font(QString::fromLatin1(entry.family), entry.point_size, entry.weight);
            return font;
        }
    }
    unknown_key("FONTS", key);
}

// The order of a list is the order of preference. A new family in kFonts needs a call here too if
// desktops may lack it.
void install_font_substitutions() {
    const QStringList cjk_sans{"Noto Sans CJK SC", "Noto Sans CJK", "WenQuanYi Micro Hei",
                               "Noto Color Emoji", "DejaVu Sans"};
    const QStringList display{"DejaVu Sans", "Noto Sans CJK SC", "Noto Color Emoji"};
    const QStringList mono{"DejaVu Sans Mono", "Noto Sans Mono CJK SC", "Noto Color Emoji"};
    QFont::insertSubstitutions("Microsoft YaHei", cjk_sans);
    QFont::insertSubstitutions("Orbitron", display);
    QFont::insertSubstitutions("Arial Rounded MT Bold", display);
    QFont::insertSubstitutions("Consolas", mono);
}

QString window_style_sheet() {
    const auto c = CYBERPUNK_COLORS;
    // The four-argument arg fills the places in one pass, so %1 is replaced wherever it occurs and
    // the inserted colours are not scanned for further places. A fifth colour needs %5 and a fifth
    // argument.
    return QStringLiteral(
               "QMainWindow { background-color: %1; }\n"
               "QWidget { background-color: %1; color: %2; font-family: 'Microsoft YaHei'; }\n"
               "QScrollArea { border: none; background-color: %1; }\n"
               "QScrollBar:vertical { background-color: %1; width: 12px; border-radius: 6px; }\n"
               "QScrollBar::handle:vertical { background-color: %3; border-radius: 6px; "
               "min-height: 30px; }\n"
               "QScrollBar::handle:vertical:hover { background-color: %4; }\n"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }\n"
               // Without it a tooltip paints the palette's black text on the near-black window colour.
               "QToolTip { background-color: %3; color: %2; border: 1px solid %4; padding: 4px; }\n")
        .arg(c["bg_primary"], c["text_primary"], c["bg_secondary"], c["accent"]);
}

