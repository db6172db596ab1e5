/*
 * Shows the header row of a group, with icon, title and disclosure arrow, and expands or collapses
 * the group on a click. The expanded state lives in the model, and the arrow is set from it again
 * after a toggle. configure() can bind the same widget to another model, so handlers read the
 * current model when they run. Icon and title colours come from the palette, so they are worked
 * out again when it changes.
 */
#include "TNZelvoInspector/view/GroupVC.h"

#include "TNZelvoInspector/GroupContextModel.h"

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/PublishedObserver.h>
#include <TNZelvoExtensionsUI/SymbolIcons.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <map>
#include <utility>

namespace TNZelvoInspector {

GroupVC::GroupVC(QWidget* parent)
    : QWidget(parent)
    , iconView_(new QLabel(this))
    , disclosureButton_(new QToolButton(this))
    , titleLabel_(new QLabel(this))
    , addGroupButton_(new QPushButton(tr("My New Group"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    iconView_->setFixedSize(16, 16);
    disclosureButton_->setAutoRaise(true);
    disclosureButton_->setFixedSize(16, 16);
    QFont bold = titleLabel_->font();
    bold.setBold(true);
    titleLabel_->setFont(bold);
    layout->addWidget(iconView_);
    layout->addWidget(titleLabel_, 1);
    layout->addWidget(addGroupButton_);
    layout->addWidget(disclosureButton_);
    // Stays hidden until configure() asks for developer actions.
    addGroupButton_->hide();
    connect(disclosureButton_, &QToolButton::clicked, this, [this] { toggle(); });
    connect(addGroupButton_, &QPushButton::clicked, this, [this] {
        if (model_)
            model_->devAddGroup("My New Group");
    });
}

GroupVC::~GroupVC() = default;

// A null model leaves the header unbound, and clicks then change nothing.
void GroupVC::configure(const std::shared_ptr<GroupContextModel>& model, const SymbolProvider& symbols, bool developerActions)
{
    // The old observation goes before the model is replaced, so the earlier group can no longer
    // recolour this title.
    delete titleColorObservation_;
    titleColorObservation_ = nullptr;
    model_ = model;
    if (!model_)
        return;
    titleLabel_->setText(QString::fromStdString(model_->title()));
    // Must be stored before updateIcon(), which draws through it.
    symbols_ = symbols;
    updateIcon();
    addGroupButton_->setVisible(developerActions);
    showExpanded();
    titleColorObservation_ = TNZelvoExtensionsUI::observe(*this, model_->titleColorChanged.eraseToAnyPublisher(), [this](Platform::Void) {
        updateTitleColor();
    });
    updateTitleColor();
}

// The pictures are shared by all callers and keyed by name and tint, so a palette change adds
// entries under the new colour instead of replacing old ones. A symbol that cannot be found is
// kept as a null image, which spares a second lookup.
QImage GroupVC::systemSymbol(const QString& name, const QColor& tint)
{
    // Symbols are read from their files on every call: headers keep what they drew (main thread only).
    static std::map<std::pair<QString, QRgb>, QImage> drawn;
    const auto key = std::make_pair(name, tint.rgba());
    if (auto found = drawn.find(key); found != drawn.end())
        return found->second;
    auto picture = TNZelvoExtensions::SymbolImages::systemSymbol(name.toStdString());
    QImage image = picture ? TNZelvoExtensionsUI::pixmap(*picture, QSize(32, 32), tint).toImage() : QImage();
    drawn.emplace(key, image);
    return image;
}

void GroupVC::updateIcon()
{
    QImage icon = symbols_ && model_ ? symbols_(QString::fromStdString(model_->icon()), TNZelvoExtensionsUI::secondaryLabelColor(palette())) : QImage();
    // A missing provider, model or symbol clears the label, so a reused header does not keep the
    // previous group's icon.
    iconView_->setPixmap(icon.isNull() ? QPixmap() : QPixmap::fromImage(icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void GroupVC::updateTitleColor()
{
    // Work is skipped while the header is hidden; showEvent() calls this again, so a role that
    // changed meanwhile is still picked up.
    if (!isVisible())
        return;
    // The secondary colour is the starting value and also serves a header without a model.
    QColor color = TNZelvoExtensionsUI::secondaryLabelColor(palette());
    if (model_) {
        switch (model_->titleColor()) {
        case LabelColorRole::accent:
            color = TNZelvoExtensionsUI::accentColor(palette());
            break;
        case LabelColorRole::text:
            color = TNZelvoExtensionsUI::labelColor(palette());
            break;
        case LabelColorRole::secondary:
            break;
        }
    }
    QPalette colors = titleLabel_->palette();
    colors.setColor(QPalette::WindowText, color);
    titleLabel_->setPalette(colors);
}

QColor GroupVC::tint() const
{
    // The tint is nearly transparent, so it slightly darkens a light background or lightens a dark
    // one, whatever lies behind.
    QColor tint = TNZelvoExtensionsUI::isDark(palette()) ? QColor(Qt::white) : QColor(Qt::black);
    tint.setAlphaF(0.05f);
    return tint;
}

void GroupVC::toggle()
{
    if (!model_)
        return;
    model_->setExpanded(!model_->expanded());
    showExpanded();
}

void GroupVC::showExpanded()
{
    disclosureButton_->setArrowType(model_ && model_->expanded() ? Qt::DownArrow : Qt::RightArrow);
}

void GroupVC::mousePressEvent(QMouseEvent* event)
{
    // Ctrl+click belongs to the list's menu.
    if (event->modifiers() & Qt::ControlModifier) {
        event->ignore();
        return;
    }
    // The whole header acts as a toggle. The disclosure button handles its own left clicks, so one
    // click does not toggle twice.
    if (event->button() == Qt::LeftButton) {
        toggle();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void GroupVC::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), tint());
}

void GroupVC::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        update();
        // The icon was drawn with a colour of the old palette, so a repaint alone would show it
        // unchanged.
        updateIcon();
        updateTitleColor();
    }
}

void GroupVC::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTitleColor();
}

void GroupVC::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showExpanded();
}

}
