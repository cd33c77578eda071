#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PieChartWidget;
struct PieSlice;
class QLabel;
class QVBoxLayout;

// The browser's donut of the listed folder's five largest entries, the rest
// as "其他" and the drive's free space, with a legend row for each slice.
class ShareChartView : public QWidget {
    Q_OBJECT
public:
    // Name and size in bytes of entries, in first-seen order.
    using Items = std::vector<std::pair<std::string, std::uint64_t>>;

    explicit ShareChartView(QWidget* parent = nullptr);

    // `others`: bytes of entries left out of `items`, counted into "其他".
    // Nothing to show at all keeps what is drawn.
    void show_shares(Items items, std::optional<std::uint64_t> free_space, std::uint64_t others = 0);
    void clear();

    // What is drawn: the slices, and the legend's texts in order.
    const std::vector<PieSlice>& slices() const;
    QStringList legend_texts() const;
    const PieChartWidget& donut() const { return *_donut; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _clear_legend();
    void _add_legend_row(const QString& color, const QString& text);

    PieChartWidget* _donut = nullptr;
    QVBoxLayout* _legend_layout = nullptr;
    // The legend's text labels, in the order of the slices.
    std::vector<QLabel*> _legend_labels;
    // What is drawn, to draw it again in another language.
    struct Shown {
        Items items;
        std::optional<std::uint64_t> free_space;
        std::uint64_t others = 0;
    };
    std::optional<Shown> _shown;
};
