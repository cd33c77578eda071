#include "app/shell/command_line.h"
#include "app/shell/main_window.h"
#include "widgets/theme.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
    if (const auto code = answer_information_options(argc, argv, std::cout)) return *code;
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    install_font_substitutions();
    MainWindow window;
    window.show();
    return QApplication::exec();
}
