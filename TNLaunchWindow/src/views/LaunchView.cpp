/*
 * Builds the launch window's content: the game on the left with version and links laid over it, a
 * thin divider, and one panel on the right. The game's state picks that panel: stateChanged drops
 * the old one, builds either the recent projects or the game's info, and has layoutPanes place it.
 * The project list rebuilds itself whenever the model delivers documents. Rows and buttons pass
 * their clicks to callbacks on the model, which are checked first because they may be unset.
 */
#include "views/LaunchView.h"

#include "TNLaunchWindow/DocumentActions.h"
#include "TNLaunchWindow/LaunchRules.h"
#include "views/Links.h"
#include "views/Resources.h"

#include <QZDroplex/BouncyView.h>
#include <QZDroplex/Droplex.h>
#include <QZDroplex/DroplexInfo.h>
#include <QZDroplex/DroplexModel.h>
#include <TNZelvoExtensionsUI/ViewModifiers.h>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace TNLaunchWindow {

namespace {

QFont captionFont(QFont font)
{
    font.setPointSizeF(9);
    return font;
}

QFont title3Font(QFont font)
{
    font.setPointSizeF(15);
    return font;
}

}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    // The layout may give the label any width, so a long path cannot widen its row; the text is
    // shortened to that width at each paint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text_, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(text_), fontMetrics().height() };
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Zero width lets the label shrink fully, while the height still holds one line.
    return { 0, fontMetrics().height() };
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

RecentProjectRow::RecentProjectRow(std::shared_ptr<RecentDocument> document, std::shared_ptr<TNLaunchModel> model, QWidget* parent)
    : QWidget(parent)
    , document_(std::move(document))
    , model_(std::move(model))
    , name_(new QLabel(this))
    , path_(new ElidedLabel(QString::fromStdString(document_->url.path()), this))
    , reveal_(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(3);
    auto* icon = new QLabel(this);
    icon->setFixedSize(32, 32);
    icon->setPixmap(documentIcon(devicePixelRatioF()));
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // Names and paths are the user's file names: plain text, never markup.
    name_->setTextFormat(Qt::PlainText);
    name_->setText(QString::fromStdString(document_->name));
    texts->addWidget(name_);
    auto* pathLine = new QHBoxLayout;
    path_->setFont(captionFont(font()));
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, secondaryColor(palette()));
    path_->setPalette(secondary);
    // The stretch gives the path all the width that the reveal button leaves.
    pathLine->addWidget(path_, 1);
    // The cast holds because the initializer list creates reveal_ as a QToolButton.
    auto* button = static_cast<QToolButton*>(reveal_);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    button->setIcon(QIcon(tintedPicture(QStringLiteral("symbols/arrow.forward.circle.svg"), QSizeF(11, 11),
        palette().color(QPalette::WindowText), devicePixelRatioF())));
    button->setIconSize(QSize(11, 11));
    button->setFixedSize(11, 11);
    connect(reveal_, &QAbstractButton::clicked, this, [this] { showInFinder(document_->url); });
    pathLine->addWidget(reveal_);
    texts->addLayout(pathLine);
    row->addLayout(texts, 1);
    TNZelvoExtensionsUI::clickPulseModifier(*this);
}

void RecentProjectRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a double click with the left button opens the project, and only if the model has a
    // loader set.
    if (event->button() == Qt::LeftButton && model_->loadProjectAtURL)
        model_->loadProjectAtURL(document_->url);
}

RecentProjectsList::RecentProjectsList(std::shared_ptr<TNLaunchModel> model, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    // Subscribed last, since rebuild needs layout_ and model_ in place.
    sub_ = model_->recentDocuments.sink([this](const std::optional<RecentDocuments>& documents) { rebuild(documents); });
}

// Rows from top to bottom, or none while the placeholder shows. The sort uses their y positions,
// so the order holds once the layout has placed them.
std::vector<RecentProjectRow*> RecentProjectsList::rows() const
{
    std::vector<RecentProjectRow*> result;
    if (scroll_)
        for (auto* row : scroll_->widget()->findChildren<RecentProjectRow*>(Qt::FindDirectChildrenOnly))
            result.push_back(row);
    std::sort(result.begin(), result.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return result;
}

void RecentProjectsList::rebuild(const std::optional<RecentDocuments>& documents)
{
    // Whichever of the two views existed is deleted, which also takes it out of the layout.
    // Clearing the pointers keeps rows and the next rebuild from touching a dead widget.
    delete scroll_;
    scroll_ = nullptr;
    delete empty_;
    empty_ = nullptr;
    // An unset list and an empty one look the same to the user.
    if (!documents || documents->empty()) {
        empty_ = new QLabel(localized("No recent documents"), this);
        empty_->setTextFormat(Qt::PlainText);
        empty_->setAlignment(Qt::AlignCenter);
        empty_->setFont(captionFont(font()));
        QPalette secondary = palette();
        secondary.setColor(QPalette::WindowText, secondaryColor(palette()));
        empty_->setPalette(secondary);
        layout_->addWidget(empty_, 1);
        return;
    }
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so with no horizontal bar a long path is elided
    // rather than scrolled.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 0, 10, 0);
    for (const auto& document : *documents)
        column->addWidget(new RecentProjectRow(document, model_, content));
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    column->addStretch();
    // The scroll area now owns the content, so deleting scroll_ in the next rebuild deletes the
    // rows too.
    scroll_->setWidget(content);
    layout_->addWidget(scroll_, 1);
}

ControlButton::ControlButton(const QString& picture, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , picture_(picture)
{
    setText(title);
    QFont bold = font();
    bold.setPointSizeF(11);
    bold.setBold(true);
    setFont(bold);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize ControlButton::sizeHint() const
{
    // Padding, picture, gap, text and padding: a text 40 wide gives 102. With a font 14 high the
    // picture decides the height, 16 + 10 = 26.
    return { 20 + 16 + 6 + fontMetrics().horizontalAdvance(text()) + 20, std::max(16, fontMetrics().height()) + 10 };
}

void ControlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = secondaryColor(palette());
    // The same sum as in sizeHint without the padding, so the content stays centred when the
    // layout makes the button larger.
    const QSize content(16 + 6 + fontMetrics().horizontalAdvance(text()), std::max(16, fontMetrics().height()));
    QPointF origin((width() - content.width()) / 2.0, (height() - content.height()) / 2.0);
    QPixmap icon = tintedPicture(QStringLiteral("images/") + picture_ + QStringLiteral(".svg"), QSizeF(16, 16),
        isDown() ? palette().color(QPalette::WindowText) : secondary, devicePixelRatioF());
    painter.drawPixmap(origin + QPointF(0, (content.height() - 16) / 2.0), icon);
    painter.setPen(isDown() ? palette().color(QPalette::WindowText) : secondary);
    // The text starts 22 in, after the picture's 16 and the gap of 6.
    painter.drawText(QRectF(origin.x() + 22, origin.y(), content.width() - 22, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
    QColor border = secondary;
    // Scales the alpha that the colour already has, so a translucent secondary colour gets fainter
    // rather than stronger.
    border.setAlphaF(border.alphaF() * 0.5f);
    QPen pen(border, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// Parts are moved into parts_ first, and everything after reads from there, not from the emptied
// parameter.
LaunchView::LaunchView(Parts parts, QWidget* parent)
    : QWidget(parent)
    , parts_(std::move(parts))
    , copied_(CopiedState::make(parts_.clock))
    , left_(new QWidget(this))
    , divider_(new QWidget(this))
    , right_(new QWidget(this))
    , game_(new QZDroplex::Droplex(parts_.droplex, parts_.sounds, left_))
{
    setPalette(darkPalette());
    setAutoFillBackground(false);
    divider_->setAutoFillBackground(true);
    QPalette line = palette();
    line.setColor(QPalette::Window, QColor(255, 255, 255, 40));
    divider_->setPalette(line);
    if (parts_.version) {
        const QString text = *parts_.version;
        // The factory captures the shared state, so each AppVersion it makes works on the same
        // copied_.
        versionBox_ = new QZDroplex::BouncyView(parts_.droplex, [text, copied = copied_](QWidget* parent) -> QWidget* {
            return new AppVersion(text, copied, parent);
        }, Qt::AlignCenter, left_);
    }
    linksBox_ = new QZDroplex::BouncyView(parts_.droplex, [model = parts_.model, droplex = parts_.droplex](QWidget* parent) -> QWidget* {
        return new Links(model, droplex, parent);
    }, Qt::AlignCenter, left_);
    // Subscribed last, because stateChanged builds a panel and lays out the panes made above.
    stateSub_ = parts_.droplex->state.sink([this](QZDroplex::GameState state) { stateChanged(state == QZDroplex::GameState::hidden); });
}

LaunchView::~LaunchView() = default;

Links* LaunchView::links() const
{
    // Null while the box has no content. The cast holds because its factory makes nothing but
    // Links.
    return linksBox_->content() ? static_cast<Links*>(linksBox_->content()) : nullptr;
}

// Builds a new panel at each call and points title_, list_, open_ and newProject_ at its children;
// stateChanged clears them when the panel goes.
QWidget* LaunchView::makeRecents()
{
    auto* panel = new QWidget(right_);
    TNZelvoExtensionsUI::visualEffect(*panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = new QLabel(localized("Recent Projects"), panel);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(title3Font(font()));
    title_->setContentsMargins(8, 8, 8, 8);
    column->addWidget(title_);
    list_ = new RecentProjectsList(parts_.model, panel);
    column->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->addStretch();
    open_ = new ControlButton(QStringLiteral("toolbar-add-page"), QStringLiteral("Open"), panel);
    newProject_ = new ControlButton(QStringLiteral("toolbar-open-projects-window"), QStringLiteral("New Project"), panel);
    connect(open_, &QAbstractButton::clicked, this, [model = parts_.model] {
        if (model->openOtherProject)
            model->openOtherProject();
    });
    connect(newProject_, &QAbstractButton::clicked, this, [model = parts_.model] {
        // No URL asks for a new project, where a row passes its document's URL to the same
        // callback.
        if (model->loadProjectAtURL)
            model->loadProjectAtURL(std::nullopt);
    });
    buttons->addWidget(open_);
    buttons->addWidget(newProject_);
    buttons->addStretch();
    column->addLayout(buttons);
    return panel;
}

void LaunchView::stateChanged(bool hidden)
{
    // hidden_ is unset until the first delivery, which therefore gets through. Later a change
    // between two states that both show the game returns here and leaves the info panel as it is.
    if (hidden_ == hidden)
        return;
    // Has to be read before hidden_ is assigned, as afterwards it is always set.
    const bool first = !hidden_;
    hidden_ = hidden;
    if (hidden) {
        if (info_) {
            info_->hide();
            // Hidden now but deleted from the event loop, since a signal from a widget inside the
            // panel may have led here.
            info_->deleteLater();
            info_ = nullptr;
        }
        recents_ = makeRecents();
        layoutPanes();
        recents_->show();
    } else {
        if (recents_) {
            recents_->hide();
            recents_->deleteLater();
            recents_ = nullptr;
            // These point into the panel being deleted and would dangle.
            list_ = nullptr;
            title_ = nullptr;
            open_ = newProject_ = nullptr;
        }
        info_ = new QZDroplex::DroplexInfo(parts_.droplex, parts_.defaults, right_);
        // Placed before it is shown, so the panel first appears, and starts its slide, at its real
        // position.
        layoutPanes();
        info_->show();
        // The panel slides in only on a switch; the one the window opens with just appears.
        if (!first)
            TNZelvoExtensionsUI::TrailingSlide::insertion(*info_)->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void LaunchView::layoutPanes()
{
    // Until the first delivery the game counts as hidden. At a width of 760 the panes are 459, 1
    // and 300, or 479, 1 and 280 with the info panel.
    const int rightWidth = hidden_.value_or(true) ? 300 : 280;
    const int leftWidth = width() - rightWidth - 1;
    left_->setGeometry(0, 0, leftWidth, height());
    divider_->setGeometry(leftWidth, 0, 1, height());
    right_->setGeometry(leftWidth + 1, 0, rightWidth, height());
    // All three cover the whole left pane, stacked in the order of their creation: the game
    // lowest, then version and links. Without a version text versionBox_ is null and is skipped.
    for (QWidget* child : { static_cast<QWidget*>(game_), static_cast<QWidget*>(versionBox_), static_cast<QWidget*>(linksBox_) })
        if (child)
            child->setGeometry(left_->rect());
    // At most one of the two panels exists at a time.
    for (QWidget* child : { recents_, static_cast<QWidget*>(info_) })
        if (child)
            child->setGeometry(right_->rect());
}

void LaunchView::resizeEvent(QResizeEvent*)
{
    layoutPanes();
}

void LaunchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Automatic filling is off for this widget, so the background is painted here.
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

}
