#pragma once

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Color.h>
#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>
#include <TNZelvoExtensions/Brightness.h>

#include <map>
#include <optional>

namespace TNTailwind {

/// One shade of a colour strip: a CSS colour text and the colour it denotes.
struct ColorSwatch {
    std::string hex;
    Platform::Color color;

    /// A plain string, or an object with the single key "hex". The text is kept exactly; a text that is no CSS
    /// colour gives a fully transparent colour. Throws Platform::DecodingError for anything else.
    static ColorSwatch decode(const Platform::Decoder& decoder);
    /// The hex text as a plain string.
    void encode(Platform::Encoder& encoder) const;
};

/// One named colour of the theme with its eleven shades 50 ... 950. In computed mode every write of `color` or
/// `brightness` recomputes `swatches` through the colour-scale engine; in custom mode (`useCustomSwatches`) the
/// shades set by hand in `customSwatches` are in force and `swatches` stays as it was.
///
/// Decisions where the rules leave room:
/// - the swatches are stored only when the engine's first eleven texts all parse as colours (all or nothing);
///   a failed engine leaves them as they were, prints one line naming the failure and still sends the strip;
/// - a strip read with neither "chosenColor" nor a computed shade 500 takes the transparent default colour;
/// - older per-shade texts that do not parse as colours are skipped;
/// - of two object members that fall on one shade, the later wins;
/// - `invertedSwatchColor` of a shade without a computed swatch inverts the transparent colour.
class ColorStrip final : public ThemeItem, public std::enable_shared_from_this<ColorStrip> {
    struct Key {
        explicit Key() = default;
    };

public:
    using Brightness = TNZelvoExtensions::Brightness;
    using Swatch = ColorSwatch;
    using SwatchMap = std::map<Brightness, Swatch>;

    explicit ColorStrip(Key);
    /// A strip of the colour the CSS text denotes (medium grey when it does not parse), with computed shades.
    ColorStrip(std::string name, std::string_view colorString);
    /// A copy: the source's values in every field but the id (the maps are copied).
    ColorStrip(const ColorStrip& color, RetainingName retainingName);
    /// From a colour entry of a Tailwind configuration: a colour text, a map from shade text to colour text, or
    /// both (then the shades are computed from the colour text).
    static std::shared_ptr<ColorStrip> fromConfiguration(std::string name, std::optional<std::string_view> color,
        const std::optional<std::map<std::string, std::string>>& shades);
    /// A new no-colour strip (id noneId(), name noneName(), eleven transparent swatches "#000000") on every call.
    static std::shared_ptr<ColorStrip> none();

    /// Reads the current form and the older ones (per-shade keys, "customSwatches" as a flag). Throws
    /// Platform::DecodingError.
    static std::shared_ptr<ColorStrip> decode(const Platform::Decoder& decoder);
    /// "name", "id", "useCustomSwatches", "customSwatches", "swatches", "chosenColor", "brightness".
    void encode(Platform::Encoder& encoder) const;

    static StandardNames& standardNames();
    static std::string noneId();
    static void setNoneId(std::string id);
    static std::string noneName();
    static void setNoneName(std::string name);

    std::string id;
    ItemField<std::string> name { *this, "" };
    ItemField<Brightness> brightness { *this, Brightness::fiveHunred };
    ItemField<Platform::Color> color { *this, Platform::Color { 0, 0, 0, 0 } };
    ItemField<SwatchMap> swatches { *this, {} };
    ItemField<SwatchMap> customSwatches { *this, {} };
    ItemField<bool> useCustomSwatches { *this, false };
    Platform::PassthroughSubject<std::shared_ptr<ColorStrip>> colorChanged;

    /// The name when standard (exact comparison), otherwise the id in lower case.
    std::string standardizedColorName() const;
    /// The name when standard, otherwise safeTailwindName lower-cased.
    std::string tailwindName() const;
    /// The custom shade 500 in custom mode (transparent when there is none), otherwise `color`.
    Platform::Color representedColor() const;

    /// Recomputes `swatches` from `color` and `brightness`, then sends the strip once, whatever happened.
    void regenerateSwatches();
    /// Fills `swatches` from the colour-scale engine, unless custom swatches are on.
    void generateSwatches(const Platform::Color& color, Brightness brightness);
    /// In custom mode, completes `customSwatches` to all eleven shades from `swatches` (red where neither has
    /// the shade); sends nothing.
    void syncCustomSwatches();

    /// The custom swatch's colour, else the computed one, else red.
    Platform::Color customSwatchColor(Brightness shade) const;
    /// Stores a custom swatch of the colour and sends the strip.
    void setCustomSwatchColor(const Platform::Color& color, Brightness shade);
    /// The computed swatch's colour with inverted luminance.
    Platform::Color invertedSwatchColor(Brightness shade) const;

    /// The custom swatch of one shade as the swatch editors hold it: the strip weakly, so an editor that
    /// outlives the strip reads red and writes nothing.
    struct CustomSwatchBinding {
        std::weak_ptr<ColorStrip> strip;
        Brightness shade;
        Platform::Color get() const;
        void set(const Platform::Color& color) const;
    };
    CustomSwatchBinding customSwatchBinding(Brightness shade) { return { weak_from_this(), shade }; }

    friend bool operator==(const ColorStrip& a, const ColorStrip& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
    void sendChanged();
};

/// A list of strips coded as one JSON object keyed by name (Tailwind's colour map form).
class Colors {
public:
    std::vector<std::shared_ptr<ColorStrip>> colorStrips;

    /// Skips "inherit", "current" and "transparent" and any member that reads neither as a colour text nor as
    /// a strip; a strip without a name takes its key.
    static Colors decode(const Platform::Decoder& decoder);
    /// Keys are the names through safeFilename, lower-cased; of two strips with one key the later stands.
    void encode(Platform::Encoder& encoder) const;
};

}

template <>
struct std::hash<TNTailwind::ColorStrip> {
    std::size_t operator()(const TNTailwind::ColorStrip& item) const noexcept { return std::hash<std::string>()(item.id); }
};
