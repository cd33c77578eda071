#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

class BatteryDriveWidget;
class DiskModel;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The disk page's first view: a battery card per ready drive (marked when
// the page holds its scan), the card of an opened scan file, and
// "打开扫描文件…". It draws the model's cards and forwards the clicks.
class DriveCardsView : public QWidget {
    Q_OBJECT
public:
    explicit DriveCardsView(QWidget* parent = nullptr);

    // Draws the model's drive cards and scan file card anew.
    void draw(const DiskModel& model);

    // What is drawn: the drives' cards in partition order, and the scan
    // file's card (null when none).
    const QList<BatteryDriveWidget*>& cards() const { return _cards; }
    const QPushButton* scan_file_card() const { return _scan_file_card; }
    // Items in the cards' row, and whether the last is the stretch that keeps them left.
    int row_items() const;
    bool row_ends_in_stretch() const;

signals:
    void drive_clicked(const QByteArray& drive);
    void scan_file_card_clicked();
    // "打开扫描文件…"
    void open_scan_file_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* _create_scan_file_button();
    void _set_texts();
    void _add_scan_file_card(const DiskModel& model);

    QLabel* _heading = nullptr;
    QLabel* _hint = nullptr;
    QPushButton* _open_button = nullptr;
    QHBoxLayout* _row = nullptr;
    QList<BatteryDriveWidget*> _cards;
    QPushButton* _scan_file_card = nullptr;
    QString _scan_file_facts;  // the card's lines below its heading
};
