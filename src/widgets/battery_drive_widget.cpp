/*
 * Paints a disk's usage as a battery card and reports clicks on it. The constructor turns the byte
 * counts into GiB figures and a status colour once, and painting then reads those fields, so
 * changing the usage later does not refresh the derived values. Painting runs from back to front:
 * cap, frame, cells, drive text, percentage, size line. Hovering only flips a flag and asks for a
 * repaint.
 */
#include "widgets/battery_drive_widget.h"

#include "widgets/theme.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kGiB = 1073741824.0;
constexpr double kMiB = 1048576.0;
constexpr int kWidth = 140;
constexpr int kHeight = 320;
constexpr int kBodyHeight = 220;
constexpr int kCapHeight = 28;
constexpr int kBodyRadius = 14;
constexpr int kCapWidth = 56;
constexpr int kBodyY = kCapHeight + 8;
constexpr int kCellInset = 14;
constexpr int kCellGap = 2;
constexpr int kCells = 10;
// Ten cells and nine gaps share the body between the insets: (220 - 28 - 18) / 10 = 17.4 pixels.
// It stays fractional so that rounding does not add up over the stack.
constexpr double kCellHeight = (kBodyHeight - 2.0 * kCellInset - kCellGap * (kCells - 1.0)) / kCells;

// Shades a lit cell by brightness b. The status text itself selects the branch, so these literals
// must match those in status_color_for exactly; an unmatched text falls through to the cyan shade.
// At b = 1 the green and orange branches give the status colour itself, while the last one gives
// (0, 255, 200), a little greener than #00ffff.
QColor cell_color(const QString& status, double b) {
    if (status == QLatin1String("#00ff41"))
        return QColor(0, int(255 * (0.5 + 0.5 * b)), int(65 * b));
    if (status == QLatin1String("#ffaa00"))
        return QColor(int(255 * (0.8 + 0.2 * b)), int(170 * b), 0);
    return QColor(0, int(255 * (0.6 + 0.4 * b)), int(200 * (0.5 + 0.5 * b)));
}

}  // namespace

// The status colour is computed from the free_gb member, which works because the class declares
// free_gb before status_color and members are initialised in declaration order.
BatteryDriveWidget::BatteryDriveWidget(const QByteArray& drive_, const quiva::DiskUsage& usage_,
                                       bool is_scanned_, QWidget* parent)
    : QWidget(parent),
      drive(drive_),
      usage(usage_),
      total_gb(double(usage_.total) / kGiB),
      used_gb(double(usage_.used) / kGiB),
      free_gb(double(usage_.free) / kGiB),
      percent(usage_.percent),
      is_scanned(is_scanned_),
      status_color(status_color_for(free_gb)) {
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    // Long mount points are shortened on the card; the whole text stays reachable here.
    setToolTip(QString::fromUtf8(drive));
}

QString BatteryDriveWidget::status_color_for(double free_gb) {
    // Both limits are exclusive: exactly 20 is already orange and exactly 30 is green.
    if (free_gb < 20) return QStringLiteral("#00ffff");
    if (free_gb < 30) return QStringLiteral("#ffaa00");
    return QStringLiteral("#00ff41");
}

int BatteryDriveWidget::filled_cells_for(double percent) {
    // Adding 0.5 before truncating rounds to the nearest cell: 45 % gives 5.0 and lights five, 44
    // % gives 4.9 and lights four. The clamp keeps shares outside 0 to 100 within the cells that
    // exist.
    return std::clamp(int(percent / 100 * 10 + 0.5), 0, kCells);
}

int BatteryDriveWidget::cell_top(int i) {
    // Counts upwards from the body's lower inset and truncates last. Cell 0 starts at int(224.6) =
    // 224, cell 1 at int(205.2) = 205 and cell 9 at 50, so neighbouring tops lie 19 or 20 pixels
    // apart.
    return int(kBodyY + kBodyHeight - kCellInset - (i + 1) * kCellHeight - i * kCellGap);
}

// Fills first and strokes on top; an absent colour skips that step. The painter's pen is left
// changed, and is NoPen when there is no stroke, so callers must set their own pen before drawing
// lines or text.
void BatteryDriveWidget::_draw_rounded_rect(QPainter& painter, qreal x, qreal y, qreal w, qreal h,
                                            qreal r, const std::optional<QColor>& fill_color,
                                            const std::optional<QColor>& stroke_color,
                                            int stroke_width) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    if (fill_color) painter.fillPath(path, *fill_color);
    if (stroke_color) {
        painter.setPen(QPen(*stroke_color, stroke_width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    } else {
        painter.setPen(Qt::NoPen);
    }
}

void BatteryDriveWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const QColor border = hover ? QColor("#00ff41") : QColor("#003311");
    const int border_width = hover ? 3 : 2;

    // Cap and its highlight: the scanned mark.
    const int cap_x = (w - kCapWidth) / 2;
    if (is_scanned)
        _draw_rounded_rect(painter, cap_x, 0, kCapWidth, kCapHeight, 6, QColor("#00ff41"),
                           QColor("#00ff41"), 3);
    else
        _draw_rounded_rect(painter, cap_x, 0, kCapWidth, kCapHeight, 6, QColor("#1a1a1a"),
                           QColor("#333333"), 2);
    painter.setPen(is_scanned ? QPen(QColor("#ffffff"), 2) : QPen(QColor("#00ff41"), 1));
    painter.drawLine(cap_x + 5, 3, cap_x + 51, 3);

    // Body frame and inner panel.
    _draw_rounded_rect(painter, 0, kBodyY, w, kBodyHeight, kBodyRadius, border, border, border_width);
    // The frame was filled completely with the border colour; this panel covers all but an 8-pixel
    // band of it. A stroke width of 0 is still a one-pixel cosmetic line in Qt, which is why the
    // stroke repeats the fill colour.
    _draw_rounded_rect(painter, 8, kBodyY + 8, w - 16, kBodyHeight - 16, kBodyRadius - 8,
                       QColor("#0d1f0d"), QColor("#0d1f0d"), 0);

    // Cells, bottom first.
    const int filled = filled_cells_for(percent);
    const int cell_h = int(kCellHeight);
    const int cell_w = w - 2 * kCellInset;
    const QColor status(status_color);
    for (int i = 0; i < kCells; ++i) {
        const int y = cell_top(i);
        QColor color("#1a3d1a");
        if (i < filled) {
            // Brightness climbs from 0.6 in the bottom cell to 1.0 in the tenth, so the battery
            // looks brighter towards the top.
            const double b = 0.6 + 0.4 * i / 9;
            color = cell_color(status_color, b);
            // A status-coloured rectangle one pixel larger on each side goes down first and shows
            // as a rim around the lit cell.
            _draw_rounded_rect(painter, kCellInset - 1, y - 1, cell_w + 2, cell_h + 2, 4, status,
                               status, 0);
        }
        _draw_rounded_rect(painter, kCellInset, y, cell_w, cell_h, 3, color);
        if (i < filled) {
            painter.setPen(QPen(QColor("#ffffff"), 1));
            // The ends 16 and 124 lie two pixels inside a cell spanning 14 to 126, which holds
            // only for the fixed card width of 140.
            painter.drawLine(16, y + 2, 124, y + 2);
            painter.setPen(QPen(status, 1));
            painter.drawLine(16, y + cell_h - 2, 124, y + cell_h - 2);
        }
    }

    _draw_drive_text(painter, w);

    // Percentage with a one-pixel black outline, smaller where "100.0%" would
    // run past the frame.
    const int mid_y = kBodyY + kBodyHeight / 2;
    const QString text = QString::number(percent, 'f', 1) + QLatin1Char('%');
    QFont percent_font("Consolas", 28, QFont::Bold);
    // Shrinks a point at a time until the text fits 112 pixels, and stops at 12 points even if it
    // is still too wide.
    while (percent_font.pointSize() > 12 &&
           QFontMetrics(percent_font).horizontalAdvance(text) > w - 2 * kCellInset)
        percent_font.setPointSize(percent_font.pointSize() - 1);
    painter.setFont(percent_font);
    painter.setPen(QColor("#000000"));
    // The outline is the same text in black at the eight neighbouring offsets; the white text must
    // follow to cover the middle.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            painter.drawText(QRect(dx, mid_y - 14 + dy, w, 30), Qt::AlignCenter, text);
        }
    }
    painter.setPen(QColor("#ffffff"));
    painter.drawText(QRect(0, mid_y - 14, w, 30), Qt::AlignCenter, text);

    // Size line.
    // A wider substitute for the monospaced font may need a smaller size to fit.
    const QString sizes = size_text();
    QFont size_font("Consolas", 12, QFont::Bold);
    while (size_font.pointSize() > 7 && QFontMetrics(size_font).horizontalAdvance(sizes) > w - 4)
        size_font.setPointSize(size_font.pointSize() - 1);
    painter.setPen(QColor(CYBERPUNK_COLORS["text_secondary"]));
    painter.setFont(size_font);
    painter.drawText(QRect(0, kBodyY + kBodyHeight + 20, w, 20), Qt::AlignCenter, sizes);
}

QString BatteryDriveWidget::size_text() const {
    // A 512 MiB drive with half used reads "256.0 / 512.0 MB".
    if (usage.total < kGiB)
        return QStringLiteral("%1 / %2 MB").arg(double(usage.used) / kMiB, 0, 'f', 1).arg(double(usage.total) / kMiB, 0, 'f', 1);
    return QStringLiteral("%1 / %2 GB").arg(used_gb, 0, 'f', 1).arg(total_gb, 0, 'f', 1);
}

// The box covers y 58 to 88 and so overlaps the two topmost cells.
QRect BatteryDriveWidget::drive_text_box(int width) { return QRect(0, kBodyY + 22, width, 30); }

// A Windows drive text ("C:\") always fits; a Linux mount point can be long, so
// the font shrinks down to a floor and what still does not fit is elided in the
// middle, which keeps both the start and the last component readable.
void BatteryDriveWidget::_draw_drive_text(QPainter& painter, int w) {
    const QRect box = drive_text_box(w);
    const int room = w - 2 * kCellInset;
    const QString text = QString::fromUtf8(drive);
    QFont font("Orbitron", 20, QFont::Bold);
    // Tries 20 down to 11 points; if none fits, the font stays at 11 and the text is elided below.
    for (int size = 20; size > 10; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
    }
    painter.setFont(font);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideMiddle, room);
    // Green on a lit cell (cyan, orange or green) cannot be read: a dark plate
    // under the text keeps it readable at every fill.
    const QRect plate = QFontMetrics(font).boundingRect(box, Qt::AlignCenter, shown).adjusted(-4, -1, 4, 1);
    _draw_rounded_rect(painter, plate.x(), plate.y(), plate.width(), plate.height(), 4, QColor(10, 10, 10, 220));
    painter.setPen(QColor("#00ff41"));
    painter.drawText(box, Qt::AlignCenter, shown);
}

void BatteryDriveWidget::enterEvent(QEnterEvent* event) {
    hover = true;
    update();
    QWidget::enterEvent(event);
}

void BatteryDriveWidget::leaveEvent(QEvent* event) {
    hover = false;
    update();
    QWidget::leaveEvent(event);
}

void BatteryDriveWidget::mousePressEvent(QMouseEvent* event) {
    // Emitted on press, not release, and for any mouse button, with the drive's original bytes
    // rather than the possibly shortened text.
    emit clicked(drive);
    QWidget::mousePressEvent(event);
}
