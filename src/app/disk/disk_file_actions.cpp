/*
 * Carries out what the user asks for a row of the file list: open it, delete it, or move it to the
 * recycle bin. The two deletes and the move share one path: refusals first, then the question,
 * then a ticket from the model and a worker that does the work and posts its result back to this
 * thread, where the model is told and the folder listed again if needed. A delete is also followed
 * by the progress panel, and a stopped one takes its own route, which counts what is left and
 * checks which rows are gone.
 */
#include "app/disk/disk_page_view.h"

#include "app/disk/delete_facts.h"
#include "app/disk/delete_progress_panel.h"
#include "app/disk/delete_progress_text.h"
#include "app/disk/delete_question.h"
#include "app/disk/disk_fs_queries.h"
#include "app/disk/disk_texts.h"
#include "app/disk/file_outcome_text.h"
#include "app/disk/file_browser_view.h"
#include "app/shell/main_window.h"
#include "engines/fileops/file_operations.h"
#include "engines/scan/format_size.h"
#include "platform/native_paths.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <cstring>
#include <optional>

namespace {

QString name_of(const std::string& path) {
    return DiskPageView::display_name(quiva::directory_name(path, quiva::native_path_rules()));
}

// The question, the operation and the failure title of each confirmed action.
struct ActionTexts {
    QString question_title;
    QString question_text;  // %1: the name
    QString failure_title;
    bool irreversible;  // a warning, and Enter or Escape answers No
};

// Recycling leaves the switch and gets the texts at the end, the only set not marked irreversible;
// both deletes therefore ask with a warning that defaults to No.
ActionTexts texts_of(FileActionKind kind) {
    switch (kind) {
        case FileActionKind::remove:
            return {DiskPageView::tr("确认删除"), DiskPageView::tr("确定要删除 %1 吗？"), DiskPageView::tr("删除失败"),
                    true};
        case FileActionKind::force_remove:
            return {DiskPageView::tr("确认强制删除"), DiskPageView::tr("确定要强制删除 %1 吗？\n此操作无法撤销！"),
                    DiskPageView::tr("删除失败"), true};
        case FileActionKind::recycle:
            break;
    }
    return {DiskPageView::tr("确认移动"), DiskPageView::tr("确定要将 %1 移到回收站吗？"), DiskPageView::tr("移动失败"),
            false};
}

// A delete can be followed and stopped; the recycle-bin move cannot.
bool watchable(FileActionKind kind) { return kind != FileActionKind::recycle; }

// Only the two deletes receive the watch, so a move reports no progress and cannot be stopped
// through it.
quiva::OperationResult run_operation(const quiva::FileOperations& ops, FileActionKind kind, const std::string& path,
                                     quiva::RemovalWatch* watch) {
    switch (kind) {
        case FileActionKind::remove: return ops.delete_path(path, watch);
        case FileActionKind::force_remove: return ops.force_delete(path, watch);
        case FileActionKind::recycle: break;
    }
    return ops.move_to_recycle_bin(path);
}

// The facts of the path from the current drive's tree, when it holds it whole.
std::optional<DeleteFacts> tree_facts(const DiskModel& model, const std::string& path) {
    // The result is empty when no drive is open, no tree is held for it, or the path is not in
    // that tree; the question then reads the disk instead.
    if (!model.drive()) return std::nullopt;
    const HeldTree* held = model.tree_of(*model.drive());
    if (!held) return std::nullopt;
    const quiva::FileInfoPtr node = quiva::find_node(held->root, path, model.rules());
    if (!node) return std::nullopt;
    // The flag is the root's, so one incomplete scan sends every path of that tree to the disk,
    // even a folder that was scanned in full.
    return facts_from_tree(*node, held->root->scan_incomplete);
}

}  // namespace

// The menu is built but not shown, and the caller disposes of it. Each action keeps its own copy
// of the path, so it still acts on the clicked entry if the listing changes while the menu is
// open.
QMenu* DiskPageView::_create_context_menu(const std::string& path) {
    const auto c = CYBERPUNK_COLORS;
    auto* menu = new QMenu(&window);
    menu->setStyleSheet(QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; color: %3; }"
                                       "QMenu::item { padding: 8px 20px; }"
                                       "QMenu::item:selected { background-color: %4; color: %5; }")
                            .arg(c["bg_secondary"], c["border"], c["text_primary"], c["accent_light"], c["accent"]));
    connect(menu->addAction(tr("打开")), &QAction::triggered, this, [this, path] { open_path(path); });
    menu->addSeparator();
    const bool allowed = _model.file_actions_allowed();
    QAction* remove = menu->addAction(tr("删除"));
    QAction* force = menu->addAction(tr("强制删除"));
    QAction* recycle = menu->addAction(tr("移到回收站"));
    if (!allowed) {
        // "打开" stays: it lists a folder of the file's tree and refuses a file, saying why.
        const QString why = QString::fromStdString(_model.file_actions_refusal());
        // Menus do not show their actions' tooltips by default; without this the reason for the
        // greyed actions would stay hidden.
        menu->setToolTipsVisible(true);
        for (QAction* action : {remove, force, recycle}) {
            action->setEnabled(false);
            action->setToolTip(why);
        }
    }
    connect(remove, &QAction::triggered, this, [this, path] { delete_path(path); });
    connect(force, &QAction::triggered, this, [this, path] { force_delete_path(path); });
    connect(recycle, &QAction::triggered, this, [this, path] { move_to_recycle_bin(path); });
    return menu;
}

void DiskPageView::show_context_menu(const QPoint& position) {
    const QModelIndex index = _browser->row_at(position);
    if (!index.isValid()) return;
    QMenu* menu = _create_context_menu(row_path(index));
    menu->exec(_browser->screen_point(position));
    // The menu's parent is the window, so without this each right-click would leave another menu
    // alive until the window goes.
    menu->deleteLater();
}

void DiskPageView::open_path(const std::string& path) {
    if (_model.viewing_import()) {
        // Paths of an imported tree need not exist on this machine, so the tree is asked what the
        // path is, and the disk is not. A path missing from the tree is answered like a file, with
        // the refusal in the status line.
        const HeldTree* held = _model.imported_tree();
        const quiva::FileInfoPtr node = held ? quiva::find_node(held->root, path, _model.rules()) : nullptr;
        if (node && node->is_directory) {
            open_folder(path);
        } else {
            _model.set_status(_model.file_actions_refusal());
        }
        return;
    }
    // Folders are listed here, never handed to another program.
    if (quiva::is_existing_directory(path)) {
        open_folder(path);
        return;
    }
    if (!opener) return;
    DiskPageView* self = this;
    std::shared_ptr<quiva::FileOpener> run = opener;
    // Opening runs on a worker, so a slow opener does not freeze the window. The shared pointer
    // keeps the opener alive until the worker is done with it.
    jobs.start([self, run, path](std::stop_token) {
        quiva::OpenOutcome outcome;
        // The file may have gone since it was listed; it then gets the system's text for a missing
        // file, and the opener is not started.
        if (!quiva::path_exists(path)) {
            outcome.error = std::strerror(ENOENT);
        } else {
            // An exception becomes an ordinary failed outcome, so it reaches the user in the same
            // message box as other errors.
            try {
                outcome = run->open(path);
            } catch (const std::exception& e) {
                outcome = {false, e.what()};
            }
        }
        if (outcome.ok) return;
        // The opener's message is the system's, in its locale's encoding.
        const std::string error = QString::fromLocal8Bit(outcome.error.c_str()).toStdString();
        QMetaObject::invokeMethod(
            self,
            [self, error] {
                const std::string text = disk_texts::open_failed(error);
                self->_model.set_status(text);
                QMessageBox::warning(&self->window, tr("打开失败"), QString::fromStdString(text));
            },
            Qt::QueuedConnection);
    });
}

void DiskPageView::delete_path(const std::string& path) { _run_confirmed_action(path, FileActionKind::remove); }

void DiskPageView::force_delete_path(const std::string& path) {
    _run_confirmed_action(path, FileActionKind::force_remove);
}

void DiskPageView::move_to_recycle_bin(const std::string& path) { _run_confirmed_action(path, FileActionKind::recycle); }

// Both deletes and the recycle-bin move go through here on the window's thread. Each early return
// leaves disk and model untouched, since the ticket is drawn only after the user has said Yes.
void DiskPageView::_run_confirmed_action(const std::string& path, FileActionKind kind) {
    const ActionTexts texts = texts_of(kind);
    if (!_model.file_actions_allowed()) {
        QMessageBox::warning(&window, texts.failure_title, QString::fromStdString(_model.file_actions_refusal()));
        return;
    }
    // Refused places are refused before anything is asked.
    if (window.file_operations) {
        if (const std::optional<std::string> refusal = window.file_operations->deletion_refusal(path)) {
            QMessageBox::warning(&window, texts.failure_title, QString::fromStdString(file_outcome_text(*refusal)));
            return;
        }
    }
    const bool watched = watchable(kind);
    // The panel follows one delete at a time, so a second one is turned away. A move is not
    // followed and may run beside a delete.
    if (watched && _browser->delete_progress().following()) {
        QMessageBox::information(&window, texts.question_title,
                                 tr("%1 正在删除中，请等它结束或停止后再试").arg(_browser->delete_progress().name()));
        return;
    }
    const DeleteQuestion question{texts.question_title, texts.question_text.arg(name_of(path)), texts.irreversible};
    DeleteFacts facts;
    // `facts` comes back with the count if it arrived before the answer; it later serves as the
    // total of the progress line.
    if (!ask_delete_question(&window, jobs, question, path, tree_facts(_model, path), facts)) return;
    if (!window.file_operations) {
        QMessageBox::warning(&window, texts.failure_title, tr("文件操作模块不可用"));
        return;
    }
    // The operation may take long (a big folder): it runs on a worker, and its
    // result goes to the drive and folder it was started on, whatever is shown then.
    // A delete has a stop of its own (the page's "■ 停止"); the page going away
    // stops it too, and then nothing more is counted.
    const ActionTicket ticket = _model.begin_action(path, kind);
    DiskPageView* self = this;
    std::shared_ptr<quiva::FileOperations> operations = window.file_operations;
    // The watch is shared by the worker, which hands it to the delete, and the panel, which reads
    // its counter. It lives until the last of them lets go.
    auto watch = std::make_shared<quiva::RemovalWatch>();
    // Copies of a stop source share one state, so the panel's copy, the worker's copy and the
    // token in the watch all speak of the same request.
    std::stop_source delete_stop;
    watch->stop = delete_stop.get_token();
    jobs.start([self, operations, ticket, watched, watch, delete_stop,
                title = texts.failure_title](std::stop_token page_going) {
        // Passes the page's stop on to the delete. If the page's stop was requested before this
        // line, the callback runs right here, and the delete starts with its stop already asked.
        std::stop_callback link(page_going, [delete_stop]() mutable { delete_stop.request_stop(); });
        quiva::OperationResult result{false, {}};
        try {
            result = run_operation(*operations, ticket.kind, ticket.path, watch.get());
        } catch (const std::exception& e) {
            result = {false, e.what()};
        }
        // What counts is the flag recorded in the watch, not whether a stop was requested, as a
        // request can come when the work is already done.
        const bool stopped = watch->stopped.load();
        std::shared_ptr<FolderCount> remains;
        // Stopped after the last entry went: nothing is left to count.
        const bool all_gone = stopped && !page_going.stop_requested() && !quiva::entry_exists(ticket.path);
        // Counting can take as long as a scan, so it stays on the worker and ends early when the
        // page goes. For a finished operation, or one that left nothing behind, `remains` stays
        // null.
        if (stopped && !all_gone && !page_going.stop_requested())
            remains = std::make_shared<FolderCount>(count_folder(ticket.path, page_going));
        const std::uint64_t removed = watch->removed.load();
        QMetaObject::invokeMethod(
            self,
            [self, ticket, result, title, watched, stopped, all_gone, removed, remains] {
                // A recycle-bin move may end while a delete is being watched.
                if (watched) self->_browser->delete_progress().finish();
                // A stop that left something behind is neither success nor failure: it gets no
                // warning box and does not go through `finish_action()`.
                if (stopped && !all_gone) {
                    self->_on_delete_stopped(ticket, removed, remains);
                    return;
                }
                // A stopped delete may report failure although its entry is gone; the missing
                // entry decides, so this counts as success.
                const bool ok = result.first || all_gone;
                const std::string outcome = file_outcome_text(result.second);
                // Passing 0 makes the line say that 0 entries are left; an empty optional would
                // call the rest unknown.
                const std::string message =
                    all_gone ? delete_stopped_line(name_of(ticket.path).toStdString(), removed, 0) : outcome;
                // The model returns a ticket only when a folder has to be listed again. It is told
                // of failures too, so this comes before the warning box, which blocks until it is
                // closed.
                if (const auto relisting = self->_model.finish_action(ticket, ok, message))
                    self->_start_listing(*relisting);
                if (!ok) {
                    QMessageBox::warning(&self->window, title, QString::fromStdString(outcome));
                    return;
                }
                if (self->_model.source() == DiskModel::Source::search) return;
                // The message shows first; the listed folder's own text follows.
                const std::optional<std::string> folder = self->_model.folder();
                QTimer::singleShot(0, self, [self, folder] {
                    // Folder and source are compared again because either may have changed before
                    // the timer fires; the text of the old listing must not replace the status of
                    // a new one.
                    if (self->_model.folder() == folder && self->_model.source() != DiskModel::Source::search)
                        self->_model.set_resting_status([model = &self->_model] { return model->listing_status(); });
                });
            },
            Qt::QueuedConnection);
    });
    // Following starts after the job, yet `finish()` cannot overtake it: the worker's result is
    // queued to this thread and waits until control returns to the event loop. Without a count in
    // `facts`, the panel shows the removed number alone.
    if (watched) _browser->delete_progress().follow(name_of(path), watch, facts.entries, delete_stop);
}

void DiskPageView::_on_delete_stopped(const ActionTicket& ticket, std::uint64_t removed,
                                      const std::shared_ptr<FolderCount>& remains) {
    // Both stay empty when the count was not made or failed; the line then says the remaining
    // number is unknown. A counted folder with 3 entries still below it gives 3, the folder itself
    // not included.
    std::optional<std::uint64_t> left;
    quiva::FileInfoPtr what_is_left;
    if (remains && remains->tree) {
        left = remains->entries;
        what_is_left = remains->tree;
    }
    // The model may answer with a folder to list again, a set of rows to check, or both, and each
    // is started on its own.
    const StoppedDeleteFollowUp follow_up = _model.finish_stopped_delete(
        ticket, what_is_left, delete_stopped_line(name_of(ticket.path).toStdString(), removed, left));
    if (follow_up.listing) _start_listing(*follow_up.listing);
    if (follow_up.rows) _check_rows(*follow_up.rows);
}

// Tests on a worker which of the given paths no longer exist, so a slow disk does not hold up the
// window. The drive travels with the answer, which lets the model tell which drive the rows belong
// to.
void DiskPageView::_check_rows(const RowCheck& check) {
    DiskPageView* self = this;
    jobs.start([self, check](std::stop_token stop) {
        std::vector<std::string> gone;
        for (const std::string& path : check.paths) {
            // A stop drops the whole check; no partial list is posted.
            if (stop.stop_requested()) return;
            if (!quiva::entry_exists(path)) gone.push_back(path);
        }
        // The page joins this thread before it goes, so it is alive while this posts.
        QMetaObject::invokeMethod(
            self, [self, drive = check.drive, gone = std::move(gone)] { self->_model.drop_gone_rows(drive, gone); },
            Qt::QueuedConnection);
    });
}

// True means the window may close. With no delete being followed it does so without a question; a
// running move does not hold it back.
bool DiskPageView::confirm_close_during_delete() {
    if (!_browser->delete_progress().following()) return true;
    QMessageBox box(QMessageBox::Warning, tr("删除正在进行"),
                    tr("正在删除 %1。关闭窗口会停止删除：已删除的不会恢复，其余的保留。")
                        .arg(_browser->delete_progress().name()),
                    QMessageBox::Yes | QMessageBox::No, &window);
    box.setInformativeText(tr("要停止删除并关闭窗口吗？"));
    box.button(QMessageBox::Yes)->setText(tr("停止并关闭"));
    box.button(QMessageBox::No)->setText(tr("继续删除"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape keeps the delete running and the window open, while Enter takes the default and stops
    // it.
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) return false;
    // This only asks for the stop and does not wait. If the delete ended while the box was open,
    // the call has no effect, and the window closes all the same.
    _browser->delete_progress().stop();
    return true;
}
