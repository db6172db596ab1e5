#pragma once

#include <Platform/Color.h>
#include <Platform/Geometry.h>
#include <Platform/ObservableObject.h>
#include <Platform/Published.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QZDroplex {

class RandomSource;

/// The colours of the blocks, by the key "L:S" (longer side, colon, shorter side, in cells), in sRGB; read
/// once and kept. Shapes outside the table (a side of 0 or longer than 4) are grey.
namespace BlockColors {
inline constexpr Platform::Color red { 1.0, 0.231, 0.188, 1 };
inline constexpr Platform::Color green { 0.204, 0.780, 0.349, 1 };
inline constexpr Platform::Color blue { 0.0, 0.478, 1.0, 1 };
inline constexpr Platform::Color yellow { 1.0, 0.800, 0.0, 1 };
inline constexpr Platform::Color purple { 0.686, 0.322, 0.871, 1 };
inline constexpr Platform::Color cyan { 0.196, 0.678, 0.902, 1 };
inline constexpr Platform::Color indigo { 0.345, 0.337, 0.839, 1 };
inline constexpr Platform::Color mint { 0.0, 0.780, 0.745, 1 };
inline constexpr Platform::Color orange { 1.0, 0.584, 0.0, 1 };
inline constexpr Platform::Color pink { 1.0, 0.176, 0.333, 1 };
inline constexpr Platform::Color grey { 0.557, 0.557, 0.576, 1 };

/// The table's colour for a key; absent for a key the table lacks.
std::optional<Platform::Color> forKey(std::string_view key);
}

/// A falling or landed block: a rectangle in board cells (whole numbers; y grows downwards, negative above the
/// board). Observable; identified by `id` alone. Changed on the main executor only.
class GComponent final : public Platform::ObservableObject {
public:
    explicit GComponent(Platform::Rect rect);

    /// A new block for a board `gridWidth` columns wide: 1 to 4 cells wide and high (drawn in that order),
    /// at a column from 4 to gridWidth - 4, its last row at -2. A width under 8 is taken as 8.
    static std::shared_ptr<GComponent> random(int gridWidth, RandomSource& random);

    const std::string id;
    Platform::Published<bool> landed;
    Platform::Published<bool> highlight;
    Platform::Published<Platform::Rect> rect;

    /// Computed from the rectangle at the first read and kept, whatever the rectangle becomes later.
    Platform::Color color();

    /// The first row below the block.
    int bottom() const;
    int cellWidth() const;
    int cellHeight() const;

    friend bool operator==(const GComponent& a, const GComponent& b) { return a.id == b.id; }

private:
    std::optional<Platform::Color> color_;
};

using Pieces = std::vector<std::shared_ptr<GComponent>>;

/// True when the rectangle covers row `row`.
bool spans(const Platform::Rect& rect, int row);
/// Width and height swapped, the top kept, shifted sideways by half the sides' difference (fraction dropped).
Platform::Rect rotated(const Platform::Rect& rect);
/// True when the rectangles share an area (touching edges do not count).
bool intersects(const Platform::Rect& a, const Platform::Rect& b);

/// The rules over a sequence of blocks, in sequence order.
namespace Board {
Pieces nonEmpty(const Pieces& pieces);
Pieces landed(const Pieces& pieces);
bool overlaps(const Pieces& pieces, const Platform::Rect& rect);
Pieces covering(const Pieces& pieces, int row);
Pieces reaching(const Pieces& pieces, int row);
int coveredCells(const Pieces& pieces);
/// Every block covering `row` loses a row of height, then every block reaching it moves one row down; the
/// blocks themselves change, so every holder sees it.
void removeRow(const Pieces& pieces, int row);
}

}
