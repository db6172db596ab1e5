/*
 * Builds the pieces of a falling-block board and does the geometry by which they turn, collide and
 * lose rows. A piece is one rectangle in cell units with y growing downwards; the free functions
 * work on single rectangles, and the Board functions apply them to a list of pieces. A filtered
 * list shares its piece objects with the list it came from, so removeRow can change the caller's
 * pieces through one. Coordinates are doubles, and the row tests floor them to whole cells first.
 */
#include "QZDroplex/GComponent.h"

#include "QZDroplex/RandomSource.h"

#include <Platform/UUID.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace QZDroplex {

namespace BlockColors {

std::optional<Platform::Color> forKey(std::string_view key)
{
    // The transparent comparator lets find() take the string_view without building a string.
    static const std::map<std::string, Platform::Color, std::less<>> table {
        { "1:1", red }, { "2:1", green }, { "2:2", blue }, { "3:1", yellow }, { "3:2", purple },
        { "3:3", cyan }, { "4:1", indigo }, { "4:2", mint }, { "4:3", orange }, { "4:4", pink },
    };
    auto found = table.find(key);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

}

namespace {

int whole(double value)
{
    // A plain cast would round towards zero: a top edge at -0.5 lies in row -1, not row 0.
    return static_cast<int>(std::floor(value));
}

}

GComponent::GComponent(Platform::Rect rect)
    : id(Platform::UUID::random().uuidString())
    , landed(*this, false)
    , highlight(*this, false)
    , rect(*this, rect)
{
}

std::shared_ptr<GComponent> GComponent::random(int gridWidth, RandomSource& random)
{
    // Narrower boards have no column range; the model never lets the board get that narrow.
    gridWidth = std::max(gridWidth, 8);
    const int width = random.below(4) + 1;
    const int height = random.below(4) + 1;
    // With a grid of 10 this gives columns 4 to 6, so even a piece 4 wide starting at 6 ends at
    // the right edge.
    const int x = 4 + random.below(gridWidth - 7);
    // The bottom edge is at -1 whatever the height, so a new piece is wholly above row 0.
    const int y = -1 - height;
    return std::make_shared<GComponent>(Platform::Rect { { double(x), double(y) }, { double(width), double(height) } });
}

Platform::Color GComponent::color()
{
    // Worked out once and kept: a piece of 2 by 3 has key "3:2" and stays purple after a removed
    // row has made it 2 by 2.
    if (!color_) {
        Platform::Rect current = rect.value();
        const long longer = static_cast<long>(std::max(current.size.width, current.size.height));
        const long shorter = static_cast<long>(std::min(current.size.width, current.size.height));
        color_ = BlockColors::forKey(std::to_string(longer) + ":" + std::to_string(shorter)).value_or(BlockColors::grey);
    }
    return *color_;
}

int GComponent::bottom() const
{
    Platform::Rect current = rect.value();
    return whole(current.origin.y + current.size.height);
}

int GComponent::cellWidth() const
{
    return whole(rect.value().size.width);
}

int GComponent::cellHeight() const
{
    return whole(rect.value().size.height);
}

bool spans(const Platform::Rect& rect, int row)
{
    // The bottom edge is exclusive: y 2 with height 3 covers rows 2 to 4.
    return whole(rect.origin.y) <= row && whole(rect.origin.y + rect.size.height) - 1 >= row;
}

Platform::Rect rotated(const Platform::Rect& rect)
{
    const double w = rect.size.width, h = rect.size.height;
    // Half the difference of the sides, floored, keeps the turn near the centre and on whole
    // columns. A 1 by 4 piece at x 5 becomes 4 by 1 at x 4, and turning it again brings it back to
    // 5.
    const double d = std::floor((std::max(w, h) - std::min(w, h)) * 0.5);
    const double x = w < h ? rect.origin.x - d : rect.origin.x + d;
    return { { x, rect.origin.y }, { h, w } };
}

bool intersects(const Platform::Rect& a, const Platform::Rect& b)
{
    const double left = std::max(a.origin.x, b.origin.x);
    const double right = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double top = std::max(a.origin.y, b.origin.y);
    const double bottom = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // Strict comparisons: pieces that merely share an edge do not intersect, nor does a piece of
    // height 0.
    return right > left && bottom > top;
}

namespace Board {

Pieces nonEmpty(const Pieces& pieces)
{
    Pieces result;
    for (const auto& piece : pieces)
        if (piece->cellHeight() > 0)
            result.push_back(piece);
    return result;
}

Pieces landed(const Pieces& pieces)
{
    Pieces result;
    for (const auto& piece : pieces)
        if (piece->cellHeight() > 0 && piece->landed.value())
            result.push_back(piece);
    return result;
}

bool overlaps(const Pieces& pieces, const Platform::Rect& rect)
{
    return std::any_of(pieces.begin(), pieces.end(), [&](const auto& piece) { return intersects(piece->rect.value(), rect); });
}

Pieces covering(const Pieces& pieces, int row)
{
    Pieces result;
    for (const auto& piece : pieces)
        if (piece->cellHeight() > 0 && spans(piece->rect.value(), row))
            result.push_back(piece);
    return result;
}

Pieces reaching(const Pieces& pieces, int row)
{
    Pieces result;
    for (const auto& piece : pieces)
        if (whole(piece->rect.value().origin.y) <= row)
            result.push_back(piece);
    return result;
}

int coveredCells(const Pieces& pieces)
{
    int cells = 0;
    for (const auto& piece : pieces)
        cells += piece->cellWidth();
    return cells;
}

void removeRow(const Pieces& pieces, int row)
{
    // Shrinking comes before moving, because covering() looks at the current rectangles: a piece
    // starting in the row would no longer span it once shifted. For row 5, a piece at y 3 with
    // height 4 becomes y 4 with height 3, so its bottom edge stays at 7. A piece that reaches
    // height 0 stays in the list until nonEmpty() filters it.
    for (const auto& piece : covering(pieces, row)) {
        Platform::Rect changed = piece->rect.value();
        changed.size.height -= 1;
        piece->rect = changed;
    }
    for (const auto& piece : reaching(pieces, row)) {
        Platform::Rect changed = piece->rect.value();
        changed.origin.y += 1;
        piece->rect = changed;
    }
}

}

}
