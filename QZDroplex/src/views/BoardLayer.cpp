#include "views/BoardLayer.h"

#include "views/GameBlock.h"
#include "views/Shapes.h"

#include <QZDroplex/DroplexModel.h>

#include <QPainter>
#include <QVariantAnimation>

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>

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
        if (keptCount_ > 0 || !composeOnGrid(keptLayer_, placed, blocks, 0, unchanged)) {
            QPainter layer(&keptLayer_);
            layer.setTransform(placed);
            draw(layer, keptCount_, unchanged);
        }
        keptCount_ = unchanged;
    }
    if (keptCount_ > 0) {
        painter.save();
        // Back to device pixels, so the blit takes the unscaled path.
        painter.setWorldTransform(device.inverted() * painter.worldTransform());
        painter.drawImage(target.topLeft(), keptLayer_);
        painter.restore();
    }
    // Many blocks drawn anew (the board after a row cleared): composed into a clear layer on the grid, then laid
    // over as one.
    bool fresh = false;
    if (count - keptCount_ >= 64) {
        if (freshLayer_.size() != target.size())
            freshLayer_ = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
        freshLayer_.fill(Qt::transparent);
        fresh = composeOnGrid(freshLayer_, placed, blocks, keptCount_, count);
    }
    if (fresh) {
        painter.save();
        painter.setWorldTransform(device.inverted() * painter.worldTransform());
        painter.drawImage(target.topLeft(), freshLayer_);
        painter.restore();
    } else {
        draw(painter, keptCount_, count);
    }
    lastBlocks_ = blocks;
    lastSize_ = target.size();
    lastTransform_ = placed;
}

namespace {

// Source-over of premultiplied pixels, rounded as Qt's blend rounds (x * a / 255 per channel).
QRgb byteMul(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint u = ((x >> 8) & 0xff00ff) * a;
    u = (u + ((u >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return t | u;
}

QRgb over(QRgb source, QRgb destination) { return source + byteMul(destination, 255 - qAlpha(source)); }

// Whether a block picture fits the grid it is placed on: plain (one colour) inside every cell core, and on each
// edge band between two cores the same along the band. `grid` holds the inset, the block's columns and rows and
// then its column and row edges, relative to the picture.
struct GridFit {
    QRgb inside = 0;
    bool plain = false;
};

GridFit gridFit(const QImage& picture, const std::vector<int>& grid)
{
    static std::map<std::pair<qint64, std::vector<int>>, GridFit> cache;
    static std::mutex lock;
    std::lock_guard guard(lock);
    auto key = std::make_pair(picture.cacheKey(), grid);
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    if (cache.size() > 2048)
        cache.clear();
    const int inset = grid[0], columns = grid[1], rows = grid[2];
    const int* xs = grid.data() + 3;
    const int* ys = xs + columns + 1;
    GridFit fit { picture.pixel(xs[0] + inset, ys[0] + inset), true };
    auto pixel = [&](int x, int y) { return reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x]; };
    for (int column = 0; column < columns && fit.plain; ++column)
        for (int row = 0; row <= rows && fit.plain; ++row) {
            const int left = xs[column] + inset, right = xs[column + 1] - inset;
            // The core below the band, then the band along the row edge.
            if (row < rows)
                for (int y = ys[row] + inset; y < ys[row + 1] - inset; ++y)
                    for (int x = left; x < right; ++x)
                        fit.plain = fit.plain && pixel(x, y) == fit.inside;
            for (int y = std::max(0, ys[row] - inset); y < std::min(picture.height(), ys[row] + inset); ++y)
                for (int x = left; x < right; ++x)
                    fit.plain = fit.plain && pixel(x, y) == pixel(left, y);
        }
    for (int row = 0; row < rows && fit.plain; ++row)
        for (int column = 0; column <= columns && fit.plain; ++column)
            for (int x = std::max(0, xs[column] - inset); x < std::min(picture.width(), xs[column] + inset); ++x)
                for (int y = ys[row] + inset; y < ys[row + 1] - inset; ++y)
                    fit.plain = fit.plain && pixel(x, y) == pixel(x, ys[row] + inset);
    return cache.emplace(std::move(key), fit).first->second;
}

// Blends the part of `picture` (its top-left at `at`) inside `rect` over `layer`, as Qt's source-over does
// (four pixels at a time in 16-bit lanes, the same rounding).
void blend(QImage& layer, const QImage& picture, QPoint at, QRect rect)
{
    rect &= QRect(at, picture.size());
    uchar* bits = layer.bits();
    const qsizetype stride = layer.bytesPerLine();
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255), half = _mm_set1_epi16(0x80);
    auto scale = [&](__m128i pixels, __m128i alpha) {
        __m128i product = _mm_mullo_epi16(pixels, alpha);
        product = _mm_add_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), half);
        return _mm_srli_epi16(product, 8);
    };
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(picture.constScanLine(y - at.y())) + (rect.left() - at.x());
        QRgb* target = reinterpret_cast<QRgb*>(bits + y * stride) + rect.left();
        int x = 0;
        for (; x + 4 <= rect.width(); x += 4) {
            const __m128i over = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(over, zero)) == 0xffff)
                continue;
            const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + x));
            __m128i left = _mm_sub_epi32(full, _mm_srli_epi32(over, 24));
            left = _mm_or_si128(left, _mm_slli_epi32(left, 16));
            const __m128i low = scale(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi32(left, left));
            const __m128i high = scale(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi32(left, left));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), _mm_add_epi32(over, _mm_packus_epi16(low, high)));
        }
        for (; x < rect.width(); ++x) {
            const QRgb pixel = source[x];
            if (pixel >= 0xff000000u)
                target[x] = pixel;
            else if (pixel)
                target[x] = over(pixel, target[x]);
        }
    }
}

}

// Some ten translucent blocks overlap on every pixel of a full board, and blending their pictures one by one is
// most of a full redraw. On the grid, farther from cell edges than a block's outline and rounded corners reach,
// every block covering a cell is one plain colour: the stack over a cell's core is one colour, composed once per
// cell. Along an edge between two cores each block is the same all along, so one line across the edge is
// blended and copied along it. Only the squares where edges cross are blended whole. Each picture's fit to the
// grid is checked (once, kept); anything else is drawn block by block.
bool BoardLayer::composeOnGrid(QImage& layer, const QTransform& placed, const std::vector<DrawnBlock>& blocks, std::size_t from, std::size_t to)
{
    const Pieces& pieces = model_->pieces.value();
    const double cellSize = model_->cellSize.value();
    if (!(cellSize > 0) || to > pieces.size() || placed.type() > QTransform::TxScale || placed.m11() <= 0
        || std::abs(placed.m11() - placed.m22()) > 1e-9 || layer.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    struct Cells {
        int column, row, columns, rows;
        KeptGameBlock kept;
    };
    std::vector<Cells> cells;
    cells.reserve(to - from);
    int firstColumn = INT_MAX, firstRow = INT_MAX, lastColumn = INT_MIN, lastRow = INT_MIN;
    auto whole = [](double value, int& result) {
        const double rounded = std::round(value);
        if (std::abs(value - rounded) > 1e-9 || std::abs(rounded) > 1e6)
            return false;
        result = int(rounded);
        return true;
    };
    for (std::size_t index = from; index < to; ++index) {
        const QRectF& frame = blocks[index].frame;
        Cells block {};
        if (!whole(frame.x() / cellSize, block.column) || !whole(frame.y() / cellSize, block.row)
            || !whole(frame.width() / cellSize, block.columns) || !whole(frame.height() / cellSize, block.rows)
            || block.columns <= 0 || block.rows <= 0)
            return false;
        block.kept = keptGameBlock(placed, *pieces[index], frame, true);
        if (block.kept.picture.isNull() || !layer.rect().contains(QRect(block.kept.topLeft, block.kept.picture.size())))
            return false;
        firstColumn = std::min(firstColumn, block.column);
        firstRow = std::min(firstRow, block.row);
        lastColumn = std::max(lastColumn, block.column + block.columns);
        lastRow = std::max(lastRow, block.row + block.rows);
        cells.push_back(std::move(block));
    }
    if (cells.empty())
        return false;
    // Cell edges in device pixels, as a block's picture is placed; every block must sit on them.
    const int inset = int(std::ceil(3 * placed.m11())) + 1; // outline, rounded corner and a pixel of antialiasing
    auto edges = [&](int first, int last, qreal scale, qreal offset) {
        std::vector<int> result;
        for (int index = first; index <= last; ++index)
            result.push_back(qRound(scale * (index * cellSize) + offset));
        return result;
    };
    const std::vector<int> xs = edges(firstColumn, lastColumn, placed.m11(), placed.dx());
    const std::vector<int> ys = edges(firstRow, lastRow, placed.m22(), placed.dy());
    // Squares where edges cross are blended a few pixels wider, to whole groups of four: the extra pixels lie
    // on the band or core to the right, written over afterwards (or clear in the picture). That takes in the
    // line along the row edge too.
    const int span = (2 * inset + 4) & ~3;
    for (std::size_t index = 0; index + 1 < xs.size(); ++index)
        if (xs[index + 1] - xs[index] <= span)
            return false;
    for (std::size_t index = 0; index + 1 < ys.size(); ++index)
        if (ys[index + 1] - ys[index] <= 2 * inset)
            return false;
    const int columns = lastColumn - firstColumn, rows = lastRow - firstRow;
    std::vector<QRgb> cores(std::size_t(columns) * std::size_t(rows), 0);
    std::vector<int> grid;
    for (Cells& block : cells) {
        block.column -= firstColumn;
        block.row -= firstRow;
        const QRect& device = block.kept.block;
        if (device.left() != xs[block.column] || device.left() + device.width() != xs[block.column + block.columns]
            || device.top() != ys[block.row] || device.top() + device.height() != ys[block.row + block.rows])
            return false;
        grid.assign({ inset, block.columns, block.rows });
        for (int x = 0; x <= block.columns; ++x)
            grid.push_back(xs[block.column + x] - block.kept.topLeft.x());
        for (int y = 0; y <= block.rows; ++y)
            grid.push_back(ys[block.row + y] - block.kept.topLeft.y());
        const GridFit fit = gridFit(block.kept.picture, grid);
        if (!fit.plain)
            return false;
        for (int y = block.row; y < block.row + block.rows; ++y)
            for (int x = block.column; x < block.column + block.columns; ++x) {
                QRgb& core = cores[std::size_t(y) * columns + x];
                core = over(fit.inside, core);
            }
    }
    // Which band pieces some block crossed: along row edges (per column) and along column edges (per row).
    std::vector<char> alongRows(std::size_t(rows + 1) * columns, 0), alongColumns(std::size_t(columns + 1) * rows, 0);
    for (const Cells& block : cells) {
        const QImage& picture = block.kept.picture;
        const QPoint at = block.kept.topLeft;
        for (int y = block.row; y <= block.row + block.rows; ++y)
            for (int x = block.column; x <= block.column + block.columns; ++x) {
                blend(layer, picture, at, QRect(xs[x] - inset, ys[y] - inset, span, 2 * inset));
                if (x < block.column + block.columns)
                    alongRows[std::size_t(y) * columns + x] = 1;
                if (y < block.row + block.rows) {
                    blend(layer, picture, at, QRect(xs[x] - inset, ys[y] + inset, span, 1));
                    alongColumns[std::size_t(x) * rows + y] = 1;
                }
            }
    }
    uchar* bits = layer.bits();
    const qsizetype stride = layer.bytesPerLine();
    auto line = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    const QRect bounds = layer.rect();
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x < columns; ++x) {
            if (!alongRows[std::size_t(y) * columns + x])
                continue;
            const int left = xs[x] + inset, right = xs[x + 1] - inset;
            for (int row = std::max(0, ys[y] - inset); row < std::min(bounds.height(), ys[y] + inset); ++row)
                std::fill(line(row) + left + 1, line(row) + right, line(row)[left]);
        }
    for (int x = 0; x <= columns; ++x)
        for (int y = 0; y < rows; ++y) {
            if (!alongColumns[std::size_t(x) * rows + y])
                continue;
            const int left = std::max(0, xs[x] - inset), right = std::min(bounds.width(), xs[x] + inset);
            for (int row = ys[y] + inset + 1; row < ys[y + 1] - inset; ++row)
                std::copy(line(ys[y] + inset) + left, line(ys[y] + inset) + right, line(row) + left);
        }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const QRgb core = cores[std::size_t(y) * columns + x];
            if (core == 0)
                continue;
            for (int row = ys[y] + inset; row < ys[y + 1] - inset; ++row)
                std::fill(line(row) + xs[x] + inset, line(row) + xs[x + 1] - inset, core);
        }
    return true;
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
