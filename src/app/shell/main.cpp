#include "app/shell/main_window.h"
#include "widgets/theme.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    install_font_substitutions();
    MainWindow window;
    window.show();
    return QApplication::exec();
}
