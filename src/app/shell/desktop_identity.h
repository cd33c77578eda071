#pragma once

class QLocale;
class QTranslator;

// What the desktop knows the program by: the window icon (built into the
// program, so every window has it wherever the program runs) and the menu
// entry's name.
void install_window_identity();

// Loads Qt's own translations (standard buttons such as Yes, No and OK) for
// the interface's language. Returns the installed translator (owned by the
// application), or null when the system has none for the language (the
// package qt6-translations-l10n holds them); the buttons then stay English.
QTranslator* install_qt_translations(const QLocale& interface_locale);
