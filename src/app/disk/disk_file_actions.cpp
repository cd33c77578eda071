#include "app/disk/disk_page_view.h"

#include "app/disk/disk_fs_queries.h"
#include "app/disk/file_list_model.h"
#include "app/shell/main_window.h"
#include "engines/fileops/file_operations.h"
#include "engines/scan/format_size.h"
#include "platform/path_rules.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

#include <cstring>
#include <optional>

namespace {

QString name_of(const std::string& path) {
    return DiskPageView::display_name(quiva::last_path_component(path));
}

// The question, the operation and the failure title of each confirmed action.
struct ActionTexts {
    QString question_title;
    QString question_text;  // %1: the name
    QString failure_title;
    bool irreversible;  // a warning, and Enter or Escape answers No
};

ActionTexts texts_of(FileActionKind kind) {
    switch (kind) {
        case FileActionKind::remove:
            return {QStringLiteral("确认删除"), QStringLiteral("确定要删除 %1 吗？"), QStringLiteral("删除失败"), true};
        case FileActionKind::force_remove:
            return {QStringLiteral("确认强制删除"), QStringLiteral("确定要强制删除 %1 吗？\n此操作无法撤销！"),
                    QStringLiteral("删除失败"), true};
        case FileActionKind::recycle:
            break;
    }
    return {QStringLiteral("确认移动"), QStringLiteral("确定要将 %1 移到回收站吗？"), QStringLiteral("移动失败"), false};
}

quiva::OperationResult run_operation(const quiva::FileOperations& ops, FileActionKind kind, const std::string& path) {
    switch (kind) {
        case FileActionKind::remove: return ops.delete_path(path);
        case FileActionKind::force_remove: return ops.force_delete(path);
        case FileActionKind::recycle: break;
    }
    return ops.move_to_recycle_bin(path);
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
    const bool allowed = _model.file_actions_allowed();
    QAction* remove = menu->addAction(QStringLiteral("删除"));
    QAction* force = menu->addAction(QStringLiteral("强制删除"));
    QAction* recycle = menu->addAction(QStringLiteral("移到回收站"));
    for (QAction* action : {remove, force, recycle}) action->setEnabled(allowed);
    connect(remove, &QAction::triggered, this, [this, path] { _delete_path(path); });
    connect(force, &QAction::triggered, this, [this, path] { _force_delete_path(path); });
    connect(recycle, &QAction::triggered, this, [this, path] { _move_to_recycle(path); });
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
    if (!opener) return;
    DiskPageView* self = this;
    std::shared_ptr<quiva::FileOpener> run = opener;
    jobs.start([self, run, path](std::stop_token) {
        quiva::OpenOutcome outcome;
        if (!quiva::path_exists(path)) {
            outcome.error = std::strerror(ENOENT);
        } else {
            try {
                outcome = run->open(path);
            } catch (const std::exception& e) {
                outcome = {false, e.what()};
            }
        }
        if (outcome.ok) return;
        const QString text = QStringLiteral("无法打开文件: %1").arg(QString::fromLocal8Bit(outcome.error.c_str()));
        QMetaObject::invokeMethod(
            self,
            [self, text] {
                self->_model.set_status(text.toStdString());
                QMessageBox::warning(&self->window, QStringLiteral("打开失败"), text);
            },
            Qt::QueuedConnection);
    });
}

void DiskPageView::_delete_path(const std::string& path) { _run_confirmed_action(path, FileActionKind::remove); }

void DiskPageView::_force_delete_path(const std::string& path) {
    _run_confirmed_action(path, FileActionKind::force_remove);
}

void DiskPageView::_move_to_recycle(const std::string& path) { _run_confirmed_action(path, FileActionKind::recycle); }

void DiskPageView::_run_confirmed_action(const std::string& path, FileActionKind kind) {
    const ActionTexts texts = texts_of(kind);
    const QString question = texts.question_text.arg(name_of(path));
    QMessageBox::StandardButton answer = QMessageBox::No;
    if (texts.irreversible) {
        QMessageBox box(QMessageBox::Warning, texts.question_title, question, QMessageBox::Yes | QMessageBox::No,
                        &window);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        answer = static_cast<QMessageBox::StandardButton>(box.exec());
    } else {
        answer = QMessageBox::question(&window, texts.question_title, question, QMessageBox::Yes | QMessageBox::No);
    }
    if (answer != QMessageBox::Yes) return;
    if (!window.file_operations) {
        QMessageBox::warning(&window, texts.failure_title, QStringLiteral("文件操作模块不可用"));
        return;
    }
    // The operation may take long (a big folder): it runs on a worker, and its
    // result goes to the drive and folder it was started on, whatever is shown then.
    const ActionTicket ticket = _model.begin_action(path, kind);
    DiskPageView* self = this;
    std::shared_ptr<quiva::FileOperations> operations = window.file_operations;
    jobs.start([self, operations, ticket, title = texts.failure_title](std::stop_token) {
        quiva::OperationResult result{false, {}};
        try {
            result = run_operation(*operations, ticket.kind, ticket.path);
        } catch (const std::exception& e) {
            result = {false, e.what()};
        }
        QMetaObject::invokeMethod(
            self,
            [self, ticket, result, title] {
                self->_model.finish_action(ticket, result.first, result.second);
                if (!result.first) {
                    QMessageBox::warning(&self->window, title, QString::fromStdString(result.second));
                    return;
                }
                if (self->_model.source() == DiskModel::Source::search) return;
                // The message shows first; the listed folder's own text follows.
                const std::string listed = self->_model.listing_status();
                const std::optional<std::string> folder = self->_model.folder();
                QTimer::singleShot(0, self, [self, listed, folder] {
                    if (self->_model.folder() == folder && self->_model.source() != DiskModel::Source::search)
                        self->_model.set_status(self->_model.listing_status());
                });
            },
            Qt::QueuedConnection);
    });
}
