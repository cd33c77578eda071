/*
 * Shows traffic, latency and a speed grade, kept current by a chain of refreshes.
 * _start_network_monitor starts the monitor and the first _update_network_display, which reads the
 * speeds and, on a visible page, starts a probe; _finish_refresh then updates grade and chart and
 * sets the timer for the next round. Probes go through _start_probe and answer later through a
 * callback. _last_speeds keeps what a language change needs to word the grade again.
 */
#include "app/network/network_page_view.h"

#include "app/network/ping_probe.h"
#include "engines/network/network_monitor.h"
#include "widgets/animated_button.h"
#include "widgets/network_chart_widget.h"
#include "widgets/rounded_card.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* themed_label(const QString& text, const char* font, const char* color) {
    auto* label = new QLabel(text);
    label->setFont(FONTS[font]);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(CYBERPUNK_COLORS[color]));
    return label;
}

}  // namespace

NetworkPage::NetworkPage(std::shared_ptr<quiva::NetworkMonitor> monitor, QWidget* parent)
    : QWidget(parent), _monitor(std::move(monitor)) {
    // A window too low for the page scrolls it rather than squeezing the chart over the button.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background-color: %1; border: none; }").arg(CYBERPUNK_COLORS["bg_primary"]));
    auto* content = new QWidget;
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(15);

    _title = themed_label(tr("◆ 网络监控 ◆"), "title", "accent");
    layout->addWidget(_title);

    auto* cards_row = new QHBoxLayout;
    cards_row->setSpacing(15);
    // The names are only marked for translation here; tr(c.name) translates them now and
    // changeEvent does so again. _card_names can keep the bare pointers because string literals
    // live as long as the program.
    const struct {
        const char* key;
        const char* icon;
        const char* name;
    } cards[] = {{"upload", "▲", QT_TR_NOOP("上传")},
                 {"download", "▼", QT_TR_NOOP("下载")},
                 {"ping", "◆", QT_TR_NOOP("延迟")}};
    for (const auto& c : cards) {
        auto* card = new RoundedCard;
        auto* card_layout = new QVBoxLayout(card);
        card_layout->setSpacing(10);
        auto* icon = themed_label(QString::fromUtf8(c.icon), "mono_large", "accent");
        auto* value = themed_label(QStringLiteral("--"), "mono_large", "text_primary");
        auto* name = themed_label(tr(c.name), "small", "text_secondary");
        _card_names.append({name, c.name});
        for (QLabel* label : {icon, value, name}) card_layout->addWidget(label, 0, Qt::AlignCenter);
        // The refresh code looks the labels up by these keys; QMap's operator[] would add a null
        // label for a key not inserted here.
        network_cards.insert(QString::fromUtf8(c.key), value);
        cards_row->addWidget(card);
    }
    layout->addLayout(cards_row);

    network_score_card = new RoundedCard;
    auto* score_layout = new QHBoxLayout(network_score_card);
    network_score_label = themed_label(QStringLiteral("-"), "rounded", "accent");
    network_score_text = themed_label(tr("正在检测..."), "header", "text_primary");
    score_layout->addWidget(network_score_label);
    score_layout->addWidget(network_score_text);
    score_layout->addStretch();
    layout->addWidget(network_score_card);

    chart_widget = new NetworkChartWidget;
    layout->addWidget(chart_widget, 1);

    auto* button_row = new QHBoxLayout;
    button_row->addStretch();
    ping_button = new AnimatedButton(tr("◆ 测试延迟"));
    ping_button->setFixedWidth(150);
    connect(ping_button, &QPushButton::clicked, this, &NetworkPage::_test_ping);
    button_row->addWidget(ping_button);
    button_row->addStretch();
    layout->addLayout(button_row);
}

// One chain per page: without the flag a second call would set off another series of timers.
// start_monitor has to come first, as the refresh gives up while running is false.
void NetworkPage::_start_network_monitor() {
    if (!_monitor || _chain_started) return;
    _chain_started = true;
    _monitor->start_monitor();
    _update_network_display();
}

// Uses _monitor unchecked, so callers test it first. done runs later from the event loop, not
// within this call, and gets a latency below 0 for a failure.
void NetworkPage::_start_probe(std::function<void(int, bool)> done) {
    // A target that could pass for an option is never run; the probe fails.
    const quiva::CommandLine command =
        _monitor->ping_command_for(quiva::ping_host_setting()).value_or(quiva::CommandLine{});
    // An empty command makes the probe report -1. The probe deletes itself after reporting, so no
    // pointer to it is kept.
    auto* probe = new PingProbe(_monitor, command, this);
    connect(probe, &PingProbe::finished, this, [done = std::move(done)](int ms, bool under_one) { done(ms, under_one); });
    probe->start();
}

void NetworkPage::_update_network_display() {
    // A stopped monitor ends the chain here, because only _finish_refresh schedules the next
    // round.
    if (!_monitor || !_monitor->running) return;
    const quiva::NetworkStats stats = _monitor->get_current_stats();
    const double upload_speed = stats.upload_speed;
    const double download_speed = stats.download_speed;
    network_cards["upload"]->setText(QString::fromStdString(quiva::NetworkMonitor::format_speed(upload_speed)));
    network_cards["download"]->setText(QString::fromStdString(quiva::NetworkMonitor::format_speed(download_speed)));
    if (!isVisible()) {
        _finish_refresh(upload_speed, download_speed, nullptr);
        return;
    }
    // The rest of the cycle waits for the probe's answer, not the GUI thread.
    _cycle_probing = true;
    // The speeds are captured by value, so grade and chart use the same reading as the card texts
    // however long the probe takes.
    _start_probe([this, upload_speed, download_speed](int ping, bool under_one) {
        _cycle_probing = false;
        const QString text = _latency_text(ping, under_one);
        _finish_refresh(upload_speed, download_speed, &text);
    });
}

void NetworkPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    _title->setText(tr("◆ 网络监控 ◆"));
    for (const auto& [label, source] : _card_names) label->setText(tr(source));
    ping_button->setText(tr("◆ 测试延迟"));
    // The grade letter and its color do not depend on the language, so only the wording is
    // computed again; before the first refresh there are no speeds to word.
    network_score_text->setText(_last_speeds ? _calculate_network_score(_last_speeds->first, _last_speeds->second).text
                                             : tr("正在检测..."));
}

void NetworkPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The latency is fresh as soon as the page is seen, not at the next cycle.
    if (!_chain_started || !_monitor || !_monitor->running || _cycle_probing) return;
    // This probe sets the latency card alone; going through _finish_refresh would schedule a
    // second chain beside the running one.
    _cycle_probing = true;
    _start_probe([this](int ping, bool under_one) {
        _cycle_probing = false;
        network_cards["ping"]->setText(_latency_text(ping, under_one));
    });
}

QString NetworkPage::_latency_text(int latency_ms, bool under_one_ms) {
    // Failure is tested first, so a negative latency reads "-- ms" whatever the flag says.
    if (latency_ms < 0) return QStringLiteral("-- ms");
    if (under_one_ms) return QStringLiteral("<1 ms");
    return QStringLiteral("%1 ms").arg(latency_ms);
}

void NetworkPage::_finish_refresh(double upload_speed, double download_speed, const QString* ping) {
    if (ping != nullptr) network_cards["ping"]->setText(*ping);
    _last_speeds = {upload_speed, download_speed};
    const NetworkScore score = _calculate_network_score(upload_speed, download_speed);
    network_score_label->setText(score.grade);
    network_score_label->setStyleSheet(QStringLiteral("color: %1;").arg(score.color));
    network_score_text->setText(score.text);
    chart_widget->add_data(upload_speed / 1024, download_speed / 1024);
    // The second counts from here, after the probe: one that takes 30 ms makes a round of about
    // 1030 ms.
    QTimer::singleShot(1000, this, &NetworkPage::_update_network_display);
    emit refreshed();
}

void NetworkPage::_test_ping() {
    // One probe at a time: a second click while one runs would stack a second box.
    if (!_monitor || !ping_button->isEnabled()) return;
    ping_button->setEnabled(false);
    _start_probe([this](int ping, bool under_one) {
        // Enabled before the box opens, since the box holds this callback until it is closed;
        // refreshes go on meanwhile in the box's own event loop.
        ping_button->setEnabled(true);
        QWidget* owner = window();
        if (ping >= 0)
            QMessageBox::information(owner, tr("延迟测试"), tr("当前延迟: %1").arg(_latency_text(ping, under_one)));
        else
            QMessageBox::warning(owner, tr("延迟测试"), tr("测试失败，请检查网络连接"));
    });
}

// No traffic at all is no measure of speed: it gets no grade.
NetworkScore NetworkPage::_calculate_network_score(double upload_speed, double download_speed) {
    // Bytes per second to megabits in steps of 1024: 2621440 * 8 / 1024 / 1024 is 20, the lowest
    // B.
    const double mbps = download_speed * 8 / 1024 / 1024;
    if (mbps >= 100) return {"S", tr("网速极快"), "#00ff41"};
    if (mbps >= 50) return {"A", tr("网速很快"), "#00cc33"};
    if (mbps >= 20) return {"B", tr("网速良好"), "#88ff00"};
    if (mbps >= 10) return {"C", tr("网速一般"), "#ffaa00"};
    if (mbps >= 5) return {"D", tr("网速较慢"), "#ff8800"};
    // Reached only below 5. An upload without any download is not caught here and gets an E, as
    // the grade goes by the download speed.
    if (upload_speed <= 0 && download_speed <= 0) return {"-", tr("暂无网络流量"), "#8a8a8a"};
    return {"E", tr("网速很慢"), "#ff4400"};
}
