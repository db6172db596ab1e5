#pragma once

#include <QAbstractButton>

namespace TNZelvoExtensionsUI {

/// An on/off switch: a rounded track with a knob, checkable, in the accent colour while on. Its `clicked` and
/// `toggled` signals are the button's.
class Switch : public QAbstractButton {
public:
    explicit Switch(QWidget* parent = nullptr);

    /// 30 x 18.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
