/*
 * Provides the base of an inspector row and a variant that places a label beside a content widget.
 * The base tints its background while a global override is active and passes hover changes to the
 * responsive handler. The variant does its own geometry in placeChildren, which runs again after
 * every resize and after each setter that affects placement. Handlers are bound separately for the
 * row and for its label.
 */
#include "TNZelvoInspector/view/ItemView.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"
#include "TNZelvoInspector/view/InspectorLabel.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/PublishedObserver.h>

#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace TNZelvoInspector {

ItemView::ItemView(QWidget* parent)
    : QWidget(parent)
{
}

ItemView::~ItemView() = default;

void ItemView::bindOverrideHandler()
{
    delete overrideObservation_;
    // Cleared so that a row without a handler does not delete the same observation again on the
    // next bind.
    overrideObservation_ = nullptr;
    if (overrideHandler) {
        overrideObservation_ = TNZelvoExtensionsUI::observe(*this, overrideHandler->overrideChanged.eraseToAnyPublisher(),
            [this](bool overridden) { setMode(overridden ? Mode::globalOverride : Mode::normal); });
    }
    // Sets the mode from the present state at once, so the tint is right before any change is
    // reported. A missing handler means normal, which clears the tint of a reused row.
    setMode(overrideHandler && overrideHandler->isOverridden() ? Mode::globalOverride : Mode::normal);
}

void ItemView::setMode(Mode mode)
{
    mode_ = mode;
    update();
}

void ItemView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (responsiveHandler && responsiveHandler->updateHoverState)
        responsiveHandler->updateHoverState(true);
}

void ItemView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (responsiveHandler && responsiveHandler->updateHoverState)
        responsiveHandler->updateHoverState(false);
}

void ItemView::paintEvent(QPaintEvent*)
{
    if (mode_ != Mode::globalOverride)
        return;
    QPainter painter(this);
    QColor tint = TNZelvoExtensionsUI::accentColor(palette());
    // A faint wash of 6 percent, so the row's background still shows through.
    tint.setAlphaF(0.06);
    painter.fillRect(rect(), tint);
}

InspectorItemVC::InspectorItemVC(QWidget* parent)
    : ItemView(parent)
    , label(new InspectorLabel(this))
{
}

// Calling this after layoutLabelOnly switches the row back to the two-column form.
void InspectorItemVC::layoutLabelAndContent(QWidget* content, TrailingInset trailing, LabelAlignment alignment)
{
    content_ = content;
    if (content_ && content_->parentWidget() != this)
        content_->setParent(this);
    trailing_ = trailing;
    alignment_ = alignment;
    labelOnly_ = false;
    placeChildren();
}

void InspectorItemVC::layoutLabelOnly()
{
    labelOnly_ = true;
    placeChildren();
}

void InspectorItemVC::resizeEvent(QResizeEvent* event)
{
    ItemView::resizeEvent(event);
    placeChildren();
}

void InspectorItemVC::bindLabel(const std::string& title, const std::shared_ptr<ItemContextModel>& model)
{
    // The model must be set before bindItemModel reads it, and the appearance is refreshed last
    // because binding alone does not compute it.
    label->setText(QString::fromStdString(title));
    label->itemModel = model;
    label->bindItemModel();
    label->updateModifiedAppearance();
}

void InspectorItemVC::bindLabelHandlers(std::shared_ptr<ResponsivePropertyHandler> responsive, std::shared_ptr<GlobalOverrideHandler> override)
{
    label->responsiveHandler = std::move(responsive);
    // Gives the label its starting value, as the observation only updates it later. Without a
    // handler it becomes false, so nothing remains from an earlier binding.
    label->hasResponsiveValue = label->responsiveHandler && label->responsiveHandler->hasResponsiveValue();
    label->bindResponsiveHandler();
    label->overrideHandler = std::move(override);
    label->bindOverrideHandler();
}

// Binds the row's own tint and hover; bindLabelHandlers does the same for the label, and neither
// calls the other.
void InspectorItemVC::bindRowView(std::shared_ptr<ResponsivePropertyHandler> responsive, std::shared_ptr<GlobalOverrideHandler> override)
{
    responsiveHandler = std::move(responsive);
    overrideHandler = std::move(override);
    bindOverrideHandler();
}

void InspectorItemVC::setPaddings(double top, double bottom)
{
    topPadding_ = top;
    bottomPadding_ = bottom;
    placeChildren();
}

void InspectorItemVC::centreLabelOn(QWidget* anchor)
{
    anchor_ = anchor;
    placeChildren();
}

int InspectorItemVC::contentWidthFor(int rowWidth) const
{
    // If contentX were 100 and the inset 10, a row of 300 would give 190. A row narrower than the
    // margins gives 0, not a negative width.
    return std::max(0, rowWidth - contentX - (trailing_ == TrailingInset::on ? trailingInset : 0));
}

// Places label and content by hand within the band between the paddings. The content goes first,
// because the label may be aligned to something inside it.
void InspectorItemVC::placeChildren()
{
    const int labelH = int(labelHeight);
    const int top = int(topPadding_);
    // A height of 40 with paddings of 4 and 6 leaves a band of 30. It never falls below 1, even
    // while the row is still smaller than its paddings.
    const int bandHeight = std::max(1, height() - top - int(bottomPadding_));
    if (labelOnly_) {
        label->setGeometry(contentX, top, std::max(0, width() - contentX), std::max(labelH, bandHeight));
        return;
    }
    const int contentWidth = contentWidthFor(width());
    int controlHeight = labelH;
    if (content_) {
        // A widget without a layout may report a size hint of -1, hence the lower bound.
        controlHeight = std::max(1, content_->sizeHint().height());
        // The content fills the band but is not squeezed below its preferred height, so it can
        // reach past the band in a short row.
        content_->setGeometry(contentX, top, contentWidth, std::max(controlHeight, bandHeight));
        if (content_->layout())
            content_->layout()->activate();
    }
    int labelY = top;
    // The anchor must lie inside the content, since its position is only meaningful once the
    // layouts between the two have run.
    if (anchor_ && content_ && content_->isAncestorOf(anchor_)) {
        // The anchor's own layouts run later on their own: run them now, outermost first.
        std::vector<QWidget*> chain;
        // Collected from the inside out and run in reverse, because each layout needs the size its
        // parent's layout has just given it.
        for (QWidget* widget = anchor_->parentWidget(); widget && widget != content_; widget = widget->parentWidget())
            chain.push_back(widget);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->layout())
                (*it)->layout()->activate();
        }
        // Centres the label on the anchor's middle line: an anchor 20 high at y 12 has its middle
        // at 22, so a label 16 high starts at 14.
        labelY = anchor_->mapTo(this, QPoint(0, anchor_->height() / 2)).y() - labelH / 2;
    } else if (alignment_ != LabelAlignment::top) {
        // Centres on the smaller of control and band. With a control of 30, a band of 50 and a
        // label of 16, it sits 7 below the top.
        labelY = top + std::max(0, (std::min(controlHeight, bandHeight) - labelH) / 2);
    }
    // Leaves labelX free on both sides, so the label ends before the content column starts.
    label->setGeometry(labelX, labelY, contentX - 2 * labelX, labelH);
}

}
