/*
 * Builds the About page as a child of the window, using default hooks.
 */
#include "app/about/about_page_widget.h"
#include "app/shell/main_window.h"

QWidget* MainWindow::_create_about_page() { return new AboutPage({}, this); }
