#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

namespace TNZelvoInspector {

/// A number of pixels changed by dragging, without text entry: right or up raises it, left or down lowers
/// it, one step each time half the difference of the horizontal and vertical distance has moved more than 4
/// px past where it last stepped. Unbounded; arithmetic saturates at the 64-bit ends. A press alone is the
/// first change of a drag. The widget shows its own up-down resize cursor, so no cursor stack is involved.
class SpacingNumberField : public QWidget {
public:
    struct Stepping {
        std::int64_t step = 5;
        /// The step while Shift is held (read from each event); 0: Shift changes nothing.
        std::int64_t shiftStep = 1;
        /// Without Shift, values are rounded to the nearest multiple of `step`.
        bool roundToStep = true;
    };

    explicit SpacingNumberField(QWidget* parent = nullptr);
    SpacingNumberField(Stepping stepping, QWidget* parent);

    std::int64_t value() const { return value_; }
    /// Shows a value; calls nothing back.
    void setValue(std::int64_t value);
    bool isLinked() const { return linked_; }
    void setLinked(bool linked);
    bool isDragging() const { return dragging_; }

    /// The user's new value (the field already shows it).
    std::function<void(std::int64_t)> valueEdited;
    /// A drag starts (the press) and ends (the release), also when it changed nothing.
    std::function<void()> dragBegan;
    std::function<void()> dragEnded;

    QColor backgroundColor() const;
    QColor textColor() const;
    QSize sizeHint() const override { return { 70, 18 }; }

    /// `value` rounded to the nearest multiple of `step` (halves away from zero), saturating.
    static std::int64_t roundedToMultiple(std::int64_t value, std::int64_t step);
    /// `value` + `delta`, saturating.
    static std::int64_t saturatingAdd(std::int64_t value, std::int64_t delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void dragChanged(QPointF translation, Qt::KeyboardModifiers modifiers);
    void endDrag();

    Stepping stepping_;
    std::int64_t value_ = 0;
    bool linked_ = false;
    bool dragging_ = false;
    double lastDragTranslation_ = 0;
    QPointF pressAt_;
};

}
