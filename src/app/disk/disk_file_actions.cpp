#include "app/disk/disk_page_view.h"

#include "app/disk/disk_fs_queries.h"
#include "app/shell/main_window.h"
#include "engines/fileops/file_operations.h"
#include "platform/path_rules.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>
#include <QUrl>

#include <cstring>
#include <functional>

namespace {

// One of the three confirmed actions of the menu.
struct ConfirmedAction {
    QString question_title;
    QString question_text;
    QString failure_title;
    std::function<quiva::OperationResult(const quiva::FileOperations&, const std::string&)> run;
};

QString name_of(const std::string& path) {
    return DiskPageView::display_name(quiva::last_path_component(path));
}

// A file URL that carries the path's exact bytes, percent-encoded, so a name
// that is not UTF-8 still reaches the opener unchanged.
QUrl file_url(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path).toPercentEncoding("/");
    return QUrl::fromEncoded("file://" + bytes, QUrl::StrictMode);
}

void run_confirmed(DiskPageView& page, const std::string& path, const ConfirmedAction& action) {
    MainWindow& window = page.window;
    const auto answer = QMessageBox::question(&window, action.question_title, action.question_text,
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;

    const quiva::OperationResult result =
        window.file_operations ? action.run(*window.file_operations, path)
                               : quiva::OperationResult{false, "文件操作模块不可用"};
    const QString message = QString::fromStdString(result.second);
    if (!result.first) {
        QMessageBox::warning(&window, action.failure_title, message);
        return;
    }
    page._remove_item_from_scan_result(path);
    page._refresh_current_view();
    if (window.status_label != nullptr) window.status_label->setText(message);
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
    QTreeWidgetItem* item = file_tree->itemAt(position);
    if (item == nullptr) return;
    QMenu* menu = _create_context_menu(row_path(item));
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
    if (!error.isEmpty())
        QMessageBox::warning(&window, QStringLiteral("打开失败"), QStringLiteral("无法打开文件: %1").arg(error));
}

void DiskPageView::_delete_path(const std::string& path) {
    run_confirmed(*this, path,
                  {QStringLiteral("确认删除"), QStringLiteral("确定要删除 %1 吗？").arg(name_of(path)),
                   QStringLiteral("删除失败"),
                   [](const quiva::FileOperations& ops, const std::string& p) { return ops.delete_path(p); }});
}

void DiskPageView::_force_delete_path(const std::string& path) {
    run_confirmed(*this, path,
                  {QStringLiteral("确认强制删除"),
                   QStringLiteral("确定要强制删除 %1 吗？\n此操作无法撤销！").arg(name_of(path)),
                   QStringLiteral("删除失败"),
                   [](const quiva::FileOperations& ops, const std::string& p) { return ops.force_delete(p); }});
}

void DiskPageView::_move_to_recycle(const std::string& path) {
    run_confirmed(*this, path,
                  {QStringLiteral("确认移动"), QStringLiteral("确定要将 %1 移到回收站吗？").arg(name_of(path)),
                   QStringLiteral("移动失败"), [](const quiva::FileOperations& ops, const std::string& p) {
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

void DiskPageView::_refresh_current_view() {
    if (window.current_path && window.scan_result) _load_directory(*window.current_path);
}
