#pragma once

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <array>
#include <optional>

namespace TNTailwind {

/// One text style of a typography. Every field is optional: absent means the style does not set it. A new
/// style carries the default margin (spacing id "0" on all four sides); a decoded one only what it read.
class TypographyStyle final : public ThemeItem, public std::enable_shared_from_this<TypographyStyle> {
    struct Key {
        explicit Key() = default;
    };

public:
    using ColorValue = TNZelvoExtensions::TNThemeColorValue;
    using SpacingValue = TNZelvoExtensions::TNThemeSpacingValue;

    explicit TypographyStyle(Key);
    /// A new style with the default margin.
    static std::shared_ptr<TypographyStyle> make();
    /// Fresh id and subject, every field copied (absent ones included).
    static std::shared_ptr<TypographyStyle> copy(const TypographyStyle& style);
    /// "id" required, everything else optional (null reads as absent). Throws Platform::DecodingError.
    static std::shared_ptr<TypographyStyle> decode(const Platform::Decoder& decoder);
    /// "id" and every present field.
    void encode(Platform::Encoder& encoder) const;

    std::string id;
    Platform::PassthroughSubject<std::shared_ptr<TypographyStyle>> styleChanged;
    ItemField<std::optional<std::string>> fontSize { *this, std::nullopt };
    ItemField<std::optional<std::string>> fontFamily { *this, std::nullopt };
    ItemField<std::optional<std::string>> transform { *this, std::nullopt };
    ItemField<std::optional<std::string>> alignment { *this, std::nullopt };
    ItemField<std::optional<bool>> bold { *this, std::nullopt };
    ItemField<std::optional<bool>> italic { *this, std::nullopt };
    ItemField<std::optional<bool>> underline { *this, std::nullopt };
    ItemField<std::optional<ColorValue>> color { *this, std::nullopt };
    ItemField<std::optional<ColorValue>> backgroundColor { *this, std::nullopt };
    ItemField<std::optional<SpacingValue>> margin { *this, std::nullopt };
    ItemField<std::optional<bool>> linkUnderline { *this, std::nullopt };
    ItemField<std::optional<bool>> linkUnderlineHover { *this, std::nullopt };
    ItemField<std::optional<bool>> linkUnderlineVisited { *this, std::nullopt };
    ItemField<std::optional<ColorValue>> linkColor { *this, std::nullopt };
    ItemField<std::optional<ColorValue>> linkColorHover { *this, std::nullopt };
    ItemField<std::optional<ColorValue>> linkColorVisited { *this, std::nullopt };
    ItemField<std::optional<double>> lineHeight { *this, std::nullopt };
    ItemField<std::optional<double>> letterSpacing { *this, std::nullopt };
    ItemField<std::optional<double>> fontWeight { *this, std::nullopt };

    friend bool operator==(const TypographyStyle& a, const TypographyStyle& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
};

/// The list settings of a typography.
class TypographyListStyle final : public ThemeItem, public std::enable_shared_from_this<TypographyListStyle> {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class UnorderedType { disc, circle, square, none };
    enum class OrderedType { decimal, decimalLeadingZero, lowerAlpha, upperAlpha, lowerRoman, upperRoman };
    enum class MarkerPosition { outside, inside };
    using SpacingValue = TNZelvoExtensions::TNThemeSpacingValue;

    static std::string_view rawValue(UnorderedType);
    static std::string_view rawValue(OrderedType);
    static std::string_view rawValue(MarkerPosition);
    /// Exact comparison with the raw texts; nothing for any other text.
    static std::optional<UnorderedType> unorderedTypeFromRawValue(std::string_view);
    static std::optional<OrderedType> orderedTypeFromRawValue(std::string_view);
    static std::optional<MarkerPosition> markerPositionFromRawValue(std::string_view);

    explicit TypographyListStyle(Key);
    /// disc, decimal, outside, the default indent (left id "6") and item spacing (top and bottom id "2", linked).
    static std::shared_ptr<TypographyListStyle> make();
    static std::shared_ptr<TypographyListStyle> copy(const TypographyListStyle& listStyle);
    /// "id" required; a missing enumeration keeps its default, an unknown text fails; indent and item spacing
    /// stay absent when missing. Throws Platform::DecodingError.
    static std::shared_ptr<TypographyListStyle> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    std::string id;
    Platform::PassthroughSubject<std::shared_ptr<TypographyListStyle>> styleChanged;
    ItemField<UnorderedType> unorderedType { *this, UnorderedType::disc };
    ItemField<OrderedType> orderedType { *this, OrderedType::decimal };
    ItemField<MarkerPosition> markerPosition { *this, MarkerPosition::outside };
    ItemField<std::optional<SpacingValue>> indent { *this, std::nullopt };
    ItemField<std::optional<SpacingValue>> itemSpacing { *this, std::nullopt };

    friend bool operator==(const TypographyListStyle& a, const TypographyListStyle& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
};

/// A named set of text styles for long-form content: body, h1 to h6, code, quote and the list settings. Every
/// change of its name or of any part is sent on typographyChanged (a typography has no decoding guard).
class Typography final : public ThemeItem, public std::enable_shared_from_this<Typography> {
    struct Key {
        explicit Key() = default;
    };

public:
    using Style = TypographyStyle;
    using ListStyle = TypographyListStyle;

    explicit Typography(Key);
    /// A typography with nine new styles and a new list style.
    static std::shared_ptr<Typography> make(std::string name);
    /// "<name> Copy" with copies of every part: it shares no object with its source.
    static std::shared_ptr<Typography> copy(const Typography& typography);
    /// "id" and "name" required; a missing part is a new default one. Throws Platform::DecodingError.
    static std::shared_ptr<Typography> decode(const Platform::Decoder& decoder);
    /// All twelve keys, always.
    void encode(Platform::Encoder& encoder) const;

    static StandardNames& standardNames();

    std::string id;
    ItemField<std::string> name { *this, "" };
    std::shared_ptr<Style> body, h1, h2, h3, h4, h5, h6, code, quote;
    std::shared_ptr<ListStyle> list;
    Platform::PassthroughSubject<std::shared_ptr<Typography>> typographyChanged;
    std::vector<Platform::AnyCancellable> subs;

    /// The name when standard (exact comparison), otherwise the id; not lower-cased.
    std::string standardizedName() const;
    /// A standard name unchanged, otherwise safeTailwindName lower-cased (no "DEFAULT" rule).
    std::string tailwindName() const;
    /// The nine styles in the order body, h1 ... h6, code, quote.
    std::array<std::shared_ptr<Style>, 9> styles() const { return { body, h1, h2, h3, h4, h5, h6, code, quote }; }

    /// Forwards every change of the ten parts to typographyChanged; the handlers hold the typography weakly.
    /// The factories call it last.
    void setupSubscriptions();

    friend bool operator==(const Typography& a, const Typography& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
};

}

template <>
struct std::hash<TNTailwind::Typography> {
    std::size_t operator()(const TNTailwind::Typography& item) const noexcept { return std::hash<std::string>()(item.id); }
};
