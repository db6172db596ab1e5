/*
 * Converts a format operator to and from its serialized form, an unkeyed list whose first item is
 * the name of the kind. The table kindNames serves both directions: decode searches it by text,
 * and encode searches it by kind through name(). A custom operator carries its pattern as a second
 * item.
 */
#include "TNZelvoIL/FormatOperator.h"

#include <Platform/JSONCoding.h>

#include <utility>

namespace TNZelvoIL {

namespace {

using Kind = FormatOperator::Kind;

constexpr std::pair<Kind, std::string_view> kindNames[] {
    { Kind::custom, "custom" },
    { Kind::encodeHTML, "encodeHTML" },
    { Kind::encodeHTMLAttribute, "encodeHTMLAttribute" },
    { Kind::shortDate, "shortDate" },
    { Kind::mediumDate, "mediumDate" },
    { Kind::longDate, "longDate" },
    { Kind::fullDate, "fullDate" },
    { Kind::shortTime, "shortTime" },
    { Kind::mediumTime, "mediumTime" },
    { Kind::longTime, "longTime" },
    { Kind::fullTime, "fullTime" },
};

}

std::string_view name(FormatOperator::Kind kind)
{
    for (const auto& [candidate, text] : kindNames) {
        if (candidate == kind)
            return text;
    }
    return {};
}

FormatOperator FormatOperator::decode(const Platform::Decoder& decoder)
{
    auto items = decoder.unkeyedContainer();
    std::string first = items.decode<std::string>();
    // Custom is settled before the table is searched, because the loop would also match it but
    // would never read the pattern that follows.
    if (first == "custom")
        return custom(items.decode<std::string>());
    for (const auto& [kind, text] : kindNames) {
        if (text == first)
            return make(kind);
    }
    // Names this reader does not know fall back to the full date, as the template compiler expects.
    return make(Kind::fullDate);
}

void FormatOperator::encode(Platform::Encoder& encoder) const
{
    auto items = encoder.unkeyedContainer();
    items.encode(name(kind));
    // decode reads a second item only after "custom", so the two conditions must change together.
    if (kind == Kind::custom)
        items.encode(pattern);
}

}
