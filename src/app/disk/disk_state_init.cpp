#include "app/shell/main_window.h"

#include "engines/scan/file_info.h"

// Resets the disk page's state before the frame is built.
void MainWindow::_init_disk_state() {
    current_drive.reset();
    current_path.reset();
    scan_result.reset();
    current_tree_node.reset();
    scan_results_cache.clear();
    drive_widgets.clear();
}
