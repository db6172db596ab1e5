#include "views/BoardLayer.h"

#include "views/GameBlock.h"
#include "views/Shapes.h"

#include <QZDroplex/DroplexModel.h>

#include <QPainter>
#include <QVariantAnimation>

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
    painter.fillPath(sideBars(QRectF(rect()), model_->cellSize.value()), QColor(0, 0, 0, int(0.28 * 255 + 0.5)));
    painter.translate(boardOffset());
    double cellSize = model_->cellSize.value();
    for (const auto& piece : model_->pieces.value()) {
        auto rect = piece->rect.value();
        rect.origin.x = shownX(piece->id, rect.origin.x);
        paintGameBlock(painter, *piece, gameBlockFrame(rect, cellSize, false), true);
    }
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
