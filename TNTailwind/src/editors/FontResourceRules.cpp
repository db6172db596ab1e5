/*
 * Decides what the preview of a font resource shows, words its remove command and extracts an
 * identifier from dropped text. The preview state is derived first and then mapped to a text,
 * which is absent when the font itself is shown.
 */
#include "TNTailwind/editors/FontResourceRules.h"

namespace TNTailwind {

FontResourcePreviewState fontResourcePreviewState(const std::optional<bool>& isValidFont, bool hasFont)
{
    // An available font wins even over a validity of false. Without one, an empty isValidFont
    // means there is no verdict yet.
    if (hasFont)
        return FontResourcePreviewState::shown;
    if (!isValidFont)
        return FontResourcePreviewState::waiting;
    return *isValidFont ? FontResourcePreviewState::validWithoutFont : FontResourcePreviewState::invalid;
}

std::optional<std::string> fontResourcePreviewText(FontResourcePreviewState state)
{
    switch (state) {
    case FontResourcePreviewState::invalid:
        return "Invalid font resource";
    case FontResourcePreviewState::waiting:
    case FontResourcePreviewState::validWithoutFont:
        return "trying to load";
    case FontResourcePreviewState::shown:
        break;
    }
    return std::nullopt;
}

std::string removeFontResourceName(const FontResourceLookup& lookup, const std::string& resourceId)
{
    // An empty lookup function, an unknown id and a missing or empty name end alike in the general
    // wording.
    if (lookup)
        if (auto info = lookup(resourceId); info && info->name && !info->name->empty())
            return "Remove " + *info->name;
    return "Remove font";
}

std::optional<std::string> droppedResourceIdentifier(std::string_view data)
{
    // Finds the first line that is not empty, less one trailing '\r': "\r\nabc\nxyz" gives "abc".
    while (!data.empty()) {
        auto end = data.find('\n');
        std::string_view line = data.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            return std::string(line);
        if (end == std::string_view::npos)
            break;
        data.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}
