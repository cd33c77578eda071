/*
 * Draws the disk page's pie chart and its legend from the model's sizes. Items are ranked by size,
 * the first five get a slice each, the rest join one shared slice, and free space comes last. Each
 * slice has a legend row in the same colour.
 */
#include "app/disk/disk_page_view.h"

#include "app/shell/console.h"
#include "app/shell/main_window.h"
#include "engines/scan/format_size.h"
#include "widgets/pie_chart_widget.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// One colour per rank; the count must cover the limit of five in _update_pie_chart().
constexpr const char* kRankColors[] = {"#ff2200", "#ff4400", "#ff6600", "#ff8800", "#88cc00"};
constexpr const char* kOtherColor = "#f0e68c";
constexpr const char* kFreeColor = "#888888";

// Names of more than 20 code points show their first 17 and "...".
QString legend_name(const QString& name) {
    // Counting code points rather than UTF-16 units keeps the cut from splitting a surrogate pair.
    const QList<uint> points = name.toUcs4();
    if (points.size() <= 20) return name;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 17) +
           QStringLiteral("...");
}

QString size_text(std::uint64_t bytes) { return QString::fromStdString(quiva::format_size(bytes)); }

}  // namespace

void DiskPageView::_draw_chart() {
    try {
        DiskModel::ChartInput input = _model.chart_input();
        // Only `largest` is moved from, so `others` can still be read in the same call.
        _update_pie_chart(std::move(input.largest), _model.drive_free(), input.others);
    } catch (...) {
        console_line(QStringLiteral("更新饼图失败: %1").arg(failure_text(std::current_exception())));
    }
}

void DiskPageView::_update_pie_chart(Items items, std::optional<std::uint64_t> free_space, std::uint64_t others) {
    // With nothing to show, the chart and legend drawn before stay as they are.
    if (items.empty() && !free_space) return;
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    _clear_legend();
    std::vector<PieSlice> slices;
    const std::size_t ranked = std::min<std::size_t>(items.size(), 5);
    for (std::size_t i = 0; i < ranked; ++i) {
        const QString name = display_name(items[i].first);
        slices.push_back({name, double(items[i].second), QString::fromLatin1(kRankColors[i])});
        _add_legend_row(kRankColors[i], QStringLiteral("%1: %2").arg(legend_name(name), size_text(items[i].second)));
    }
    // Of 8 items, the sixth to eighth are added to the sum the model already passed in.
    for (std::size_t i = ranked; i < items.size(); ++i) others += items[i].second;
    if (others > 0) {
        slices.push_back({QStringLiteral("其他"), double(others), QString::fromLatin1(kOtherColor)});
        _add_legend_row(kOtherColor, QStringLiteral("其他: %1").arg(size_text(others)));
    }
    // An unknown free space and one of exactly 0 both give no slice.
    if (free_space && *free_space > 0) {
        slices.push_back({QStringLiteral("剩余空间"), double(*free_space), QString::fromLatin1(kFreeColor)});
        _add_legend_row(kFreeColor, QStringLiteral("剩余空间: %1").arg(size_text(*free_space)));
    }
    pie_chart->set_data(std::move(slices));
}

void DiskPageView::_add_legend_row(const QString& color, const QString& text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QLabel;
    box->setFixedSize(16, 16);
    box->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 3px;").arg(color));
    layout->addWidget(box);
    auto* label = new QLabel(text);
    label->setFont(FONTS["small"]);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(CYBERPUNK_COLORS["text_secondary"]));
    layout->addWidget(label);
    layout->addStretch();
    pie_legend_layout->addWidget(row);
}

void DiskPageView::_clear_legend() {
    while (QLayoutItem* item = pie_legend_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the row is hidden now or it would still show
            // beside the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete its widget.
        delete item;
    }
}

void DiskPageView::_clear_pie_chart() {
    // Stopped first, so no later tick of this timer follows the clearing.
    _chart_timer->stop();
    pie_chart->set_data({});
    _clear_legend();
}
