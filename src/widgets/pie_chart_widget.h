#pragma once

#include <QString>
#include <QWidget>

#include <vector>

struct PieSlice {
    QString label;
    double value = 0.0;  // bytes
    QString color;
};

// A donut of slices separated by 2-degree gaps, with a label in the hole.
class PieChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit PieChartWidget(QWidget* parent = nullptr);

    void set_data(std::vector<PieSlice> data);  // empty clears the chart
    // Spans in 1/16 degree, in drawing order; empty when nothing is drawn.
    std::vector<int> spans() const;
    // The label in the hole.
    static QString center_text();

    static constexpr int gap = 32;  // 2 degrees
    std::vector<PieSlice> data;

protected:
    void paintEvent(QPaintEvent* event) override;
};
