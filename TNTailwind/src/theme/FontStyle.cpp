/*
 * Holds a text style of the theme: a font size with optional line height, letter spacing and
 * weight. It can be built from numbers, from CSS texts, from another style or from JSON, and each
 * field change made on a shared style outside decoding is signalled with the style itself. The
 * name decides the Tailwind token and the key used for the style.
 */
#include "TNTailwind/theme/FontStyle.h"

#include "theme/ItemNames.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/StringHelpers.h>

namespace TNTailwind {

FontStyle::FontStyle(Key)
    : id(newItemId())
{
}

FontStyle::FontStyle(std::string name, double fontSize)
    : id(newItemId())
{
    // Assigning here signals nothing, because weak_from_this() has no owner before construction is
    // complete.
    this->name = std::move(name);
    this->fontSize = fontSize;
}

FontStyle::FontStyle(std::string name, std::string_view cssFontSize, std::optional<std::string_view> cssLineHeight)
    : id(newItemId())
{
    this->name = std::move(name);
    // The CSS texts are stored as rem numbers. Without a line height text the field stays unset,
    // so hasOptions does not count it.
    fontSize = TNZelvoExtensions::remDoubleValue(cssFontSize);
    if (cssLineHeight)
        lineHeight = TNZelvoExtensions::remDoubleValue(*cssLineHeight);
}

FontStyle::FontStyle(const FontStyle& fontStyle, RetainingName retainingName)
    : id(newItemId())
{
    // A copy gets its own id; every other stored value is taken over, with the name subject to
    // retainingName.
    name = detail::copyName(fontStyle.name.value(), retainingName);
    fontSize = fontStyle.fontSize.value();
    lineHeight = fontStyle.lineHeight.value();
    letterSpacing = fontStyle.letterSpacing.value();
    fontWeight = fontStyle.fontWeight.value();
}

std::shared_ptr<FontStyle> FontStyle::decode(const Platform::Decoder& decoder)
{
    auto style = std::make_shared<FontStyle>(Key {});
    DecodingScope decoding(*style);
    auto c = decoder.container();
    style->id = c.decode<std::string>("id");
    style->name = c.decode<std::string>("name");
    // Id, name and font size are required, while the three fields after them may be absent and
    // then stay unset.
    style->fontSize = c.decode<double>("fontSize");
    style->lineHeight = c.decodeIfPresent<double>("lineHeight");
    style->letterSpacing = c.decodeIfPresent<double>("letterSpacing");
    style->fontWeight = c.decodeIfPresent<double>("fontWeight");
    return style;
}

void FontStyle::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("name", name.value());
    c.encode("fontSize", fontSize.value());
    c.encodeIfPresent("lineHeight", lineHeight.value());
    c.encodeIfPresent("letterSpacing", letterSpacing.value());
    c.encodeIfPresent("fontWeight", fontWeight.value());
}

StandardNames& FontStyle::standardNames()
{
    static StandardNames names { "2xl", "3xl", "4xl", "5xl", "6xl", "7xl", "8xl", "9xl", "base", "lg", "sm", "md", "xl", "xs",
        "DEFAULT", "huge", "extra-large", "large", "medium", "normal", "small", "tiny", "button", "quote" };
    return names;
}

std::string FontStyle::standardizedName() const
{
    std::string current = name.value();
    // "base" is returned as it is, whereas a name outside the set gives the id.
    return standardNames().contains(current) ? current : id;
}

std::string FontStyle::tailwindName() const
{
    return detail::tailwindToken(name.value(), standardNames(), detail::DefaultToken::yes, detail::SafeForm::tailwindName);
}

bool FontStyle::hasOptions() const
{
    // Tests whether a value is present, not its size, so a letter spacing of 0 still counts as an
    // option.
    return lineHeight.value() || letterSpacing.value() || fontWeight.value();
}

void FontStyle::fieldDidChange(const void*)
{
    if (isDecoding_)
        return;
    // A style that no shared pointer owns has no listener to be handed to, so the change passes
    // silently.
    if (auto self = weak_from_this().lock())
        fontStyleChanged.send(self);
}

}
