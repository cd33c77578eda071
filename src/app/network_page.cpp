/*
 * Supplies an empty widget as the network page and starts nothing.
 */
#include "app/main_window.h"

#include <QWidget>

QWidget* MainWindow::_create_network_page() { return new QWidget; }

void MainWindow::_start_network_monitor() {}
