#include "app/main_window.h"

#include <QWidget>

QWidget* MainWindow::_create_disk_page() { return new QWidget; }
