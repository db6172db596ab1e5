/*
 * Reads styled text that an older application archived on the pasteboard. The archive must hold a
 * dictionary at its root, whose "selection" entry is the attributed text. A decoding error, a root
 * of another type, a missing entry and an empty text all give nullopt, so callers need one check.
 */
#include "TNZelvoExtensions/ClassicStyledTextPasteboard.h"

#include <Platform/KeyedUnarchiver.h>

namespace TNZelvoExtensions {

std::uint32_t ClassicStyledTextPasteboard::fontTraitsForName(std::string_view name)
{
    return Platform::fontTraitsForName(name);
}

std::optional<Platform::AttributedText> ClassicStyledTextPasteboard::unarchive(const Platform::Data& bytes)
{
    static const std::vector<std::string> top { "NSDictionary" };
    // Classes accepted below the root. The link class is added to the attributed text ones because
    // the text may carry such links as values.
    static const std::vector<std::string> held = [] {
        auto classes = Platform::KeyedUnarchiver::attributedTextClasses();
        classes.push_back("TNInternalLink");
        return classes;
    }();
    try {
        Platform::KeyedUnarchiver unarchiver(bytes);
        // The older application's page links: read for their named values only.
        unarchiver.setClass("TNInternalLink", [] { return std::make_shared<Platform::NamedValuesObject>("TNInternalLink"); });
        std::optional<Platform::AnyValue> root = unarchiver.decodeTopLevelObject("root", top, held);
        const auto* entries = root ? root->as<Platform::AnyValue::Dictionary>() : nullptr;
        if (!entries)
            return std::nullopt;
        auto selection = entries->find("selection");
        const auto* text = selection == entries->end() ? nullptr : selection->second.as<Platform::AttributedText>();
        if (!text || text->length() < 1)
            return std::nullopt;
        return *text;
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

}
