#pragma once

#include "TNTailwind/Forward.h"

#include <optional>
#include <string>
#include <vector>

namespace Platform {
class Decoder;
class Encoder;
}

namespace TNTailwind::Tailwind {

/// The prose blocks of a configuration's theme section: one block of "@apply" rules per typography of the
/// site, written under the block's key; a page selects one with the class "prose-<key>". Written only:
/// reading any typography value gives an empty one.
struct Typography {
    /// One typography's rules.
    struct Styles {
        /// One resolved text style; every field optional.
        struct Style {
            std::optional<std::string> fontFamily;
            std::optional<std::string> fontSize;
            std::optional<std::string> textColor;
            std::optional<std::string> textColorDark;
            /// Carried, never set by the builders.
            std::optional<std::string> backgroundColor;
            std::optional<std::string> margin;
            std::optional<bool> bold;
            std::optional<bool> italic;
            std::optional<bool> underline;
            std::optional<double> fontWeight;
            std::optional<double> lineHeight;
            std::optional<double> letterSpacing;
            std::optional<std::string> alignment;
            std::optional<std::string> transform;
            std::optional<bool> linkUnderline;
            std::optional<bool> linkUnderlineHover;
            std::optional<bool> linkUnderlineVisited;
            std::optional<std::string> linkTextColor;
            std::optional<std::string> linkTextColorHover;
            std::optional<std::string> linkTextColorVisited;
            std::optional<std::string> linkTextColorDark;
            std::optional<std::string> linkTextColorDarkHover;
            std::optional<std::string> linkTextColorDarkVisited;

            /// A typography style resolved against the theme: tokens of its font family, size and colours
            /// (dark tokens only when the theme allows dark mode), its margin classes, line height 1.0 when
            /// unset. References the theme cannot resolve give no class.
            static Style from(const TypographyStyle& style, const ZelvoTheme& theme);

            /// A plain object of the field names, absent fields left out.
            static Style decode(const Platform::Decoder& decoder);
            void encode(Platform::Encoder& encoder) const;
            friend bool operator==(const Style&, const Style&) = default;

            /// The rule written for a tag with this style.
            struct Apply {
                std::string classNames;
                std::string linkClassNames;
                std::string linkHoverClassNames;
                std::string linkVisitedClassNames;
                void encode(Platform::Encoder& encoder) const;
            };
            /// The classes of the fourteen slots and of the three link states; absent when both the tag's
            /// and the links' lists are empty (never, as the link list always names its underline).
            std::optional<Apply> apply() const;
        };

        /// Resolved list settings.
        struct ListStyleConfig {
            std::string unorderedType;
            std::string orderedType;
            std::string markerPosition;
            std::optional<std::string> indent;
            std::optional<std::string> itemSpacing;
            std::optional<std::string> fontFamilyClass;
            std::optional<std::string> fontSizeClass;
            std::optional<std::string> fontWeightClass;
            std::optional<std::string> boldClass;
            std::optional<std::string> italicClass;
            std::optional<std::string> underlineClass;
            std::optional<std::string> textLineHeightClass;
            std::optional<std::string> textLetterSpacingClass;
            std::optional<std::string> textTransformClass;
            std::optional<std::string> textColorClass;
            std::optional<std::string> textColorDarkClass;

            /// The list settings with the classes of the resolved body style.
            static ListStyleConfig from(const TypographyListStyle& listStyle, const Style& bodyStyle, const ZelvoTheme& theme);

            /// The classes of a "ul" or "ol" rule; absent when empty.
            std::optional<std::string> unorderedApply() const;
            std::optional<std::string> orderedApply() const;
        };

        /// The block's key before it is made safe.
        std::string name;
        std::optional<Style> body, h1, h2, h3, h4, h5, h6, quote, code;
        std::optional<ListStyleConfig> listStyle;

        /// A block with all nine tags and the list settings of the typography.
        static Styles from(const TNTailwind::Typography& typography, const ZelvoTheme& theme);

        /// {"css": {<selector>: <rule>, …}}.
        void encode(Platform::Encoder& encoder) const;
    };

    std::vector<Styles> styles;

    /// One block per base typography of the theme, in list order.
    static std::vector<Styles> baseTypographyStyles(const ZelvoTheme& theme);
    /// One block per typography of the theme's own, in list order.
    static std::vector<Styles> typographyStyles(const ZelvoTheme& theme);

    /// {"DEFAULT": "", <safe lower-cased name>: <block>, …}.
    void encode(Platform::Encoder& encoder) const;
    /// Always the empty value; the text must be an object.
    static Typography decode(const Platform::Decoder& decoder);
    /// Typographies are never read back, so any two compare equal.
    friend bool operator==(const Typography&, const Typography&) { return true; }
};

/// The number texts of the rules: the shortest text that reads back to the same value, ".0" on whole
/// numbers, exponent form for very small and very large magnitudes ("1e-05").
std::string numberText(double value);
std::string numberText(float value);

}
