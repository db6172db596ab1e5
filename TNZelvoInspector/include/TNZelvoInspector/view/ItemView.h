#pragma once

#include "TNZelvoInspector/Forward.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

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

    // The binding steps every row kind runs when it is given a model.

    /// The label's title, and its modified look following `model` (held weakly by the label).
    void bindLabel(const std::string& title, const std::shared_ptr<ItemContextModel>& model);
    /// The label's markers follow the handlers (none clears them).
    void bindLabelHandlers(std::shared_ptr<ResponsivePropertyHandler> responsive, std::shared_ptr<GlobalOverrideHandler> override);
    /// The row's hover reports and override tint follow the handlers (none clears them).
    void bindRowView(std::shared_ptr<ResponsivePropertyHandler> responsive, std::shared_ptr<GlobalOverrideHandler> override);
    /// The content sits between the paddings.
    void setPaddings(double top, double bottom);
    double topPadding() const { return topPadding_; }
    double bottomPadding() const { return bottomPadding_; }
    /// Centres the label on `anchor` (a widget inside the content) instead of the content's first line; null
    /// returns to the default. One anchor at a time.
    void centreLabelOn(QWidget* anchor);
    QWidget* labelAnchor() const { return anchor_; }
    /// Places label and content again (after the content's own layout changed).
    void relayout() { placeChildren(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    /// The content's width in a row this wide: to the row's end, or 16 before it.
    virtual int contentWidthFor(int rowWidth) const;

private:
    void placeChildren();

    QWidget* content_ = nullptr;
    QPointer<QWidget> anchor_;
    double topPadding_ = 0;
    double bottomPadding_ = 0;
    TrailingInset trailing_ = TrailingInset::off;
    LabelAlignment alignment_ = LabelAlignment::centredOnControl;
    bool labelOnly_ = false;
};

}
