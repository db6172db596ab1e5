/*
 * Finds the part of a title to select for renaming, leaving out the extension.
 */
#include "TitleRules.h"

namespace QZOutlineView {

std::optional<TitleRange> baseNameSelection(std::u16string_view title)
{
    std::size_t slash = title.rfind(u'/');
    std::u16string_view component = slash == std::u16string_view::npos ? title : title.substr(slash + 1);
    std::size_t dot = component.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0 || dot + 1 == component.size())
        return std::nullopt;
    // For "docs/report.txt" the extension has 3 units, so the range is 0 to 15 - 3 - 1 = 11,
    // "docs/report". Names like ".profile", "name." and "name" were turned away above.
    std::size_t extension = component.size() - dot - 1;
    return TitleRange { 0, title.size() - extension - 1 };
}

}
