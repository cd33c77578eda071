#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>

// Line chart of the last 60 upload and download samples (KB/s), scaled to the peak.
class NetworkChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit NetworkChartWidget(QWidget* parent = nullptr);

    void add_data(double upload, double download);

    // The scale: the largest sample, at least 1.
    double scale_max() const;
    // The five grid labels, top line (the scale) to bottom line (0), with as
    // many decimals as it takes to tell them apart.
    QStringList grid_labels() const;
    // Where grid label `index` is drawn: beside its line, moved inward at the
    // top and bottom so that it is never cut off.
    int label_baseline(int index) const;

    QVector<double> upload_data;
    QVector<double> download_data;
    int max_points = 60;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};
