#include "views/BoardLayer.h"

#include "views/GameBlock.h"
#include "views/Shapes.h"

#include <QZDroplex/DroplexModel.h>

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace QZDroplex {

BoardSize fittedBoard(double width, double height, double cellSize)
{
    if (!(cellSize > 0) || !(width > 0) || !(height > 0) || !std::isfinite(width / cellSize) || !std::isfinite(height / cellSize))
        return {};
    int columns = int(std::floor(width / cellSize));
    int rows = int(std::floor(height / cellSize));
    return { int(std::floor(columns * 0.5)) * 2, int(std::floor(rows * 0.5)) * 2 };
}

BoardLayer::BoardLayer(std::shared_ptr<DroplexModel> model, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    piecesSub_ = model_->pieces.sink([this](const Pieces&) {
        // The new list is stored once delivery ends: observe it from the next turn of the event loop.
        QMetaObject::invokeMethod(this, [this] { observePieces(); }, Qt::QueuedConnection);
        update();
    });
    cellSub_ = model_->cellSize.sink([this](double) { update(); });
    observePieces();
}

BoardLayer::~BoardLayer()
{
    for (auto& [id, slide] : slides_)
        delete slide;
}

void BoardLayer::observePieces()
{
    pieceSubs_.clear();
    for (const auto& piece : model_->pieces.value()) {
        std::weak_ptr<GComponent> weak = piece;
        auto lastX = std::make_shared<double>(piece->rect.value().origin.x);
        pieceSubs_.push_back(piece->rect.sink([this, id = piece->id, lastX](const Platform::Rect& rect) {
            double old = *lastX;
            *lastX = rect.origin.x;
            if (old != rect.origin.x)
                rectChanged(id, old, rect.origin.x);
            update();
        }));
        pieceSubs_.push_back(piece->highlight.sink([this](bool) { update(); }));
    }
}

void BoardLayer::rectChanged(const std::string& id, double oldX, double newX)
{
    double from = oldX;
    if (auto found = slides_.find(id); found != slides_.end()) {
        from = found->second->currentValue().toDouble();
        delete found->second;
        slides_.erase(found);
    }
    auto* slide = new QVariantAnimation;
    slide->setDuration(40);
    slide->setEasingCurve(QEasingCurve::Linear);
    slide->setStartValue(from);
    slide->setEndValue(newX);
    connect(slide, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(slide, &QVariantAnimation::finished, this, [this, id, slide] {
        if (auto found = slides_.find(id); found != slides_.end() && found->second == slide) {
            slides_.erase(found);
            slide->deleteLater();
        }
        update();
    });
    slides_[id] = slide;
    slide->start();
}

double BoardLayer::shownX(const std::string& id, double x) const
{
    auto found = slides_.find(id);
    return found == slides_.end() ? x : found->second->currentValue().toDouble();
}

QPointF BoardLayer::boardOffset() const
{
    Platform::Size size { double(width()), double(height()) };
    return QPointF(model_->boardOffsetX(size), model_->boardOffsetY(size));
}

QRectF BoardLayer::blockFrame(const std::string& id) const
{
    for (const auto& piece : model_->pieces.value()) {
        if (piece->id != id)
            continue;
        auto rect = piece->rect.value();
        rect.origin.x = shownX(id, rect.origin.x);
        return gameBlockFrame(rect, model_->cellSize.value(), false).translated(boardOffset());
    }
    return {};
}

void BoardLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSideBars(painter);
    painter.translate(boardOffset());
    double cellSize = model_->cellSize.value();
    const Pieces& pieces = model_->pieces.value();
    std::vector<DrawnBlock> blocks;
    blocks.reserve(pieces.size());
    for (const auto& piece : pieces) {
        auto rect = piece->rect.value();
        rect.origin.x = shownX(piece->id, rect.origin.x);
        auto color = piece->color();
        blocks.push_back({ gameBlockFrame(rect, cellSize, false), color.red, color.green, color.blue, color.alpha, piece->highlight.value() });
    }
    paintBlocks(painter, blocks);
}

// Two bars on whole device pixels (the usual case) are blitted from a kept picture of the shade: the pixels that
// filling them gives (a solid fill and a blit compose with one formula), without the filler's spans handed to
// Qt's thread pool on every paint. Anything else is filled as a path.
void BoardLayer::paintSideBars(QPainter& painter)
{
    const QColor shade(0, 0, 0, int(0.28 * 255 + 0.5));
    const QPainterPath bars = sideBars(QRectF(rect()), model_->cellSize.value());
    const QTransform device = painter.deviceTransform();
    const auto polygons = bars.toSubpathPolygons();
    std::vector<QRect> rects;
    bool blit = device.type() <= QTransform::TxScale && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver && polygons.size() == 2;
    for (const QPolygonF& polygon : polygons) {
        if (!blit)
            break;
        const QRectF mapped = device.mapRect(polygon.boundingRect());
        const QRect whole = mapped.toRect();
        blit = polygon.size() == 5 && std::abs(mapped.left() - whole.left()) < 1e-6 && std::abs(mapped.top() - whole.top()) < 1e-6
            && std::abs(mapped.width() - whole.width()) < 1e-6 && std::abs(mapped.height() - whole.height()) < 1e-6;
        rects.push_back(whole);
    }
    if (!blit || rects[0].intersects(rects[1])) {
        painter.fillPath(bars, shade);
        return;
    }
    painter.save();
    painter.setWorldTransform(device.inverted() * painter.worldTransform());
    for (const QRect& bar : rects) {
        if (bar.isEmpty())
            continue;
        if (barImage_.size() != bar.size()) {
            barImage_ = QImage(bar.size(), QImage::Format_ARGB32_Premultiplied);
            barImage_.fill(Qt::transparent);
            QPainter filler(&barImage_);
            filler.fillRect(barImage_.rect(), shade);
        }
        painter.drawImage(bar.topLeft(), barImage_);
    }
    painter.restore();
}

// The blocks that stay as they were from one paint to the next (a leading run of the list: the landed ones,
// while the falling piece comes last) are drawn once into a layer of device pixels and kept. A repaint of an
// unchanged board (the window repainting below it, a badge or a panel animating over it) is then one blit
// instead of some ten translucent blocks per pixel, and a moving piece costs the blit and its own blocks.
// Source-over is associative, so the layer laid over what lies below, then the other blocks, give the picture
// that drawing every block in turn gives. Drawn directly when the painter's state is one the layer cannot
// reproduce: a rotation, an opacity, another composition.
void BoardLayer::paintBlocks(QPainter& painter, const std::vector<DrawnBlock>& blocks)
{
    const Pieces& pieces = model_->pieces.value();
    const std::size_t count = std::min(pieces.size(), blocks.size());
    auto draw = [&](QPainter& target, std::size_t from, std::size_t to) {
        for (std::size_t index = from; index < to; ++index)
            paintGameBlock(target, *pieces[index], blocks[index].frame, true);
    };
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0 || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        draw(painter, 0, count);
        return;
    }
    // The layer covers the widget (drawing is clipped to it anyway), at whole device pixels: moved by whole
    // pixels, every block lands on the pixels it would have.
    const QRect target = device.mapRect(QRectF(rect()).translated(-boardOffset())).toAlignedRect();
    if (target.isEmpty())
        return;
    const QTransform placed = device * QTransform::fromTranslate(-target.left(), -target.top());
    if (lastSize_ != target.size() || lastTransform_ != placed) {
        keptCount_ = 0;
        lastBlocks_.clear();
    }
    std::size_t unchanged = 0;
    while (unchanged < count && unchanged < lastBlocks_.size() && blocks[unchanged] == lastBlocks_[unchanged])
        ++unchanged;
    if (unchanged < keptCount_)
        keptCount_ = 0; // a kept block changed: the layer starts again from the blocks unchanged since last time
    if (unchanged > keptCount_) {
        if (keptCount_ == 0) {
            if (keptLayer_.size() != target.size())
                keptLayer_ = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
            keptLayer_.fill(Qt::transparent);
        }
        QPainter layer(&keptLayer_);
        layer.setTransform(placed);
        draw(layer, keptCount_, unchanged);
        layer.end();
        keptCount_ = unchanged;
    }
    if (keptCount_ > 0) {
        painter.save();
        // Back to device pixels, so the blit takes the unscaled path.
        painter.setWorldTransform(device.inverted() * painter.worldTransform());
        painter.drawImage(target.topLeft(), keptLayer_);
        painter.restore();
    }
    draw(painter, keptCount_, count);
    lastBlocks_ = blocks;
    lastSize_ = target.size();
    lastTransform_ = placed;
}

void BoardLayer::showEvent(QShowEvent*)
{
    if (fitted_)
        return;
    fitted_ = true;
    double cellSize = model_->cellSize.value();
    auto fitted = fittedBoard(width(), height(), cellSize);
    if (fitted == BoardSize {}) {
        model_->setGridSize(18, 12);
        return;
    }
    // As whole cells first, then rounded down to even counts.
    model_->setGridSize(int(std::floor(width() / cellSize)), int(std::floor(height() / cellSize)));
    model_->setGridSize(fitted.width, fitted.height);
}

}
