/*
 * Turns the optional item lists held by the properties into the lists the property protocols
 * answer with. One template wraps each item in the proxy type its class names, while the slider
 * picks plain strings through a member pointer. Each call builds its list anew from the property,
 * so nothing is cached here.
 */
#include "TNElement/DevPropertyKindProxies.h"

namespace TNElement::Dev {

namespace {

// A missing list and an empty one both come out empty, so callers cannot tell them apart. `Item`
// must name a nested `Proxy` that can be built from it.
template <typename Protocol, typename Item>
ProtocolList<Protocol> proxies(const std::optional<std::vector<Item>>& items)
{
    ProtocolList<Protocol> list;
    if (items) {
        list.reserve(items->size());
        for (const auto& item : *items)
            list.push_back(std::make_shared<const typename Item::Proxy>(item));
    }
    return list;
}

// Unlike in `proxies`, a missing list stays nullopt here. With labels titled "A" and "B", `&title`
// gives {"A", "B"}.
template <typename Field>
std::optional<std::vector<std::string>> labelTexts(const std::optional<std::vector<Payload::SliderContentValue>>& items, Field field)
{
    if (!items)
        return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& label : *items)
        texts.push_back(label.*field);
    return texts;
}

}

ProtocolList<TNElementPropertyInputProtocol> Inputs::Proxy::inputs() const { return proxies<TNElementPropertyInputProtocol>(property.items); }
ProtocolList<TNElementPropertySelectItemProtocol> Select::Proxy::items() const { return proxies<TNElementPropertySelectItemProtocol>(property.items); }
ProtocolList<TNElementPropertySegmentedItemProtocol> Segmented::Proxy::items() const
{
    return proxies<TNElementPropertySegmentedItemProtocol>(property.items);
}
ProtocolList<TNElementPropertyColorProtocol> Colors::Proxy::colors() const { return proxies<TNElementPropertyColorProtocol>(property.items); }
ProtocolList<TNElementPropertyNumberProtocol> Numbers::Proxy::numbers() const { return proxies<TNElementPropertyNumberProtocol>(property.items); }
ProtocolList<TNElementPropertyButtonProtocol> Buttons::Proxy::buttons() const { return proxies<TNElementPropertyButtonProtocol>(property.items); }

std::optional<std::vector<std::string>> Slider::Proxy::contentTitles() const
{
    return labelTexts(property.items, &Payload::SliderContentValue::title);
}

std::optional<std::vector<std::string>> Slider::Proxy::contentValues() const
{
    return labelTexts(property.items, &Payload::SliderContentValue::value);
}

}
