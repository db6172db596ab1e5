#pragma once
// The colour-scheme meta tag of published pages: the text that replaces the templates' placeholder, and the
// recognition of the former default template. Safe on any thread.

#include <string>
#include <string_view>
#include <vector>

namespace TNTailwind {

class PublishedColorScheme {
public:
    PublishedColorScheme() = delete;

    static constexpr std::string_view placeholder = "{{page.colorScheme}}";

    /// Whether the HTML declares a colour scheme with a meta tag named color-scheme, comments, scripts and
    /// styles left out. A search that runs out of time counts as no declaration.
    static bool containsColorSchemeMeta(std::string_view html);
    /// Whether the template is exactly the current default with every placeholder taken out; false when the
    /// current default holds no placeholder.
    static bool isUnchangedLegacyTemplate(std::string_view pageTemplate, std::string_view currentDefault);
    /// A line feed, four blanks and the tag with "light dark" (dark mode allowed) or "light only" (light kept);
    /// "" when neither flag is set or a head fragment declares its own colour scheme.
    static std::string metaTag(bool allowDarkMode, bool keepLightAppearance, const std::vector<std::string>& headFragments);
};

}
