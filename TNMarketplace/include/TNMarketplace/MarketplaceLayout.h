#pragma once

// The New Project grid's rules, without a toolkit: its measures, the column rule and the loading dots.
namespace TNMarketplace {

namespace MarketplaceMeasures {
inline constexpr double minimumWidth = 460;
inline constexpr double itemSpacing = 16;
inline constexpr double cornerRadius = 6;
/// The tile picture's shape, width over height.
inline constexpr double pictureAspectRatio = 297.0 / 167.0;
/// The error cell's shape, width over height.
inline constexpr double errorAspectRatio = 16.0 / 13.0;
}

struct MarketplaceColumns {
    int count = 2;
    double width = 0;

    bool operator==(const MarketplaceColumns&) const = default;
};

/// The grid's columns for a view `width` wide with `spacing` between items: one column per 220 + spacing
/// (the first one needing only 220), at least two, each `width` / count − 2 × spacing wide and never less
/// than zero. Any width gives a finite answer (a negative or non-finite one counts as zero).
MarketplaceColumns marketplaceColumns(double width, double spacing);

/// The loading cell's three dots: which one is enlarged. Each tick moves it one step, running
/// 0, 1, 2, 1, 0, 1, 2, … back and forth.
struct MarketplaceLoadingDots {
    static constexpr int count = 3;
    /// Seconds: the timer ticks every `duration` − 0.1 and each change animates over `duration` + 0.1.
    static constexpr double duration = 0.4;
    static constexpr double largeSize = 12;
    static constexpr double smallSize = 8;

    int activeDot = 0;
    bool isReversing = false;

    void tick();
    double size(int dot) const { return dot == activeDot ? largeSize : smallSize; }
};

}
