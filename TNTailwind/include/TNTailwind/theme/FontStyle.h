#pragma once

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>

#include <optional>

namespace TNTailwind {

/// One named text size of the theme's scale, in rem, with optional line height, letter spacing and weight.
class FontStyle final : public ThemeItem, public std::enable_shared_from_this<FontStyle> {
    struct Key {
        explicit Key() = default;
    };

public:
    explicit FontStyle(Key);
    FontStyle(std::string name, double fontSize);
    /// From a fontSize entry of a Tailwind configuration: the size text and the line-height text through
    /// remDoubleValue (unreadable text gives 1). Without a line-height text the line height stays absent.
    FontStyle(std::string name, std::string_view cssFontSize, std::optional<std::string_view> cssLineHeight);
    FontStyle(const FontStyle& fontStyle, RetainingName retainingName);

    /// "id", "name" and "fontSize" required; the other three optional (null reads as absent).
    /// Throws Platform::DecodingError.
    static std::shared_ptr<FontStyle> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    static StandardNames& standardNames();

    std::string id;
    ItemField<std::string> name { *this, "" };
    ItemField<double> fontSize { *this, 0 };
    ItemField<std::optional<double>> lineHeight { *this, std::nullopt };
    ItemField<std::optional<double>> letterSpacing { *this, std::nullopt };
    ItemField<std::optional<double>> fontWeight { *this, std::nullopt };
    Platform::PassthroughSubject<std::shared_ptr<FontStyle>> fontStyleChanged;

    /// The name when standard (exact comparison), otherwise the id.
    std::string standardizedName() const;
    std::string tailwindName() const;
    /// True when a line height, letter spacing or weight is set.
    bool hasOptions() const;

    friend bool operator==(const FontStyle& a, const FontStyle& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
};

}

template <>
struct std::hash<TNTailwind::FontStyle> {
    std::size_t operator()(const TNTailwind::FontStyle& item) const noexcept { return std::hash<std::string>()(item.id); }
};
