#include "app/shell/command_line.h"
#include "app/shell/desktop_identity.h"
#include "app/shell/main_window.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QLocale>

#include <iostream>

int main(int argc, char** argv) {
    if (const auto code = answer_information_options(argc, argv, std::cout)) return *code;
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    install_font_substitutions();
    install_window_identity();
    // The interface is Chinese: its standard buttons too, whatever the system's language.
    install_qt_translations(QLocale(QLocale::Chinese, QLocale::China));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
