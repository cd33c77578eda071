#pragma once

#include "platform/system_stats.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// One drive as a battery: ten cells lit by the used share, the drive text,
// the percentage and the size line. Painted from its fields on every paint.
class BatteryDriveWidget : public QWidget {
    Q_OBJECT
public:
    BatteryDriveWidget(const QByteArray& drive, const quiva::DiskUsage& usage, bool is_scanned = false,
                       QWidget* parent = nullptr);

    // The colour by free space: below 20 GiB, below 30 GiB, else plenty.
    static QString status_color_for(double free_gb);
    // Lit cells for a used share: percent / 10 rounded half up, 0 to 10.
    static int filled_cells_for(double percent);
    // Top edge of cell i (0 at the bottom), as every drawing step uses it.
    static int cell_top(int i);
    // The size line: "used / total GB", or MB for a drive under 1 GiB, which
    // would otherwise read "0.0 / 0.0 GB".
    QString size_text() const;
    // Where the drive text is drawn; its dark plate keeps it readable on lit cells.
    static QRect drive_text_box(int width);

    QByteArray drive;  // exact bytes of the drive text
    quiva::DiskUsage usage;
    double total_gb = 0.0;
    double used_gb = 0.0;
    double free_gb = 0.0;
    double percent = 0.0;
    bool is_scanned = false;
    QString status_color;
    bool hover = false;

signals:
    void clicked(const QByteArray& drive);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _draw_rounded_rect(QPainter& painter, qreal x, qreal y, qreal w, qreal h, qreal r,
                            const std::optional<QColor>& fill_color,
                            const std::optional<QColor>& stroke_color = std::nullopt,
                            int stroke_width = 1);
    void _draw_drive_text(QPainter& painter, int width);
};
