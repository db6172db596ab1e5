/*
 * Implements the Proxy methods that do more than return a stored field: they turn vectors of
 * entries into lists of interface pointers, split slider stops into titles and values, and build
 * resource accept rules. Lists are built anew on each call and follow the order of the payload.
 */
#include "TNElement/PropertyPayloadProxies.h"

#include <TNZelvoExtensions/ResourceAcceptRule.h>

namespace TNElement {

// Goes through the virtual-style accessors, while Resource::acceptRule below reads its own fields;
// both pass accepts, excludes and types in that order.
TNZelvoExtensions::ResourceAcceptRule TNElementPropertyResourceProtocol::acceptRule() const
{
    return TNZelvoExtensions::ResourceAcceptRule(accepts(), excludes(), types());
}

}

namespace TNElement::Payload {

namespace {

// Protocol appears only in the return type, so callers must name it; Entry is deduced.
// Entry::Proxy has to convert to Protocol.
template <typename Protocol, typename Entry>
ProtocolList<Protocol> wrapEach(const std::vector<Entry>& entries)
{
    ProtocolList<Protocol> adapters;
    adapters.reserve(entries.size());
    for (const auto& entry : entries)
        adapters.push_back(std::make_shared<const typename Entry::Proxy>(entry));
    return adapters;
}

}

TNZelvoExtensions::ResourceAcceptRule Resource::acceptRule() const
{
    return TNZelvoExtensions::ResourceAcceptRule(accepts, excludes, types);
}

ProtocolList<TNElementPropertyButtonProtocol> Buttons::Proxy::buttons() const
{
    return wrapEach<TNElementPropertyButtonProtocol>(property.buttons);
}

ProtocolList<TNElementPropertySegmentedItemProtocol> Segmented::Proxy::items() const
{
    return wrapEach<TNElementPropertySegmentedItemProtocol>(property.items);
}

ProtocolList<TNElementPropertySelectItemProtocol> Select::Proxy::items() const
{
    return wrapEach<TNElementPropertySelectItemProtocol>(property.items);
}

ProtocolList<TNElementPropertyColorProtocol> Colors::Proxy::colors() const
{
    return wrapEach<TNElementPropertyColorProtocol>(property.colors);
}

ProtocolList<TNElementPropertyNumberProtocol> Numbers::Proxy::numbers() const
{
    return wrapEach<TNElementPropertyNumberProtocol>(property.numbers);
}

ProtocolList<TNElementPropertyInputProtocol> Inputs::Proxy::inputs() const
{
    return wrapEach<TNElementPropertyInputProtocol>(property.inputs);
}

// No content gives nullopt, while empty content gives an empty list, so callers can tell the two
// apart.
std::optional<std::vector<std::string>> Slider::Proxy::contentTitles() const
{
    if (!property.content)
        return std::nullopt;
    std::vector<std::string> titles;
    titles.reserve(property.content->size());
    for (const auto& stop : *property.content)
        titles.push_back(stop.title);
    return titles;
}

// Walks the same stops as contentTitles, so equal indexes in both lists belong to one stop.
std::optional<std::vector<std::string>> Slider::Proxy::contentValues() const
{
    if (!property.content)
        return std::nullopt;
    std::vector<std::string> values;
    values.reserve(property.content->size());
    for (const auto& stop : *property.content)
        values.push_back(stop.value);
    return values;
}

}
