/*
 * Shows the largest files below a folder and asks for a file's folder to be opened when its row is
 * activated. show_for() clears the old result, takes a view of the subtree and starts a search on
 * a worker; take() receives the files back on the GUI thread. _generation grows with every
 * show_for(), so a result for an earlier folder is dropped. Row n of the list belongs to
 * _files[n], which is how an activated row finds its file.
 */
#include "app/disk/largest_files_panel.h"

#include "app/disk/display_name.h"
#include "engines/scan/format_size.h"
#include "platform/native_paths.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

LargestFilesPanel::LargestFilesPanel(QWidget* parent) : QWidget(parent) {
    const auto c = CYBERPUNK_COLORS;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _title = new QLabel;
    _title->setFont(FONTS["normal"]);
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(c["accent"]));
    layout->addWidget(_title);
    _list = new QTreeWidget;
    _list->setColumnCount(3);
    _list->setHeaderLabels({tr("名称"), tr("大小"), tr("所在文件夹")});
    _list->setRootIsDecorated(false);
    _list->setUniformRowHeights(true);
    _list->setFont(FONTS["normal"]);
    _list->setColumnWidth(0, 260);
    _list->setColumnWidth(1, 90);
    _list->setStyleSheet(
        QStringLiteral("QTreeWidget { background-color: %1; border: 2px solid %2; border-radius: 8px; color: %3; }"
                       "QTreeWidget::item { padding: 5px; border-bottom: 1px solid %2; }"
                       "QTreeWidget::item:selected { background-color: %4; color: %5; }"
                       "QHeaderView::section { background-color: %6; color: %5; padding: 8px; "
                       "border: none; border-bottom: 2px solid %5; }")
            .arg(c["bg_secondary"], c["border"], c["text_primary"], c["accent_light"], c["accent"], c["bg_primary"]));
    connect(_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const int at = _list->indexOfTopLevelItem(item);
        // Guards the match between rows and _files; an item that is not at the top level gives -1.
        if (at < 0 || std::size_t(at) >= _files.size()) return;
        const quiva::LargeFile& file = _files[std::size_t(at)];
        emit open_folder(QByteArray::fromStdString(file.folder()), QByteArray::fromStdString(file.path));
    });
    layout->addWidget(_list, 1);
}

// Asks a running search to give up early, so that waiting for its thread is short.
LargestFilesPanel::~LargestFilesPanel() { _stop.request_stop(); }

void LargestFilesPanel::_set_title() {
    // With no folder the title stays empty, also when the language changes.
    if (!_has_folder) return;
    _title->setText(_finding ? tr("正在查找 %1 中最大的文件...").arg(_folder_name)
                             : tr("最大的 %1 个文件（双击打开所在文件夹）").arg(_files.size()));
}

void LargestFilesPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    // The headings were translated when they were set, so they have to be set again.
    _list->setHeaderLabels({tr("名称"), tr("大小"), tr("所在文件夹")});
    _set_title();
}

void LargestFilesPanel::show_for(const quiva::FileInfoPtr& folder) {
    _stop.request_stop();
    // Raised even when there is no folder, so a result already queued for the previous one cannot
    // fill the emptied panel.
    ++_generation;
    _list->clear();
    _files.clear();
    _has_folder = folder != nullptr;
    if (!folder) {
        _finding = false;
        _title->setText(QString());
        return;
    }
    _finding = true;
    _folder_name = display_name_of(folder->name());
    _set_title();
    // Taken here, before the worker starts, so the search reads the view and not the folder node
    // itself. The job shares ownership and keeps it alive.
    auto view = std::make_shared<const quiva::SubtreeView>(quiva::SubtreeView::take(*folder, quiva::native_path_rules()));
    const quint64 generation = _generation;
    LargestFilesPanel* self = this;
    _stop = _jobs.start([self, generation, view](std::stop_token stop) {
        auto files = quiva::largest_files(*view, kCount, [&] { return stop.stop_requested(); });
        // A stopped search may return with only part of the files, so its result is not posted.
        if (stop.stop_requested()) return;
        // The panel joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self, [self, generation, files = std::move(files)]() mutable { self->take(generation, std::move(files)); },
            Qt::QueuedConnection);
    });
}

void LargestFilesPanel::take(quint64 generation, std::vector<quiva::LargeFile> files) {
    if (generation != _generation) return;
    _finding = false;
    _files = std::move(files);
    // Comes after _files is set, because the title shows how many files were found, which can be
    // fewer than kCount.
    _set_title();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(_files.size()));
    for (const quiva::LargeFile& f : _files) {
        auto* item = new QTreeWidgetItem({QStringLiteral("📄 ") + display_name_of(f.name()),
                                          QString::fromStdString(quiva::format_size(f.size)),
                                          display_name_of(f.folder())});
        item->setToolTip(0, display_name_of(f.path));
        items.push_back(item);
    }
    // The tree takes ownership of the items, and adding them in one call spares it an update for
    // each row.
    _list->addTopLevelItems(items);
    emit found();
}
