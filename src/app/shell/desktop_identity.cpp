/*
 * Sets application-wide identity and loads Qt's own texts; both need an existing QApplication.
 */
#include "app/shell/desktop_identity.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void install_window_identity() {
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quiva.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("quiva"));
}

QTranslator* install_qt_translations(const QLocale& interface_locale) {
    // The application owns the translator unless the caller gives it another parent.
    auto* translator = new QTranslator(qApp);
    if (!translator->load(interface_locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleted at once, so a failed load leaves no idle child on the application.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
