#pragma once

#include "app/disk/background_jobs.h"
#include "engines/browse/treemap_layout.h"
#include "engines/scan/file_info.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <memory>
#include <stop_token>
#include <vector>

class QTimer;

// A treemap of a folder's whole subtree: folders framed, files coloured by
// their type. Laid out and drawn into an image on a worker; the GUI thread
// only shows the image. Hovering shows an entry's path and size; a click
// enters the folder under the pointer (a file's own folder).
class TreemapView : public QWidget {
    Q_OBJECT
public:
    explicit TreemapView(QWidget* parent = nullptr);
    ~TreemapView() override;

    // The folder to draw (null clears the map). Reads the tree here, on the
    // GUI thread that owns it, only as far as its handles go.
    void show_folder(const quiva::FileInfoPtr& folder);
    // A drawing is being made.
    bool drawing() const { return _drawing; }
    int cell_count() const { return _cells ? int(_cells->size()) : 0; }
    // The path and size text under a point of the widget; empty when none.
    QString text_at(QPoint point) const;
    // The folder a click at the point enters; empty when none.
    QByteArray folder_at(QPoint point) const;

signals:
    void folder_clicked(const QByteArray& path);
    // A drawing is shown.
    void drawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void start_drawing();
    void take_drawing(quint64 generation, QImage image, std::shared_ptr<const std::vector<quiva::TreemapCell>> cells);
    std::uint32_t cell_at(QPoint point) const;

    std::shared_ptr<const quiva::SubtreeView> _view;
    std::shared_ptr<const std::vector<quiva::TreemapCell>> _cells;
    QImage _image;
    quint64 _generation = 0;
    bool _drawing = false;
    QTimer* _resize_timer = nullptr;
    std::stop_source _stop;
    BackgroundJobs _jobs;  // last member: joined before the rest goes
};
