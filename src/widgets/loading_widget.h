#pragma once

#include <QWidget>

class QLabel;
class LoadingSpinner;

// The centred 600 x 400 panel shown over the window while it loads.
class LoadingWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoadingWidget(QWidget* parent = nullptr);

    void set_progress(int value, const QString& status_text);

    LoadingSpinner* spinner;
    QLabel* progress_label;
    QLabel* status_label;

signals:
    // Lets observers follow the loading without polling the labels.
    void progress_set(int value, const QString& status_text);

protected:
    // The status line, once set, is its owner's to translate.
    void changeEvent(QEvent* event) override;

private:
    QLabel* _tagline;
    bool _status_set = false;
};
