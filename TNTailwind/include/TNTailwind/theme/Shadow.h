#pragma once

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Color.h>
#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>

#include <optional>

namespace TNTailwind {

/// One layer of a shadow: offset, blur radius, colour and inset flag. It has no decoding guard: every write of a
/// field sends the layer on its shadowChanged, always.
class ShadowLayer final : public ThemeItem, public std::enable_shared_from_this<ShadowLayer> {
public:
    ShadowLayer(bool inner, double x, double y, double radius, Platform::Color color, std::optional<std::string> colorId);
    /// The default layer: outer, x 0, y 5, radius 10, opaque black.
    ShadowLayer();
    /// A copy with a fresh id and subject, so it is never equal to its source.
    static std::shared_ptr<ShadowLayer> copy(const ShadowLayer& layer);

    /// "inner", "x", "y" and "radius" required; "color" (component text) and "colorId" optional. A layer without
    /// a readable colour is opaque black. The id is always fresh. Throws Platform::DecodingError.
    static std::shared_ptr<ShadowLayer> decode(const Platform::Decoder& decoder);
    /// "inner", "x", "y", "radius", "color" always, "colorId" when set.
    void encode(Platform::Encoder& encoder) const;

    std::string id;
    ItemField<bool> inner { *this, false };
    ItemField<double> x { *this, 0 };
    ItemField<double> y { *this, 5 };
    ItemField<double> radius { *this, 10 };
    ItemField<Platform::Color> color { *this, Platform::Color {} };
    ItemField<std::optional<std::string>> colorId { *this, std::nullopt };
    Platform::PassthroughSubject<std::shared_ptr<ShadowLayer>> shadowChanged;

    friend bool operator==(const ShadowLayer& a, const ShadowLayer& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
};

/// A named stack of shadow layers, offered as box, drop and text shadow. Writing `shadows` sends nothing; a layer
/// edit reaches the theme when the editor sends the shadow on its shadowChanged.
class Shadow final : public ThemeItem, public std::enable_shared_from_this<Shadow> {
    struct Key {
        explicit Key() = default;
    };

public:
    using ShadowLayer = TNTailwind::ShadowLayer;

    explicit Shadow(Key);
    Shadow(std::string name, std::vector<std::shared_ptr<ShadowLayer>> shadows);
    /// A copy with a fresh id; each layer is copied too (new ids, same values), so editing the copy never
    /// changes its source.
    Shadow(const Shadow& shadow, RetainingName retainingName);
    /// From a shadow entry of a Tailwind configuration. No text gives one default layer; otherwise every layer
    /// written as "[inset ]x y blur [spread ]colour" (lengths in px or unitless, decimals allowed; colour as
    /// rgb()/rgba() or "#" hexadecimal) is read, the rest skipped. An unreadable rgb colour becomes black at 0.5.
    static std::shared_ptr<Shadow> fromCSS(std::string name, std::optional<std::string_view> css);

    /// "id", "name" and "shadows" required. Throws Platform::DecodingError.
    static std::shared_ptr<Shadow> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    static StandardNames& standardNames();

    std::string id;
    ItemField<std::string> name { *this, "" };
    std::vector<std::shared_ptr<ShadowLayer>> shadows;
    Platform::PassthroughSubject<std::shared_ptr<Shadow>> shadowChanged;

    /// The lower-cased name when it is "default" or standard, otherwise the lower-cased id.
    std::string standardizedName() const;
    /// The configuration token: "DEFAULT", a standard name, or safeTailwindName of the lower-cased name.
    std::string tailwindName() const;

    // The CSS values walk the layers from last to first.
    std::string boxShadowValue() const;
    std::vector<std::string> dropShadowValues() const;
    std::string textShadowValue() const;

    friend bool operator==(const Shadow& a, const Shadow& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
};

}

template <>
struct std::hash<TNTailwind::Shadow> {
    std::size_t operator()(const TNTailwind::Shadow& item) const noexcept { return std::hash<std::string>()(item.id); }
};
template <>
struct std::hash<TNTailwind::ShadowLayer> {
    std::size_t operator()(const TNTailwind::ShadowLayer& item) const noexcept { return std::hash<std::string>()(item.id); }
};
