/*
 * Carries out the uninstall behind the About page's button. _uninstall_app reads the
 * installation's state and takes one of three ways: run the uninstaller found, refuse because the
 * folder must not be deleted, or write and start a deletion script. An uninstaller that reports
 * its outcome runs as a child process, and its end is judged in _uninstaller_finished; the other
 * launches are detached and the program quits right after them. _uninstaller is non-null while a
 * child is running and serves as the guard against a second run.
 */
#include "app/about/about_page_widget.h"

#include "platform/uninstall_outcome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <cstdio>

namespace {

// Reads the bytes as UTF-8, the encoding assumed here for paths and messages from the platform
// layer.
QString from_bytes(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The deletion guard's reasons, as the platform layer words them.
const char* const kRefusals[] = {
    QT_TRANSLATE_NOOP("AboutPage", "不完整的路径"),
    QT_TRANSLATE_NOOP("AboutPage", "文件系统或驱动器的根目录"),
    QT_TRANSLATE_NOOP("AboutPage", "用户主目录或其中的文件夹"),
    QT_TRANSLATE_NOOP("AboutPage", "共享的程序目录"),
    QT_TRANSLATE_NOOP("AboutPage", "系统目录"),
};

// Compares by content, so the wording in kRefusals has to match the platform's exactly. An unknown
// reason is shown untranslated rather than dropped.
QString refusal_text(const std::string& refusal) {
    for (const char* known : kRefusals)
        if (refusal == known) return QCoreApplication::translate("AboutPage", known);
    return from_bytes(refusal);
}

// The end of what the uninstaller printed: the package manager's own reason.
QString last_lines(const QString& output, int count) {
    // Trimming first keeps a final newline from counting as a line. With 8 lines and a count of 6,
    // mid(2) keeps the last 6; blank output comes back as an empty string, which the caller tests
    // for.
    QStringList lines = output.trimmed().split(QLatin1Char('\n'));
    if (lines.size() > count) lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// No is the default button, so pressing Enter straight away does not uninstall.
bool AboutPage::_confirm(const QString& more_lines) {
    const auto answer = QMessageBox::question(window(), tr("确认卸载"),
                                              tr("确定要卸载 QUIVA 吗？\n") + more_lines,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void AboutPage::_report_failure(const QString& text) {
    std::printf("卸载失败: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
    QMessageBox::warning(window(), tr("卸载失败"), text);
}

void AboutPage::_quit() {
    if (_hooks.quit) {
        _hooks.quit();
    } else {
        QCoreApplication::quit();
    }
}

void AboutPage::_set_busy(bool busy) {
    if (_uninstall_button == nullptr) return;
    _uninstall_button->setEnabled(!busy);
    _uninstall_button->setText(busy ? tr("正在卸载…") : tr("卸载 QUIVA"));
}

void AboutPage::_uninstall_app() {
    if (_uninstaller != nullptr) return;  // one run at a time
    // Read again on each click, so the decision rests on the installation's present state.
    const quiva::UninstallSite site = _hooks.site();
    auto launcher = _hooks.launcher ? _hooks.launcher : quiva::default_uninstall_launcher();

    if (site.uninstaller) {
        if (!_confirm(tr("这将启动官方卸载程序。"))) return;
        // This way returns without quitting: the process runs on and its signals decide what
        // happens next.
        if (site.uninstaller_reports_outcome) {
            _run_uninstaller(site);
            return;
        }
        // start_detached returns an error text on failure and nothing on success, so entering the
        // branch means the launch failed and the program stays open.
        if (auto error = launcher->start_detached(*site.uninstaller, {})) {
            _report_failure(tr("无法启动卸载程序 %1：%2").arg(from_bytes(*site.uninstaller), from_bytes(*error)));
            return;
        }
        _quit();
        return;
    }

    // Refused before asking: a Yes could not be honoured.
    if (site.refusal) {
        QMessageBox::warning(window(), tr("无法卸载"),
                             tr("未找到官方卸载程序。\n安装目录“%1”是%2，不是 QUIVA 专用的目录，"
                                            "为安全起见不会直接删除任何文件。请手动删除程序文件。")
                                 .arg(from_bytes(site.install_dir), refusal_text(*site.refusal)));
        return;
    }
    if (!_confirm(tr("（未找到官方卸载程序，将直接删除文件）\n将删除目录：%1")
                      .arg(from_bytes(site.install_dir))))
        return;

    // The script has to be on disk before the command that runs it is started.
    if (auto error = quiva::write_uninstall_script(site.script_path, site.script_text)) {
        _report_failure(tr("无法写入卸载脚本 %1：%2").arg(from_bytes(site.script_path), from_bytes(*error)));
        return;
    }
    const auto& command = site.script_command;
    // The first element is the program and the rest are its arguments: {"sh", "x"} starts "sh"
    // with {"x"}. An empty command must not step past begin(), hence the 0, and is reported as an
    // error below.
    const std::vector<std::string> arguments(command.begin() + (command.empty() ? 0 : 1), command.end());
    auto error = command.empty() ? std::optional<std::string>("no command")
                                 : launcher->start_detached(command.front(), arguments);
    if (error) {
        _report_failure(tr("无法启动卸载脚本 %1：%2").arg(from_bytes(site.script_path), from_bytes(*error)));
        return;
    }
    _quit();
}

// A child of this process, not detached: pkexec refuses a caller whose parent
// has gone, and the program must stay to hear the outcome.
void AboutPage::_run_uninstaller(const quiva::UninstallSite& site) {
    _uninstaller = new QProcess(this);
    _uninstaller->setProgram(from_bytes(*site.uninstaller));
    // A child that tries to read input meets end of file instead of waiting for an answer nobody
    // can type.
    _uninstaller->setStandardInputFile(QProcess::nullDevice());
    // Error output joins normal output, so the single readAll at the end collects both in the
    // order they arrived.
    _uninstaller->setProcessChannelMode(QProcess::MergedChannels);
    _set_busy(true);
    // `site` is captured by value because the caller's object may be gone by the time the signal
    // arrives.
    connect(_uninstaller, &QProcess::errorOccurred, this, [this, site](QProcess::ProcessError error) {
        // A process that fails to start never emits finished, so it is cleaned up here. A crash
        // does emit finished and is left to that handler, which avoids reporting it twice.
        if (error != QProcess::FailedToStart) return;
        const QString reason = _uninstaller->errorString();
        // The process is the sender of the signal being handled, so it is deleted later from the
        // event loop, not here.
        _uninstaller->deleteLater();
        _uninstaller = nullptr;
        _set_busy(false);
        _report_failure(tr("无法启动卸载程序 %1：%2").arg(from_bytes(*site.uninstaller), reason));
    });
    connect(_uninstaller, &QProcess::finished, this, [this, site](int exit_code, QProcess::ExitStatus status) {
        const QString output = QString::fromLocal8Bit(_uninstaller->readAll());
        _uninstaller->deleteLater();
        // Cleared before the outcome is handled: a Retry there stores a new process in this
        // member, and clearing it afterwards would lose that one.
        _uninstaller = nullptr;
        // After a crash the exit code has no meaning; -1 stands for it and selects the
        // abnormal-end message later.
        _uninstaller_finished(site, status == QProcess::NormalExit ? exit_code : -1, output);
    });
    _uninstaller->start();
}

void AboutPage::_uninstaller_finished(const quiva::UninstallSite& site, int exit_code, const QString& output) {
    using quiva::UninstallOutcome;
    const UninstallOutcome outcome = quiva::uninstall_outcome(exit_code);
    // The package manager deletes the uninstaller with the package.
    const bool gone = !QFileInfo::exists(from_bytes(*site.uninstaller));
    // Success needs both the reported outcome and the uninstaller's absence from disk; quitting on
    // the report alone could hide a package that is still installed.
    if (outcome == UninstallOutcome::removed && gone) {
        _quit();
        return;
    }
    _set_busy(false);
    switch (outcome) {
        // Reached when success was reported but the uninstaller file still exists.
        case UninstallOutcome::removed:
            _report_failure(tr("卸载程序报告成功，但 QUIVA 仍然安装着，未被卸载。"));
            return;
        case UninstallOutcome::no_pkexec:
            _report_failure(tr("未安装 pkexec，无法取得管理员权限，QUIVA 未被卸载。\n"
                                           "请安装 pkexec 后重试，或在终端中运行：sudo apt-get remove quiva"));
            return;
        case UninstallOutcome::authentication_refused:
            _report_failure(tr("管理员身份验证被取消或未通过，QUIVA 未被卸载。"));
            return;
        case UninstallOutcome::package_manager_busy: {
            std::printf("卸载失败: 软件包管理器正忙\n");
            std::fflush(stdout);
            const auto answer = QMessageBox::warning(
                window(), tr("卸载失败"),
                tr("另一个程序正在使用软件包管理器，QUIVA 未被卸载。\n请等它完成后重试。"),
                QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
            // Starts again with the same site and without a second confirmation; _run_uninstaller
            // makes the button busy again.
            if (answer == QMessageBox::Retry) _run_uninstaller(site);
            return;
        }
        case UninstallOutcome::failed:
            break;
    }
    QString text = exit_code < 0 ? tr("卸载程序异常结束，QUIVA 未被卸载。")
                                 : tr("卸载程序失败（退出码 %1），QUIVA 未被卸载。").arg(exit_code);
    // Up to six closing lines of output are appended, and nothing, not even the blank line, when
    // there was none.
    if (const QString tail = last_lines(output, 6); !tail.isEmpty()) text += QStringLiteral("\n\n") + tail;
    _report_failure(text);
}
