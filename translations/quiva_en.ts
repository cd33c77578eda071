<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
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
