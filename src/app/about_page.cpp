#include "app/about_page_widget.h"
#include "app/main_window.h"

QWidget* MainWindow::_create_about_page() { return new AboutPage({}, this); }
