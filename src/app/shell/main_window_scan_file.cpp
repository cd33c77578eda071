#include "app/disk/disk_page_view.h"
#include "app/shell/main_window.h"

#include <QStackedWidget>

void MainWindow::open_scan_file(const std::string& file) {
    _pending_scan_file = file;
    // Still loading: the page takes the file once the window is ready.
    if (loading_overlay == nullptr) _open_pending_scan_file();
}

void MainWindow::_open_pending_scan_file() {
    if (_pending_scan_file.empty() || disk_page_view == nullptr || stack == nullptr) return;
    const std::string file = std::move(_pending_scan_file);
    _pending_scan_file.clear();
    _switch_tab(QStringLiteral("disk"));
    disk_page_view->open_scan_file(file);
}
