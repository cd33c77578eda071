#include "app/main_window.h"

#include <QWidget>

QWidget* MainWindow::_create_about_page() { return new QWidget; }
