#include "app/hardware/hardware_page_view.h"
#include "app/shell/main_window.h"

// Filled now if the worker is done, else when its facts land.
QWidget* MainWindow::_create_hardware_page() {
    _start_hardware_facts();
    auto* page = new HardwarePage(this);
    if (hardware_facts) page->show_facts(*hardware_facts);
    return page;
}
