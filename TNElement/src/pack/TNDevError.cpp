/*
 * Turns errors met while reading a dev pack into text for the developer. A TNDevError fixes its
 * message at construction: each constructor passes its arguments to `describe`, hands the result
 * to `std::runtime_error`, and keeps the kind and details as fields. `elementErrorDescription`
 * takes a caught exception instead: it rethrows the pointer, picks a branch by type, and uses the
 * local helpers to word decoding, template and transpiler errors.
 */
#include "TNElement/TNDevError.h"

#include <Platform/CodingError.h>
#include <TNZelvoIL/TNTemplateError.h>
#include <TNZelvoILTranspiler/TNZelvoError.h>

#include <string_view>
#include <vector>

namespace TNElement {

namespace {

std::string_view itemWord(TNDevError::ItemKind kind)
{
    using ItemKind = TNDevError::ItemKind;
    switch (kind) {
    case ItemKind::resources: return "resources";
    case ItemKind::prefab: return "prefab";
    case ItemKind::projects: return "projects";
    }
    return "resources";
}

// Works from arguments rather than fields, because the base class needs the message before any
// field of TNDevError exists. Absent details leave gaps instead of failing: `missingItem` with
// neither URL nor item kind gives "Invalid resources " with its trailing space.
std::string describe(TNDevError::Kind kind, const std::optional<Platform::URL>& url, const std::optional<std::string>& propertyName,
    const std::optional<TNDevError::ItemKind>& itemKind)
{
    using Kind = TNDevError::Kind;
    const std::string urlText = url ? url->absoluteString() : std::string();
    switch (kind) {
    case Kind::missingItem: return "Invalid " + std::string(itemWord(itemKind.value_or(TNDevError::ItemKind::resources))) + " " + urlText;
    case Kind::invalidTemplate: return "Invalid template " + urlText;
    case Kind::duplicateTemplateName: return "Duplicate template name " + urlText;
    case Kind::missingPaletteIcon: return "Missing palette icon " + urlText;
    case Kind::invalidEnableConfig: return "The " + propertyName.value_or("") + " property has an invalid enable or visible config";
    case Kind::noURL: return "noURL";
    case Kind::invalidDevPack: return "Invalid dev pack";
    case Kind::missingComponentInfo: return "Missing component info";
    case Kind::missingComponentTitle: return "Missing component title";
    case Kind::missingComponentGroup: return "Missing component Group";
    case Kind::duplicateSharedTemplateName: return "Duplicate shared template name";
    case Kind::missingThemeData: return "Missing theme data";
    case Kind::missingThemeIcon: return "Missing theme icon";
    case Kind::missingThemeInfo: return "Missing theme info";
    case Kind::missingThemeAuthor: return "Missing theme author";
    case Kind::missingThemeTitle: return "Missing theme title";
    case Kind::missingThemeBuild: return "Missing theme build";
    case Kind::missingThemeVersion: return "Missing theme version";
    case Kind::missingCollectionProperties: return "Missing collection properties";
    case Kind::missingPropertyName: return "Missing property name";
    case Kind::invalidPropertyConfig: return "Invalid property config";
    }
    // Reached only when `kind` holds a value outside the cases above. The switch has no `default`,
    // so compilers can warn when a new kind has no text.
    return "Dev pack error";
}

/// The coding path of a decoding error as the developer reads it: keys joined with "."; for a missing key
/// the path of the object that lacks it.
std::string pathText(const Platform::DecodingError& error)
{
    const auto& path = error.codingPath();
    std::size_t count = path.size();
    // The missing key is itself the last path entry, so it is dropped: the path info, author gives
    // "info" here but "info.author" for a type mismatch. Testing `count > 0` keeps the unsigned
    // count from wrapping on an empty path.
    if (error.kind() == Platform::DecodingError::Kind::keyNotFound && count > 0)
        --count;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += '.';
        text += path[i].stringValue;
    }
    return text;
}

/// The decoding texts of a developer's JSON file; nothing for a null where a value was required.
std::optional<std::string> decodingText(const Platform::DecodingError& error)
{
    const std::string tail = pathText(error) + ". " + error.debugDescription();
    switch (error.kind()) {
    case Platform::DecodingError::Kind::typeMismatch: return "The info.plist file contains an invalid value for " + tail;
    case Platform::DecodingError::Kind::keyNotFound: return "\u2757\uFE0F The info.plist file contains a missing value for " + tail;
    case Platform::DecodingError::Kind::dataCorrupted: return "The info.plist file contains a corrupted value for " + tail;
    // Returning no text makes `elementErrorDescription` fall back to the error's own `what()`.
    case Platform::DecodingError::Kind::valueNotFound: return std::nullopt;
    }
    return std::nullopt;
}

// Covers the same cases as `decodingText` without naming info.plist, since the caller puts its own
// template heading in front. It has to return text every time, so a null value uses `what()`
// directly.
std::string innerDecodingText(const Platform::DecodingError& error)
{
    const std::string tail = pathText(error) + ". " + error.debugDescription();
    switch (error.kind()) {
    case Platform::DecodingError::Kind::typeMismatch: return "Invalid value for " + tail;
    case Platform::DecodingError::Kind::keyNotFound: return "Missing value for " + tail;
    case Platform::DecodingError::Kind::dataCorrupted: return "Corrupted value for " + tail;
    case Platform::DecodingError::Kind::valueNotFound: return error.what();
    }
    return error.what();
}

// Makes a single pass over the input, so the ampersand of an entity just written is not escaped
// again: a less-than sign becomes "&lt;" and not "&amp;lt;".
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

// The result is a view into `text` and lives only as long as that text does; blank input gives an
// empty view. For " ab " the first and last kept positions are 1 and 2, so the length is 2 - 1 + 1
// = 2.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

/// The transpiler's message, its list of expected tokens folded away. Its parts and the URL are outside
/// text inside markup, so they are escaped.
std::string transpilerText(const TNZelvoILTranspiler::TNZelvoError& error)
{
    constexpr std::string_view marker = "Instead, I was expecting to see one of the following:";
    std::vector<std::string_view> parts;
    std::string_view rest = error.description();
    while (true) {
        const auto at = rest.find(marker);
        // In the last round `at` is `npos`, and `substr(0, npos)` takes all that is left. "A", the
        // marker, then "B" gives the two parts "A" and "B"; empty pieces are not stored.
        const auto part = rest.substr(0, at);
        if (!part.empty())
            parts.push_back(part);
        if (at == std::string_view::npos)
            break;
        rest = rest.substr(at + marker.size());
    }
    std::string text;
    if (error.url()) {
        text += "in ";
        appendEscaped(text, *error.url());
    }
    text += '\n';
    if (!parts.empty())
        appendEscaped(text, trimmed(parts.front()));
    text += '\n';
    // The first part is the visible message and the last goes into the foldable block. Parts
    // between them, which arise when the marker occurs more than once, are left out.
    if (!parts.empty()) {
        text += "<details>\n<summary>Show more detail</summary>\nOne of the following was expected:\n";
        appendEscaped(text, trimmed(parts.back()));
        text += "\n</details>";
    }
    return text;
}

}

TNDevError::TNDevError(Kind kind)
    : std::runtime_error(describe(kind, std::nullopt, std::nullopt, std::nullopt))
    , kind_(kind)
{
}

// The base is initialised before the fields, so `describe` reads `url` while it is still whole; it
// is moved into `url_` only afterwards. The constructors below rely on the same order.
TNDevError::TNDevError(Kind kind, Platform::URL url)
    : std::runtime_error(describe(kind, url, std::nullopt, std::nullopt))
    , kind_(kind)
    , url_(std::move(url))
{
}

TNDevError::TNDevError(Kind kind, std::string propertyName)
    : std::runtime_error(describe(kind, std::nullopt, propertyName, std::nullopt))
    , kind_(kind)
    , propertyName_(std::move(propertyName))
{
}

TNDevError::TNDevError(Kind kind, Platform::URL url, ItemKind itemKind)
    : std::runtime_error(describe(kind, url, std::nullopt, itemKind))
    , kind_(kind)
    , url_(std::move(url))
    , itemKind_(itemKind)
{
}

TNDevError TNDevError::missingItem(Platform::URL url, ItemKind itemKind)
{
    return TNDevError(Kind::missingItem, std::move(url), itemKind);
}

std::string elementErrorDescription(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is undefined behaviour, so "no error" has to be answered before
    // the `try`.
    if (!error)
        return {};
    // Rethrowing recovers the concrete type behind the pointer. Handlers must run from specific to
    // general: TNDevError is a `std::exception` too, so the general handler would swallow it if it
    // stood first.
    try {
        std::rethrow_exception(error);
    } catch (const TNDevError& devError) {
        return devError.what();
    } catch (const Platform::DecodingError& decodingError) {
        if (auto text = decodingText(decodingError))
            return *text;
        return decodingError.what();
    } catch (const TNZelvoIL::TNTemplateError& templateError) {
        return "Template Decoding Error " + innerDecodingText(templateError.error()) + "\n\n" + templateError.zelvoIL();
    } catch (const TNZelvoILTranspiler::TNZelvoError& transpilerError) {
        return transpilerText(transpilerError);
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "Unknown error";
    }
}

}
