#include "app/disk/disk_page_view.h"

#include "app/disk/disk_scanner_qt.h"
#include "app/disk/disk_texts.h"
#include "app/shell/main_window.h"

#include <QPointer>

void DiskPageView::scan() {
    if (!window.disk_scanner) {
        // The scanner failed to start up; say so rather than do nothing.
        _model.set_status(disk_texts::scan_unavailable());
        return;
    }
    if (_model.importing() || _model.viewing_import()) {
        _model.begin_scan();  // refused, with the reason
        return;
    }
    if (!window.disk_scanner->is_running()) {
        _model.forget_scan();
    } else if (!_model.scanning()) {
        _model.set_status(disk_texts::scan_running());
        return;
    }
    const auto ticket = _model.begin_scan();
    if (!ticket) return;
    _stop_list_work();

    // The page may go before a late signal of a forgotten worker arrives; the
    // model drops what belongs to another scan.
    QPointer<DiskPageView> self(this);
    const ScanTicket t = *ticket;
    window.disk_scanner->scan(
        t.path,
        [self, t](int percent, const QString& message, double eta) {
            if (self) self->_model.scan_progress(t, percent, message.toStdString(), eta);
        },
        [self, t](std::shared_ptr<quiva::FileInfo> tree) {
            if (self) self->_model.apply_scan(t, std::move(tree));
        },
        [self, t](const QString& message) {
            if (self) self->_model.scan_failed(t, disk_texts::scan_failed(message.toStdString()));
        });
}

void DiskPageView::stop() {
    if (_model.importing()) {
        _stop_import();
        return;
    }
    if (window.disk_scanner && window.disk_scanner->is_running()) {
        window.disk_scanner->stop();
        _model.scan_stopping();
        return;
    }
    if (_model.searching()) {
        _stop_list_work();
        _model.stop_search();
    }
}
