/*
 * Runs a name search on a worker and brings its matches into the list in slices. search() starts
 * the job with a shared feed, and _drain_search() empties that feed on timer ticks, passing the
 * rows to the model under the ticket the model gave out.
 */
#include "app/disk/disk_page_view.h"

#include "app/disk/disk_search_worker.h"
#include "app/disk/file_browser_view.h"
#include "app/shell/main_window.h"

#include <QTimer>

#include <iterator>

namespace {

// How often found matches are taken into the list while a search runs.
constexpr int kBatchMs = 25;
// Rows taken per tick: a burst of matches from one folder never holds the window long.
constexpr std::size_t kSearchRowsPerTick = 4000;

}  // namespace

void DiskPageView::search() {
    const QString keyword = _browser->search_text().trimmed();
    if (keyword.isEmpty()) {
        refresh();
        return;
    }
    _stop_list_work();
    const auto ticket = _model.begin_search(keyword.toStdString());
    if (!ticket) return;
    if (_search_timer == nullptr) {
        _search_timer = new QTimer(this);
        _search_timer->setInterval(kBatchMs);
        connect(_search_timer, &QTimer::timeout, this, &DiskPageView::_drain_search);
    }
    // Each search gets its own feed, held by both page and job, so an earlier job that is still
    // ending cannot mix its matches into this one.
    auto feed = std::make_shared<SearchFeed>();
    _search_feed = feed;
    _search_ticket = *ticket;
    const std::string top = ticket->folder;
    const QString needle = keyword.toLower();
    if (_model.viewing_import())
        _search_stop = _search_imported(top, needle, feed);
    else
        _search_stop = jobs.start([feed, top, needle](std::stop_token stop) { run_search(top, needle, stop, *feed); });
    _search_timer->start();
}

void DiskPageView::_drain_search() {
    if (!_search_feed) {
        _search_timer->stop();
        return;
    }
    std::vector<SearchHit> hits;
    bool finished = false;
    QString error;
    {
        std::lock_guard lock(_search_feed->mutex);
        auto& pending = _search_feed->pending;
        // At most 4000 rows leave per tick: 9000 waiting matches go as 4000, 4000 and 1000.
        if (pending.size() <= kSearchRowsPerTick) {
            hits.swap(pending);
        } else {
            const auto cut = pending.begin() + static_cast<std::ptrdiff_t>(kSearchRowsPerTick);
            hits.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(cut));
            pending.erase(pending.begin(), cut);
        }
        // The worker may be done while rows still wait here, so the search ends only once the feed
        // is empty too.
        finished = _search_feed->finished && pending.empty();
        error = _search_feed->error;
    }
    // Runs after the lock is released, so the worker can add matches while the model takes these.
    _model.add_search_hits(_search_ticket, std::move(hits));
    if (!finished) return;
    _search_timer->stop();
    _search_feed.reset();
    _model.finish_search(_search_ticket, error.toStdString());
}
