#pragma once

#include <QObject>

class QLocale;
class QSettings;
class QTranslator;

enum class UiLanguage { chinese, english };

// The language chosen before (the setting "language": "zh" or "en"), or on
// the first start the system's: Chinese for zh_*, English for the others.
UiLanguage saved_or_system_language(const QSettings& settings, const QLocale& system);
void save_language(QSettings& settings, UiLanguage language);

// Puts the interface into a language at once: the program's own translation
// (Chinese is the source language and needs none) and Qt's for the standard
// buttons replace those of the language before; every widget then gets a
// LanguageChange event and sets its texts again.
class LanguageSwitch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LanguageSwitch() override;
    void apply(UiLanguage language);
    UiLanguage current() const { return _current; }

private:
    void _remove_translators();

    UiLanguage _current = UiLanguage::chinese;
    QTranslator* _program = nullptr;
    QTranslator* _qt = nullptr;
};
