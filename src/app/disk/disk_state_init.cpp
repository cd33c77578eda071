#include "app/shell/main_window.h"

// The disk page keeps its whole state in its DiskModel, made with the page,
// so this load step has nothing left to reset; it stays so the steps keep
// their numbers and texts.
void MainWindow::_init_disk_state() {}
