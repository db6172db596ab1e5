/*
 * Shows one marketplace tile with picture, title, developer and info button, and zooms it while
 * the mouse is over it. The widget is larger than the visible tile by a margin on each side, which
 * leaves room for the shadow and the zoom; painting, hit area and button placement derive from
 * frame(). setProject() readies the widget for a project, and requestPicture() follows both
 * project and width. Mouse events arrive through an event filter on a child that covers just the
 * visible tile.
 */
#include "TNMarketplace/views/MarketplaceItemView.h"

#include "TNMarketplace/MarketplaceLayout.h"

#include <TNZelvoExtensions/SFIcons.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoExtensionsUI/SymbolIcons.h>
#include <TNZelvoExtensionsUI/ViewModifiers.h>

#include <Platform/Image.h>
#include <Platform/URL.h>

#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QUrl>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <map>

namespace TNMarketplace {

namespace {

constexpr int labelTopBottom = 10;
constexpr int labelLeadingTrailing = 15;
constexpr int lineSpacing = 5;
constexpr int infoPadding = 10;
constexpr int infoIconSize = 16;
constexpr double shadowOpacity = 0.33;

QFont headlineFont(const QFont& base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

// The text comes from marketplace data, and the desktop would pass other schemes to whatever
// program handles them, so only http and https with a host get through. Qt parses the address
// again in strict mode and may still refuse it.
std::optional<QUrl> webPage(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto url = Platform::URL::parse(*text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || !url->host() || url->host()->empty())
        return std::nullopt;
    QUrl page(QString::fromStdString(url->absoluteString()), QUrl::StrictMode);
    if (!page.isValid())
        return std::nullopt;
    return page;
}

// A soft shadow: the rounded shape in black at the shadow's opacity, blurred by three box passes (close to a
// Gaussian) over `radius` points.
QImage shadowImage(QSize tile, double cornerRadius, double radius)
{
    // Room for the blur to fade out: a radius of 3 gives a pad of 6 and a box of 2, and three
    // passes of 2 pixels reach just 6. A radius of 5 gives a pad of 10 and a reach of 9.
    const int pad = int(std::ceil(radius * 2));
    QImage image(tile + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, shadowOpacity));
        painter.drawRoundedRect(QRectF(pad, pad, tile.width(), tile.height()), cornerRadius, cornerRadius);
    }
    const int box = std::max(1, int(std::lround(radius / 2)));
    const int width = image.width(), height = image.height();
    std::vector<int> line(std::max(width, height));
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? height : width, length = horizontal ? width : height;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i] : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
            };
            // Copied first, because the pass writes its results into the same pixels it averages.
            // Alpha is enough, since the shape is black throughout.
            for (int i = 0; i < length; ++i)
                line[i] = qAlpha(at(i));
            // A running sum over 2 * box + 1 pixels, with those beyond the edge counted as 0. With
            // a box of 2 it starts over pixels -2 to 2; the step to pixel 1 drops -2 and adds 3,
            // so the cost does not grow with the radius.
            int sum = 0;
            for (int i = -box; i <= box; ++i)
                sum += (i >= 0 && i < length) ? line[i] : 0;
            for (int i = 0; i < length; ++i) {
                at(i) = qRgba(0, 0, 0, sum / (2 * box + 1));
                int out = i - box, in = i + box + 1;
                sum -= (out >= 0) ? line[out] : 0;
                sum += (in < length) ? line[in] : 0;
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    return image;
}

}

MarketplaceItemView::MarketplaceItemView(std::shared_ptr<MarketplacePictures> pictures, QWidget* parent)
    : QWidget(parent)
    , pictures_(std::move(pictures))
    , hitArea_(new QWidget(this))
    , info_(new QToolButton(hitArea_))
    , hoverAnimation_(new QVariantAnimation(this))
{
    // The hit area leaves out the margin, so the mouse over the shadow does not count as hovering.
    // The info button is its child, so moving onto the button does not end the hover.
    hitArea_->setObjectName("tileHitArea");
    hitArea_->installEventFilter(this);
    TNZelvoExtensionsUI::Cursor {}.apply(*hitArea_);

    info_->setObjectName("infoButton");
    info_->setAutoRaise(true);
    info_->setFocusPolicy(Qt::NoFocus);
    info_->setIconSize(QSize(infoIconSize, infoIconSize));
    // 16 + 2 * 10 makes a square of 36, which gives the small icon a larger area to click.
    info_->setFixedSize(infoIconSize + 2 * infoPadding, infoIconSize + 2 * infoPadding);
    info_->setStyleSheet("QToolButton { border: none; background: transparent; }");
    info_->hide();
    connect(info_, &QToolButton::clicked, this, [this] { openInfoPage(); });

    hoverAnimation_->setDuration(hoverDurationMs);
    hoverAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
}

MarketplaceItemView::~MarketplaceItemView() = default;

// Hover and press state are reset at once, without an animation, so nothing of the previous
// project's state carries over.
void MarketplaceItemView::setProject(const Marketplace::Addon& project)
{
    project_ = project;
    hoverAnimation_->stop();
    hovering_ = false;
    pressed_ = false;
    progress_ = 0;
    TilePictureSource source = TilePictureSource::of(project_);
    // An unchanged source keeps its picture, so setting the same project again does not flash
    // grey. For a new one, the zeroed size makes requestPicture() ask even at the same width, and
    // the cancel keeps the old project's picture from arriving late.
    if (!(source == source_)) {
        source_ = std::move(source);
        picture_ = QImage();
        requestedSize_ = 0;
        pictureLoad_.cancel();
    }
    requestPicture();
    // The button shows for any marketplace text; only a web page opens (openInfoPage).
    info_->setVisible(project_.links && project_.links->marketplace);
    if (info_->isVisibleTo(this))
        updateInfoIcon();
    // resizeEvent() does not use its argument, so null serves to place the children.
    resizeEvent(nullptr);
    update();
}

// Takes the visible tile in the parent's coordinates, while frame() gives it in the widget's own.
// With a margin of 10, a tile at (100, 50) of 220 by 200 gets the geometry (90, 40) of 240 by 220,
// and frame() then returns (10, 10) of 220 by 200.
void MarketplaceItemView::setFrame(const QRect& frame)
{
    setGeometry(frame.adjusted(-margin, -margin, margin, margin));
}

QRect MarketplaceItemView::frame() const
{
    return rect().adjusted(margin, margin, -margin, -margin);
}

// Must agree with textRect() and paintEvent(), or the text is cut off or leaves a gap. Line
// heights of 18 and 17 add 2 * 10 + 18 + 5 + 17 = 60 to the picture's height.
int MarketplaceItemView::heightForWidth(int width, const QFont& font)
{
    const int picture = int(std::lround(width / MarketplaceMeasures::pictureAspectRatio));
    return picture + 2 * labelTopBottom + QFontMetrics(headlineFont(font)).height() + lineSpacing + QFontMetrics(font).height();
}

QToolButton* MarketplaceItemView::infoButton() const
{
    // isVisibleTo() also answers for a tile whose window is not shown yet, where isVisible() would
    // be false.
    return info_->isVisibleTo(const_cast<MarketplaceItemView*>(this)) ? info_ : nullptr;
}

QRect MarketplaceItemView::pictureRect() const
{
    QRect tile = frame();
    return QRect(tile.x(), tile.y(), tile.width(), int(std::lround(tile.width() / MarketplaceMeasures::pictureAspectRatio)));
}

QRect MarketplaceItemView::textRect() const
{
    QRect tile = frame();
    // QRect::bottom() is the last row inside, hence the + 1. For a tile of height 200 at y 0 with
    // a picture of 120, the label starts at 120 and is 199 - 119 = 80 high.
    QRect label(tile.x(), pictureRect().bottom() + 1, tile.width(), tile.bottom() - pictureRect().bottom());
    label.adjust(labelLeadingTrailing, labelTopBottom, -labelLeadingTrailing, -labelTopBottom);
    // Ends the text where the button begins: in a tile of width W the right edge moves from W - 15
    // by 26 to W - 41, which is also the button's left edge in resizeEvent().
    if (info_->isVisibleTo(const_cast<MarketplaceItemView*>(this)))
        label.setRight(label.right() - info_->width() + infoPadding);
    return label;
}

QString MarketplaceItemView::shownTitle() const
{
    return QFontMetrics(headlineFont(font())).elidedText(QString::fromStdString(project_.title), Qt::ElideRight, textRect().width());
}

QString MarketplaceItemView::shownSecondLine() const
{
    return QFontMetrics(font()).elidedText(QString::fromStdString(project_.developer), Qt::ElideRight, textRect().width());
}

int MarketplaceItemView::picturePixelSize() const
{
    // Rounded up to steps of 32 pixels, so that small changes of the window's width decode nothing anew.
    const int pixels = int(std::ceil(frame().width() * devicePixelRatioF()));
    // A tile 250 wide at a ratio of 1.5 needs 375 pixels and asks for 384. A widget without width
    // gives 0, which requestPicture() takes as nothing to ask for yet.
    return pixels <= 0 ? 0 : (pixels + 31) / 32 * 32;
}

void MarketplaceItemView::requestPicture()
{
    const int size = picturePixelSize();
    if (size == 0 || size == requestedSize_ || source_.isEmpty())
        return;
    // Noted before the answer arrives, so further calls at the same size do not start the load
    // again.
    requestedSize_ = size;
    // A known picture is set at once, since load() would deliver even a cached one through the
    // main executor and show grey until then. A known empty one becomes a null image, which paints
    // as grey.
    if (auto known = pictures_->cached(source_, size)) {
        pictureLoad_.cancel();
        picture_ = known->isEmpty() ? QImage() : TNZelvoExtensionsUI::qImage(*known);
        update();
        return;
    }
    // The picture shown so far (a smaller size) stays until the new one arrives.
    pictureLoad_ = pictures_->load(source_, size, [this](const Platform::Image& picture) {
        // An empty answer leaves what is shown: the grey area, or the picture of an earlier size.
        if (!picture.isEmpty())
            picture_ = TNZelvoExtensionsUI::qImage(picture);
        update();
    });
}

void MarketplaceItemView::openInfoPage() const
{
    if (!project_.links)
        return;
    if (auto page = webPage(project_.links->marketplace))
        QDesktopServices::openUrl(*page);
}

void MarketplaceItemView::setHovering(bool hovering)
{
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    // The zoomed tile reaches over its neighbours and must lie above them.
    if (hovering)
        raise();
    hoverAnimation_->stop();
    // Starts from the present progress, so a change midway does not jump: leaving at 0.4 runs from
    // 0.4 back to 0.
    hoverAnimation_->setStartValue(progress_);
    hoverAnimation_->setEndValue(hovering ? 1.0 : 0.0);
    hoverAnimation_->start();
}

bool MarketplaceItemView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != hitArea_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setHovering(true);
        break;
    case QEvent::Leave:
        setHovering(false);
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            pressed_ = true;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // As with a button, a click needs the left button pressed on the tile and released inside
        // it; dragging off before the release cancels it.
        const bool click = pressed_ && hitArea_->rect().contains(mouse->position().toPoint());
        pressed_ = false;
        if (click && onOpen) {
            // Callback and project are both copied, because opening may replace them or delete
            // this tile while the call runs. No member is touched afterwards.
            auto open = onOpen;
            open(Marketplace::Addon(project_));
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MarketplaceItemView::resizeEvent(QResizeEvent*)
{
    hitArea_->setGeometry(frame());
    // Measured from the tile's top, because the button is placed in the hit area's coordinates and
    // not the widget's.
    const int labelTop = pictureRect().bottom() + 1 - frame().y();
    const int labelHeight = frame().height() - labelTop;
    // The button's padding reaches 10 into the label's margin of 15, so the icon itself ends at
    // the margin.
    info_->move(hitArea_->width() - info_->width() - labelLeadingTrailing + infoPadding, labelTop + (labelHeight - info_->height()) / 2);
    requestPicture();
}

void MarketplaceItemView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && info_->isVisibleTo(this))
        updateInfoIcon();
    QWidget::changeEvent(event);
}

void MarketplaceItemView::updateInfoIcon()
{
    // Drawn once per colour and pixel ratio: a rebuild sets hundreds of tiles.
    static std::map<std::pair<QRgb, double>, QIcon> icons;
    const QColor color = TNZelvoExtensionsUI::secondaryLabelColor(palette());
    const double ratio = devicePixelRatioF();
    // A missing entry is inserted as a null icon. It stays null if the symbol cannot be found, and
    // the next call looks for it again.
    auto& icon = icons[{ color.rgba(), ratio }];
    if (icon.isNull())
        if (auto symbol = TNZelvoExtensions::SymbolImages::systemSymbol("info.circle.fill"))
            icon = QIcon(TNZelvoExtensionsUI::pixmap(*symbol, QSize(infoIconSize, infoIconSize) * ratio, color));
    info_->setIcon(icon);
}

void MarketplaceItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect tile = frame();
    const double radius = MarketplaceMeasures::cornerRadius;

    // The whole tile zooms about its centre while hovered.
    const double scale = 1 + (hoverScale - 1) * progress_;
    const QPointF centre = QRectF(tile).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    // Blur and offset both grow from 3 at rest to 5 when fully hovered.
    const double shadowRadius = 3 + 2 * progress_;
    const double shadowOffset = 3 + 2 * progress_;
    // The blur is costly, so the image is kept while size and radius stay the same; during the
    // hover animation the radius changes and it is made anew.
    if (shadowSize_ != tile.size() || shadowRadius_ != shadowRadius) {
        shadow_ = shadowImage(tile.size(), radius, shadowRadius);
        shadowSize_ = tile.size();
        shadowRadius_ = shadowRadius;
    }
    const QImage& shadow = shadow_;
    const int pad = (shadow.width() - tile.width()) / 2;
    painter.drawImage(QPointF(tile.x() - pad, tile.y() - pad + shadowOffset), shadow);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(tile), radius, radius);
    // Set after the shadow, which lies mostly outside this shape and would be cut away.
    painter.setClipPath(shape);
    const bool dark = TNZelvoExtensionsUI::isDark(palette());
    painter.fillRect(tile, QColor::fromHsvF(0, 0, dark ? 0.24 : 0.98));

    const QRect pictureArea = pictureRect();
    painter.save();
    // Set before the second scaling, so the picture grows inside a fixed area, and intersected so
    // that the rounded corners stay. The picture is thus zoomed twice: a scale of 1.05 enlarges it
    // by 1.1025 in total.
    painter.setClipRect(pictureArea, Qt::IntersectClip);
    const QPointF pictureCentre = QRectF(pictureArea).center();
    painter.translate(pictureCentre);
    painter.scale(scale, scale);
    painter.translate(-pictureCentre);
    if (picture_.isNull()) {
        painter.fillRect(pictureArea, QColor::fromRgbF(0.56, 0.56, 0.58, 0.1));
    } else {
        // The picture is fitted whole: one of 400 by 400 in an area of 220 by 110 becomes 110 by
        // 110, centred, with the tile's background on both sides.
        QSizeF fitted = QSizeF(picture_.size()).scaled(QSizeF(pictureArea.size()), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), fitted);
        target.moveCenter(pictureCentre);
        painter.drawImage(target, picture_);
    }
    // Ends the picture's own zoom and clip, so the text follows the tile's zoom alone.
    painter.restore();

    const QRect label = textRect();
    const QFont headline = headlineFont(font());
    const QFontMetrics headlineMetrics(headline), bodyMetrics(font());
    painter.setFont(headline);
    painter.setPen(TNZelvoExtensionsUI::labelColor(palette()));
    painter.drawText(QRect(label.x(), label.y(), label.width(), headlineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
    painter.setFont(font());
    painter.setPen(TNZelvoExtensionsUI::secondaryLabelColor(palette()));
    painter.drawText(QRect(label.x(), label.y() + headlineMetrics.height() + lineSpacing, label.width(), bodyMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownSecondLine());
}

}
