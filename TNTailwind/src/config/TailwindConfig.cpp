/*
 * Converts the theme configuration to and from JSON. Small codings handle single values such as
 * colours, font sizes and font families; the TokenMap coding applies them to named sets, and
 * decodeTheme and encodeTheme walk the sections through eachSection, first at the top level and
 * then inside extend. Config::decode and Config::encode sit on top and add two optional settings
 * beside the theme. The directions are not mirror images: several values are read in more
 * spellings than they are written in, and drop shadows go out but do not come in.
 */
#include "TNTailwind/TailwindConfig.h"

#include <Platform/JSONCoding.h>
#include <Platform/ThreadPool.h>

namespace TNTailwind::Tailwind {
using Theme = Config::Theme;
}

namespace Platform {

using namespace TNTailwind::Tailwind;

// Each key of the object becomes a token and its value is decoded as Value, so a colour's shades,
// themselves a map of strings, run through this same code. Output follows the order of entries().
template <typename Value>
struct Coding<TokenMap<Value>> {
    static TokenMap<Value> decode(const Decoder& decoder)
    {
        TokenMap<Value> map;
        decoder.container().decodeEach<Value>([&map](const std::string& key, Value value) { map.set(key, std::move(value)); });
        return map;
    }
    static void encode(Encoder& encoder, const TokenMap<Value>& map)
    {
        KeyedEncodingContainer container = encoder.container();
        for (const auto& [token, value] : map.entries()) {
            // Decided at compile time, because the block would not compile for value types without
            // these two members. Color's own encode writes nothing when both are absent, so the
            // entry has to be dropped before its token is encoded. A shades map that is present
            // but empty still goes out.
            if constexpr (std::is_same_v<Value, Theme::Color>) {
                if (!value.color && !value.shades)
                    continue; // a colour with neither form has nothing to say
            }
            container.encode(token, value);
        }
    }
};

template <>
struct Coding<Theme::Color> {
    // Anything but a string is read as a map of shades, so one form is set and the other stays
    // empty: "#fff" fills color, {"500": "#888"} fills shades.
    static Theme::Color decode(const Decoder& decoder)
    {
        if (decoder.json().is_string())
            return { decoder.decode<std::string>(), std::nullopt };
        return { std::nullopt, decoder.decode<TokenMap<std::string>>() };
    }
    static void encode(Encoder& encoder, const Theme::Color& value)
    {
        // color takes precedence; a value holding both forms goes out without its shades.
        if (value.color)
            encoder.encode(*value.color);
        else if (value.shades)
            encoder.encode(*value.shades);
    }
};

// A string gives the text; any other value but null keeps the entry without one.
template <typename T, std::optional<std::string> T::*field>
struct SingleTextCoding {
    static T decode(const Decoder& decoder)
    {
        T value;
        // Null has to be refused first. Without this check it would fall through the string test
        // and give an entry without text, as a number or an object does.
        if (decoder.decodeNil())
            throw decoder.typeMismatch("String");
        if (decoder.json().is_string())
            value.*field = decoder.decode<std::string>();
        return value;
    }
    static void encode(Encoder& encoder, const T& value)
    {
        if (value.*field)
            encoder.encode(*(value.*field));
        else
            encoder.encodeNil();
    }
};

// The member pointer is a template argument, so Screen and Shadow share the code above and differ
// only in the field it fills.
template <>
struct Coding<Theme::Screen> : SingleTextCoding<Theme::Screen, &Theme::Screen::max> { };
template <>
struct Coding<Theme::Shadow> : SingleTextCoding<Theme::Shadow, &Theme::Shadow::css> { };

template <>
struct Coding<Theme::FontSize::Options> {
    static Theme::FontSize::Options decode(const Decoder& decoder)
    {
        return { decoder.container().decodeIfPresent<std::string>("lineHeight") };
    }
    static void encode(Encoder& encoder, const Theme::FontSize::Options& value)
    {
        KeyedEncodingContainer container = encoder.container();
        container.encodeIfPresent("lineHeight", value.lineHeight);
    }
};

template <>
struct Coding<Theme::FontSize> {
    // Two spellings are read: "1rem" alone, or ["1rem", {"lineHeight": "1.5"}]. Options stay empty
    // when the array ends after the size, and elements after the second are not looked at.
    static Theme::FontSize decode(const Decoder& decoder)
    {
        if (!decoder.json().is_array())
            return { decoder.decode<std::string>(), std::nullopt };
        UnkeyedDecodingContainer array = decoder.unkeyedContainer();
        Theme::FontSize value { array.decode<std::string>(), std::nullopt };
        if (!array.isAtEnd())
            value.options = array.decodeIfPresent<Theme::FontSize::Options>();
        return value;
    }
    static void encode(Encoder& encoder, const Theme::FontSize& value)
    {
        // Without options the bare string is written, so a one-element array comes back out as a
        // plain string. With options the size must go first, since decode reads by position.
        if (!value.options) {
            encoder.encode(value.fontSize);
            return;
        }
        UnkeyedEncodingContainer array = encoder.unkeyedContainer();
        array.encode(value.fontSize);
        array.encode(*value.options);
    }
};

template <>
struct Coding<Theme::FontFamily> {
    static Theme::FontFamily decode(const Decoder& decoder)
    {
        // An array is taken as it stands; only the string form below is split and trimmed.
        if (decoder.json().is_array())
            return { decoder.decode<std::vector<std::string>>() };
        std::string text = decoder.decode<std::string>();
        Theme::FontFamily family;
        std::size_t start = 0;
        // The last pass may begin at text.size(), where a trailing comma leaves an empty piece
        // that is dropped. For "Inter, serif" (12 characters) the first pass takes 0 to 5 and
        // start becomes 6; the next find fails, min turns npos into 12, and " serif" is trimmed to
        // "serif". start is then 13 and the loop ends.
        while (start <= text.size()) {
            std::size_t end = std::min(text.find(',', start), text.size());
            std::string piece = text.substr(start, end - start);
            // Nothing between two commas is no name; white space alone is an empty one.
            if (!piece.empty()) {
                std::size_t first = piece.find_first_not_of(" \t");
                std::size_t last = piece.find_last_not_of(" \t");
                family.fonts.push_back(first == std::string::npos ? std::string() : piece.substr(first, last - first + 1));
            }
            start = end + 1;
        }
        return family;
    }
    static void encode(Encoder& encoder, const Theme::FontFamily& value) { encoder.encode(value.fonts); }
};

}

namespace TNTailwind::Tailwind {

namespace {

// The theme keys in their coding order; the extend object repeats them for its own fields.
template <typename Body>
void eachSection(Body&& body)
{
    // A key comes with two member pointers, the section and its extend twin. Decoding and encoding
    // both run through this list, so a section added here reaches both.
    body("colors", &Theme::colors, &Theme::extendColors);
    body("fontFamily", &Theme::fontFamily, &Theme::extendFontFamily);
    body("fontSize", &Theme::fontSize, &Theme::extendFontSize);
    body("screens", &Theme::screens, &Theme::extendScreens);
    body("spacing", &Theme::spacing, &Theme::extendSpacing);
    body("boxShadow", &Theme::boxShadow, &Theme::extendBoxShadow);
    body("dropShadow", &Theme::dropShadow, &Theme::extendDropShadow);
    body("textShadow", &Theme::textShadow, &Theme::extendTextShadow);
    body("borderWidth", &Theme::borderWidth, &Theme::extendBorderWidth);
    body("borderRadius", &Theme::borderRadius, &Theme::extendBorderRadius);
    body("typography", &Theme::typography, &Theme::extendTypography);
}

}

Theme decodeTheme(const Platform::Decoder& decoder)
{
    Platform::KeyedDecodingContainer container = decoder.container();
    Theme theme;
    // The lambda is generic because the sections have different optional types; value_type
    // recovers what the optional holds. The drop shadow test happens at run time, so its type
    // still needs a decode that compiles.
    eachSection([&](const char* key, auto field, auto) {
        using Value = typename std::remove_reference_t<decltype(theme.*field)>::value_type;
        // Drop shadows are never read back.
        if (std::string_view(key) != "dropShadow")
            theme.*field = container.decodeIfPresent<Value>(key);
    });
    // listStyleType is coded at the top level only, which is why it stands outside eachSection.
    theme.listStyleType = container.decodeIfPresent<TokenMap<std::string>>("listStyleType");
    // A theme without an extend object is complete here; its extend fields are left untouched.
    if (!container.contains("extend"))
        return theme;
    Platform::KeyedDecodingContainer extend = container.nestedContainer("extend");
    eachSection([&](const char* key, auto, auto field) {
        using Value = typename std::remove_reference_t<decltype(theme.*field)>::value_type;
        if (std::string_view(key) != "dropShadow")
            theme.*field = extend.decodeIfPresent<Value>(key);
    });
    return theme;
}

void encodeTheme(Platform::Encoder& encoder, const Theme& theme)
{
    Platform::KeyedEncodingContainer container = encoder.container();
    eachSection([&](const char* key, auto field, auto) { container.encodeIfPresent(key, theme.*field); });
    container.encodeIfPresent("listStyleType", theme.listStyleType);
    // Requested whether or not an extend field is set, and after the top-level keys.
    Platform::KeyedEncodingContainer extend = container.nestedContainer("extend");
    eachSection([&](const char* key, auto, auto field) { extend.encodeIfPresent(key, theme.*field); });
}

}

namespace Platform {

// Lets a container code a Theme like any other value. The specialisation has to be declared before
// Config::decode first uses it.
template <>
struct Coding<Theme> {
    static Theme decode(const Decoder& decoder) { return TNTailwind::Tailwind::decodeTheme(decoder); }
    static void encode(Encoder& encoder, const Theme& theme) { TNTailwind::Tailwind::encodeTheme(encoder, theme); }
};

}

namespace TNTailwind::Tailwind {

Config Config::decode(const Platform::Decoder& decoder)
{
    Platform::KeyedDecodingContainer container = decoder.container();
    Config config;
    // The theme is requested as a required key, while the two settings below may be missing and
    // then stay empty.
    config.theme = container.decode<Theme>("theme");
    config.darkMode = container.decodeIfPresent<std::string>("darkMode");
    config.legacyV3HoverOnTouch = container.decodeIfPresent<bool>("legacyV3HoverOnTouch");
    return config;
}

void Config::encode(Platform::Encoder& encoder) const
{
    Platform::KeyedEncodingContainer container = encoder.container();
    container.encode("theme", theme);
    container.encodeIfPresent("darkMode", darkMode);
    container.encodeIfPresent("legacyV3HoverOnTouch", legacyV3HoverOnTouch);
}

// An encoding error turns into nullopt; any other exception passes through to the caller.
std::optional<std::string> Config::encodedText() const
{
    try {
        return Platform::JSONEncoder { Platform::OutputFormatting::escapedSlashes }.encodeToString(*this);
    } catch (const Platform::EncodingError&) {
        return std::nullopt;
    }
}

Platform::Task<std::optional<std::string>> Config::encodedConfig() const
{
    // The copy lives in the coroutine frame and is taken before the move to the pool, so the
    // encoding there does not read this object, which its owner may have changed by then.
    Config copy = *this;
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    co_return copy.encodedText();
}

}
