#pragma once

#include <QWidget>

namespace TNZelvoInspector {

class ZelvoNSPopup;

/// The compact pop-up on its rounded background, as the spacing and border editors place it: the accent
/// while linked (also when disabled), else white or mid grey, paler when disabled.
class SpacingPopup : public QWidget {
public:
    explicit SpacingPopup(QWidget* parent = nullptr);

    ZelvoNSPopup* popup() const { return popup_; }
    bool isLinked() const { return linked_; }
    void setLinked(bool linked);
    QColor backgroundColor() const;
    QSize sizeHint() const override { return { 70, 18 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ZelvoNSPopup* popup_;
    bool linked_ = false;
};

}
