#pragma once

#include "engines/hardware/record.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
namespace quiva {
class ConfigRating;
class HardwareInfo;
}  // namespace quiva

// The hardware page: the rating card above a scrolling column of five cards
// (processor, memory, graphics, storage, operating system). A snapshot of the
// moment it is built; nothing on it refreshes.
class HardwarePage : public QWidget {
    Q_OBJECT
public:
    // Either engine may be null: without the rating engine there is no rating
    // card, without the collector no hardware card.
    HardwarePage(std::shared_ptr<quiva::HardwareInfo> hardware_info,
                 std::shared_ptr<quiva::ConfigRating> config_rating, QWidget* parent = nullptr);

    QWidget* _create_rating_card();
    static QWidget* _create_cpu_card(const quiva::Record& cpu_info);
    static QWidget* _create_memory_card(const quiva::Record& mem_info);
    static QWidget* _create_gpu_card(const quiva::RecordList& gpu_list);
    static QWidget* _create_disk_card(const quiva::RecordList& disk_list);
    static QWidget* _create_system_card(const quiva::Record& system_info);

    // Collects and adds the five cards in order; a failure ends the step
    // silently and keeps the cards already added.
    static void _add_hardware_cards(QVBoxLayout* layout, const std::function<quiva::Record()>& collect);

    static QString grade_color(const QString& grade);
    // accent below 80 %, warning from 80 % on.
    static QString usage_color(double usage);
    // "1.00 TB" from 1 TiB on, else "1024.00 GB".
    static QString capacity_text(double bytes);

private:
    std::shared_ptr<quiva::HardwareInfo> _hardware_info;
    std::shared_ptr<quiva::ConfigRating> _config_rating;
};
