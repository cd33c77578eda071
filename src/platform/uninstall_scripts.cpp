/*
 * Builds the text of two uninstall scripts, a Windows batch file and a POSIX shell script, that
 * remove the install folder first and the shortcuts after it. Nothing is written or run here. The
 * paths passed in are escaped for the shell that will read them.
 */
#include "platform/uninstall_scripts.h"

namespace quiva {

namespace {

// cmd expands %NAME% even inside quotes; a doubled sign is a literal one.
std::string double_percent_signs(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

}  // namespace

// The code page is switched before the first non-ASCII line. Only `install_dir` has its percent
// signs doubled; %ProgramData% and the like must stay single for cmd to expand them.
std::string windows_uninstall_script(const std::string& install_dir) {
    const std::string lines[] = {
        "@echo off",
        "chcp 65001 >nul",
        "title 卸载 QUIVA",
        "echo 正在卸载 QUIVA...",
        "echo.",
        "",
        "REM 删除安装目录",
        "rd /s /q \"" + double_percent_signs(install_dir) + "\"",
        "",
        "REM 删除开始菜单快捷方式",
        "rd /s /q \"%ProgramData%\\Microsoft\\Windows\\Start Menu\\Programs\\QUIVA\"",
        "",
        "REM 删除桌面快捷方式",
        "del /f /q \"%Public%\\Desktop\\QUIVA.lnk\" 2>nul",
        "del /f /q \"%USERPROFILE%\\Desktop\\QUIVA.lnk\" 2>nul",
        "",
        "echo.",
        "echo QUIVA 已成功卸载！",
        "pause",
    };
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string shell_single_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::string posix_uninstall_script(const std::string& install_dir,
                                   const std::vector<std::string>& desktop_entries) {
    // The script leaves for "/" first so it does not stand in the folder it deletes. Only a failed
    // removal of that folder sets `failed`.
    std::string text =
        "#!/bin/sh\n"
        "echo '正在卸载 QUIVA...'\n"
        "echo\n"
        "cd / || exit 1\n"
        "failed=\n"
        "\n"
        "# 删除安装目录\n"
        "rm -rf -- " + shell_single_quote(install_dir) + " || failed=1\n"
        "\n"
        "# 删除菜单和桌面入口\n";
    for (const auto& entry : desktop_entries) {
        text += "rm -f -- " + shell_single_quote(entry) + " 2>/dev/null\n";
    }
    text +=
        "\n"
        "echo\n"
        "if [ -n \"$failed\" ]; then\n"
        "    echo 'QUIVA 未能完全卸载，请手动删除剩余文件。'\n"
        "    exit 1\n"
        "fi\n"
        "echo 'QUIVA 已成功卸载！'\n";
    return text;
}

}  // namespace quiva
