#include "app/disk/disk_page_view.h"

#include "app/disk/disk_scanner_qt.h"
#include "app/disk/file_list_model.h"
#include "app/shell/main_window.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

void DiskPageView::_scan_directory() {
    if (!window.disk_scanner) {
        // The scanner failed to start up; say so rather than do nothing.
        _set_status(QStringLiteral("扫描引擎不可用"));
        return;
    }
    if (window.disk_scanner->is_running()) {
        _set_status(QStringLiteral("扫描正在进行中..."));
        return;
    }
    if (!window.current_path) {
        _set_status(QStringLiteral("错误: 未选择扫描路径"));
        return;
    }
    scan_progress->setValue(0);
    scan_progress->show();
    _set_status(QStringLiteral("开始扫描: %1").arg(display_name(*window.current_path)));
    _stop_list_work();
    file_model->clear();

    // The page may go before a late signal of a forgotten worker arrives.
    QPointer<DiskPageView> self(this);
    window.disk_scanner->scan(
        *window.current_path,
        [self](int percent, const QString& message, double eta) {
            if (self) self->_on_scan_progress(percent, message, eta);
        },
        [self](std::shared_ptr<quiva::FileInfo> tree) {
            if (self) self->_on_scan_result(tree);
        },
        [self](const QString& message) {
            if (self) self->_on_scan_error(message);
        });
}

void DiskPageView::_on_scan_progress(int progress, const QString& message, double eta) {
    scan_progress->setValue(progress);
    if (eta > 0)
        _set_status(QStringLiteral("%1 (预计剩余: %2秒)").arg(message).arg(static_cast<long long>(eta)));
    else
        _set_status(message);
}

void DiskPageView::_on_scan_result(const quiva::FileInfoPtr& result) {
    scan_progress->hide();
    if (window.current_drive) window.scan_results_cache[*window.current_drive] = result;
    _display_scan_result(result);
}

void DiskPageView::_on_scan_error(const QString& error_message) {
    scan_progress->hide();
    _set_status(error_message);
}

void DiskPageView::_stop_scan() {
    if (!window.disk_scanner || !window.disk_scanner->is_running()) return;
    window.disk_scanner->stop();
    _set_status(QStringLiteral("正在停止扫描..."));
}
