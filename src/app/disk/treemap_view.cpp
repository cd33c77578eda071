/*
 * Shows a folder's subtree as nested boxes, with layout and painting done on a worker thread.
 * show_folder() takes a snapshot of the tree, start_drawing() hands it to a job, and
 * take_drawing() receives the image and its cells back on the GUI thread. Each start raises
 * _generation, by which results of older jobs are recognised and dropped. Hover and click look up
 * the cells of the finished image, so they find nothing while a drawing is being made.
 */
#include "app/disk/treemap_view.h"

#include "app/disk/display_name.h"
#include "engines/scan/format_size.h"
#include "platform/native_paths.h"
#include "widgets/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <string_view>

namespace {

// File colours by type: the extension picks one, so files of a type share it.
constexpr QRgb kFileColors[] = {0xff2e7d32, 0xff00897b, 0xff1565c0, 0xff6a1b9a, 0xffad1457, 0xffc62828,
                                0xffef6c00, 0xfff9a825, 0xff9e9d24, 0xff4e342e, 0xff37474f, 0xff00838f};

QColor color_of_file(std::string_view name) {
    const auto dot = name.rfind('.');
    // A name without a dot, or with its only dot in front like ".profile", has no extension and is
    // drawn grey. "a.tar.gz" counts as "gz".
    std::string_view ext = dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
    std::size_t hash = 0;
    // ASCII capitals are folded first, so "JPG" and "jpg" share a colour. For "c" the hash is 99,
    // and 99 % 12 picks entry 3.
    for (char c : ext) hash = hash * 31 + std::size_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext.empty()) return QColor(0xff555555);
    return QColor(kFileColors[hash % std::size(kFileColors)]);
}

QImage draw(const std::vector<quiva::TreemapCell>& cells, QSize size, qreal ratio) {
    // The image has physical pixels while painting stays in widget coordinates: 400x300 at ratio 2
    // makes an 800x600 image. The cell boxes therefore need no scaling.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(CYBERPUNK_COLORS["bg_secondary"]));
    QPainter p(&image);
    const QColor frame(CYBERPUNK_COLORS["accent"]);
    const QColor folder_fill(CYBERPUNK_COLORS["bg_accent"]);
    // Painted in list order, later over earlier, so a folder has to come before its contents for
    // them to stay visible.
    for (const quiva::TreemapCell& c : cells) {
        const QRectF box(c.box.x, c.box.y, c.box.w, c.box.h);
        if (c.is_directory) {
            p.fillRect(box, folder_fill);
            QColor edge = frame;
            // Frames fade with depth: 220 at depth 0, 180 at depth 1, and 60 from depth 4 on.
            edge.setAlpha(std::max(60, 220 - int(c.depth) * 40));
            p.setPen(QPen(edge, 1));
            p.setBrush(Qt::NoBrush);
            // The half-pixel inset keeps the one-pixel pen inside the box instead of straddling
            // its edge.
            p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            const QColor fill = color_of_file(c.name);
            p.fillRect(box, fill);
            // On a box 4 wide, the two edges alone would cover half of it, so small files stay
            // plain.
            if (box.width() > 4 && box.height() > 4) {
                p.setPen(QPen(fill.darker(160), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
            }
        }
    }
    return image;
}

}  // namespace

TreemapView::TreemapView(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events come only while a button is held, and hovering would show no
    // tooltip.
    setMouseTracking(true);
    setMinimumSize(200, 200);
    _resize_timer = new QTimer(this);
    _resize_timer->setSingleShot(true);
    connect(_resize_timer, &QTimer::timeout, this, &TreemapView::start_drawing);
}

// Asks the running job to finish early, because destroying _jobs waits for it.
TreemapView::~TreemapView() { _stop.request_stop(); }

void TreemapView::show_folder(const quiva::FileInfoPtr& folder) {
    _view = folder ? std::make_shared<const quiva::SubtreeView>(
                         quiva::SubtreeView::take(*folder, quiva::native_path_rules()))
                   : nullptr;
    start_drawing();
}

void TreemapView::start_drawing() {
    // The stop saves work, but a job past its last check can still post its result. The new
    // generation is what makes take_drawing() refuse it.
    _stop.request_stop();
    ++_generation;
    // Cells are only meaningful with the view they were laid out from, and _view may just have
    // been replaced.
    _cells.reset();
    _image = QImage();
    update();
    if (!_view || width() <= 0 || height() <= 0) {
        _drawing = false;
        return;
    }
    _drawing = true;
    const quint64 generation = _generation;
    const QSize size = this->size();
    const qreal ratio = devicePixelRatioF();
    TreemapView* self = this;
    // Size and ratio are read beforehand on the GUI thread, and the job holds its own share of the
    // view, so a later show_folder() cannot free it in mid-layout.
    _stop = _jobs.start([self, generation, size, ratio, view = _view](std::stop_token stop) {
        quiva::TreemapOptions options;
        options.frame = 2.0;
        options.min_area = 6.0;
        auto cells = std::make_shared<const std::vector<quiva::TreemapCell>>(quiva::layout_treemap(
            *view, {0, 0, double(size.width()), double(size.height())}, options,
            [&] { return stop.stop_requested(); }));
        if (stop.stop_requested()) return;
        QImage image = draw(*cells, size, ratio);
        if (stop.stop_requested()) return;
        // The view joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self, [self, generation, image = std::move(image), cells]() mutable {
                self->take_drawing(generation, std::move(image), std::move(cells));
            },
            Qt::QueuedConnection);
    });
}

void TreemapView::take_drawing(quint64 generation, QImage image,
                               std::shared_ptr<const std::vector<quiva::TreemapCell>> cells) {
    // If drawing 3 arrives while 4 is being made, it is dropped and _drawing stays true for 4.
    if (generation != _generation) return;
    _drawing = false;
    _image = std::move(image);
    _cells = std::move(cells);
    update();
    emit drawn();
}

void TreemapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!_image.isNull()) {
        p.drawImage(QPoint(0, 0), _image);
        return;
    }
    p.fillRect(rect(), QColor(CYBERPUNK_COLORS["bg_secondary"]));
    if (_drawing) {
        p.setPen(QColor(CYBERPUNK_COLORS["text_secondary"]));
        p.setFont(FONTS["small"]);
        p.drawText(rect(), Qt::AlignCenter, tr("正在绘制..."));
    }
}

void TreemapView::resizeEvent(QResizeEvent*) {
    // Each resize restarts the single-shot timer, so dragging the window edge leads to one
    // drawing, 80 ms after the last change. The old image stays up until then.
    if (_view) _resize_timer->start(80);
}

std::uint32_t TreemapView::cell_at(QPoint point) const {
    if (!_cells) return quiva::TreemapCell::kNoParent;
    // Tests the centre of the pixel: the point (10, 20) is looked up at (10.5, 20.5).
    return quiva::treemap_cell_at(*_cells, point.x() + 0.5, point.y() + 0.5);
}

QString TreemapView::text_at(QPoint point) const {
    const std::uint32_t cell = cell_at(point);
    if (cell == quiva::TreemapCell::kNoParent) return {};
    // _view is set whenever a cell was found, as start_drawing() drops the cells each time the
    // view changes.
    const std::string path = quiva::treemap_cell_path(*_view, *_cells, cell);
    return QStringLiteral("%1\n%2").arg(display_name_of(path),
                                        QString::fromStdString(quiva::format_size((*_cells)[cell].size)));
}

QByteArray TreemapView::folder_at(QPoint point) const {
    std::uint32_t cell = cell_at(point);
    if (cell == quiva::TreemapCell::kNoParent) return {};
    // A file leads to the folder that holds it, so a file directly in the shown folder ends at
    // cell 0 and gives no target.
    if (!(*_cells)[cell].is_directory) cell = (*_cells)[cell].parent;
    // The map's own folder is the one shown already.
    if (cell == 0 || cell == quiva::TreemapCell::kNoParent) return {};
    return QByteArray::fromStdString(quiva::treemap_cell_path(*_view, *_cells, cell));
}

void TreemapView::mouseMoveEvent(QMouseEvent* event) {
    const QString text = text_at(event->position().toPoint());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void TreemapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QByteArray folder = folder_at(event->position().toPoint());
    if (!folder.isEmpty()) emit folder_clicked(folder);
}
