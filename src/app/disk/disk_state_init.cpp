#include "app/shell/main_window.h"

#include "engines/scan/file_info.h"

// Resets the disk page's state before the frame is built.
void MainWindow::_init_disk_state() {
    drive_widgets.clear();
}
