#include "app/hardware/hardware_page_view.h"
#include "app/shell/main_window.h"

QWidget* MainWindow::_create_hardware_page() { return new HardwarePage(hardware_info, config_rating, this); }
