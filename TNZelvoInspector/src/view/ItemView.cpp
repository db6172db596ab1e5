#include "TNZelvoInspector/view/ItemView.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"
#include "TNZelvoInspector/view/InspectorLabel.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/PublishedObserver.h>

#include <QPainter>

#include <algorithm>

namespace TNZelvoInspector {

ItemView::ItemView(QWidget* parent)
    : QWidget(parent)
{
}

ItemView::~ItemView() = default;

void ItemView::bindOverrideHandler()
{
    delete overrideObservation_;
    overrideObservation_ = nullptr;
    if (overrideHandler) {
        overrideObservation_ = TNZelvoExtensionsUI::observe(*this, overrideHandler->overrideChanged.eraseToAnyPublisher(),
            [this](bool overridden) { setMode(overridden ? Mode::globalOverride : Mode::normal); });
    }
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
    tint.setAlphaF(0.06);
    painter.fillRect(rect(), tint);
}

InspectorItemVC::InspectorItemVC(QWidget* parent)
    : ItemView(parent)
    , label(new InspectorLabel(this))
{
}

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

void InspectorItemVC::placeChildren()
{
    const int labelH = int(labelHeight);
    if (labelOnly_) {
        label->setGeometry(contentX, 0, std::max(0, width() - contentX), std::max(labelH, height()));
        return;
    }
    const int contentWidth = std::max(0, width() - contentX - (trailing_ == TrailingInset::on ? trailingInset : 0));
    int controlHeight = labelH;
    if (content_) {
        controlHeight = std::max(1, content_->sizeHint().height());
        content_->setGeometry(contentX, 0, contentWidth, std::max(controlHeight, height()));
    }
    const int labelY = alignment_ == LabelAlignment::top ? 0 : std::max(0, (std::min(controlHeight, std::max(height(), 1)) - labelH) / 2);
    label->setGeometry(labelX, labelY, contentX - 2 * labelX, labelH);
}

}
