/*
 * Presents a Property through read-only interfaces, reads and writes the tree of groups as JSON,
 * and builds the HTML box for a render error. PropertyInfo holds groups and a group holds
 * properties, so reading the outer object reads the nested ones through the element types of the
 * vectors. Property::Proxy answers from the Property it points to and wraps a payload when asked
 * for it. The error box is independent of that: both public functions end in box and differ in
 * whether the error text is escaped first.
 */
#include "TNElement/PropertyGroup.h"

#include "TNElement/PropertyPayloadProxies.h"

#include <Platform/JSONCoding.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace TNElement {

namespace {

// Turns an optional payload into an interface pointer, with null standing for an absent payload. A
// new Proxy is made on each call, so two calls for one payload return different pointers.
template <typename Payload>
auto adapter(const std::optional<Payload>& payload) -> std::shared_ptr<const typename Payload::Proxy>
{
    if (!payload)
        return nullptr;
    return std::make_shared<const typename Payload::Proxy>(*payload);
}

}

// A missing condition and a condition that names no properties both give an empty list.
std::vector<std::string> Property::Proxy::enablePropertyNames() const
{
    return property->enable ? property->enable->propertyNames : std::vector<std::string>();
}

// A property without an enable condition counts as enabled; the short circuit also keeps the
// absent condition from being dereferenced.
bool Property::Proxy::isEnabled(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes) const
{
    return !property->enable || property->enable->evaluate(context, prefixes);
}

std::vector<std::string> Property::Proxy::visiblePropertyNames() const
{
    return property->visible ? property->visible->propertyNames : std::vector<std::string>();
}

// Same default as isEnabled: without a condition the property is visible.
bool Property::Proxy::isVisible(const TNZelvoIL::Context& context, const std::optional<std::vector<std::string>>& prefixes) const
{
    return !property->visible || property->visible->evaluate(context, prefixes);
}

// In these accessors a null result means the property carries no payload of that kind. The Proxy
// pointer converts implicitly to the returned interface, so each payload's Proxy must derive from
// the protocol named here.
std::shared_ptr<const TNElementPropertyButtonsProtocol> Property::Proxy::buttons() const { return adapter(property->buttons); }
std::shared_ptr<const TNElementPropertyColorsProtocol> Property::Proxy::colors() const { return adapter(property->colors); }
std::shared_ptr<const TNElementPropertyCollectionProtocol> Property::Proxy::collection() const { return adapter(property->collection); }
std::shared_ptr<const TNElementPropertyDateProtocol> Property::Proxy::date() const { return adapter(property->date); }
std::shared_ptr<const TNElementPropertyDetailProtocol> Property::Proxy::detail() const { return adapter(property->detail); }
std::shared_ptr<const TNElementPropertyDividerProtocol> Property::Proxy::divider() const { return adapter(property->divider); }
std::shared_ptr<const TNElementPropertyHeadingProtocol> Property::Proxy::heading() const { return adapter(property->heading); }
std::shared_ptr<const TNElementPropertyResourceProtocol> Property::Proxy::resource() const { return adapter(property->resource); }
std::shared_ptr<const TNElementPropertyInformationProtocol> Property::Proxy::information() const { return adapter(property->information); }
std::shared_ptr<const TNElementPropertyInputsProtocol> Property::Proxy::inputs() const { return adapter(property->inputs); }
std::shared_ptr<const TNElementPropertyLinkProtocol> Property::Proxy::link() const { return adapter(property->link); }
std::shared_ptr<const TNElementPropertyMultiProtocol> Property::Proxy::multi() const { return adapter(property->multi); }
std::shared_ptr<const TNElementPropertyNumbersProtocol> Property::Proxy::numbers() const { return adapter(property->numbers); }
std::shared_ptr<const TNElementPropertySliderProtocol> Property::Proxy::slider() const { return adapter(property->slider); }
std::shared_ptr<const TNElementPropertySegmentedProtocol> Property::Proxy::segmented() const { return adapter(property->segmented); }
std::shared_ptr<const TNElementPropertySelectProtocol> Property::Proxy::select() const { return adapter(property->select); }
std::shared_ptr<const TNElementPropertyThemeColorProtocol> Property::Proxy::themeColor() const { return adapter(property->themeColor); }
std::shared_ptr<const TNElementPropertyThemeFontProtocol> Property::Proxy::themeFont() const { return adapter(property->themeFont); }
std::shared_ptr<const TNElementPropertyThemeTextStyleProtocol> Property::Proxy::themeTextStyle() const { return adapter(property->themeTextStyle); }
std::shared_ptr<const TNElementPropertyThemeTypographyProtocol> Property::Proxy::themeTypography() const { return adapter(property->themeTypography); }
std::shared_ptr<const TNElementPropertyThemeSpacingProtocol> Property::Proxy::themeSpacing() const { return adapter(property->themeSpacing); }
std::shared_ptr<const TNElementPropertyThemeShadowProtocol> Property::Proxy::themeShadow() const { return adapter(property->themeShadow); }
std::shared_ptr<const TNElementPropertyThemeBorderWidthProtocol> Property::Proxy::themeBorderWidth() const { return adapter(property->themeBorderWidth); }
std::shared_ptr<const TNElementPropertyThemeBorderRadiusProtocol> Property::Proxy::themeBorderRadius() const { return adapter(property->themeBorderRadius); }

// The group is filled while still mutable and then returned as a pointer to const, so holders of
// the result cannot change it through that pointer.
std::shared_ptr<const PropertyGroup> PropertyGroup::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto group = std::make_shared<PropertyGroup>();
    group->title = c.decode<std::string>("title");
    group->icon = c.decode<std::string>("icon");
    group->properties = c.decode<std::vector<std::shared_ptr<const Property>>>("properties");
    return group;
}

void PropertyGroup::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("title", title);
    c.encode("icon", icon);
    c.encode("properties", properties);
}

std::vector<std::shared_ptr<const TNElementPropertyProtocol>> PropertyGroup::Proxy::properties() const
{
    std::vector<std::shared_ptr<const TNElementPropertyProtocol>> adapters;
    adapters.reserve(group->properties.size());
    // Adapters keep the order of the group, and each gets the group's pointer, not a copy of the
    // Property.
    for (const auto& property : group->properties)
        adapters.push_back(std::make_shared<const Property::Proxy>(property));
    return adapters;
}

std::shared_ptr<const PropertyInfo> PropertyInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto info = std::make_shared<PropertyInfo>();
    info->groups = c.decode<std::vector<std::shared_ptr<const PropertyGroup>>>("groups");
    return info;
}

void PropertyInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("groups", groups);
}

namespace {

// The title goes between opening and middle, the error between middle and closing. The error sits
// in a pre element, so its indentation stays visible.
constexpr std::string_view opening = "<div class=\"TNZelvoError prose\" style=\"max-width: 100%\">\n    <div class=\"TNZelvoErrorTitle\">";
constexpr std::string_view middle = "</div>\n    <div class=\"TNZelvoErrorDescription\">\n        <pre>";
constexpr std::string_view closing = "</pre>\n    </div>\n</div>";

// ICU's U8_NEXT and U8_PREV give a negative code point for ill-formed UTF-8. The test c >= 0 makes
// such bytes count as text, so trimming stops at them instead of dropping them.
bool isWhiteSpaceOrNewline(UChar32 c)
{
    return c >= 0 && (u_isUWhiteSpace(c) || c == 0x0A || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029);
}

// Returns a view into the given text without copying, so the result lives only as long as those
// characters. For two spaces, "a b", a space and a newline, start ends at 2 and end at 5, which
// leaves "a b".
std::string_view trimmed(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        // U8_NEXT advances next past the whole code point. start follows only after the whitespace
        // test, so the loop breaks with start on the first byte to keep.
        U8_NEXT(bytes, next, length, c);
        if (!isWhiteSpaceOrNewline(c))
            break;
        start = next;
    }
    int32_t end = length;
    // Stopping at start rather than 0 covers text that is all whitespace: start already equals
    // length, this loop does not run, and the result is empty.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // U8_PREV moves previous back to the first byte of the code point, so a multi-byte
        // character is never cut in half.
        U8_PREV(bytes, start, previous, c);
        if (!isWhiteSpaceOrNewline(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// One pass over the input, so the ampersand of an entity just written is not escaped again. Going
// byte by byte is enough because UTF-8 uses no ASCII bytes inside multi-byte characters.
void appendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

// Has to run after escaping, otherwise the angle brackets of the inserted break elements would be
// escaped as well.
void appendWithBreaks(std::string& out, std::string_view text)
{
    for (char c : text) {
        if (c == '\n')
            out += "<br />";
        else
            out += c;
    }
}

// The title is escaped here for both callers, but preparedError is inserted as markup, so it must
// arrive already escaped.
std::string box(std::string_view title, std::string_view preparedError)
{
    std::string html;
    // Counts the unescaped lengths; entities and breaks can still make the string grow past this.
    html.reserve(opening.size() + middle.size() + closing.size() + title.size() + preparedError.size());
    html += opening;
    appendEscaped(html, title);
    html += middle;
    // Trimming comes first, so newlines at either end do not turn into breaks.
    appendWithBreaks(html, trimmed(preparedError));
    html += closing;
    return html;
}

}

std::string TNRenderError::html(std::string_view title, std::string_view error)
{
    // Error texts carry template sources and values from packs and projects: escaped, so that markup in
    // them shows as text instead of reaching the canvas or published pages.
    std::string escaped;
    // box trims again but finds nothing to remove, since escaping adds no whitespace.
    appendEscaped(escaped, trimmed(error));
    return box(title, escaped);
}

// For text that is already HTML: markup in it takes effect, and only the trimming and the line
// breaks are applied.
std::string TNRenderError::htmlWithPreparedError(std::string_view title, std::string_view preparedError)
{
    return box(title, preparedError);
}

// The selectors must match the class names in opening and middle. The title stays in the markup
// but is hidden by this sheet unless another rule overrides display.
const std::string TNRenderError::editorCSS = ".TNZelvoError {\n}\n.TNZelvoErrorTitle {\n    display: none;\n    color: rgb(224, 56, 56);\n    font-weight: bold;\n    padding-bottom: 10px;\n}\n.TNZelvoErrorDescription {\n    font-family: Courier New;\n}\n.TNZelvoErrorDescription>pre {\n    padding-top: 30px;\n    border-radius: 8px;\n    border: 3px solid rgb(134, 10, 10);\n}";

}
