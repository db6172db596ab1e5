#pragma once

#include "TNZelvoInspector/Forward.h"

#include <QWidget>

#include <memory>

namespace TNZelvoInspector {

class InspectorLabel;

/// The root widget of a property row: reports the pointer entering and leaving to the responsive handler and
/// tints itself while the row's property is globally overridden.
class ItemView : public QWidget {
    Q_OBJECT

public:
    enum class Mode { normal, globalOverride };

    explicit ItemView(QWidget* parent = nullptr);
    ~ItemView() override;

    std::shared_ptr<ResponsivePropertyHandler> responsiveHandler;
    std::shared_ptr<GlobalOverrideHandler> overrideHandler;
    Mode mode() const { return mode_; }

    /// Follows the override handler: the mode is the bound context's state now and after every change.
    void bindOverrideHandler();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setMode(Mode mode);

    Mode mode_ = Mode::normal;
    QObject* overrideObservation_ = nullptr;
};

/// The base of every property row: a label on the left and the kind's content from x 110, in fixed geometry.
class InspectorItemVC : public ItemView {
    Q_OBJECT

public:
    /// Where the label sits: centred on the content's first line of controls, or at the top.
    enum class LabelAlignment { centredOnControl, top };
    enum class TrailingInset : bool { off, on };

    static constexpr int contentX = 110;
    static constexpr int labelX = 4;
    static constexpr int trailingInset = 16;

    explicit InspectorItemVC(QWidget* parent = nullptr);

    InspectorLabel* label = nullptr;
    double labelHeight = 20;

    /// Places `content` from x 110 (to the row's end, or 16 before it) and the label from x 4 to 4 before it.
    void layoutLabelAndContent(QWidget* content, TrailingInset trailing, LabelAlignment alignment = LabelAlignment::centredOnControl);
    /// A row of text only: the label starts at x 110.
    void layoutLabelOnly();
    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();

    QWidget* content_ = nullptr;
    TrailingInset trailing_ = TrailingInset::off;
    LabelAlignment alignment_ = LabelAlignment::centredOnControl;
    bool labelOnly_ = false;
};

}
