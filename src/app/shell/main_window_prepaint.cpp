#include "app/shell/main_window.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

namespace {

// GUI-thread time one turn of the event loop may spend painting ahead.
constexpr qint64 kPrepaintSliceMs = 8;

}  // namespace

// The pages' first paint happens when the loading panel goes, and painting
// text the first time (fonts opened, glyphs drawn) is most of it. Painting
// each shown widget once before, behind the panel and a few per turn of the
// event loop, leaves the real first paint with that work done.
void MainWindow::_prepaint_behind_loading() {
    QWidget* content = centralWidget();
    if (loading_overlay == nullptr || content == nullptr) return;
    _prepaint_queue.clear();
    for (QWidget* widget : content->findChildren<QWidget*>())
        if (widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) _prepaint_queue.append(widget);
    QTimer::singleShot(0, this, &MainWindow::_prepaint_some);
}

void MainWindow::_prepaint_some() {
    if (loading_overlay == nullptr) {
        _prepaint_queue.clear();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    while (!_prepaint_queue.isEmpty() && slice.elapsed() < kPrepaintSliceMs) {
        const QPointer<QWidget> widget = _prepaint_queue.takeFirst();
        if (widget.isNull() || !widget->isVisible() || widget->size().isEmpty()) continue;
        const qreal ratio = widget->devicePixelRatioF();
        QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        widget->render(&image);
    }
    if (!_prepaint_queue.isEmpty()) QTimer::singleShot(0, this, &MainWindow::_prepaint_some);
}
