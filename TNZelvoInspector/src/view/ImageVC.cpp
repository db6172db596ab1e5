/*
 * Edits an image property: a well shows the picture and takes dropped files or site resources, and
 * two buttons choose or clear it. The well knows no model; it reports drops and asks questions
 * through callbacks that the row wires to its current model. A user's change goes to the model
 * first, then updateImage() starts an asynchronous load. Each load carries the generation number
 * it began with, and its picture is shown only while that number is current.
 */
#include "TNZelvoInspector/view/ImageVC.h"

#include "Bindings.h"
#include "TNZelvoInspector/ImageContextModel.h"
#include "TNZelvoInspector/view/InspectorLabel.h"
#include "TNZelvoInspector/view/RowEnvironment.h"

#include <Platform/MainExecutor.h>
#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoExtensions/PasteboardTypes.h>
#include <TNZelvoExtensions/TNResource.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/OpenPanel.h>
#include <TNZelvoExtensionsUI/PublishedObserver.h>
#include <TNZelvoExtensionsUI/SymbolIcons.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace TNZelvoInspector {

namespace {

constexpr int wellSide = 80;

/// Loads one picture: the model's request runs where it starts itself (the host's hook on the main executor);
/// the answer is shown on the main thread unless the load was cancelled or a newer one started meanwhile.
Platform::Task<void> loadImage(Platform::Task<std::optional<Platform::Image>> request, QPointer<ImageVC> row,
    std::function<void(std::optional<QImage>)> show)
{
    // A load cancelled before it ran never reaches the host.
    if ((co_await Platform::currentStopToken()).stop_requested() || !row)
        co_return;
    // Declared outside the try so that success and failure meet in the code below: after an
    // exception it is still empty, and show() receives no picture.
    std::optional<Platform::Image> picture;
    try {
        picture = co_await std::move(request);
    } catch (...) {
        // A failed load shows no picture.
    }
    // The request may finish on another thread, while the row and show() belong to the main one,
    // so this hop has to come before the checks below. Without an installed executor the code goes
    // on wherever the request ended.
    if (auto main = Platform::installedMainExecutor())
        co_await Platform::resumeOn(*main);
    // Asked again after the wait, because the load may have been cancelled or the row destroyed
    // while the request ran.
    std::stop_token token = co_await Platform::currentStopToken();
    if (token.stop_requested() || !row)
        co_return;
    show(picture && !picture->isEmpty() ? std::optional(TNZelvoExtensionsUI::qImage(*picture)) : std::nullopt);
}

}

// ImageDropView

ImageDropView::ImageDropView(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setFixedSize(wellSide, wellSide);
}

QString ImageDropView::siteResourceFormat()
{
    const auto type = TNZelvoExtensions::PasteboardType::tnSiteResource;
    return QString::fromUtf8(type.data(), qsizetype(type.size()));
}

// Returns the first line that is not blank, trimmed: a blank line, then "  abc ", then "xyz" gives
// "abc". Further ids are ignored. Data in this format with only blank lines gives nothing, and
// dragOperation() then looks at its URLs instead.
std::optional<std::string> ImageDropView::siteResourceId(const QMimeData& data)
{
    if (!data.hasFormat(siteResourceFormat()))
        return std::nullopt;
    const QString text = QString::fromUtf8(data.data(siteResourceFormat()));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString id = line.trimmed();
        if (!id.isEmpty())
            return id.toStdString();
    }
    return std::nullopt;
}

// The one decision behind enter, move and drop. A site resource id takes precedence over URLs in
// the same data. Without an id, all URLs must be local files, so one web link among three files
// refuses the whole drag.
Qt::DropAction ImageDropView::dragOperation(const QMimeData& data, Qt::DropActions actions) const
{
    if (!isEnabled())
        return Qt::IgnoreAction;
    const auto siteResource = siteResourceId(data);
    const QList<QUrl> urls = siteResource ? QList<QUrl>() : data.urls();
    if (!siteResource) {
        // Drops here are files: a link to anything else is refused, whatever the rule.
        if (urls.isEmpty())
            return Qt::IgnoreAction;
        for (const QUrl& url : urls) {
            if (!url.isLocalFile())
                return Qt::IgnoreAction;
        }
    }
    if (!acceptRule.acceptsAll()) {
        if (siteResource) {
            // A resource the host does not know passes; one it knows must suit the rule.
            auto resource = resourceForId ? resourceForId(*siteResource) : nullptr;
            if (resource && !acceptRule.allows(*resource))
                return Qt::IgnoreAction;
        } else {
            // One file that breaks the rule refuses them all, which lets dropEvent() pass on the
            // whole list unfiltered.
            for (const QUrl& url : urls) {
                if (!acceptRule.allows(Platform::URL::fileURL(url.toLocalFile().toStdString())))
                    return Qt::IgnoreAction;
            }
        }
    }
    // Copy is the only action taken, so a source that offers nothing but a move is refused.
    return actions.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

void ImageDropView::setDropTarget(bool target)
{
    if (dropTarget_ == target)
        return;
    dropTarget_ = target;
    update();
}

void ImageDropView::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = dragOperation(*event->mimeData(), event->possibleActions());
    if (action == Qt::IgnoreAction) {
        // Once the enter event is ignored, Qt sends this widget no move or drop events for the
        // drag.
        event->ignore();
        return;
    }
    // The action is set explicitly because the one proposed by the source may be a move.
    event->setDropAction(action);
    event->accept();
    setDropTarget(true);
}

void ImageDropView::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = dragOperation(*event->mimeData(), event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void ImageDropView::dragLeaveEvent(QDragLeaveEvent*) { setDropTarget(false); }

void ImageDropView::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here, on refused
    // drops too.
    setDropTarget(false);
    const QMimeData& data = *event->mimeData();
    // The drop takes what the entry check approves, checked again on what is dropped.
    const Qt::DropAction action = dragOperation(data, event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
    if (auto id = siteResourceId(data)) {
        if (resourceDropped)
            resourceDropped(*id);
        // Data with an id ends here even if it also carries URLs, in line with the precedence in
        // dragOperation().
        return;
    }
    std::vector<Platform::URL> urls;
    // dragOperation() has already established that these are local files, so each one yields a
    // path.
    for (const QUrl& url : data.urls())
        urls.push_back(Platform::URL::fileURL(url.toLocalFile().toStdString()));
    if (urlsDropped)
        urlsDropped(urls);
}

// Returns null when there is nothing to reveal; contextMenuEvent() then ignores the event, which
// lets a parent widget handle it.
QMenu* ImageDropView::makeMenu()
{
    if (!canRevealResource || !canRevealResource())
        return nullptr;
    auto* menu = new QMenu(this);
    QAction* reveal = menu->addAction(QCoreApplication::translate("ImageDropView", "Reveal Resource"));
    connect(reveal, &QAction::triggered, this, [this] {
        if (revealResource)
            revealResource();
    });
    return menu;
}

QMenu* ImageDropView::shownMenu() const { return shownMenu_; }

void ImageDropView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu();
    if (!menu) {
        event->ignore();
        return;
    }
    // popup() returns at once, so the menu cannot be deleted here. Without this attribute, every
    // menu shown would stay alive as a child of the well until the well itself goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    shownMenu_ = menu;
    menu->popup(event->globalPos());
    event->accept();
}

void ImageDropView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Both changes alter what paintEvent() draws: the picture's opacity, and the fill and outline
    // colours.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

void ImageDropView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void ImageDropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    outline.addRoundedRect(frame, 4, 4);
    const QPalette& colours = palette();
    painter.fillPath(outline, colours.color(QPalette::Base));
    if (!image_.isNull()) {
        const QRectF inner = frame.adjusted(3, 3, -3, -3);
        // The picture is fitted into the inner area with its proportions kept, and small ones are
        // enlarged. The 80 wide well leaves 72 by 72, so a 200 by 100 picture is drawn 72 by 36
        // and a 10 by 10 one fills the area.
        QSizeF size = QSizeF(image_.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(inner.center());
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        painter.drawImage(target, image_);
        // Reset so that the outline of a disabled well is not faded along with the picture.
        painter.setOpacity(1.0);
    }
    QPen pen(dropTarget_ ? colours.color(QPalette::Highlight) : TNZelvoExtensionsUI::tertiaryLabelColor(colours));
    pen.setWidthF(dropTarget_ ? 3 : 1);
    painter.setPen(pen);
    painter.drawPath(outline);
}

// ImageVC

ImageVC::ImageVC(QWidget* parent)
    : InspectorItemVC(parent)
    , well_(new ImageDropView)
    , choose_(new QToolButton)
    , clear_(new QToolButton)
    , bindings_(std::make_unique<Bindings>())
{
    auto* content = new QWidget(this);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 4, 0, 0);
    line->setSpacing(6);
    line->addWidget(well_, 0, Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    choose_->setText(QCoreApplication::translate("ImageVC", "Choose\u2026"));
    clear_->setText(QCoreApplication::translate("ImageVC", "Clear"));
    for (auto* button : { choose_, clear_ }) {
        button->setAutoRaise(false);
        button->setFixedHeight(20);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    line->addLayout(buttons);
    line->addStretch(1);
    layoutLabelAndContent(content, TrailingInset::off, LabelAlignment::top);

    connect(choose_, &QToolButton::clicked, this, [this] { chooseImage(); });
    connect(clear_, &QToolButton::clicked, this, [this] { clearImage(); });

    // The well's callbacks hold the row weakly and look up the model on each call. They therefore
    // serve whichever model configure() set last and do nothing once the row is gone.
    QPointer<ImageVC> self(this);
    well_->resourceDropped = [self](const std::string& id) {
        if (!self || !self->model)
            return;
        self->model->setResourceId(id);
        self->updateImage();
    };
    well_->urlsDropped = [self](const std::vector<Platform::URL>& urls) {
        if (!self || !self->model)
            return;
        self->model->acceptURLs(urls);
        self->updateImage();
    };
    well_->canRevealResource = [self] {
        if (!self || !self->model)
            return false;
        auto id = self->model->resourceId();
        // A missing id and an empty one both mean there is nothing to reveal.
        return id && !id->empty();
    };
    well_->revealResource = [self] {
        if (!self || !self->model)
            return;
        auto id = self->model->resourceId();
        if (id && !id->empty() && self->model->callbacks.revealResource)
            self->model->callbacks.revealResource(*id);
    };
}

ImageVC::~ImageVC() { prepareForReuse(); }

// Cancelling is only a request, and a load may already be past its last check. Raising the
// generation also makes the late picture of such a load count as outdated.
void ImageVC::prepareForReuse()
{
    if (imageTask_)
        imageTask_->cancel();
    imageTask_.reset();
    ++loadGeneration_;
}

// The model must not be null, as it is used without a check.
void ImageVC::configure(const std::shared_ptr<ImageContextModel>& newModel, RowEnvironment&)
{
    // The old load and bindings end before the model is replaced. Their callbacks read the row's
    // model, so they would otherwise act on the new one in response to the old.
    prepareForReuse();
    bindings_->clear();
    model = newModel;
    const std::string title = model->title();
    bindLabel(title, model);
    bindLabelHandlers(nullptr, model->overrideHandler);
    label->labelWasClicked = nullptr;
    label->globalOverrideWasClicked = nullptr;
    bindRowView(nullptr, model->overrideHandler);
    setPaddings(model->topPadding, model->bottomPadding);

    // Takes the previous model's picture down at once, since the new one arrives only when its
    // load ends.
    setImage(std::nullopt);
    auto kind = model->property->resource();
    well_->acceptRule = kind ? kind->acceptRule() : TNZelvoExtensions::ResourceAcceptRule();
    well_->resourceForId = model->callbacks.resourceForId;
    // Run once directly for the initial state and then again for each change the model reports.
    auto enable = [this] {
        if (!model)
            return;
        const bool enabled = model->enabled();
        well_->setEnabled(enabled);
        choose_->setEnabled(enabled);
        clear_->setEnabled(enabled);
    };
    enable();
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->enabledChanged.eraseToAnyPublisher(), [enable](Platform::Void) { enable(); }));
    updateImage();
    bindings_->add(TNZelvoExtensionsUI::observe(*this, model->resourceChangedPublisher.eraseToAnyPublisher(), [this](Platform::Void) {
        updateImage();
    }));
    relayout();
    // Has to follow relayout(), because it measures where the well ended up.
    placeLabel();
}

void ImageVC::updateImage()
{
    if (!model)
        return;
    prepareForReuse();
    // Read after prepareForReuse() has raised it. If this load gets 5 and another update makes the
    // number 6, the answer of load 5 is dropped.
    const std::uint64_t generation = loadGeneration_;
    QPointer<ImageVC> self(this);
    auto show = [self, generation](std::optional<QImage> picture) {
        if (self && self->loadGeneration_ == generation)
            self->setImage(std::move(picture));
    };
    Platform::Task<void> load = loadImage(model->getImage(model->resourceId()), self, std::move(show));
    if (auto main = Platform::installedMainExecutor())
        imageTask_.emplace(Platform::spawn(std::move(load), *main));
    else
        imageTask_.emplace(Platform::spawn(std::move(load)));
}

// An absent picture reaches the well as a null image, for which paintEvent() draws just the frame.
void ImageVC::setImage(std::optional<QImage> image)
{
    image_ = std::move(image);
    well_->setImage(image_ ? *image_ : QImage());
}

std::vector<std::string> ImageVC::openPanelTypes(const TNZelvoExtensions::ResourceAcceptRule& rule)
{
    if (rule.acceptsAll())
        return { "image/*", "video/*", "video/mp4" };
    std::vector<std::string> types;
    auto add = [&](std::string type) {
        if (std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(std::move(type));
    };
    for (const auto& type : rule.allowedContentTypes()) {
        if (auto mime = type.preferredMIMEType())
            add(*mime);
        else if (type.conforms(Platform::UTType::image()))
            add("image/*");
        else if (type.conforms(Platform::UTType::movie()))
            add("video/*");
        else if (type.conforms(Platform::UTType::audio()))
            add("audio/*");
        else if (type.conforms(Platform::UTType::font()))
            add("font/*");
        else if (type.conforms(Platform::UTType::text()))
            add("text/*");
    }
    return types;
}

// Returns null without a model. The answer comes through the callback, by which time the row may
// be gone, so it is checked again there. A result that is not a URL changes nothing.
QFileDialog* ImageVC::chooseImage()
{
    if (!model)
        return nullptr;
    auto kind = model->property->resource();
    const auto types = openPanelTypes(kind ? kind->acceptRule() : TNZelvoExtensions::ResourceAcceptRule());
    QPointer<ImageVC> self(this);
    return TNZelvoExtensionsUI::openFile(this, types, [self](const TNZelvoExtensionsUI::OpenFileResult& result) {
        auto url = std::get_if<Platform::URL>(&result);
        if (!url || !self || !self->model)
            return;
        self->model->acceptImage(*url);
        self->updateImage();
    });
}

void ImageVC::clearImage()
{
    if (!model)
        return;
    model->setResourceId("");
    // If the model also signals the change, this runs twice, and the second run cancels the first
    // load.
    updateImage();
}

void ImageVC::resizeEvent(QResizeEvent* event)
{
    InspectorItemVC::resizeEvent(event);
    placeLabel();
}

void ImageVC::placeLabel()
{
    // The label's top lines up 5 below the well's top.
    const int wellTop = well_->mapTo(this, QPoint(0, 0)).y();
    // The well sits inside a content widget, so its top is mapped to the row before the label, a
    // child of the row, is aligned with it. A well top of 4 puts the label at y = 9; its x is left
    // alone.
    label->move(label->x(), wellTop + 5);
}

}
