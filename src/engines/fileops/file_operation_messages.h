#pragma once

namespace quiva::fileops_text {

inline constexpr const char* file_deleted = "文件已删除";
inline constexpr const char* file_force_deleted = "文件已强制删除";
inline constexpr const char* force_delete_failed = "强制删除失败: ";
inline constexpr const char* permission_denied = "权限不足，请尝试强制删除";
inline constexpr const char* is_a_folder = "路径是文件夹，请使用删除文件夹功能";
inline constexpr const char* not_found = "路径不存在";
inline constexpr const char* delete_failed = "删除失败: ";
inline constexpr const char* not_a_folder = "路径不是文件夹";
inline constexpr const char* folder_deleted = "文件夹已删除";
inline constexpr const char* folder_force_deleted = "文件夹已强制删除";
inline constexpr const char* recycled = "已移动到回收站";
inline constexpr const char* recycle_code_failed = "移动到回收站失败，错误码: ";
inline constexpr const char* recycle_failed = "移动到回收站失败: ";

// Reasons given after one of the failure texts above.
inline constexpr const char* dot_component = "路径的最后一项是 \".\" 或 \"..\"，不予处理";
inline constexpr const char* is_mount_point = " 是挂载点，文件操作不会进入或移除挂载点";
inline constexpr const char* moved_away = " 在删除过程中被移走，删除已停止";
inline constexpr const char* still_exists = " 仍然存在";
inline constexpr const char* items_left = " 项无法删除，首个原因: ";
// After the quoted path of a delete whose path was renamed or replaced
// while it ran; what was left follows `then`.
inline constexpr const char* no_longer_the_folder = " 在删除过程中被移走或替换，已不再指向开始删除的文件夹";
inline constexpr const char* then = "；";

// A delete stopped by the user between two entries; what went stays gone.
inline constexpr const char* stopped = "删除已停止";

// Places refused before anything is asked or touched, after the quoted path.
inline constexpr const char* refused_root = " 是驱动器或文件系统的根目录（挂载点），不能删除";
inline constexpr const char* refused_home = " 是当前用户的主目录（或包含它），不能删除";
inline constexpr const char* refused_system = " 是系统文件夹，不能删除";

// A plain delete refused by the system, when the forced delete cannot help
// either; after "权限不足: " and the quoted path of the entry that resisted.
inline constexpr const char* permission_prefix = "权限不足: ";
inline constexpr const char* owned_by_other = " 属于其他用户，强制删除也无法删除";
inline constexpr const char* immutable_entry = " 被设为不可更改（immutable），强制删除也无法删除";

}  // namespace quiva::fileops_text
