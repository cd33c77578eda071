#include "app/disk/disk_page_view.h"

#include "app/disk/delete_facts.h"
#include "app/disk/delete_progress_panel.h"
#include "app/disk/delete_progress_text.h"
#include "app/disk/delete_question.h"
#include "app/disk/disk_fs_queries.h"
#include "app/disk/stopped_delete_tree.h"
#include "app/disk/file_list_model.h"
#include "app/disk/file_list_rows.h"
#include "app/shell/main_window.h"
#include "engines/fileops/file_operations.h"
#include "engines/scan/format_size.h"
#include "platform/path_rules.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cstring>
#include <functional>

namespace {

// One of the three confirmed actions of the menu.
struct ConfirmedAction {
    DeleteQuestion question;
    QString failure_title;
    // A delete that can be followed and stopped (not the recycle-bin move).
    bool watchable;
    std::function<quiva::OperationResult(const quiva::FileOperations&, const std::string&, quiva::RemovalWatch*)> run;
};

QString name_of(const std::string& path) {
    return DiskPageView::display_name(quiva::last_path_component(path));
}

// A file URL that carries the path's exact bytes, percent-encoded, so a name
// that is not UTF-8 still reaches the opener unchanged.
QUrl file_url(const std::string& path) {
    if (QDir::separator() == u'\\') return QUrl::fromLocalFile(QString::fromStdString(path));
    const QByteArray bytes = QByteArray::fromStdString(path).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + bytes, QUrl::StrictMode);
}

// The facts of the path from the scan tree, when the tree holds it whole.
std::optional<DeleteFacts> tree_facts(const MainWindow& window, const std::string& path) {
    const quiva::FileInfoPtr& root = window.scan_result;
    if (!root) return std::nullopt;
    const quiva::FileInfoPtr node = quiva::find_node(root, path);
    if (!node) return std::nullopt;
    return facts_from_tree(*node, root->scan_incomplete);
}

void run_confirmed(DiskPageView& page, const std::string& path, const ConfirmedAction& action) {
    MainWindow& window = page.window;
    // Refused places are refused before anything is asked.
    if (window.file_operations) {
        if (const std::optional<std::string> refusal = window.file_operations->deletion_refusal(path)) {
            QMessageBox::warning(&window, action.failure_title, QString::fromStdString(*refusal));
            return;
        }
    }
    if (action.watchable && page.delete_progress->following()) {
        QMessageBox::information(&window, action.question.title,
                                 QStringLiteral("%1 正在删除中，请等它结束或停止后再试").arg(page.delete_progress->name()));
        return;
    }
    DeleteFacts facts;
    if (!ask_delete_question(&window, page.jobs, action.question, path, tree_facts(window, path), facts)) return;

    if (!window.file_operations) {
        QMessageBox::warning(&window, action.failure_title, QStringLiteral("文件操作模块不可用"));
        return;
    }
    // The operation may take long (a big folder): it runs on a worker, and its
    // result comes back to the page, which joins the worker before it goes.
    // The delete has a stop of its own (the page's "■ 停止"); the page going
    // away stops it too, and then nothing more is counted.
    DiskPageView* self = &page;
    std::shared_ptr<quiva::FileOperations> operations = window.file_operations;
    auto watch = std::make_shared<quiva::RemovalWatch>();
    std::stop_source delete_stop;
    watch->stop = delete_stop.get_token();
    page.jobs.start([self, operations, path, action, watch, delete_stop](std::stop_token page_going) {
        std::stop_callback link(page_going, [delete_stop]() mutable { delete_stop.request_stop(); });
        quiva::OperationResult result{false, {}};
        try {
            result = action.run(*operations, path, watch.get());
        } catch (const std::exception& e) {
            result = {false, e.what()};
        }
        const bool stopped = watch->stopped.load();
        std::shared_ptr<FolderCount> remains;
        if (stopped && !page_going.stop_requested()) remains = std::make_shared<FolderCount>(count_folder(path, page_going));
        const QString message = QString::fromStdString(result.second);
        const bool ok = result.first;
        const std::uint64_t removed = watch->removed.load();
        QMetaObject::invokeMethod(
            self,
            [self, path, ok, message, title = action.failure_title, watched = action.watchable, stopped, removed,
             remains] {
                // A recycle-bin move may end while a delete is being watched.
                if (watched) self->delete_progress->finish();
                if (stopped) {
                    self->_on_delete_stopped(path, removed, remains);
                } else {
                    self->_on_action_done(path, ok, message, title);
                }
            },
            Qt::QueuedConnection);
    });
    if (action.watchable) page.delete_progress->follow(name_of(path), watch, facts.entries, delete_stop);
}

}  // namespace

QMenu* DiskPageView::_create_context_menu(const std::string& path) {
    const auto c = CYBERPUNK_COLORS;
    auto* menu = new QMenu(&window);
    menu->setStyleSheet(QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; color: %3; }"
                                       "QMenu::item { padding: 8px 20px; }"
                                       "QMenu::item:selected { background-color: %4; color: %5; }")
                            .arg(c["bg_secondary"], c["border"], c["text_primary"], c["accent_light"], c["accent"]));
    connect(menu->addAction(QStringLiteral("打开")), &QAction::triggered, this, [this, path] { _open_path(path); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("删除")), &QAction::triggered, this,
            [this, path] { _delete_path(path); });
    connect(menu->addAction(QStringLiteral("强制删除")), &QAction::triggered, this,
            [this, path] { _force_delete_path(path); });
    connect(menu->addAction(QStringLiteral("移到回收站")), &QAction::triggered, this,
            [this, path] { _move_to_recycle(path); });
    return menu;
}

void DiskPageView::_show_context_menu(const QPoint& position) {
    const QModelIndex index = file_tree->indexAt(position);
    if (!index.isValid()) return;
    QMenu* menu = _create_context_menu(row_path(index));
    menu->exec(file_tree->viewport()->mapToGlobal(position));
    menu->deleteLater();
}

void DiskPageView::_open_path(const std::string& path) {
    // Folders are listed here, never handed to another program.
    if (quiva::is_existing_directory(path)) {
        _load_directory(path);
        return;
    }
    QString error;
    if (!quiva::path_exists(path)) {
        error = QString::fromLocal8Bit(std::strerror(ENOENT));
    } else if (!QDesktopServices::openUrl(file_url(path))) {
        error = QStringLiteral("No application is associated with the file");
    }
    if (error.isEmpty()) return;
    const QString text = QStringLiteral("无法打开文件: %1").arg(error);
    _set_status(text);
    QMessageBox::warning(&window, QStringLiteral("打开失败"), text);
}

void DiskPageView::_delete_path(const std::string& path) {
    run_confirmed(*this, path,
                  {{QStringLiteral("确认删除"), QStringLiteral("确定要删除 %1 吗？").arg(name_of(path)), true},
                   QStringLiteral("删除失败"),
                   true,
                   [](const quiva::FileOperations& ops, const std::string& p, quiva::RemovalWatch* w) {
                       return ops.delete_path(p, w);
                   }});
}

void DiskPageView::_force_delete_path(const std::string& path) {
    run_confirmed(*this, path,
                  {{QStringLiteral("确认强制删除"),
                    QStringLiteral("确定要强制删除 %1 吗？\n此操作无法撤销！").arg(name_of(path)), true},
                   QStringLiteral("删除失败"),
                   true,
                   [](const quiva::FileOperations& ops, const std::string& p, quiva::RemovalWatch* w) {
                       return ops.force_delete(p, w);
                   }});
}

void DiskPageView::_move_to_recycle(const std::string& path) {
    run_confirmed(*this, path,
                  {{QStringLiteral("确认移动"), QStringLiteral("确定要将 %1 移到回收站吗？").arg(name_of(path)), false},
                   QStringLiteral("移动失败"),
                   false,
                   [](const quiva::FileOperations& ops, const std::string& p, quiva::RemovalWatch*) {
                       return ops.move_to_recycle_bin(p);
                   }});
}

void DiskPageView::_remove_item_from_scan_result(const std::string& path) {
    const quiva::FileInfoPtr node = window.current_tree_node;
    if (!node || node->children.empty()) return;
    quiva::remove_children_with_path(*node, path);
    if (!window.current_drive) return;
    const auto cached = window.scan_results_cache.find(*window.current_drive);
    if (cached != window.scan_results_cache.end()) _remove_item_from_tree(cached->second, path);
}

void DiskPageView::_remove_item_from_tree(const quiva::FileInfoPtr& node, const std::string& path) {
    // Iterative over the whole tree, so a deep chain cannot exhaust the stack.
    quiva::remove_path_from_tree(node, path);
}

void DiskPageView::_on_action_done(const std::string& path, bool ok, const QString& message,
                                   const QString& failure_title) {
    if (!ok) {
        QMessageBox::warning(&window, failure_title, message);
        return;
    }
    _remove_item_from_scan_result(path);
    if (!file_model->is_search()) {
        // The listed folder loses the row; nothing else in it changed.
        file_model->remove_path(path);
        _set_status(message);
        const std::uint64_t generation = _listing_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == _listing_generation) _show_listed_folder_status();
        });
        return;
    }
    _refresh_current_view();
    _set_status(message);
}

void DiskPageView::_show_listed_folder_status() {
    const quiva::FileInfoPtr node = window.current_tree_node;
    if (node && file_model->rowCount() > 0) {
        _set_status(QStringLiteral("当前目录: %1 - %2")
                        .arg(display_name(node->name()), QString::fromStdString(quiva::format_size(node->size))));
        QTimer::singleShot(50, this, [this, node] { _update_pie_chart_async(node); });
    } else {
        _set_status(QStringLiteral("该目录为空或无法访问"));
        _clear_pie_chart();
    }
}

void DiskPageView::_on_delete_stopped(const std::string& path, std::uint64_t removed,
                                      const std::shared_ptr<FolderCount>& remains) {
    std::optional<std::uint64_t> left;
    if (remains && remains->tree) {
        left = remains->entries;
        // The tree keeps what is left and drops by what went.
        keep_only_remains(window.scan_result, path, remains->tree);
        if (window.current_drive) {
            const auto cached = window.scan_results_cache.find(*window.current_drive);
            if (cached != window.scan_results_cache.end() && cached->second != window.scan_result)
                keep_only_remains(cached->second, path, remains->tree);
        }
        _refresh_current_view();
    }
    const QString text = QString::fromStdString(delete_stopped_line(name_of(path).toStdString(), removed, left));
    _set_status(text);
    // What went and what is left stays on the line after the listing's own text.
    const std::uint64_t generation = _listing_generation;
    QTimer::singleShot(0, this, [this, text, generation] {
        if (generation == _listing_generation) _set_status(text);
    });
}

bool DiskPageView::confirm_close_during_delete() {
    if (!delete_progress || !delete_progress->following()) return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("删除正在进行"),
                    QStringLiteral("正在删除 %1。关闭窗口会停止删除：已删除的不会恢复，其余的保留。")
                        .arg(delete_progress->name()),
                    QMessageBox::Yes | QMessageBox::No, &window);
    box.setInformativeText(QStringLiteral("要停止删除并关闭窗口吗？"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("停止并关闭"));
    box.button(QMessageBox::No)->setText(QStringLiteral("继续删除"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) return false;
    delete_progress->stop();
    return true;
}

void DiskPageView::_refresh_current_view() {
    if (window.current_path && window.scan_result) _load_directory(*window.current_path);
}
