/*
 * Writes a context value as an object with a single type tag as its key, and reads it back by
 * looking for a known tag. The tag preserves the kind, which matters because equality tells an
 * integer 1 from a float 1. encode picks the tag from the stored type, and decode walks the tag
 * table and hands the content to the matching factory. Rich text takes its own route in both
 * directions, since its nodes travel as JSON text inside a string next to their hash.
 */
#include "TNZelvoIL/ContextValue.h"

#include "values/SlateText.h"

#include <Platform/JSONCoding.h>
#include <Platform/SortedJSON.h>
#include <TNZelvoExtensions/TNLinkInfo.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <utility>

namespace TNZelvoIL {

using namespace TNZelvoExtensions;

namespace {

// The type tags in their declaration order, which is also the order in which a reader picks among
// several tags of one object.
enum class Tag { B, F, D, I, S, DT, C, L, TWC, TS, TSH, TBW, TBR, ARRAY, DICT, ST, R };
// decode scans this table from the front, so moving a row changes the result for objects with
// several tags: one holding both "S" and "B" reads as a bool. The spellings must equal the
// literals used in encode, and a tag without a row here is not recognised when reading.
constexpr std::pair<Tag, std::string_view> tags[] {
    { Tag::B, "B" }, { Tag::F, "F" }, { Tag::D, "D" }, { Tag::I, "I" }, { Tag::S, "S" }, { Tag::DT, "DT" }, { Tag::C, "C" },
    { Tag::L, "L" }, { Tag::TWC, "TWC" }, { Tag::TS, "TS" }, { Tag::TSH, "TSH" }, { Tag::TBW, "TBW" }, { Tag::TBR, "TBR" },
    { Tag::ARRAY, "ARRAY" }, { Tag::DICT, "DICT" }, { Tag::ST, "ST" }, { Tag::R, "R" },
};

// Reads the nested object with its two required strings, then parses "value" a second time,
// because it is a string that itself contains JSON. The hash is taken over as read and is not
// compared with the text.
ContextValue decodeSlateText(const Platform::KeyedDecodingContainer& c)
{
    auto slate = c.nestedContainer("ST");
    std::string text = slate.decode<std::string>("value");
    std::string hash = slate.decode<std::string>("hash");
    Platform::JSON nodes;
    try {
        nodes = Platform::parseJSON(text);
    } catch (const Platform::DecodingError& error) {
        // Report the JSON reader's error where the text was found.
        throw slate.dataCorrupted("value", error.debugDescription());
    }
    // The flag starts false for anything but an array, and the loop can only clear it. An empty
    // array therefore passes, while [{}, 1] is refused because of its second element.
    bool isNodeList = nodes.is_array();
    for (const auto& node : nodes) {
        if (!node.is_object())
            isNodeList = false;
    }
    if (!isNodeList)
        throw slate.dataCorrupted("value", "Rich text is not an array of objects");
    return ContextValue::slateText(TNSlate::SlateDocument(nodes), std::move(hash));
}

}

// The first tag present decides alone. If its content does not decode, the error goes to the
// caller and later tags are not tried.
ContextValue ContextValue::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    for (const auto& [tag, key] : tags) {
        if (!c.contains(key))
            continue;
        switch (tag) {
        case Tag::B: return bool_(c.decode<bool>(key));
        case Tag::F: return float_(c.decode<float>(key));
        case Tag::D: return double_(c.decode<double>(key));
        case Tag::I: return integer(c.decode<std::int64_t>(key));
        case Tag::S: return string(c.decode<std::string>(key));
        case Tag::DT: return date(c.decode<Platform::Date>(key));
        case Tag::C:
            // Texts that are no colour read as opaque black, the colour fallback everywhere else.
            return color(Platform::Color::fromString(c.decode<std::string>(key)).value_or(Platform::Color {}));
        case Tag::L: return link(c.decode<TNLinkInfo>(key));
        case Tag::TWC: return themeColor(c.decode<TNThemeColorValue>(key));
        case Tag::TS: return themeSpacing(c.decode<TNThemeSpacingValue>(key));
        case Tag::TSH: return themeShadow(c.decode<TNThemeShadowValue>(key));
        case Tag::TBW: return themeBorderWidth(c.decode<TNThemeBorderWidthValue>(key));
        case Tag::TBR: return themeBorderRadius(c.decode<TNThemeBorderRadiusValue>(key));
        case Tag::ARRAY: return array(c.decode<Array>(key));
        case Tag::DICT: return dict(c.decode<Dictionary>(key));
        // Gets the whole container instead of the key, because the helper opens the nested object
        // itself and reports errors from there.
        case Tag::ST: return decodeSlateText(c);
        case Tag::R: return responsive(c.decode<ResponsiveContextValue>(key));
        }
    }
    // Reached when no known tag is present, as with an empty object or one that has only
    // unfamiliar keys.
    throw decoder.dataCorrupted("Unable to decode enum.");
}

// Exactly one branch applies, chosen at compile time from the stored type, so the object gets one
// tag: integer 1 becomes { "I": 1 } and float 1.5 becomes { "F": 1.5 }. A new storage type needs a
// branch here and a tag in decode; without the branch the code still compiles and writes no tag.
void ContextValue::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    std::visit(
        [&](const auto& payload) {
            using P = std::decay_t<decltype(payload)>;
            if constexpr (std::same_as<P, bool>)
                c.encode("B", payload);
            else if constexpr (std::same_as<P, std::int64_t>)
                c.encode("I", payload);
            else if constexpr (std::same_as<P, float>)
                c.encode("F", payload);
            else if constexpr (std::same_as<P, double>)
                c.encode("D", payload);
            else if constexpr (std::same_as<P, std::string>)
                c.encode("S", payload);
            else if constexpr (std::same_as<P, Platform::Date>)
                c.encode("DT", payload);
            else if constexpr (std::same_as<P, Platform::Color>)
                c.encode("C", payload.stringRepresentation());
            else if constexpr (std::same_as<P, Indirect<TNLinkInfo>>)
                c.encode("L", *payload);
            else if constexpr (std::same_as<P, Indirect<TNThemeColorValue>>)
                c.encode("TWC", *payload);
            else if constexpr (std::same_as<P, Indirect<TNThemeSpacingValue>>)
                c.encode("TS", *payload);
            else if constexpr (std::same_as<P, Indirect<TNThemeShadowValue>>)
                c.encode("TSH", *payload);
            else if constexpr (std::same_as<P, Indirect<TNThemeBorderWidthValue>>)
                c.encode("TBW", *payload);
            else if constexpr (std::same_as<P, Indirect<TNThemeBorderRadiusValue>>)
                c.encode("TBR", *payload);
            else if constexpr (std::same_as<P, Array>)
                c.encode("ARRAY", payload);
            else if constexpr (std::same_as<P, Dictionary>)
                c.encode("DICT", payload);
            else if constexpr (std::same_as<P, Indirect<SlateText>>) {
                // Mirrors decodeSlateText: the same two keys, with the nodes as a string and not
                // as nested JSON. The stored hash is written unchanged and is not computed again
                // from the text.
                auto slate = c.nestedContainer("ST");
                // Compact text, no indentation; the serialiser's errors (text that is not UTF-8) end the writing.
                std::string text = Platform::serializeSortedJSON(payload->value);
                slate.encode("value", text);
                slate.encode("hash", payload->hash);
            } else if constexpr (std::same_as<P, ResponsiveContextValue>)
                c.encode("R", payload);
        },
        storage_);
}

}
