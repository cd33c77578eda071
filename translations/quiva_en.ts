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
</TS>
