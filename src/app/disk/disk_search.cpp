#include "app/disk/disk_page_view.h"

#include "app/shell/console.h"
#include "app/disk/disk_fs_queries.h"
#include "app/shell/main_window.h"
#include "engines/scan/format_size.h"
#include "engines/scan/path_rules.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <exception>

namespace {

// Text from the last dot on, when something other than a dot comes before it.
std::string extension_of(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    if (name.find_first_not_of('.') >= dot) return {};
    return name.substr(dot);
}

}  // namespace

void DiskPageView::_add_search_row(const std::string& full_path, const std::string& name, bool is_dir,
                                   std::uint64_t size) {
    auto* item = new QTreeWidgetItem(file_tree);
    item->setText(0, (is_dir ? QStringLiteral("📁 ") : QStringLiteral("📄 ")) + display_name(name));
    item->setData(0, Qt::UserRole, QByteArray::fromStdString(full_path));
    item->setData(0, Qt::UserRole + 1, is_dir);
    if (is_dir) {
        item->setText(1, QStringLiteral("--"));
        item->setText(2, QStringLiteral("文件夹"));
    } else {
        item->setText(1, QString::fromStdString(quiva::format_size(size)));
        const std::string ext = extension_of(name);
        item->setText(2, ext.empty() ? QStringLiteral("文件") : display_name(ext).toUpper());
    }
}

void DiskPageView::_search_files() {
    const QString keyword = search_input->text().trimmed();
    if (keyword.isEmpty()) {
        _refresh_disk_view();
        return;
    }
    file_tree->clear();
    _set_status(QStringLiteral("正在搜索: %1...").arg(keyword));
    if (!window.current_path) {
        _set_status(QStringLiteral("未找到匹配 '%1' 的文件或文件夹").arg(keyword));
        return;
    }
    const QString needle = keyword.toLower();
    const auto rules = quiva::native_path_rules();
    bool found = false;
    try {
        quiva::walk_top_down(*window.current_path, [&](const quiva::WalkedFolder& folder) {
            for (const auto& name : folder.folders) {
                if (!display_name(name).toLower().contains(needle)) continue;
                const std::string full = quiva::join_path(folder.path, name, rules);
                if (!quiva::path_exists(full)) continue;
                _add_search_row(full, name, true, 0);
                found = true;
            }
            for (const auto& name : folder.files) {
                if (!display_name(name).toLower().contains(needle)) continue;
                const std::string full = quiva::join_path(folder.path, name, rules);
                const auto size = quiva::existing_file_size(full);
                if (!size) continue;
                _add_search_row(full, name, false, *size);
                found = true;
            }
        });
    } catch (...) {
        _set_status(QStringLiteral("搜索失败: %1").arg(failure_text(std::current_exception())));
        return;
    }
    _set_status(found ? QStringLiteral("搜索完成，找到匹配项")
                      : QStringLiteral("未找到匹配 '%1' 的文件或文件夹").arg(keyword));
}
