/*
 * Works out whether a page still needs a color-scheme meta tag, builds that tag, and recognises a
 * page template left over from before the placeholder was added. metaTag asks
 * containsColorSchemeMeta about the head fragments, and one that already declares the scheme means
 * nothing is added. Both patterns are compiled on first use and shared from then on.
 */
#include "TNTailwind/PublishedColorScheme.h"

#include <Platform/Diagnostics.h>
#include <Platform/RegularExpression.h>

#include <memory>

namespace TNTailwind {

namespace {

// Page text comes from outside: each search is bounded (the engine's steps, about a millisecond each).
constexpr int searchTimeLimit = 1000;

std::unique_ptr<Platform::RegularExpression> compiled(const char* pattern)
{
    try {
        return std::make_unique<Platform::RegularExpression>(pattern);
    } catch (const Platform::RegularExpression::InvalidPattern& error) {
        Platform::printLine(error.what());
        return nullptr;
    }
}

const Platform::RegularExpression* metaPattern()
{
    // The bare, unquoted form needs the lookahead: without it a value such as color-scheme-x would
    // also match.
    static const auto pattern = compiled(R"((?i)<meta\b[^>]*\bname\s*=\s*(?:"color-scheme"|'color-scheme'|color-scheme(?=[\s/>]))[^>]*>)");
    return pattern.get();
}

const Platform::RegularExpression* stripPattern()
{
    static const auto pattern = compiled(R"((?is)<!--.*?-->|<script\b.*?</script>|<style\b.*?</style>)");
    return pattern.get();
}

}

bool PublishedColorScheme::containsColorSchemeMeta(std::string_view html)
{
    const auto* meta = metaPattern();
    if (!meta)
        return false;
    try {
        std::string text(html);
        // Comments, scripts and styles go first, so a tag that is commented out does not count.
        // With a null strip pattern the text is searched as it stands.
        if (const auto* strip = stripPattern())
            text = strip->replacingMatches(text, "", searchTimeLimit);
        return meta->containsMatch(text, searchTimeLimit);
    } catch (const Platform::RegularExpression::SearchFailed&) {
        // At worst the page gets a tag of its own.
        return false;
    }
}

bool PublishedColorScheme::isUnchangedLegacyTemplate(std::string_view pageTemplate, std::string_view currentDefault)
{
    // With no placeholder to remove, former would equal the current default, and an up-to-date
    // template would pass as legacy.
    if (currentDefault.find(placeholder) == std::string_view::npos)
        return false;
    std::string former;
    former.reserve(currentDefault.size());
    std::size_t from = 0;
    for (auto at = currentDefault.find(placeholder); at != std::string_view::npos; at = currentDefault.find(placeholder, from)) {
        former.append(currentDefault.substr(from, at - from));
        from = at + placeholder.size();
    }
    former.append(currentDefault.substr(from));
    return pageTemplate == former;
}

std::string PublishedColorScheme::metaTag(bool allowDarkMode, bool keepLightAppearance, const std::vector<std::string>& headFragments)
{
    for (const auto& fragment : headFragments) {
        if (containsColorSchemeMeta(fragment))
            return "";
    }
    if (!allowDarkMode && !keepLightAppearance)
        return "";
    // allowDarkMode wins when both flags are set, giving "light dark".
    return std::string("\n    <meta name=\"color-scheme\" content=\"") + (allowDarkMode ? "light dark" : "light only") + "\">";
}

}
