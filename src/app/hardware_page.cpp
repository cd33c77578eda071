/*
 * Supplies a bare QWidget without a parent as the hardware page.
 */
#include "app/main_window.h"

#include <QWidget>

QWidget* MainWindow::_create_hardware_page() { return new QWidget; }
