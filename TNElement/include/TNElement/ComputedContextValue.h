#pragma once

#include <TNZelvoExtensions/TNLinkInfo.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace TNElement {

/// A question that a value computation hands to the host's resolver: the target of a link, the value of a
/// resource, or the site's name of a theme item. Each question has a record name and id, which the
/// computation's tracing reports.
struct ComputedContextValue {
    struct Link {
        TNZelvoExtensions::TNLinkInfo linkValue;
        bool absoluteURL = false;
    };
    struct Resource {
        std::string resourceIdentifier;
    };
    struct ThemeColorName {
        std::string forStripId;
    };
    struct ThemeFontName {
        std::string forFontId;
    };
    struct ThemeFontStyleName {
        std::string forStyleId;
    };
    struct ThemeTypographyName {
        std::string forTypographyId;
    };
    struct ThemeSpacingName {
        std::string forSpacingId;
    };
    struct ThemeShadowName {
        std::optional<std::string> forShadowId;
    };
    struct ThemeBorderWidthName {
        std::string forBorderWidthId;
    };
    struct ThemeBorderRadiusName {
        std::string forBorderRadiusId;
    };

    std::variant<Link, Resource, ThemeColorName, ThemeFontName, ThemeFontStyleName, ThemeTypographyName, ThemeSpacingName, ThemeShadowName,
        ThemeBorderWidthName, ThemeBorderRadiusName>
        value;

    /// "link", "resource", "themeColor", "themeFont", "themeFontStyle", "themeTypography", "themeSpacing",
    /// "themeShadow", "themeBorderWidth" or "themeBorderRadius".
    std::string_view recordName() const;
    /// The id the question carries ("" for a shadow without one); for a link, a stable text of its link
    /// type (case name and payload), ":" and "true" or "false" for absoluteURL.
    std::string recordId() const;
};

/// The stable text of a link type: "noLink", "plain(text: \"x\")", "page(pageId: \"p\", anchor: nil)",
/// "resource(resourceId: \"r\")", "url(url: https://...)".
std::string describe(const TNZelvoExtensions::TNLinkInfo::LinkType&);

}
