/*
 * Draws an inspector row's title together with two small markers, one for a responsive value and
 * one for a global override, and turns clicks on them into toggles. Owners assign the model and
 * handler fields first and then call the matching bind method, which swaps the old observation for
 * a new one. Changes arriving through those observations update cached state and schedule a
 * repaint. Painting, hit testing and the context menu derive marker and modified state from the
 * handlers and the model.
 */
#include "TNZelvoInspector/view/InspectorLabel.h"

#include "TNZelvoInspector/ItemContextModel.h"
#include "TNZelvoInspector/ModificationTest.h"
#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/PublishedObserver.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace TNZelvoInspector {

namespace {

// The alpha of 0.6 multiplies with the painter's opacity, so a marker drawn at opacity 0.5 ends up
// at 0.3.
QColor markerGrey()
{
    return QColor::fromRgbF(0.5, 0.5, 0.5, 0.6);
}

// Deletes the observation in the slot before storing the next one, so a slot holds at most one.
// The bind methods pass nullptr first; if they then find nothing to observe, the slot is left null
// instead of pointing at a deleted object.
void replaceObservation(QObject*& slot, QObject* observation)
{
    delete slot;
    slot = observation;
}

}

InspectorLabel::InspectorLabel(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(QApplication::font());
}

InspectorLabel::~InspectorLabel() = default;

void InspectorLabel::setText(const QString& text)
{
    text_ = text;
    update();
}

// Call again after itemModel changes. This only subscribes: the bold font and colour for the
// present state come from a separate updateModifiedAppearance call, as InspectorItemVC::bindLabel
// does.
void InspectorLabel::bindItemModel()
{
    replaceObservation(isModifiedObservation_, nullptr);
    auto model = itemModel.lock();
    if (!model)
        return;
    // The model delivers its modified state on the main executor already.
    isModifiedObservation_ = TNZelvoExtensionsUI::observe(*this, model->isModifiedChanged.eraseToAnyPublisher(), [this](bool) {
        // The delivered flag is ignored; the state is worked out afresh from the two contexts, the
        // same test the context menu uses.
        updateModifiedAppearance();
    });
}

// The observation keeps hasResponsiveValue current from here on; the caller sets its starting
// value before binding.
void InspectorLabel::bindResponsiveHandler()
{
    replaceObservation(hasResponsiveValueObservation_, nullptr);
    if (responsiveHandler) {
        hasResponsiveValueObservation_ = TNZelvoExtensionsUI::observe(*this, responsiveHandler->hasResponsiveValuePublisher(), [this](bool value) {
            hasResponsiveValue = value;
            update();
        });
    }
    update();
}

void InspectorLabel::bindOverrideHandler()
{
    replaceObservation(overrideObservation_, nullptr);
    if (overrideHandler)
        overrideObservation_ = TNZelvoExtensionsUI::observe(*this, overrideHandler->overrideChanged.eraseToAnyPublisher(), [this](bool) { update(); });
    update();
}

bool InspectorLabel::modelIsModified() const
{
    // Locking the weak pointer keeps the model alive for the whole comparison. An expired model,
    // or one lacking either context, counts as not modified.
    auto model = itemModel.lock();
    return model && model->context && model->defaultContext && isPropertyModified(*model->context, *model->defaultContext, *model->property);
}

void InspectorLabel::updateModifiedAppearance()
{
    modified_ = modelIsModified();
    // Starts from the application font, not the label's own, so bold is set or cleared without
    // building on an earlier state. The font change also alters the metrics that textRect and
    // shownText measure with.
    QFont font = QApplication::font();
    font.setBold(modified_);
    setFont(font);
    update();
}

ResponsiveMarkerState InspectorLabel::responsiveState() const
{
    return TNZelvoInspector::responsiveState(responsiveHandler.get(), hasResponsiveValue);
}

OverrideMarkerState InspectorLabel::overrideState() const
{
    return TNZelvoInspector::overrideState(overrideHandler.get());
}

QRectF InspectorLabel::textRect() const
{
    const Platform::Rect bounds { { 0, 0 }, { double(width()), double(height()) } };
    auto rect = centredTextRect(bounds, bounds, fontMetrics().height(), leftInset());
    return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

QString InspectorLabel::shownText() const
{
    // Truncating the width makes the text elide slightly early rather than overflow: a box 80.9
    // wide allows 80 pixels.
    return fontMetrics().elidedText(text_, Qt::ElideRight, int(textRect().width()));
}

// Returns null when there is nothing to reset. The caller owns the menu.
std::unique_ptr<QMenu> InspectorLabel::makeContextMenu()
{
    if (!modelIsModified())
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    // The action holds the model weakly, so an open menu neither keeps it alive nor calls into one
    // that has gone.
    std::weak_ptr<ItemContextModel> weak = itemModel;
    menu->addAction(tr("Reset to Default"), [weak] {
        if (auto model = weak.lock())
            model->resetToDefault();
    });
    return menu;
}

// Maps a horizontal position to an action; x is in the label's own coordinates. The zones depend
// on the override state at the time of the click.
void InspectorLabel::handleClick(double x)
{
    switch (labelClickZone(x, overrideState())) {
    case LabelClick::toggleGlobalOverride:
        // Relies on labelClickZone choosing this zone only when the override state comes from a
        // set handler, since the pointer is used without a test.
        overrideHandler->toggleGlobalOverride();
        update();
        if (globalOverrideWasClicked)
            globalOverrideWasClicked();
        break;
    case LabelClick::toggleResponsiveOverride:
        if (responsiveHandler)
            responsiveHandler->toggleResponsiveOverride();
        // Runs even without a responsive handler, so owners hear of clicks on plain labels too.
        if (labelWasClicked)
            labelWasClicked();
        break;
    case LabelClick::none:
        break;
    }
}

void InspectorLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release, so pressing and then dragging off the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        handleClick(event->position().x());
    QWidget::mouseReleaseEvent(event);
}

void InspectorLabel::contextMenuEvent(QContextMenuEvent* event)
{
    if (auto menu = makeContextMenu())
        menu->exec(event->globalPos());
    // Accepted even when no menu was shown, which keeps the event from propagating to parent
    // widgets.
    event->accept();
}

// Builds the marker in two passes: the shape first, from the icon provider or drawn by hand, then
// the tint over it. Only the alpha of the first pass survives, so the shape's own colour does not
// matter.
QImage InspectorLabel::overridePicture(OverrideMarkerState state, const QColor& tint) const
{
    const int side = int(overrideMarker(state).side);
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the tint pass would colour whatever alpha they held.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QImage shape = iconProvider ? iconProvider(state == OverrideMarkerState::overridden ? "pageLayout-unlink" : "pageLayout-link") : QImage();
    if (!shape.isNull()) {
        painter.drawImage(QRectF(0, 0, side, side), shape);
    } else {
        // A chain link of two rings; the unlink form leaves them apart.
        const double gap = state == OverrideMarkerState::overridden ? side * 0.15 : 0;
        painter.setPen(QPen(Qt::black, std::max(1.0, side / 8.0)));
        painter.setBrush(Qt::NoBrush);
        // With side 20 the joined rings span 1.6 to 11.6 and 8.4 to 18.4, overlapping by 3.2.
        // Overridden, the gap is 3, giving 1.6 to 8.6 and 11.4 to 18.4, which leaves 2.8 between
        // them.
        painter.drawRoundedRect(QRectF(side * 0.08, side * 0.3, side * 0.5 - gap, side * 0.4), side * 0.2, side * 0.2);
        painter.drawRoundedRect(QRectF(side * 0.42 + gap, side * 0.3, side * 0.5 - gap, side * 0.4), side * 0.2, side * 0.2);
    }
    // A template picture takes the colour of its place.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), tint);
    return picture;
}

void InspectorLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const double middle = height() / 2.0;

    auto dot = responsiveMarker(responsiveState());
    if (dot.side > 0) {
        painter.setOpacity(dot.opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot.color == MarkerColor::accent ? TNZelvoExtensionsUI::accentColor(colors) : markerGrey());
        // Marker x is a centre, so half the side is taken off: in a label 20 high, a dot of side 6
        // starts at y 7.
        painter.drawRoundedRect(QRectF(dot.x - dot.side / 2, middle - dot.side / 2, dot.side, dot.side), dot.cornerRadius, dot.cornerRadius);
    }
    // Read once, so the look and the picture are made from the same state.
    const auto square = overrideState();
    auto squareLook = overrideMarker(square);
    if (squareLook.side > 0) {
        painter.setOpacity(squareLook.opacity);
        QColor tint = squareLook.color == MarkerColor::accent ? TNZelvoExtensionsUI::accentColor(colors) : markerGrey();
        painter.drawImage(QPointF(squareLook.x - squareLook.side / 2, middle - squareLook.side / 2), overridePicture(square, tint));
    }

    // The markers may have left a lower opacity on the painter, which would fade the text.
    painter.setOpacity(1);
    painter.setFont(font());
    painter.setPen(modified_ ? TNZelvoExtensionsUI::labelColor(colors) : TNZelvoExtensionsUI::secondaryLabelColor(colors));
    const QRectF rect = textRect();
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, shownText());
}

}
