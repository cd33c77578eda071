/*
 * Defines the disk page's context menu handler, which does nothing.
 */
#include "app/disk_page_view.h"

void DiskPageView::_show_context_menu(const QPoint&) {}
