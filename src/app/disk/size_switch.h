#pragma once

#include "app/disk/disk_model.h"

#include <QWidget>

class QPushButton;

// "文件大小" / "占用空间": which figure the page shows as an entry's size.
class SizeSwitch : public QWidget {
    Q_OBJECT
public:
    explicit SizeSwitch(QWidget* parent = nullptr);
    // Checks the button of `mode` without telling anyone.
    void show_mode(SizeMode mode);
    SizeMode shown_mode() const;

signals:
    void mode_chosen(SizeMode mode);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _set_texts();

    QPushButton* _length = nullptr;
    QPushButton* _usage = nullptr;
};
