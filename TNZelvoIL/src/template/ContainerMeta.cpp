/*
 * Holds a container's description and converts it between four forms: the comma-separated texts of
 * a template, the fields themselves, their coded form and the dictionary for an editor. The
 * constructor parses the texts into lists, while decode takes finished lists and assigns them
 * directly, so nothing is parsed twice. The key names in decode and encode must stay paired,
 * because each side reads what the other writes.
 */
#include "TNZelvoIL/ContainerMeta.h"

#include "TNZelvoIL/ValueText.h"

#include <Platform/JSONCoding.h>

namespace TNZelvoIL {

namespace {

// Every piece between commas, empty ones included.
std::vector<std::string_view> splitAtCommas(std::string_view text)
{
    // "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. The pieces are views
    // into the given text, which must outlive them.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

}

// An absent text leaves its list empty, and a start item that cannot be parsed is dropped without
// affecting the others. An absent horizontal becomes false here, so only decode can leave that
// field unset.
ContainerMeta::ContainerMeta(Component component, std::string identifier, std::optional<std::string_view> initWith,
    std::optional<std::string_view> accepts, std::optional<bool> horizontal, std::optional<std::string> title,
    std::optional<std::string> defaultValue)
    : component(component)
    , identifier(std::move(identifier))
    , horizontal(horizontal.value_or(false))
    , title(std::move(title))
    , defaultValue(std::move(defaultValue))
{
    if (initWith) {
        for (std::string_view part : splitAtCommas(*initWith)) {
            if (auto item = parseInitItem(part))
                this->initWith.push_back(std::move(*item));
        }
    }
    if (accepts) {
        for (std::string_view part : splitAtCommas(*accepts))
            this->accepts.emplace_back(trimmingWhitespaceAndNewlines(part));
    }
}

// "card" means one card, "3:card" gives count 3 and id "card", while "a:b:c" is rejected for its
// second colon and "x:card" for a count that is no number.
std::optional<ContainerMeta::InitItem> ContainerMeta::parseInitItem(std::string_view part)
{
    std::string_view trimmed = trimmingWhitespaceAndNewlines(part);
    std::size_t colon = trimmed.find(':');
    if (colon == std::string_view::npos)
        return InitItem { 1, std::string(trimmed) };
    if (trimmed.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    auto count = parseDecimalInt64(trimmed.substr(0, colon));
    if (!count)
        return std::nullopt;
    // The element id is taken as written after the colon, untrimmed.
    return InitItem { *count, std::string(trimmed.substr(colon + 1)) };
}

Platform::AnyValue::Dictionary ContainerMeta::editorMeta() const
{
    // The dictionary carries the same four keys whatever is set: a missing title becomes the empty
    // text and a missing horizontal false.
    Platform::AnyValue::Array acceptedKinds(accepts.begin(), accepts.end());
    return {
        { "title", title.value_or("") },
        { "showAddButton", !initWith.empty() },
        { "accepts", std::move(acceptedKinds) },
        { "horizontal", horizontal.value_or(false) },
    };
}

ContainerMeta::InitItem ContainerMeta::InitItem::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::int64_t>("count"), c.decode<std::string>("elementId") };
}

void ContainerMeta::InitItem::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("count", count);
    c.encode("elementId", elementId);
}

ContainerMeta ContainerMeta::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto component = c.decodeIfPresent<Component>("component");
    // Component::text only satisfies the constructor; the next line replaces it with the decoded
    // component, which may be absent.
    ContainerMeta meta(Component::text, c.decode<std::string>("identifier"));
    meta.component = component;
    meta.initWith = c.decode<std::vector<InitItem>>("initWith");
    meta.accepts = c.decode<std::vector<std::string>>("accepts");
    meta.horizontal = c.decodeIfPresent<bool>("horizontal");
    meta.title = c.decodeIfPresent<std::string>("title");
    meta.defaultValue = c.decodeIfPresent<std::string>("defaultValue");
    return meta;
}

void ContainerMeta::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("component", component);
    c.encode("identifier", identifier);
    c.encode("initWith", initWith);
    c.encode("accepts", accepts);
    c.encodeIfPresent("horizontal", horizontal);
    c.encodeIfPresent("title", title);
    c.encodeIfPresent("defaultValue", defaultValue);
}

}
