/*
 * Turns a question put to the host into two texts: recordName tells which kind of thing is asked
 * for, and recordId tells which one of that kind. Both visit the same variant with one lambda per
 * alternative and no catch-all, so a new alternative has to be handled in each of them before the
 * code compiles. For a link the id is built from describe, whose text the content hash of link
 * values also takes in, so a change of its wording reaches both.
 */
#include "TNElement/ComputedContextValue.h"

#include <Platform/URL.h>

namespace TNElement {

namespace {

// Merges several lambdas into one visitor. The using-declaration brings all the call operators
// into one scope; without it a call would be ambiguous between the base classes.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Clang 14 (the fuzz build) deduces aggregate templates only with a guide.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The quotes keep a text apart from a bare word: an anchor named nil prints as "nil" in quotes, a
// missing anchor as plain nil.
std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

}

std::string describe(const TNZelvoExtensions::TNLinkInfo::LinkType& linkType)
{
    using LinkType = TNZelvoExtensions::TNLinkInfo::LinkType;
    // std::visit needs one return type from all the lambdas, hence the explicit std::string where
    // a lambda returns a literal.
    return std::visit(Overloaded {
                          [](const LinkType::NoLink&) -> std::string { return "noLink"; },
                          [](const LinkType::Plain& plain) -> std::string { return "plain(text: " + quoted(plain.text) + ")"; },
                          [](const LinkType::Page& page) -> std::string {
                              return "page(pageId: " + quoted(page.pageId) + ", anchor: " + (page.anchor ? quoted(*page.anchor) : "nil") + ")";
                          },
                          [](const LinkType::Resource& resource) -> std::string { return "resource(resourceId: " + quoted(resource.resourceId) + ")"; },
                          [](const LinkType::Url& url) -> std::string { return "url(url: " + url.url.absoluteString() + ")"; },
                      },
        linkType.value);
}

std::string_view ComputedContextValue::recordName() const
{
    // The views point at string literals, so they stay valid after this object is gone.
    return std::visit(Overloaded {
                          [](const Link&) { return std::string_view("link"); },
                          [](const Resource&) { return std::string_view("resource"); },
                          [](const ThemeColorName&) { return std::string_view("themeColor"); },
                          [](const ThemeFontName&) { return std::string_view("themeFont"); },
                          [](const ThemeFontStyleName&) { return std::string_view("themeFontStyle"); },
                          [](const ThemeTypographyName&) { return std::string_view("themeTypography"); },
                          [](const ThemeSpacingName&) { return std::string_view("themeSpacing"); },
                          [](const ThemeShadowName&) { return std::string_view("themeShadow"); },
                          [](const ThemeBorderWidthName&) { return std::string_view("themeBorderWidth"); },
                          [](const ThemeBorderRadiusName&) { return std::string_view("themeBorderRadius"); },
                      },
        value);
}

std::string ComputedContextValue::recordId() const
{
    // A link without destination asked for as absolute gives noLink:true. A shadow without an id
    // gives the empty text.
    return std::visit(Overloaded {
                          [](const Link& link) { return describe(link.linkValue.linkType) + ":" + (link.absoluteURL ? "true" : "false"); },
                          [](const Resource& resource) { return resource.resourceIdentifier; },
                          [](const ThemeColorName& name) { return name.forStripId; },
                          [](const ThemeFontName& name) { return name.forFontId; },
                          [](const ThemeFontStyleName& name) { return name.forStyleId; },
                          [](const ThemeTypographyName& name) { return name.forTypographyId; },
                          [](const ThemeSpacingName& name) { return name.forSpacingId; },
                          [](const ThemeShadowName& name) { return name.forShadowId.value_or(std::string()); },
                          [](const ThemeBorderWidthName& name) { return name.forBorderWidthId; },
                          [](const ThemeBorderRadiusName& name) { return name.forBorderRadiusId; },
                      },
        value);
}

}
