/*
 * Creates the disk page and keeps a pointer to it in the window.
 */
#include "app/disk_page_view.h"
#include "app/main_window.h"

QWidget* MainWindow::_create_disk_page() {
    auto* page = new DiskPageView(*this);
    disk_page_view = page;
    return page;
}
