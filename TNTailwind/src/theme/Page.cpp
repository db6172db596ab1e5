/*
 * Holds the page settings of a theme, an optional background colour, with JSON coding and a change
 * signal. Decoding writes the member directly and so stays silent.
 */
#include "TNTailwind/theme/Page.h"

#include <Platform/JSONCoding.h>

namespace TNTailwind {

std::shared_ptr<Page> Page::decode(const Platform::Decoder& decoder)
{
    auto page = std::make_shared<Page>();
    auto c = decoder.container();
    page->backgroundColor_ = c.decodeIfPresent<TNZelvoExtensions::TNThemeColorValue>("backgroundColor");
    return page;
}

void Page::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("backgroundColor", backgroundColor_);
}

void Page::setBackgroundColor(std::optional<TNZelvoExtensions::TNThemeColorValue> color)
{
    backgroundColor_ = std::move(color);
    // Sent even when the colour is equal to the former one, but only if a shared pointer owns the
    // page.
    if (auto self = weak_from_this().lock())
        pageChanged.send(self);
}

}
