<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutPage</name>
    <message>
        <source>▸ 硬件信息检测 - 全面展示 CPU、内存、显卡、磁盘信息
▸ 磁盘分析工具 - 快速扫描目录，支持文件搜索和大小分析
▸ 网络监控 - 实时监控上传下载速度，测试网络延迟
▸ 配置评分 - 智能评估系统配置等级
▸ 文件操作 - 支持删除、强制删除、移动到回收站</source>
        <translation>▸ Hardware information - CPU, memory, graphics and disks at a glance
▸ Disk analysis - fast folder scans with file search and size analysis
▸ Network monitor - live upload and download speed, latency test
▸ Configuration grade - rates the system configuration
▸ File actions - delete, force delete, move to the trash</translation>
    </message>
    <message>
        <source>◆ 关于 ◆</source>
        <translation>◆ About ◆</translation>
    </message>
    <message>
        <source>TAMBO工坊系统工具箱</source>
        <translation>TAMBO工坊 System Toolbox</translation>
    </message>
    <message>
        <source>◆ 功能特性</source>
        <translation>◆ Features</translation>
    </message>
    <message>
        <source>◆ 官方网站</source>
        <translation>◆ Web site</translation>
    </message>
    <message>
        <source>© TAMBO工坊 版权所有</source>
        <translation>© TAMBO工坊, all rights reserved</translation>
    </message>
    <message>
        <source>感谢使用 QUIVA 系统工具箱</source>
        <translation>Thank you for using the QUIVA system toolbox</translation>
    </message>
    <message>
        <source>◆ 卸载程序</source>
        <translation>◆ Uninstall</translation>
    </message>
    <message>
        <source>卸载 QUIVA</source>
        <translation>Uninstall QUIVA</translation>
    </message>
    <message>
        <source>确认卸载</source>
        <translation>Confirm uninstall</translation>
    </message>
    <message>
        <source>确定要卸载 QUIVA 吗？
</source>
        <translation>Do you really want to uninstall QUIVA?
</translation>
    </message>
    <message>
        <source>卸载失败</source>
        <translation>Uninstall failed</translation>
    </message>
    <message>
        <source>正在卸载…</source>
        <translation>Uninstalling…</translation>
    </message>
    <message>
        <source>这将启动官方卸载程序。</source>
        <translation>This starts the official uninstaller.</translation>
    </message>
    <message>
        <source>无法启动卸载程序 %1：%2</source>
        <translation>Cannot start the uninstaller %1: %2</translation>
    </message>
    <message>
        <source>无法卸载</source>
        <translation>Cannot uninstall</translation>
    </message>
    <message>
        <source>未找到官方卸载程序。
安装目录“%1”是%2，不是 QUIVA 专用的目录，为安全起见不会直接删除任何文件。请手动删除程序文件。</source>
        <translation>No official uninstaller was found.
The installation folder &quot;%1&quot; is %2, not a folder of QUIVA&apos;s own; to be safe nothing is deleted. Please remove the program files by hand.</translation>
    </message>
    <message>
        <source>（未找到官方卸载程序，将直接删除文件）
将删除目录：%1</source>
        <translation>(No official uninstaller was found; the files are deleted directly.)
Folder to be deleted: %1</translation>
    </message>
    <message>
        <source>无法写入卸载脚本 %1：%2</source>
        <translation>Cannot write the uninstall script %1: %2</translation>
    </message>
    <message>
        <source>无法启动卸载脚本 %1：%2</source>
        <translation>Cannot start the uninstall script %1: %2</translation>
    </message>
    <message>
        <source>卸载程序报告成功，但 QUIVA 仍然安装着，未被卸载。</source>
        <translation>The uninstaller reported success, but QUIVA is still installed; it was not uninstalled.</translation>
    </message>
    <message>
        <source>未安装 pkexec，无法取得管理员权限，QUIVA 未被卸载。
请安装 pkexec 后重试，或在终端中运行：sudo apt-get remove quiva</source>
        <translation>pkexec is not installed, so administrator rights cannot be obtained; QUIVA was not uninstalled.
Install pkexec and try again, or run in a terminal: sudo apt-get remove quiva</translation>
    </message>
    <message>
        <source>管理员身份验证被取消或未通过，QUIVA 未被卸载。</source>
        <translation>Administrator authentication was cancelled or refused; QUIVA was not uninstalled.</translation>
    </message>
    <message>
        <source>另一个程序正在使用软件包管理器，QUIVA 未被卸载。
请等它完成后重试。</source>
        <translation>Another program is using the package manager; QUIVA was not uninstalled.
Wait for it to finish, then retry.</translation>
    </message>
    <message>
        <source>卸载程序异常结束，QUIVA 未被卸载。</source>
        <translation>The uninstaller ended abnormally; QUIVA was not uninstalled.</translation>
    </message>
    <message>
        <source>卸载程序失败（退出码 %1），QUIVA 未被卸载。</source>
        <translation>The uninstaller failed (exit code %1); QUIVA was not uninstalled.</translation>
    </message>
    <message>
        <source>不完整的路径</source>
        <translation>an incomplete path</translation>
    </message>
    <message>
        <source>文件系统或驱动器的根目录</source>
        <translation>the root of a file system or drive</translation>
    </message>
    <message>
        <source>用户主目录或其中的文件夹</source>
        <translation>a home folder or a folder in one</translation>
    </message>
    <message>
        <source>共享的程序目录</source>
        <translation>a shared program folder</translation>
    </message>
    <message>
        <source>系统目录</source>
        <translation>a system folder</translation>
    </message>
</context>
<context>
    <name>BrowseExtras</name>
    <message>
        <source>◆ 返回列表</source>
        <translation>◆ Back to list</translation>
    </message>
    <message>
        <source>◆ 最大的文件</source>
        <translation>◆ Largest files</translation>
    </message>
    <message>
        <source>◆ 环形图</source>
        <translation>◆ Donut</translation>
    </message>
    <message>
        <source>◆ 树图</source>
        <translation>◆ Treemap</translation>
    </message>
</context>
<context>
    <name>Console</name>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>DeleteProgressPanel</name>
    <message>
        <source>■ 停止</source>
        <translation>■ Stop</translation>
    </message>
</context>
<context>
    <name>DiskPageView</name>
    <message>
        <source>确认删除</source>
        <translation>Confirm delete</translation>
    </message>
    <message>
        <source>确定要删除 %1 吗？</source>
        <translation>Delete %1?</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Delete failed</translation>
    </message>
    <message>
        <source>确认强制删除</source>
        <translation>Confirm force delete</translation>
    </message>
    <message>
        <source>确定要强制删除 %1 吗？
此操作无法撤销！</source>
        <translation>Force delete %1?
This cannot be undone!</translation>
    </message>
    <message>
        <source>确认移动</source>
        <translation>Confirm move</translation>
    </message>
    <message>
        <source>确定要将 %1 移到回收站吗？</source>
        <translation>Move %1 to the trash?</translation>
    </message>
    <message>
        <source>移动失败</source>
        <translation>Move failed</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>强制删除</source>
        <translation>Force delete</translation>
    </message>
    <message>
        <source>移到回收站</source>
        <translation>Move to trash</translation>
    </message>
    <message>
        <source>打开失败</source>
        <translation>Open failed</translation>
    </message>
    <message>
        <source>%1 正在删除中，请等它结束或停止后再试</source>
        <translation>%1 is being deleted; wait for it to end, or stop it, then try again</translation>
    </message>
    <message>
        <source>文件操作模块不可用</source>
        <translation>File actions are not available</translation>
    </message>
    <message>
        <source>删除正在进行</source>
        <translation>Delete in progress</translation>
    </message>
    <message>
        <source>正在删除 %1。关闭窗口会停止删除：已删除的不会恢复，其余的保留。</source>
        <translation>Deleting %1. Closing the window stops the delete: what is deleted stays deleted, the rest is kept.</translation>
    </message>
    <message>
        <source>要停止删除并关闭窗口吗？</source>
        <translation>Stop the delete and close the window?</translation>
    </message>
    <message>
        <source>停止并关闭</source>
        <translation>Stop and close</translation>
    </message>
    <message>
        <source>继续删除</source>
        <translation>Keep deleting</translation>
    </message>
    <message>
        <source>◆ 磁盘分析 ◆</source>
        <translation>◆ Disk Analysis ◆</translation>
    </message>
    <message>
        <source>打开扫描文件</source>
        <translation>Open scan file</translation>
    </message>
    <message>
        <source>扫描文件 (*.json *.json.gz *.gz *.ncdu);;所有文件 (*)</source>
        <translation>Scan files (*.json *.json.gz *.gz *.ncdu);;All files (*)</translation>
    </message>
</context>
<context>
    <name>DiskTexts</name>
    <message>
        <source>开始扫描 (使用%1线程)...</source>
        <translation>Scan started (%1 threads)...</translation>
    </message>
    <message>
        <source>开始快速扫描 (使用%1线程)...</source>
        <translation>Quick scan started (%1 threads)...</translation>
    </message>
    <message>
        <source>扫描中... 已发现 %1 个目录</source>
        <translation>Scanning... %1 folders found</translation>
    </message>
    <message>
        <source>汇总目录大小... (%1个目录)</source>
        <translation>Adding up folder sizes... (%1 folders)</translation>
    </message>
    <message>
        <source>汇总中... (%1/%2)</source>
        <translation>Adding up... (%1/%2)</translation>
    </message>
    <message>
        <source>构建结果...</source>
        <translation>Building the result...</translation>
    </message>
    <message>
        <source>扫描已取消</source>
        <translation>Scan cancelled</translation>
    </message>
    <message>
        <source>扫描失败或超时</source>
        <translation>Scan failed or timed out</translation>
    </message>
    <message>
        <source>扫描错误: %1</source>
        <translation>Scan error: %1</translation>
    </message>
    <message>
        <source>扫描完成</source>
        <translation>Scan finished</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>正在停止扫描：等待系统应答一个没有响应的文件夹（如已断开的网络位置）...</source>
        <translation>Stopping the scan: waiting for a folder the system does not answer for (such as a disconnected network location)...</translation>
    </message>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>当前目录: %1 - %2</source>
        <translation>Current folder: %1 - %2</translation>
    </message>
    <message>
        <source>当前目录: %1</source>
        <translation>Current folder: %1</translation>
    </message>
    <message>
        <source>（尚未扫描，文件夹大小未知：点击「◆ 扫描目录」统计）</source>
        <translation> (not scanned yet, so folder sizes are unknown: scan the folder to count them)</translation>
    </message>
    <message>
        <source>该目录为空或无法访问</source>
        <translation>This folder is empty or cannot be read</translation>
    </message>
    <message>
        <source>加载目录失败: %1</source>
        <translation>Cannot load the folder: %1</translation>
    </message>
    <message>
        <source>目录已刷新</source>
        <translation>Folder refreshed</translation>
    </message>
    <message>
        <source>扫描完成: %1 - %2</source>
        <translation>Scan finished: %1 - %2</translation>
    </message>
    <message>
        <source>（已达扫描时间上限，结果不完整）</source>
        <translation> (the scan reached its time limit; the result is incomplete)</translation>
    </message>
    <message>
        <source>开始扫描: %1</source>
        <translation>Scan started: %1</translation>
    </message>
    <message>
        <source>扫描正在进行中...</source>
        <translation>A scan is running...</translation>
    </message>
    <message>
        <source>错误: 未选择扫描路径</source>
        <translation>Error: no folder chosen to scan</translation>
    </message>
    <message>
        <source>扫描引擎不可用</source>
        <translation>The scan engine is not available</translation>
    </message>
    <message>
        <source>%1 (预计剩余: %2秒)</source>
        <translation>%1 (about %2 s left)</translation>
    </message>
    <message>
        <source>正在停止扫描...</source>
        <translation>Stopping the scan...</translation>
    </message>
    <message>
        <source>正在搜索: %1...</source>
        <translation>Searching: %1...</translation>
    </message>
    <message>
        <source>搜索完成，找到 %1 个匹配项</source>
        <translation>Search finished: %1 matches found</translation>
    </message>
    <message>
        <source>未找到匹配 &apos;%1&apos; 的文件或文件夹</source>
        <translation>No file or folder matches &apos;%1&apos;</translation>
    </message>
    <message>
        <source>搜索失败: %1</source>
        <translation>Search failed: %1</translation>
    </message>
    <message>
        <source>搜索已停止，找到 %1 个匹配项</source>
        <translation>Search stopped: %1 matches found</translation>
    </message>
    <message>
        <source>，%1 个目录无法读取</source>
        <translation>, %1 folders could not be read</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>Unreadable</translation>
    </message>
    <message>
        <source>正在读取扫描文件: %1</source>
        <translation>Reading the scan file: %1</translation>
    </message>
    <message>
        <source>正在读取扫描文件... %1 / %2</source>
        <translation>Reading the scan file... %1 / %2</translation>
    </message>
    <message>
        <source>正在读取扫描文件，请等它结束或停止后再试</source>
        <translation>A scan file is being read; wait for it to end, or stop it, then try again</translation>
    </message>
    <message>
        <source>正在停止读取扫描文件...</source>
        <translation>Stopping the reading of the scan file...</translation>
    </message>
    <message>
        <source>已停止读取扫描文件</source>
        <translation>Stopped reading the scan file</translation>
    </message>
    <message>
        <source>无法读取扫描文件: %1</source>
        <translation>Cannot read the scan file: %1</translation>
    </message>
    <message>
        <source>%1（来自扫描文件 %2）</source>
        <translation>%1 (from the scan file %2)</translation>
    </message>
    <message>
        <source>扫描文件中没有该文件夹的内容</source>
        <translation>The scan file holds nothing for this folder</translation>
    </message>
    <message>
        <source>这是从扫描文件读取的结果，不能在本机重新扫描</source>
        <translation>This result was read from a scan file and cannot be scanned again on this machine</translation>
    </message>
    <message>
        <source>这是从扫描文件读取的结果：这些文件在另一台机器上（扫描它的那台），不能在这里打开、删除或移到回收站</source>
        <translation>This result was read from a scan file: its files are on another machine (the one that scanned them) and cannot be opened, deleted or moved to the trash here</translation>
    </message>
    <message>
        <source>符号链接：只删除链接本身，它指向的内容保留</source>
        <translation>Symbolic link: only the link is deleted; what it points to stays</translation>
    </message>
    <message>
        <source>文件，%1</source>
        <translation>File, %1</translation>
    </message>
    <message>
        <source>文件夹，无法统计其中的项目</source>
        <translation>Folder; its items cannot be counted</translation>
    </message>
    <message>
        <source>文件夹，正在统计…</source>
        <translation>Folder, counting…</translation>
    </message>
    <message>
        <source>文件夹，共 %1 项，%2</source>
        <translation>Folder, %1 items, %2</translation>
    </message>
    <message>
        <source>正在删除 %1：已删除 %2 项</source>
        <translation>Deleting %1: %2 items deleted</translation>
    </message>
    <message>
        <source>正在删除 %1：已删除 %2 / %3 项</source>
        <translation>Deleting %1: %2 of %3 items deleted</translation>
    </message>
    <message>
        <source>已停止删除 %1：已删除 %2 项，剩余项数未知</source>
        <translation>Stopped deleting %1: %2 items deleted, the number left is unknown</translation>
    </message>
    <message>
        <source>已停止删除 %1：已删除 %2 项，剩余 %3 项</source>
        <translation>Stopped deleting %1: %2 items deleted, %3 left</translation>
    </message>
    <message>
        <source>（正在停止…）</source>
        <translation> (stopping…)</translation>
    </message>
    <message>
        <source>无法打开文件: %1</source>
        <translation>Cannot open the file: %1</translation>
    </message>
    <message>
        <source>文件已删除</source>
        <translation>File deleted</translation>
    </message>
    <message>
        <source>文件已强制删除</source>
        <translation>File force deleted</translation>
    </message>
    <message>
        <source>文件夹已删除</source>
        <translation>Folder deleted</translation>
    </message>
    <message>
        <source>文件夹已强制删除</source>
        <translation>Folder force deleted</translation>
    </message>
    <message>
        <source>已移动到回收站</source>
        <translation>Moved to the trash</translation>
    </message>
    <message>
        <source>权限不足，请尝试强制删除</source>
        <translation>Permission denied; try a force delete</translation>
    </message>
    <message>
        <source>路径是文件夹，请使用删除文件夹功能</source>
        <translation>The path is a folder; delete it as a folder</translation>
    </message>
    <message>
        <source>路径不存在</source>
        <translation>The path does not exist</translation>
    </message>
    <message>
        <source>路径不是文件夹</source>
        <translation>The path is not a folder</translation>
    </message>
    <message>
        <source>删除已停止</source>
        <translation>Delete stopped</translation>
    </message>
    <message>
        <source>路径的最后一项是 &quot;.&quot; 或 &quot;..&quot;，不予处理</source>
        <translation>The last part of the path is &quot;.&quot; or &quot;..&quot;: not handled</translation>
    </message>
    <message>
        <source>强制删除失败: %1</source>
        <translation>Force delete failed: %1</translation>
    </message>
    <message>
        <source>删除失败: %1</source>
        <translation>Delete failed: %1</translation>
    </message>
    <message>
        <source>移动到回收站失败，错误码: %1</source>
        <translation>Moving to the trash failed, error code: %1</translation>
    </message>
    <message>
        <source>移动到回收站失败: %1</source>
        <translation>Moving to the trash failed: %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 是挂载点，文件操作不会进入或移除挂载点</source>
        <translation>&apos;%1&apos; is a mount point; file actions neither enter nor remove mount points</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 在删除过程中被移走，删除已停止</source>
        <translation>&apos;%1&apos; was moved away during the delete; the delete stopped</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 仍然存在</source>
        <translation>&apos;%1&apos; still exists</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 是驱动器或文件系统的根目录（挂载点），不能删除</source>
        <translation>&apos;%1&apos; is the root of a drive or file system (a mount point) and cannot be deleted</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 是当前用户的主目录（或包含它），不能删除</source>
        <translation>&apos;%1&apos; is the current user&apos;s home folder (or holds it) and cannot be deleted</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 是系统文件夹，不能删除</source>
        <translation>&apos;%1&apos; is a system folder and cannot be deleted</translation>
    </message>
    <message>
        <source>权限不足: &apos;%1&apos; 属于其他用户，强制删除也无法删除</source>
        <translation>Permission denied: &apos;%1&apos; belongs to another user; a force delete cannot delete it either</translation>
    </message>
    <message>
        <source>权限不足: &apos;%1&apos; 被设为不可更改（immutable），强制删除也无法删除</source>
        <translation>Permission denied: &apos;%1&apos; is set immutable; a force delete cannot delete it either</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 在删除过程中被移走或替换，已不再指向开始删除的文件夹</source>
        <translation>&apos;%1&apos; was moved or replaced during the delete and no longer names the folder the delete started on</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 在删除过程中被移走或替换，已不再指向开始删除的文件夹；%2</source>
        <translation>&apos;%1&apos; was moved or replaced during the delete and no longer names the folder the delete started on; %2</translation>
    </message>
    <message>
        <source>%1 项无法删除，首个原因: %2</source>
        <translation>%1 items could not be deleted, the first reason: %2</translation>
    </message>
    <message>
        <source>权限不足: %1</source>
        <translation>Permission denied: %1</translation>
    </message>
</context>
<context>
    <name>DriveCardsView</name>
    <message>
        <source>选择磁盘</source>
        <translation>Select a drive</translation>
    </message>
    <message>
        <source>点击电池卡片选择要分析的磁盘</source>
        <translation>Click a battery card to choose the drive to analyse</translation>
    </message>
    <message>
        <source>打开扫描文件…</source>
        <translation>Open scan file…</translation>
    </message>
    <message>
        <source>读取 quiva-scan -o、ncdu -o 或 gdu -o 写的扫描文件（可为 gzip 压缩），在这里浏览</source>
        <translation>Reads a scan file written by quiva-scan -o, ncdu -o or gdu -o (gzip-compressed or not) and browses it here</translation>
    </message>
    <message>
        <source>📂 扫描文件

%1</source>
        <translation>📂 Scan file

%1</translation>
    </message>
</context>
<context>
    <name>FileBrowserView</name>
    <message>
        <source>搜索文件或文件夹...</source>
        <translation>Search files or folders...</translation>
    </message>
    <message>
        <source>◆ 搜索</source>
        <translation>◆ Search</translation>
    </message>
    <message>
        <source>◀ 返回磁盘</source>
        <translation>◀ Drives</translation>
    </message>
    <message>
        <source>▲ 上级目录</source>
        <translation>▲ Up</translation>
    </message>
    <message>
        <source>◆ 文件占比</source>
        <translation>◆ File shares</translation>
    </message>
    <message>
        <source>◆ 扫描目录</source>
        <translation>◆ Scan folder</translation>
    </message>
    <message>
        <source>■ 停止</source>
        <translation>■ Stop</translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>占用空间</source>
        <translation>Disk usage</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>占比</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>所在文件夹</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>无法读取此文件夹（%1），其中的内容未计入大小</source>
        <translation>Cannot read this folder (%1); its contents are not counted in the size</translation>
    </message>
    <message>
        <source>没有权限或已不存在</source>
        <translation>no permission, or it no longer exists</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
</context>
<context>
    <name>HardwarePage</name>
    <message>
        <source>◆ 硬件信息 ◆</source>
        <translation>◆ Hardware Information ◆</translation>
    </message>
    <message>
        <source>综合评分: %1 分</source>
        <translation>Overall score: %1</translation>
    </message>
    <message>
        <source>内存</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>显卡</source>
        <translation>Graphics</translation>
    </message>
    <message>
        <source>磁盘</source>
        <translation>Disk</translation>
    </message>
    <message>
        <source>处理器 (CPU)</source>
        <translation>Processor (CPU)</translation>
    </message>
    <message>
        <source>型号: %1</source>
        <translation>Model: %1</translation>
    </message>
    <message>
        <source>核心: %1 物理 / %2 逻辑</source>
        <translation>Cores: %1 physical / %2 logical</translation>
    </message>
    <message>
        <source>频率: %1 / %2 GHz</source>
        <translation>Frequency: %1 / %2 GHz</translation>
    </message>
    <message>
        <source>内存 (RAM)</source>
        <translation>Memory (RAM)</translation>
    </message>
    <message>
        <source>总容量: %1 GB</source>
        <translation>Total: %1 GB</translation>
    </message>
    <message>
        <source>已用: %1 GB</source>
        <translation>Used: %1 GB</translation>
    </message>
    <message>
        <source>可用: %1 GB</source>
        <translation>Available: %1 GB</translation>
    </message>
    <message>
        <source>虚拟内存: %1 / %2 GB</source>
        <translation>Swap: %1 / %2 GB</translation>
    </message>
    <message>
        <source>显卡 (GPU)</source>
        <translation>Graphics (GPU)</translation>
    </message>
    <message>
        <source>未检测到独立显卡</source>
        <translation>No graphics adapter detected</translation>
    </message>
    <message>
        <source>显存: %1 GB</source>
        <translation>Video memory: %1 GB</translation>
    </message>
    <message>
        <source>驱动: %1</source>
        <translation>Driver: %1</translation>
    </message>
    <message>
        <source>分辨率: %1</source>
        <translation>Resolution: %1</translation>
    </message>
    <message>
        <source>存储设备</source>
        <translation>Storage</translation>
    </message>
    <message>
        <source>未检测到存储设备</source>
        <translation>No storage device detected</translation>
    </message>
    <message>
        <source>容量: %1</source>
        <translation>Capacity: %1</translation>
    </message>
    <message>
        <source>类型: %1</source>
        <translation>Type: %1</translation>
    </message>
    <message>
        <source>接口: %1</source>
        <translation>Interface: %1</translation>
    </message>
    <message>
        <source>操作系统</source>
        <translation>Operating System</translation>
    </message>
    <message>
        <source>系统: %1 %2</source>
        <translation>System: %1 %2</translation>
    </message>
    <message>
        <source>架构: %1</source>
        <translation>Architecture: %1</translation>
    </message>
    <message>
        <source>主机名: %1</source>
        <translation>Host name: %1</translation>
    </message>
    <message>
        <source>启动时间: %1</source>
        <translation>Boot time: %1</translation>
    </message>
</context>
<context>
    <name>LargestFilesPanel</name>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>所在文件夹</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>正在查找 %1 中最大的文件...</source>
        <translation>Finding the largest files in %1...</translation>
    </message>
    <message>
        <source>最大的 %1 个文件（双击打开所在文件夹）</source>
        <translation>The %1 largest files (double-click to open their folder)</translation>
    </message>
</context>
<context>
    <name>LoadingWidget</name>
    <message>
        <source>TAMBO工坊 - 系统工具</source>
        <translation>TAMBO工坊 - System Tools</translation>
    </message>
    <message>
        <source>正在初始化...</source>
        <translation>Initializing...</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>硬件信息</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>磁盘分析</source>
        <translation>Disk</translation>
    </message>
    <message>
        <source>网络监控</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>加载失败: %1</source>
        <translation>Loading failed: %1</translation>
    </message>
    <message>
        <source>正在初始化...</source>
        <translation>Initializing...</translation>
    </message>
    <message>
        <source>正在初始化音效系统...</source>
        <translation>Initializing the sound system...</translation>
    </message>
    <message>
        <source>正在加载配置信息...</source>
        <translation>Loading the configuration...</translation>
    </message>
    <message>
        <source>正在初始化网络监控...</source>
        <translation>Initializing the network monitor...</translation>
    </message>
    <message>
        <source>正在初始化磁盘分析...</source>
        <translation>Initializing disk analysis...</translation>
    </message>
    <message>
        <source>正在初始化文件系统...</source>
        <translation>Initializing file operations...</translation>
    </message>
    <message>
        <source>正在初始化扫描引擎...</source>
        <translation>Initializing the scan engine...</translation>
    </message>
    <message>
        <source>正在检测硬件信息...</source>
        <translation>Detecting the hardware...</translation>
    </message>
    <message>
        <source>正在准备界面...</source>
        <translation>Preparing the interface...</translation>
    </message>
    <message>
        <source>正在创建主窗口...</source>
        <translation>Creating the main window...</translation>
    </message>
    <message>
        <source>正在创建导航栏...</source>
        <translation>Creating the navigation bar...</translation>
    </message>
    <message>
        <source>正在创建内容区域...</source>
        <translation>Creating the content area...</translation>
    </message>
    <message>
        <source>正在创建状态栏...</source>
        <translation>Creating the status bar...</translation>
    </message>
    <message>
        <source>正在完成初始化...</source>
        <translation>Finishing initialization...</translation>
    </message>
    <message>
        <source>即将完成...</source>
        <translation>Almost done...</translation>
    </message>
    <message>
        <source>准备就绪...</source>
        <translation>Getting ready...</translation>
    </message>
    <message>
        <source>加载完成！</source>
        <translation>Loading complete!</translation>
    </message>
</context>
<context>
    <name>NetworkChartWidget</name>
    <message>
        <source>▲ 上传</source>
        <translation>▲ Upload</translation>
    </message>
    <message>
        <source>▼ 下载</source>
        <translation>▼ Download</translation>
    </message>
</context>
<context>
    <name>NetworkPage</name>
    <message>
        <source>◆ 网络监控 ◆</source>
        <translation>◆ Network Monitor ◆</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>延迟</source>
        <translation>Latency</translation>
    </message>
    <message>
        <source>正在检测...</source>
        <translation>Measuring...</translation>
    </message>
    <message>
        <source>◆ 测试延迟</source>
        <translation>◆ Test latency</translation>
    </message>
    <message>
        <source>延迟测试</source>
        <translation>Latency test</translation>
    </message>
    <message>
        <source>当前延迟: %1</source>
        <translation>Current latency: %1</translation>
    </message>
    <message>
        <source>测试失败，请检查网络连接</source>
        <translation>The test failed; check the network connection.</translation>
    </message>
    <message>
        <source>网速极快</source>
        <translation>Very fast</translation>
    </message>
    <message>
        <source>网速很快</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>网速良好</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>网速一般</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>网速较慢</source>
        <translation>Slow</translation>
    </message>
    <message>
        <source>暂无网络流量</source>
        <translation>No network traffic</translation>
    </message>
    <message>
        <source>网速很慢</source>
        <translation>Very slow</translation>
    </message>
</context>
<context>
    <name>PieChartWidget</name>
    <message>
        <source>文件分布</source>
        <translation>Breakdown</translation>
    </message>
</context>
<context>
    <name>ShareChartView</name>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>其他: %1</source>
        <translation>Other: %1</translation>
    </message>
    <message>
        <source>剩余空间</source>
        <translation>Free space</translation>
    </message>
    <message>
        <source>剩余空间: %1</source>
        <translation>Free space: %1</translation>
    </message>
</context>
<context>
    <name>SizeSwitch</name>
    <message>
        <source>文件大小</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>文件的长度（字节数）</source>
        <translation>The file&apos;s length (bytes)</translation>
    </message>
    <message>
        <source>占用空间</source>
        <translation>Disk usage</translation>
    </message>
    <message>
        <source>文件在磁盘上占用的空间：稀疏文件更小，小文件按块向上取整；删除后可腾出的就是这么多</source>
        <translation>The space the file takes on disk: less for a sparse file, whole blocks for a small one; deleting it frees this much</translation>
    </message>
</context>
<context>
    <name>TreemapView</name>
    <message>
        <source>正在绘制...</source>
        <translation>Drawing...</translation>
    </message>
</context>
</TS>
