/*
 * Creates the network page as the window's child, where findChild locates it to start monitoring.
 */
#include "app/shell/main_window.h"
#include "app/network/network_page_view.h"

QWidget* MainWindow::_create_network_page() { return new NetworkPage(network_monitor, this); }

void MainWindow::_start_network_monitor() {
    if (auto* page = findChild<NetworkPage*>()) page->_start_network_monitor();
}
