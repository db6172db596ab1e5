#pragma once

#include <Platform/Color.h>
#include <Platform/Forward.h>
#include <Platform/ObservableObject.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoExtensions {

/// The value of a theme shadow property: the name of a theme shadow, or custom layers. Renders as one
/// Tailwind class for a box shadow, a drop-shadow filter or a text shadow.
///
/// Layers are shared objects: copies of a value hold the same layers, and a change made through one is seen
/// by all. They carry no lock: do not write a layer while another thread uses it.
struct TNThemeShadowValue {
    /// One shadow layer. Its identity is `id`, a random UUID made with the object (also when read from JSON);
    /// equality and hashing look at the id alone.
    class Shadow : public Platform::ObservableObject {
    public:
        Shadow(bool inner, Platform::Color color, std::optional<std::string> colorId, double radius, double x, double y);

        std::string id;
        Platform::Color color;
        std::optional<std::string> colorId; ///< kept for editors; not read by the class builders
        double radius;
        double x;
        double y;
        bool inner;

        /// "inner", "color" (the colour's text form), "radius", "x" and "y" are required, "colorId" optional;
        /// the id is never written. Throws Platform::DecodingError, dataCorrupted for a colour text that is no
        /// colour.
        static std::shared_ptr<Shadow> decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;

        friend bool operator==(const Shadow& a, const Shadow& b) { return a.id == b.id; }
    };

    /// The default value: theme shadow "md" and one layer, black at 50 % offset 0, 5 with radius 10.
    TNThemeShadowValue();
    TNThemeShadowValue(std::optional<std::string> themeShadowName, std::vector<std::shared_ptr<Shadow>> shadows)
        : themeShadowName(std::move(themeShadowName))
        , shadows(std::move(shadows))
    {
    }

    std::optional<std::string> themeShadowName;
    std::vector<std::shared_ptr<Shadow>> shadows; ///< in the order the user arranged them; never null

    bool themeShadowNameIsCustom() const { return !themeShadowName; }

    // With a name (the empty name is the theme's default shadow): the named utility, "shadow-lg" or "shadow".
    // Without one: an arbitrary-value class spelling the layers out, last layer first. The stored
    // themeShadowName is not read.
    /// "shadow[-name]" or "shadow-[layer,layer]".
    std::string classesForBoxShadow(std::string_view prefix, const std::optional<std::string>& name) const;
    /// "drop-shadow[-name]" or "[filter:drop-shadow(...)_drop-shadow(...)]".
    std::string classesForDropShadow(std::string_view prefix, const std::optional<std::string>& name) const;
    /// "text-shadow[-name]" or "text-shadow-[layer,layer]".
    std::string classesForTextShadow(std::string_view prefix, const std::optional<std::string>& name) const;

    /// Equal names and pairwise equal layer ids.
    friend bool operator==(const TNThemeShadowValue& a, const TNThemeShadowValue& b);

    /// "shadows" is required, "themeShadowName" optional (missing or null: absent). Every read makes new layers.
    /// Throws Platform::DecodingError.
    static TNThemeShadowValue decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}

template <>
struct std::hash<TNZelvoExtensions::TNThemeShadowValue::Shadow> {
    std::size_t operator()(const TNZelvoExtensions::TNThemeShadowValue::Shadow& shadow) const noexcept
    {
        return std::hash<std::string>()(shadow.id);
    }
};
