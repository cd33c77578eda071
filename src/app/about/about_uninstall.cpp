#include "app/about/about_page_widget.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

const QString kConfirmTitle = QStringLiteral("确认卸载");

QString from_bytes(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

bool AboutPage::_confirm(const QString& second_line) {
    const auto answer = QMessageBox::question(window(), kConfirmTitle,
                                              QStringLiteral("确定要卸载 QUIVA 吗？\n") + second_line,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void AboutPage::_report_failure(const QString& text) {
    std::printf("卸载失败: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
    QMessageBox::warning(window(), QStringLiteral("卸载失败"), text);
}

void AboutPage::_uninstall_app() {
    const quiva::UninstallSite site = _hooks.site();
    auto launcher = _hooks.launcher ? _hooks.launcher : quiva::default_uninstall_launcher();
    auto quit = [this] {
        if (_hooks.quit) {
            _hooks.quit();
        } else {
            QCoreApplication::quit();
        }
    };

    if (site.uninstaller) {
        if (!_confirm(QStringLiteral("这将启动官方卸载程序。"))) return;
        if (auto error = launcher->start_detached(*site.uninstaller, {})) {
            _report_failure(QStringLiteral("无法启动卸载程序 %1：%2").arg(from_bytes(*site.uninstaller), from_bytes(*error)));
            return;
        }
        quit();
        return;
    }

    // Refused before asking: a Yes could not be honoured.
    if (site.refusal) {
        QMessageBox::warning(window(), QStringLiteral("无法卸载"),
                             QStringLiteral("未找到官方卸载程序。\n安装目录“%1”是%2，不是 QUIVA 专用的目录，"
                                            "为安全起见不会直接删除任何文件。请手动删除程序文件。")
                                 .arg(from_bytes(site.install_dir), from_bytes(*site.refusal)));
        return;
    }
    if (!_confirm(QStringLiteral("（未找到官方卸载程序，将直接删除文件）"))) return;

    if (auto error = quiva::write_uninstall_script(site.script_path, site.script_text)) {
        _report_failure(QStringLiteral("无法写入卸载脚本 %1：%2").arg(from_bytes(site.script_path), from_bytes(*error)));
        return;
    }
    const auto& command = site.script_command;
    const std::vector<std::string> arguments(command.begin() + (command.empty() ? 0 : 1), command.end());
    auto error = command.empty() ? std::optional<std::string>("no command")
                                 : launcher->start_detached(command.front(), arguments);
    if (error) {
        _report_failure(QStringLiteral("无法启动卸载脚本 %1：%2").arg(from_bytes(site.script_path), from_bytes(*error)));
        return;
    }
    quit();
}
