#pragma once

#include <Platform/Color.h>

#include <QAbstractButton>
#include <QColor>

#include <functional>

class QColorDialog;

namespace TNZelvoExtensionsUI {

/// The colour with its alpha, in sRGB.
QColor toQColor(const Platform::Color& color);
Platform::Color toPlatformColor(const QColor& color);

/// A swatch that edits its colour in the shared colour panel: a click makes it the panel's active well. While
/// active, every colour the panel moves to is set on the well and reported to `colorChanging`; accepting or
/// closing the panel, or another well becoming active, ends the edit with one `colorCommitted` when the colour
/// moved. Setting the colour in code reports nothing. Main thread only.
class ColorWell : public QAbstractButton {
public:
    explicit ColorWell(QWidget* parent = nullptr);
    ~ColorWell() override;

    QColor color() const { return color_; }
    /// Shows `color`; the panel follows when this well is active.
    void setColor(const QColor& color);

    std::function<void(const QColor&)> colorChanging;
    std::function<void(const QColor&)> colorCommitted;

    /// Opens the panel on this well's colour; the well active before ends its edit.
    void activate();
    /// Ends the edit (committing a moved colour) and leaves the panel open.
    void deactivate();
    bool isActive() const;

    /// 44 x 24.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ColorPanel;
    void panelMoved(const QColor& color);

    QColor color_ { Qt::black };
    bool moved_ = false;
};

/// The process's one colour panel: a non-modal colour dialog with alpha that follows the active well.
class ColorPanel {
public:
    /// Made on first use; lives until the application quits.
    static QColorDialog& dialog();
    /// The active well, or null.
    static ColorWell* activeWell();
};

}
