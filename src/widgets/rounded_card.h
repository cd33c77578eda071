#pragma once

#include <QFrame>

// Themed rounded frame with an even green glow; holds one group of content.
class RoundedCard : public QFrame {
    Q_OBJECT
public:
    explicit RoundedCard(QWidget* parent = nullptr);
};

