#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class NetworkChartWidget;
class RoundedCard;
namespace quiva {
class NetworkMonitor;
}

// The grade of a download speed.
struct NetworkScore {
    QString grade;
    QString text;
    QString color;  // "#rrggbb"
};

// The network page: speed and latency cards, the speed grade, the traffic chart
// and the latency button. Its refresh chain runs on the GUI thread; the probe runs
// as a separate process so that the thread never waits for it. The chain probes
// only while the page is visible (the first probe as it is shown): no traffic
// that nobody sees.
class NetworkPage : public QWidget {
    Q_OBJECT
public:
    // A null monitor leaves the page at its first texts and the button idle.
    explicit NetworkPage(std::shared_ptr<quiva::NetworkMonitor> monitor, QWidget* parent = nullptr);

    void _start_network_monitor();
    void _update_network_display();
    void _test_ping();
    static NetworkScore _calculate_network_score(double upload_speed, double download_speed);
    // "7 ms", "<1 ms", or "-- ms" for a failed probe.
    static QString _latency_text(int latency_ms, bool under_one_ms);

    QMap<QString, QLabel*> network_cards;
    RoundedCard* network_score_card = nullptr;
    QLabel* network_score_label = nullptr;
    QLabel* network_score_text = nullptr;
    NetworkChartWidget* chart_widget = nullptr;
    QPushButton* ping_button = nullptr;  // disabled while its probe runs

signals:
    // One refresh has ended and the next is scheduled.
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A null `ping` (no probe while hidden) leaves the latency card as it is.
    void _finish_refresh(double upload_speed, double download_speed, const QString* ping);
    void _start_probe(std::function<void(int, bool)> done);
    bool _cycle_probing = false;
    // What LanguageChange sets again: texts built once, and the grade's last speeds.
    QLabel* _title = nullptr;
    QList<QPair<QLabel*, const char*>> _card_names;
    std::optional<std::pair<double, double>> _last_speeds;

    std::shared_ptr<quiva::NetworkMonitor> _monitor;
    bool _chain_started = false;
};
