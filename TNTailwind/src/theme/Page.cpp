#include "TNTailwind/theme/Page.h"

#include <Platform/JSONCoding.h>

namespace TNTailwind {

std::shared_ptr<Page> Page::decode(const Platform::Decoder& decoder)
{
    auto page = std::make_shared<Page>();
    auto c = decoder.container();
    page->m_backgroundColor = c.decodeIfPresent<TNZelvoExtensions::TNThemeColorValue>("backgroundColor");
    return page;
}

void Page::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("backgroundColor", m_backgroundColor);
}

void Page::setBackgroundColor(std::optional<TNZelvoExtensions::TNThemeColorValue> color)
{
    m_backgroundColor = std::move(color);
    if (auto self = weak_from_this().lock())
        pageChanged.send(self);
}

}
