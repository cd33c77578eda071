/*
 * Draws a folder's entries as a donut and a matching legend. show_shares() ranks the entries by
 * size, gives the first five a slice each, folds the rest into one slice and adds the free space.
 * Each slice is pushed together with its legend row, so both stay in the same order. The unsorted
 * input is kept in _shown, from which a language change draws everything again.
 */
#include "app/disk/share_chart_view.h"

#include "app/disk/display_name.h"
#include "engines/scan/format_size.h"
#include "widgets/pie_chart_widget.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kRankColors[] = {"#ff2200", "#ff4400", "#ff6600", "#ff8800", "#88cc00"};
constexpr const char* kOtherColor = "#f0e68c";
constexpr const char* kFreeColor = "#888888";

// Names of more than 20 code points show their first 17 and "...".
QString legend_name(const QString& name) {
    // Counting code points instead of QChars keeps the cut from splitting a surrogate pair. A name
    // of 25 code points comes out as 17 plus three dots, 20 in all.
    const QList<uint> points = name.toUcs4();
    if (points.size() <= 20) return name;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 17) +
           QStringLiteral("...");
}

QString size_text(std::uint64_t bytes) { return QString::fromStdString(quiva::format_size(bytes)); }

}  // namespace

ShareChartView::ShareChartView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _donut = new PieChartWidget;
    layout->addWidget(_donut, 1);
    auto* legend = new QWidget;
    _legend_layout = new QVBoxLayout(legend);
    _legend_layout->setSpacing(5);
    layout->addWidget(legend);
}

void ShareChartView::show_shares(Items items, std::optional<std::uint64_t> free_space, std::uint64_t others) {
    // `others` alone does not count as something to show: with no items and no free space it is
    // ignored.
    if (items.empty() && !free_space) return;
    // Saved before the sort and before `others` grows below. Saving the grown value would count
    // the smaller entries twice on the next redraw.
    _shown = Shown{items, free_space, others};
    // Stable, so entries of equal size keep their first-seen order, also when deciding which of
    // them gets the fifth place.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    _clear_legend();
    std::vector<PieSlice> slices;
    // The limit must not exceed the length of kRankColors, which is indexed by rank.
    const std::size_t ranked = std::min<std::size_t>(items.size(), 5);
    for (std::size_t i = 0; i < ranked; ++i) {
        const QString name = display_name_of(items[i].first);
        slices.push_back({name, double(items[i].second), QString::fromLatin1(kRankColors[i])});
        // Both texts go in through one arg() call, so a name that contains "%2" is not filled in
        // itself.
        _add_legend_row(kRankColors[i], QStringLiteral("%1: %2").arg(legend_name(name), size_text(items[i].second)));
    }
    // With sizes 70, 60, 50, 40, 30, 20, 10 and `others` at 5, the last two are added and the
    // slice shows 35.
    for (std::size_t i = ranked; i < items.size(); ++i) others += items[i].second;
    if (others > 0) {
        slices.push_back({tr("其他"), double(others), QString::fromLatin1(kOtherColor)});
        _add_legend_row(kOtherColor, tr("其他: %1").arg(size_text(others)));
    }
    if (free_space && *free_space > 0) {
        slices.push_back({tr("剩余空间"), double(*free_space), QString::fromLatin1(kFreeColor)});
        _add_legend_row(kFreeColor, tr("剩余空间: %1").arg(size_text(*free_space)));
    }
    _donut->set_data(std::move(slices));
}

void ShareChartView::clear() {
    _shown.reset();
    _donut->set_data({});
    _clear_legend();
}

void ShareChartView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !_shown) return;
    // Moved out first because show_shares() assigns _shown anew. What was stored has passed its
    // early return once, so it passes again and _shown is refilled.
    Shown shown = std::move(*_shown);
    show_shares(std::move(shown.items), shown.free_space, shown.others);
}

const std::vector<PieSlice>& ShareChartView::slices() const { return _donut->data; }

QStringList ShareChartView::legend_texts() const {
    QStringList texts;
    for (const QLabel* label : _legend_labels) texts.push_back(label->text());
    return texts;
}

void ShareChartView::_add_legend_row(const QString& color, const QString& text) {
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
    _legend_layout->addWidget(row);
    _legend_labels.push_back(label);
}

void ShareChartView::_clear_legend() {
    // The label pointers go first, since the widgets they point into are about to be deleted.
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately;
    // hiding the row keeps it from showing until the event loop deletes it.
    _legend_labels.clear();
    while (QLayoutItem* item = _legend_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}
