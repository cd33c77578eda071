#pragma once

#include "app/hardware/hardware_page_facts.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The hardware page: the rating card above a scrolling column of five cards
// (processor, memory, graphics, storage, operating system). A snapshot of the
// facts it is given once; nothing on it refreshes but its language.
class HardwarePage : public QWidget {
    Q_OBJECT
public:
    // The title alone until show_facts fills it.
    explicit HardwarePage(QWidget* parent = nullptr);
    HardwarePage(const HardwarePageFacts& facts, QWidget* parent = nullptr);

    // Adds the rating card (with rating facts) and the five cards (with hardware
    // facts), one card per turn of the event loop so that no turn lays out and
    // styles the whole page; filled() follows the last. A page is filled once,
    // later calls change nothing. The constructor with facts fills at once.
    void show_facts(const HardwarePageFacts& facts);
    bool is_filled() const { return _filled; }

    static QWidget* _create_rating_card(const quiva::RatingFacts& rating);
    static QWidget* _create_cpu_card(const quiva::CpuFacts& cpu_info);
    static QWidget* _create_memory_card(const quiva::MemoryFacts& mem_info);
    static QWidget* _create_gpu_card(const std::vector<quiva::GpuFacts>& gpu_list);
    static QWidget* _create_disk_card(const std::vector<quiva::DiskFacts>& disk_list);
    static QWidget* _create_system_card(const quiva::SystemFacts& system_info);

    static QString grade_color(const QString& grade);
    // accent below 80 %, warning from 80 % on.
    static QString usage_color(double usage);
    // "1.00 TB" from 1 TiB on, else "1024.00 GB".
    static QString capacity_text(double bytes);

signals:
    void filled();

protected:
    // The cards are built again from the kept facts in the new language.
    void changeEvent(QEvent* event) override;

private:
    // Adds card `index` of the kept facts (0: the rating card, 1 to 5 the column's).
    void _add_card(int index);
    void _add_cards();
    void _add_cards_in_turns();
    void _remove_cards();

    QVBoxLayout* _layout = nullptr;
    QVBoxLayout* _cards = nullptr;
    QLabel* _title = nullptr;
    QScrollArea* _scroll = nullptr;
    std::optional<HardwarePageFacts> _facts;  // set once shown
    bool _filled = false;
    int _next_card = 0;  // while filling in turns
    QList<QWidget*> _shown_cards;
};
