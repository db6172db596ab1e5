/*
 * Shared helpers for reading HTML: they turn node lists into plain or preformatted text, decode
 * character references, and decide which link addresses are accepted. The text functions walk the
 * tree recursively and append to one string. htmlLinkMark builds a link object only after
 * htmlIsAllowedHref has accepted the address, so the rules for links sit in one place.
 */
#include "TNSlate/HTMLNode.h"

#include "text/Characters.h"

#include <nlohmann/json.hpp>

namespace TNSlate {

const std::unordered_set<std::string_view>& htmlDropTags()
{
    static const std::unordered_set<std::string_view> tags {
        "script", "style", "svg", "head", "noscript", "iframe", "canvas", "template"
    };
    return tags;
}

namespace {

void appendPlainText(std::string& out, const std::vector<HTMLNode>& nodes)
{
    for (const HTMLNode& node : nodes) {
        if (const std::string* text = node.text())
            Characters::appendNormalised(out, *text);
        else
            appendPlainText(out, node.element()->children);
    }
}

// Text is copied unchanged and br becomes a line break. Trees from HTMLNode::parse are limited to
// HTMLNode::maximumDepth, which also bounds this recursion.
void appendPreformattedText(std::string& out, const std::vector<HTMLNode>& nodes)
{
    for (const HTMLNode& node : nodes) {
        if (const std::string* text = node.text())
            out += *text;
        else if (node.element()->name == "br")
            out += '\n';
        else
            appendPreformattedText(out, node.element()->children);
    }
}

}

std::string htmlPlainText(const std::vector<HTMLNode>& nodes)
{
    std::string out;
    appendPlainText(out, nodes);
    return out;
}

std::string htmlPreformattedText(const std::vector<HTMLNode>& nodes)
{
    std::string out;
    appendPreformattedText(out, nodes);
    // As in browsers, a line break right after the opening tag only separates it from the content.
    if (out.starts_with("\r\n"))
        out.erase(0, 2);
    else if (out.starts_with('\n'))
        out.erase(0, 1);
    return out;
}

std::string htmlNormaliseWhitespace(std::string_view text)
{
    return Characters::normaliseWhitespace(text);
}

// Decodes the listed references in a single pass, so "&amp;lt;" becomes "&lt;" and is not decoded
// again. Other references, and ones in another letter case, stay as written.
std::string htmlDecodeEntities(std::string_view text)
{
    static constexpr std::pair<std::string_view, std::string_view> references[] = {
        { "&amp;", "&" }, { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" },
        { "&#39;", "'" }, { "&apos;", "'" }, { "&nbsp;", " " }, { "&#160;", " " },
    };
    std::size_t ampersand = text.find('&');
    if (ampersand == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    // Everything before `copied` has been handled. For "a&amp;b" the match at 1 appends "a" and
    // "&" and moves `copied` to 6, and the final append adds "b". An ampersand that matches
    // nothing moves only `next`, so it is copied along with the following stretch.
    std::size_t copied = 0;
    while (ampersand != std::string_view::npos) {
        std::size_t next = ampersand + 1;
        for (auto [reference, replacement] : references) {
            if (text.compare(ampersand, reference.size(), reference) == 0) {
                out.append(text.substr(copied, ampersand - copied));
                out.append(replacement);
                copied = next = ampersand + reference.size();
                break;
            }
        }
        ampersand = text.find('&', next);
    }
    out.append(text.substr(copied));
    return out;
}

namespace {

bool isASCIIAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isASCIIDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// RFC 3986 characters (unreserved, reserved, percent escapes), plus non-ASCII text as in IRIs.
bool hasURLCharacters(std::string_view text)
{
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80 || isASCIIAlpha(c) || isASCIIDigit(c) || allowed.find(c) != std::string_view::npos)
            continue;
        // A percent sign needs two hex digits after it: "%20" passes, "%2" at the end does not.
        // The loop's own increment steps past the second digit.
        if (c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

}

// Accepts only absolute addresses with one of the four schemes below, compared without regard to
// case. Relative ones are refused: "/a" fails on its first character, "a/b" on the slash, and
// "page" because no colon is found.
bool htmlIsAllowedHref(std::string_view href)
{
    std::string_view address = Characters::trim(href, Characters::isWhitespaceOrLineEnd);
    if (address.empty() || !isASCIIAlpha(address.front()))
        return false;
    std::size_t colon = 1;
    while (colon < address.size()) {
        char c = address[colon];
        if (c == ':')
            break;
        if (!isASCIIAlpha(c) && !isASCIIDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
        ++colon;
    }
    if (colon == address.size() || !hasURLCharacters(address))
        return false;
    std::string scheme = Characters::lowercased(address.substr(0, colon));
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// Returns nullopt for a refused address; marksForElement then sets no link, and the anchor's text
// is still converted.
std::optional<nlohmann::json> htmlLinkMark(std::string_view url)
{
    if (!htmlIsAllowedHref(url))
        return std::nullopt;
    return nlohmann::json {
        { "url", std::string(url) },
        { "openInNewWindow", false },
        { "attributes", nlohmann::json::object() },
    };
}

}
