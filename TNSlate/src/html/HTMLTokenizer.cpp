/*
 * Splits HTML into a flat list of text, opening and closing tokens that the tree builder consumes
 * in order. htmlTokenize moves a cursor over the input, uses htmlFindTagEnd to find where a tag
 * stops, and passes what lies between to htmlParseTag for the name and attributes. Malformed input
 * raises no error: a tag without an end becomes text, and an unfinished attribute takes what is
 * left. Tokens own their strings, so they outlive the input.
 */
#include "html/HTMLTokenizer.h"

#include "text/Characters.h"

#include <unordered_set>

namespace TNSlate {

namespace {

constexpr auto npos = std::string_view::npos;

bool isVoidTag(std::string_view name)
{
    static const std::unordered_set<std::string_view> voidTags {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"
    };
    return voidTags.contains(name);
}

bool isWholeChar(std::string_view text, std::size_t pos, char c)
{
    return pos < text.size() && text[pos] == c && Characters::isWholeAt(text, pos);
}

std::size_t skipWhitespace(std::string_view text, std::size_t pos)
{
    return Characters::skipForward(text, pos, Characters::isWhitespace);
}

// The end of a run that stops before a whitespace character or one of the whole ASCII characters `stops`.
std::size_t runEnd(std::string_view text, std::size_t pos, std::string_view stops)
{
    while (pos < text.size()) {
        char c = text[pos];
        if (stops.find(c) != npos && Characters::isWholeAt(text, pos))
            break;
        // Decoding moves `next` past the whole character, so the run cannot end in the middle of a
        // multi-byte one.
        std::size_t next = pos;
        if (Characters::isWhitespace(Characters::decode(text, next)))
            break;
        pos = next;
    }
    return pos;
}

}

// Quoted stretches are skipped, so the ">" in title="a>b" does not end the tag. A quote that is
// not closed gives npos, even if a ">" follows it.
std::size_t htmlFindTagEnd(std::string_view html, std::size_t start)
{
    for (std::size_t pos = start; pos < html.size(); ++pos) {
        char c = html[pos];
        if ((c == '"' || c == '\'') && Characters::isWholeAt(html, pos)) {
            std::size_t close = Characters::findWhole(html, c, pos + 1);
            if (close == npos)
                return npos;
            pos = close;
        } else if (c == '>' && Characters::isWholeAt(html, pos)) {
            return pos;
        }
    }
    return npos;
}

HTMLTag htmlParseTag(std::string_view content)
{
    HTMLTag tag;
    std::size_t pos = 0;
    while (isWholeChar(content, pos, '/'))
        ++pos;
    std::size_t nameEnd = runEnd(content, pos, "");
    tag.name = std::string(content.substr(pos, nameEnd - pos));
    pos = skipWhitespace(content, nameEnd);
    while (pos < content.size()) {
        std::size_t attributeEnd = runEnd(content, pos, "=/");
        // A "=" or "/" where a name should start ends the reading; without this check the loop
        // would store an empty name and might not advance.
        if (attributeEnd == pos)
            break;
        std::string name = Characters::lowercased(content.substr(pos, attributeEnd - pos));
        pos = skipWhitespace(content, attributeEnd);
        std::string value;
        if (isWholeChar(content, pos, '=')) {
            pos = skipWhitespace(content, pos + 1);
            if (pos < content.size()) {
                char quote = content[pos];
                if ((quote == '"' || quote == '\'') && Characters::isWholeAt(content, pos)) {
                    std::size_t close = Characters::findWhole(content, quote, pos + 1);
                    // Without a closing quote, the value runs to the end of the content.
                    std::size_t end = close == npos ? content.size() : close;
                    value = std::string(content.substr(pos + 1, end - pos - 1));
                    pos = close == npos ? content.size() : close + 1;
                } else {
                    // A slash does not end an unquoted value, so href=/a/b is read whole.
                    std::size_t end = runEnd(content, pos, ">");
                    value = std::string(content.substr(pos, end - pos));
                    pos = end;
                }
            }
        }
        // An attribute without a value is stored with an empty string, and when a name is repeated
        // the last value wins.
        tag.attrs.insert_or_assign(std::move(name), std::move(value));
        pos = skipWhitespace(content, pos);
    }
    return tag;
}

std::vector<HTMLToken> htmlTokenize(std::string_view html)
{
    std::vector<HTMLToken> tokens;
    const std::size_t n = html.size();
    std::size_t cursor = 0;
    while (cursor < n) {
        if (!isWholeChar(html, cursor, '<')) {
            std::size_t next = Characters::findWhole(html, '<', cursor + 1);
            if (next == npos)
                next = n;
            std::string text = htmlDecodeEntities(html.substr(cursor, next - cursor));
            if (!text.empty())
                tokens.push_back({ HTMLToken::Kind::text, std::move(text), {}, {}, false });
            cursor = next;
            continue;
        }
        std::size_t p = cursor + 1;
        if (Characters::hasWholeAt(html, "!--", p)) {
            // The search starts at the "!", so the two dashes that open a comment may also close
            // it, as in "<!-->". A comment that is not closed falls through to the next branch,
            // which skips only to the first ">" or, without one, to the end.
            std::size_t end = Characters::findWhole(html, "-->", p);
            if (end != npos) {
                cursor = end + 3;
                continue;
            }
        }
        if (isWholeChar(html, p, '!') || isWholeChar(html, p, '?')) {
            std::size_t end = Characters::findWhole(html, '>', p);
            cursor = end == npos ? n : end + 1;
            continue;
        }
        bool closing = isWholeChar(html, p, '/');
        if (closing)
            ++p;
        std::size_t end = htmlFindTagEnd(html, p);
        // With no end for the tag, the rest is kept as text, so "1 < 2" gives the text tokens "1 "
        // and "< 2".
        if (end == npos) {
            tokens.push_back({ HTMLToken::Kind::text, std::string(html.substr(cursor)), {}, {}, false });
            break;
        }
        std::string_view content = html.substr(p, end - p);
        // The slash has to be removed before trimming, so that "br /" leaves just "br" as content.
        bool selfClosing = !content.empty() && content.back() == '/' && Characters::isWholeAt(html, end - 1);
        if (selfClosing)
            content.remove_suffix(1);
        content = Characters::trim(content, Characters::isBlank);
        HTMLTag tag = htmlParseTag(content);
        // Lower-cased here because the tree builder and the converter compare names exactly.
        std::string name = Characters::lowercased(tag.name);
        if (closing) {
            tokens.push_back({ HTMLToken::Kind::closeTag, {}, std::move(name), {}, false });
        } else {
            // Void tags have no closing tag. Marking them as self-closing keeps the tree builder
            // from opening them and placing the text that follows inside them.
            selfClosing = selfClosing || isVoidTag(name);
            tokens.push_back({ HTMLToken::Kind::openTag, {}, std::move(name), std::move(tag.attrs), selfClosing });
        }
        cursor = end + 1;
    }
    return tokens;
}

}
