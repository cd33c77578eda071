/*
 * Starts the program: information options, application, style, language, window, then the event
 * loop. Declaration order matters, since locals are destroyed in reverse: the window goes before
 * the language switch and settings its signal handler uses, and all of them before the
 * application.
 */
#include "app/shell/command_line.h"
#include "app/shell/desktop_identity.h"
#include "app/shell/language.h"
#include "app/shell/main_window.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>

#include <iostream>

int main(int argc, char** argv) {
    if (const auto code = answer_information_options(argc, argv, std::cout)) return *code;
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    install_font_substitutions();
    install_window_identity();
    // The choice is kept in $XDG_CONFIG_HOME/quiva/quiva.ini.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quiva"), QStringLiteral("quiva"));
    LanguageSwitch language;
    // Applied before the window exists, so its first texts are already in the right language.
    language.apply(saved_or_system_language(settings, QLocale::system()));
    MainWindow window;
    QObject::connect(&window, &MainWindow::language_chosen, &language, [&](UiLanguage chosen) {
        language.apply(chosen);
        save_language(settings, chosen);
    });
    window.show();
    // `quiva FILE`: an exported scan to browse (Qt has taken its own options out).
    const QStringList arguments = QApplication::arguments();
    // Index 0 is the program name. The first argument without a leading dash is opened; later ones
    // are ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-'))) continue;
        window.open_scan_file(QFile::encodeName(arguments[i]).toStdString());
        break;
    }
    return QApplication::exec();
}
