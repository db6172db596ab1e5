/*
 * Decides whether a file may be picked, from an accept list of extensions, MIME types and wildcard
 * families, with exclusions. The constructor merges its three inputs into lowercase include and
 * exclude tokens, and the other methods only read those two lists. Every allows overload that
 * reaches the token check does so through a FileDescriptor, which holds a lowercase extension and
 * MIME type, so tokens and files compare as plain text. The remaining methods turn the tokens into
 * platform types, readable text or an accept string again.
 */
#include "TNZelvoExtensions/ResourceAcceptRule.h"

#include "TNZelvoExtensions/TNResource.h"

#include <Platform/URL.h>

namespace TNZelvoExtensions {

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The returned views point into text, so the string behind it must outlive them. Blank pieces are
// dropped: "png, ,svg" gives png and svg.
std::vector<std::string_view> pieces(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        auto comma = text.find(',', start);
        auto piece = trimmed(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!piece.empty())
            out.push_back(piece);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out;
}

std::string normalized(std::string_view piece)
{
    // Tokens take two shapes that matches relies on: a leading dot marks an extension, a slash
    // marks a MIME type. PNG becomes .png, while image/PNG becomes image/png.
    if (piece.starts_with('.') || piece.find('/') != std::string_view::npos)
        return lowered(piece);
    return "." + lowered(piece);
}

bool matches(const std::string& token, const ResourceAcceptRule::FileDescriptor& file)
{
    if (token.starts_with('.'))
        return token.substr(1) == file.ext;
    if (token.ends_with("/*")) {
        std::string_view mime = file.mime;
        while (mime.starts_with('/'))
            mime.remove_prefix(1);
        if (mime.empty())
            return false;
        return mime.substr(0, mime.find('/')) == std::string_view(token).substr(0, token.size() - 2);
    }
    return token == file.mime;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

}

ResourceAcceptRule::FileDescriptor::FileDescriptor(std::string_view ext, std::string_view mime)
    : ext(lowered(ext))
    , mime(lowered(mime))
{
}

ResourceAcceptRule::FileDescriptor ResourceAcceptRule::FileDescriptor::fromExtension(std::string_view extension)
{
    // Stays in place when the extension has no known type or the type has no preferred MIME type,
    // so the descriptor still has something to match.
    std::string mime = "application/octet-stream";
    if (auto type = Platform::UTType::fromFilenameExtension(extension, Platform::UTType::data()))
        if (auto preferred = type->preferredMIMEType())
            mime = *preferred;
    return FileDescriptor(extension, mime);
}

ResourceAcceptRule::FileDescriptor ResourceAcceptRule::FileDescriptor::fromURL(const Platform::URL& url)
{
    return fromExtension(url.pathExtension());
}

std::map<std::string, std::string> ResourceAcceptRule::FileDescriptor::jsDictionary() const
{
    return { { "ext", ext }, { "mime", mime } };
}

ResourceAcceptRule::ResourceAcceptRule(const std::optional<std::string>& acceptString, const std::optional<std::string>& excludeString,
    const std::optional<std::vector<std::string>>& legacyTypes)
{
    // Joined before splitting, so one legacy entry may itself hold commas or a leading exclamation
    // mark. An empty list, or one with a single empty text, adds nothing.
    std::optional<std::string> legacy;
    if (legacyTypes) {
        std::string text = joined(*legacyTypes, ",");
        if (!text.empty())
            legacy = std::move(text);
    }
    std::vector<std::string> parts;
    if (acceptString)
        parts.push_back(*acceptString);
    if (legacy)
        parts.push_back(*legacy);
    // Needs a named string: the pieces are views into it and are used throughout the loop.
    const std::string accepted = joined(parts, ",");
    for (auto piece : pieces(accepted)) {
        if (piece.starts_with('!'))
            excludeTokens.push_back(normalized(piece.substr(1)));
        else
            includeTokens.push_back(normalized(piece));
    }
    if (excludeString && !excludeString->empty())
        for (auto piece : pieces(*excludeString)) {
            // The mark is optional in the exclude list: svg and !svg both end up as the token
            // .svg.
            if (piece.starts_with('!'))
                piece.remove_prefix(1);
            excludeTokens.push_back(normalized(piece));
        }
}

bool ResourceAcceptRule::allows(const FileDescriptor& file) const
{
    if (acceptsAll())
        return true;
    for (const auto& token : excludeTokens)
        if (matches(token, file))
            return false;
    // With exclusions alone, whatever they did not refuse is accepted.
    if (includeTokens.empty())
        return true;
    for (const auto& token : includeTokens)
        if (matches(token, file))
            return true;
    return false;
}

bool ResourceAcceptRule::allows(const Platform::URL& fileURL) const
{
    return allows(FileDescriptor::fromURL(fileURL));
}

bool ResourceAcceptRule::allows(const TNResource& resource) const
{
    if (acceptsAll())
        return true;
    auto format = resource.format();
    // A resource whose format is unknown is let through, even past exclusions, since there is
    // nothing to compare.
    if (!format || format->empty())
        return true;
    return allows(FileDescriptor::fromExtension(*format));
}

// Covers the include tokens only. Exclusions do not show in the result, so a chosen file still has
// to go through allows.
std::vector<Platform::UTType> ResourceAcceptRule::allowedContentTypes() const
{
    std::vector<Platform::UTType> types;
    for (const auto& token : includeTokens) {
        std::optional<Platform::UTType> type;
        if (token.starts_with('.'))
            type = Platform::UTType::fromFilenameExtension(std::string_view(token).substr(1), Platform::UTType::data());
        else if (token.ends_with("/*")) {
            auto family = token.substr(0, token.size() - 2);
            if (family == "image")
                type = Platform::UTType::image();
            else if (family == "video" || family == "movie")
                type = Platform::UTType::movie();
            else if (family == "audio")
                type = Platform::UTType::audio();
            else if (family == "font")
                type = Platform::UTType::font();
            else if (family == "text")
                type = Platform::UTType::text();
        } else
            type = Platform::UTType::fromMIMEType(token, Platform::UTType::data());
        // A token without a platform type, such as a wildcard of a family not listed above, is
        // left out. An empty result can therefore also come from a rule that does have include
        // tokens.
        if (type)
            types.push_back(*type);
    }
    return types;
}

std::string ResourceAcceptRule::displayDescription() const
{
    std::string text = includeTokens.empty() ? "any file type" : joined(includeTokens, ", ");
    if (!excludeTokens.empty())
        text += " (except " + joined(excludeTokens, ", ") + ")";
    return text;
}

// Writes the normalized tokens, so "PNG, !svg" comes back as ".png,!.svg". Passing that text to
// the constructor as the accept string yields the same two lists.
std::string ResourceAcceptRule::acceptString() const
{
    std::vector<std::string> parts = includeTokens;
    for (const auto& token : excludeTokens)
        parts.push_back("!" + token);
    return joined(parts, ",");
}

}
