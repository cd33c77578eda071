/*
 * Builds the disk page view and records it in the window.
 */
#include "app/disk/disk_page_view.h"
#include "app/shell/main_window.h"

QWidget* MainWindow::_create_disk_page() {
    auto* page = new DiskPageView(*this);
    disk_page_view = page;
    return page;
}
