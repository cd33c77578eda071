/*
 * Chooses the interface language, stores it and swaps the installed translators. apply() first
 * removes what the previous language installed, then loads the program's translation for English
 * or Qt's for Chinese, so at most one of the two pointers is set.
 */
#include "app/shell/language.h"

#include "app/shell/desktop_identity.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {

const QString kKey = QStringLiteral("language");

}  // namespace

UiLanguage saved_or_system_language(const QSettings& settings, const QLocale& system) {
    const QString saved = settings.value(kKey).toString();
    if (saved == QLatin1String("zh")) return UiLanguage::chinese;
    if (saved == QLatin1String("en")) return UiLanguage::english;
    // Reached when the setting is absent or holds anything but "zh" or "en".
    return system.language() == QLocale::Chinese ? UiLanguage::chinese : UiLanguage::english;
}

void save_language(QSettings& settings, UiLanguage language) {
    settings.setValue(kKey, language == UiLanguage::chinese ? QStringLiteral("zh") : QStringLiteral("en"));
    // Writes the file now instead of at some later turn of the event loop.
    settings.sync();
}

LanguageSwitch::~LanguageSwitch() { _remove_translators(); }

void LanguageSwitch::_remove_translators() {
    for (QTranslator** translator : {&_program, &_qt}) {
        // Null pointers are skipped, which makes a repeated call harmless.
        if (*translator == nullptr) continue;
        QCoreApplication::removeTranslator(*translator);
        delete *translator;
        *translator = nullptr;
    }
}

void LanguageSwitch::apply(UiLanguage language) {
    _remove_translators();
    _current = language;
    if (language == UiLanguage::english) {
        auto* program = new QTranslator;
        if (program->load(QStringLiteral(":/i18n/quiva_en.qm"))) {
            QCoreApplication::installTranslator(program);
            _program = program;
        } else {
            delete program;
        }
        return;  // Qt's standard buttons are English without a translation
    }
    _qt = install_qt_translations(QLocale(QLocale::Chinese, QLocale::China));
    // Taken from the application, so that this object alone deletes it.
    if (_qt != nullptr) _qt->setParent(nullptr);
}
