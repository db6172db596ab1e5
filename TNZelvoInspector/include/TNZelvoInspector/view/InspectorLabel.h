#pragma once

#include "TNZelvoInspector/LabelStates.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;

namespace TNZelvoInspector {

class ItemContextModel;

/// The host's template pictures by name ("pageLayout-link", "pageLayout-unlink"); a null image when it has none.
using IconProvider = std::function<QImage(const QString& name)>;

/// The title of a property row: its text (right-aligned, elided at the end, centred vertically, bold in the
/// label colour while the property differs from its default), a circular marker for a per-screen value and a
/// square one for a global override. Clicks on the markers switch them; its menu offers "Reset to Default".
class InspectorLabel : public QWidget {
    Q_OBJECT

public:
    explicit InspectorLabel(QWidget* parent = nullptr);
    ~InspectorLabel() override;

    void setText(const QString& text);
    QString text() const { return text_; }

    /// Held weakly: a released model leaves the label regular, secondary and without menu.
    std::weak_ptr<ItemContextModel> itemModel;
    std::shared_ptr<ResponsivePropertyHandler> responsiveHandler;
    std::shared_ptr<GlobalOverrideHandler> overrideHandler;
    /// The label's copy of the responsive handler's flag.
    bool hasResponsiveValue = false;
    std::function<void()> labelWasClicked;
    std::function<void()> globalOverrideWasClicked;
    IconProvider iconProvider;

    void bindItemModel();
    void bindResponsiveHandler();
    void bindOverrideHandler();
    void updateModifiedAppearance();

    ResponsiveMarkerState responsiveState() const;
    OverrideMarkerState overrideState() const;
    /// The room left of the text.
    double leftInset() const { return labelTextInset(responsiveState(), overrideState()); }
    /// Where the text is drawn.
    QRectF textRect() const;
    bool showsModified() const { return modified_; }
    /// The text as drawn: cut at its end to fit the text rectangle.
    QString shownText() const;
    /// The menu a context click opens, or null while the property is not modified.
    std::unique_ptr<QMenu> makeContextMenu();
    /// The click of the label's gesture at x.
    void handleClick(double x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool modelIsModified() const;
    QImage overridePicture(OverrideMarkerState state, const QColor& tint) const;

    QString text_;
    bool modified_ = false;
    QObject* isModifiedObservation_ = nullptr;
    QObject* hasResponsiveValueObservation_ = nullptr;
    QObject* overrideObservation_ = nullptr;
};

}
