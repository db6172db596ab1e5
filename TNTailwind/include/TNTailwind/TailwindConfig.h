#pragma once

#include "TNTailwind/Forward.h"
#include "TNTailwind/TailwindTypography.h"

#include <Platform/Task.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TNTailwind::Tailwind {

/// Theme tokens to values, in the order they were filled; setting a token again replaces its value in
/// place, so the same theme always writes the same text.
template <typename Value>
class TokenMap {
public:
    using Entry = std::pair<std::string, Value>;

    TokenMap() = default;
    TokenMap(std::initializer_list<Entry> entries)
    {
        for (const Entry& entry : entries)
            set(entry.first, entry.second);
    }

    void set(std::string token, Value value)
    {
        for (Entry& entry : entries_) {
            if (entry.first == token) {
                entry.second = std::move(value);
                return;
            }
        }
        entries_.emplace_back(std::move(token), std::move(value));
    }
    const Value* find(std::string_view token) const
    {
        for (const Entry& entry : entries_)
            if (entry.first == token)
                return &entry.second;
        return nullptr;
    }
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    friend bool operator==(const TokenMap&, const TokenMap&) = default;

private:
    std::vector<Entry> entries_;
};

/// The configuration handed to the Tailwind processor scripts: a theme section and two switches.
struct Config {
    struct Theme {
        /// A string when `color` is present, else an object of its shades ("50" … "950", "DEFAULT"); a value
        /// with neither writes no entry.
        struct Color {
            std::optional<std::string> color;
            std::optional<TokenMap<std::string>> shades;
            friend bool operator==(const Color&, const Color&) = default;

            /// Always shades: in custom mode "DEFAULT" (custom shade 500) and the custom shades the strip has;
            /// otherwise "DEFAULT" (the chosen colour as "#rrggbb") and the computed shades. A shade the strip
            /// lacks has no entry.
            static Color from(const ColorStrip& colorStrip);
        };
        /// A breakpoint width ("768px"); written as a bare string, null when absent.
        struct Screen {
            std::optional<std::string> max;
            friend bool operator==(const Screen&, const Screen&) = default;
        };
        /// A CSS shadow; written as a bare string, null when absent.
        struct Shadow {
            std::optional<std::string> css;
            friend bool operator==(const Shadow&, const Shadow&) = default;
        };
        /// The size string, or [size, options] when options are present (whether or not they hold a line
        /// height).
        struct FontSize {
            struct Options {
                std::optional<std::string> lineHeight;
                friend bool operator==(const Options&, const Options&) = default;
            };
            std::string fontSize;
            std::optional<Options> options;
            friend bool operator==(const FontSize&, const FontSize&) = default;

            /// "%0.2f" rem of the size; options only when the style sets a line height, letter spacing or weight,
            /// holding the line height (1.2 times the size when the style has none).
            static FontSize from(const TNTailwind::FontStyle& fontStyle);
        };
        /// Font names in order of preference.
        struct FontFamily {
            std::vector<std::string> fonts;
            friend bool operator==(const FontFamily&, const FontFamily&) = default;

            /// "font-<id>" alone for a family of uploaded fonts; otherwise its font names, then its web font's
            /// family, each name once.
            static FontFamily from(const TNTailwind::FontFamily& fontFamily);
        };

        std::optional<TokenMap<Color>> colors;
        std::optional<TokenMap<FontFamily>> fontFamily;
        std::optional<TokenMap<FontSize>> fontSize;
        std::optional<TokenMap<Screen>> screens;
        std::optional<TokenMap<std::string>> spacing;
        std::optional<TokenMap<Shadow>> boxShadow;
        /// Written, never read.
        std::optional<TokenMap<std::vector<std::string>>> dropShadow;
        std::optional<TokenMap<Shadow>> textShadow;
        std::optional<TokenMap<std::string>> borderWidth;
        std::optional<TokenMap<std::string>> borderRadius;
        std::optional<Typography> typography;
        std::optional<TokenMap<std::string>> listStyleType;

        std::optional<TokenMap<Color>> extendColors;
        std::optional<TokenMap<Screen>> extendScreens;
        std::optional<TokenMap<std::string>> extendSpacing;
        std::optional<TokenMap<FontFamily>> extendFontFamily;
        std::optional<TokenMap<FontSize>> extendFontSize;
        std::optional<TokenMap<Shadow>> extendBoxShadow;
        std::optional<TokenMap<std::vector<std::string>>> extendDropShadow;
        std::optional<TokenMap<Shadow>> extendTextShadow;
        std::optional<TokenMap<std::string>> extendBorderWidth;
        std::optional<TokenMap<std::string>> extendBorderRadius;
        std::optional<Typography> extendTypography;

        friend bool operator==(const Theme&, const Theme&) = default;

        /// The theme section of a theme's configuration: the base layer in the main fields, the custom layer
        /// in the extend fields (all absent when the theme overrides custom settings). Reads the theme once.
        static Theme from(const ZelvoTheme& theme);
        /// The base layer alone: base screens, colours, families, and the base spacings and font styles as
        /// extend entries.
        static Theme creatingBaseConfig(const ZelvoTheme& fromTheme);
    };

    /// The configuration of a theme: its theme section, dark mode "class" unless the theme allows dark mode,
    /// and the hover flag only when set.
    static Config from(const ZelvoTheme& theme);
    /// The configuration of a theme's base layer, without dark mode or hover flag.
    static Config creatingBaseConfig(const ZelvoTheme& fromTheme);

    Theme theme;
    std::optional<std::string> darkMode;
    std::optional<bool> legacyV3HoverOnTouch;

    friend bool operator==(const Config&, const Config&) = default;

    /// Throws Platform::DecodingError with the path of what is wrong ("theme.extend").
    static Config decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    /// The exact text the processor scripts receive: compact, keys in the order of the fields above, "/"
    /// written "\/". Encoded on the shared thread pool; absent when the encoder fails.
    Platform::Task<std::optional<std::string>> encodedConfig() const;
    /// The same text, on the calling thread.
    std::optional<std::string> encodedText() const;
};

}
