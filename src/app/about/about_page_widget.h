#pragma once

#include "platform/uninstall_launcher.h"
#include "platform/uninstall_site.h"

#include <QList>
#include <QPair>
#include <QWidget>

class QLabel;
class QProcess;
class QPushButton;

#include <functional>
#include <memory>

// Where the uninstall procedure learns about the installation, how it starts
// the uninstaller and how it ends the program; tests replace all three.
struct UninstallHooks {
    std::function<quiva::UninstallSite()> site = quiva::current_uninstall_site;
    std::shared_ptr<quiva::UninstallLauncher> launcher;  // the platform's own when null
    std::function<void()> quit;                          // QCoreApplication::quit when null
};

// The About page: product, features, web site, notice and uninstall.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(UninstallHooks hooks = {}, QWidget* parent = nullptr);

    // Asks, then starts the uninstaller or the deletion script. An uninstaller
    // that reports its outcome is waited for (the button shows it is busy) and
    // the program quits only once the package is gone; otherwise it quits once
    // the uninstaller or script has started.
    void _uninstall_app();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Gives `label` the translation of `source`, and again on every language change.
    QLabel* _keep_translated(QLabel* label, const char* source);
    QWidget* _create_logo_card();
    QWidget* _create_features_card();
    QWidget* _create_website_card();
    QWidget* _create_notice_card();
    QWidget* _create_uninstall_card();

    bool _confirm(const QString& more_lines);
    void _report_failure(const QString& text);
    void _quit();
    void _run_uninstaller(const quiva::UninstallSite& site);
    void _uninstaller_finished(const quiva::UninstallSite& site, int exit_code, const QString& output);
    void _set_busy(bool busy);

    UninstallHooks _hooks;
    QPushButton* _uninstall_button = nullptr;
    QProcess* _uninstaller = nullptr;
    QList<QPair<QLabel*, const char*>> _translated_labels;
};
