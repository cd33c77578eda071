#pragma once

#include "platform/uninstall_launcher.h"
#include "platform/uninstall_site.h"

#include <QWidget>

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

    // Asks, then starts the uninstaller or the deletion script, and quits only
    // once it has started.
    void _uninstall_app();

private:
    QWidget* _create_logo_card();
    QWidget* _create_features_card();
    QWidget* _create_website_card();
    QWidget* _create_notice_card();
    QWidget* _create_uninstall_card();

    bool _confirm(const QString& second_line);
    void _report_failure(const QString& text);

    UninstallHooks _hooks;
};
