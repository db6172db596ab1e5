/*
 * Turns Markdown text into a JSON array of blocks, each an object with a type and its children.
 * convert walks the lines once, lets the line tests pick the block that starts at the current
 * line, and moves on past the lines that block takes. The text of headings, quotes, list items and
 * paragraphs goes through InlineParser, which yields leaves marked as bold, italic, code or link;
 * fenced code skips it. Lines are views into the one string convert holds, so it has to live until
 * the last block is built, while the JSON owns copies of its text.
 */
#include "TNSlate/MarkdownToSlate.h"

#include "TNSlate/HTMLNode.h"
#include "markdown/MarkdownBlocks.h"
#include "text/Characters.h"

#include <nlohmann/json.hpp>

#include <array>
#include <span>

namespace TNSlate {

namespace Markdown {

// Counting stops at six, so a seventh number sign sits where whitespace is required and the line
// is no heading. "### Title" counts 3 and gives types[2] with "Title"; whitespace beyond the first
// character stays in the content.
std::optional<Heading> headingForLine(std::string_view line)
{
    static constexpr std::array<std::string_view, 6> types {
        "heading-one", "heading-two", "heading-three", "heading-four", "heading-five", "heading-six"
    };
    Graphemes characters(line);
    std::size_t count = 0;
    while (count < types.size() && characters.is(count, '#'))
        ++count;
    if (count == 0 || !characters.isWhitespace(count))
        return std::nullopt;
    return Heading { types[count - 1], characters.slice(count + 1, characters.size()) };
}

bool isThematicBreak(std::string_view line)
{
    std::string_view trimmed = Characters::trim(line, Characters::isBlank);
    if (trimmed.size() < 3 || (trimmed[0] != '-' && trimmed[0] != '*'))
        return false;
    // Every character must equal the first, so "--*" and "- - -" both fail; convert then reads the
    // latter as a bullet item.
    return trimmed.find_first_not_of(trimmed[0]) == std::string_view::npos;
}

namespace {

std::size_t skipWhitespace(const Graphemes& characters, std::size_t index)
{
    while (characters.isWhitespace(index))
        ++index;
    return index;
}

bool isBulletCharacter(const Graphemes& characters, std::size_t index)
{
    return characters.is(index, '-') || characters.is(index, '*') || characters.is(index, '+');
}

}

// Whitespace must follow the marker, so "-" alone, "-a" and "1.5" are no list items, while "- " is
// an empty one. Leading whitespace is allowed, and a number may have several digits, as in "12.
// Milk".
MarkdownListMarker listMarkerKind(std::string_view line)
{
    Graphemes characters(line);
    std::size_t index = skipWhitespace(characters, 0);
    if (index >= characters.size())
        return MarkdownListMarker::none;
    if (isBulletCharacter(characters, index))
        return characters.isWhitespace(index + 1) ? MarkdownListMarker::bullet : MarkdownListMarker::none;
    if (!characters.isNumber(index))
        return MarkdownListMarker::none;
    while (characters.isNumber(index))
        ++index;
    return characters.is(index, '.') && characters.isWhitespace(index + 1) ? MarkdownListMarker::number : MarkdownListMarker::none;
}

// Expects a line that listMarkerKind accepted and steps over the same parts: "  12. Milk" loses
// two blanks, two digits, the period and one blank, leaving "Milk".
std::string_view listItemText(std::string_view line)
{
    Graphemes characters(line);
    std::size_t index = skipWhitespace(characters, 0);
    if (isBulletCharacter(characters, index)) {
        ++index;
    } else {
        while (characters.isNumber(index))
            ++index;
        if (characters.is(index, '.'))
            ++index;
    }
    return characters.slice(skipWhitespace(characters, index), characters.size());
}

}

namespace {

using json = nlohmann::json;
using namespace Markdown;

json placeholderLeaf() { return json { { "text", "" } }; }

json makeBlock(std::string_view type, json children)
{
    return json { { "type", type }, { "children", std::move(children) } };
}

// The inline scanner over one piece of text. Positions count user-perceived characters.
//
// A span search that fails scans to the end of the text, and every later opening delimiter would scan the same
// stretch again: quadratic time for text such as many "[" or "[a](" in a row. A search's course from a given
// position does not depend on where it started (except for the empty-span test at its own start), so the
// positions a search has passed are remembered per kind of span: a later search of that kind that reaches one
// has the same outcome as the earlier one, which can only have failed, since after a success the scanner resumes
// past every position that search passed. Link brackets are found with cursors that only move forward.
class InlineParser {
public:
    explicit InlineParser(std::string_view text)
        : characters_(text)
        , passed_(characters_.size(), 0)
    {
    }

    // Tries an escape, then each kind of span at the current position, and takes the character as
    // plain text when none fits. In "**a*" the bold search finds no end and emphasis refuses a
    // doubled marker, so the first asterisk becomes text and the second opens an italic "a".
    json parse()
    {
        json leaves = json::array();
        std::string buffer;
        // Text collected so far must become a leaf before a span adds its own, or the leaves would
        // be out of order.
        auto flushText = [&] {
            if (buffer.empty())
                return;
            leaves.push_back(json { { "text", std::move(buffer) } });
            buffer.clear();
        };
        std::size_t position = 0;
        const std::size_t size = characters_.size();
        while (position < size) {
            // Any character after a backslash is taken literally and the backslash dropped; a
            // backslash at the very end stays as text.
            if (characters_.is(position, '\\') && position + 1 < size) {
                buffer += characters_.at(position + 1);
                position += 2;
                continue;
            }
            if (auto span = findDelimitedSpan(SpanKind::doubleAsterisk, position); span || (span = findDelimitedSpan(SpanKind::doubleUnderscore, position))) {
                flushText();
                appendMarked(leaves, span->inner, "bold");
                position = span->end;
                continue;
            }
            if (auto span = findEmphasisSpan(position)) {
                flushText();
                appendMarked(leaves, span->inner, "italic");
                position = span->end;
                continue;
            }
            if (auto span = findDelimitedSpan(SpanKind::backtick, position)) {
                flushText();
                // Code is stored as written: no nested marks are looked for, and backslashes stay.
                leaves.push_back(json { { "text", span->inner }, { "code", true } });
                position = span->end;
                continue;
            }
            if (auto link = findLinkSpan(position)) {
                flushText();
                json leaf { { "text", link->text } };
                if (auto mark = htmlLinkMark(link->target))
                    leaf["link"] = std::move(*mark);
                leaves.push_back(std::move(leaf));
                position = link->end;
                continue;
            }
            buffer += characters_.at(position);
            ++position;
        }
        flushText();
        // Only empty text gets here without a leaf; the placeholder gives the block a child all
        // the same.
        if (leaves.empty())
            leaves.push_back(placeholderLeaf());
        return leaves;
    }

private:
    // inner leaves out the delimiters; end is the position right after the closing one, where
    // parse resumes.
    struct Span {
        std::string_view inner;
        std::size_t end;
    };
    struct LinkSpan {
        std::string_view text;
        std::string_view target;
        std::size_t end;
    };
    // Bits of passed_.
    enum SpanKind : std::uint8_t { doubleAsterisk = 1, doubleUnderscore = 2, backtick = 4, asteriskEmphasis = 8, underscoreEmphasis = 16 };

    static std::string_view delimiter(SpanKind kind)
    {
        return kind == doubleAsterisk ? "**" : kind == doubleUnderscore ? "__" : "`";
    }

    // Marks `index` as passed by a search of `kind`; false when an earlier search of that kind passed it.
    bool pass(std::size_t index, SpanKind kind)
    {
        if (passed_[index] & kind)
            return false;
        passed_[index] |= kind;
        return true;
    }

    // Parses the inner text afresh, so marks add up: "**a *b* c**" gives three bold leaves, the
    // middle one also italic. The nested parser needs its own passed_ and cursors, since its
    // positions start again at zero.
    static void appendMarked(json& leaves, std::string_view inner, const char* mark)
    {
        for (json& leaf : InlineParser(inner).parse()) {
            leaf[mark] = true;
            leaves.push_back(std::move(leaf));
        }
    }

    std::optional<Span> findDelimitedSpan(SpanKind kind, std::size_t position)
    {
        const std::string_view delimiter = InlineParser::delimiter(kind);
        if (!characters_.startsWith(position, delimiter))
            return std::nullopt;
        const std::size_t start = position + delimiter.size();
        for (std::size_t index = start; index < characters_.size();) {
            if (!pass(index, kind))
                return std::nullopt;
            if (characters_.is(index, '\\')) {
                index += 2;
            } else if (characters_.is(index, '\n')) {
                return std::nullopt;
            } else if (characters_.startsWith(index, delimiter)) {
                // A closing delimiter right at the start means an empty span, as in "****", which
                // stays text.
                if (index == start)
                    return std::nullopt;
                return Span { characters_.slice(start, index), index + delimiter.size() };
            } else {
                ++index;
            }
        }
        return std::nullopt;
    }

    // Closes at the last marker of a run: in "*a**b*" the asterisk at position 2 has another
    // behind it, so the span closes at position 3 and holds "a*", and "b*" is left for parse.
    std::optional<Span> findEmphasisSpan(std::size_t position)
    {
        char marker;
        SpanKind kind;
        if (characters_.is(position, '*')) {
            marker = '*';
            kind = asteriskEmphasis;
        } else if (characters_.is(position, '_')) {
            marker = '_';
            kind = underscoreEmphasis;
        } else {
            return std::nullopt;
        }
        const std::size_t start = position + 1;
        if (start >= characters_.size() || characters_.is(start, marker))
            return std::nullopt;
        for (std::size_t index = start; index < characters_.size();) {
            if (!pass(index, kind))
                return std::nullopt;
            if (characters_.is(index, '\\')) {
                index += 2;
            } else if (characters_.is(index, '\n')) {
                return std::nullopt;
            } else if (!characters_.is(index, marker)) {
                ++index;
            } else if (characters_.is(index + 1, marker)) {
                // A doubled marker is passed over: the scan moves on to its second half.
                ++index;
            } else {
                if (index == start)
                    return std::nullopt;
                return Span { characters_.slice(start, index), index + 1 };
            }
        }
        return std::nullopt;
    }

    // The first `c` at or after `from`, or the size. Calls for one cursor come with `from` never decreasing.
    std::size_t next(char c, std::size_t from, std::size_t& cursor) const
    {
        // A cursor at or beyond `from` is still right, since the earlier scan saw no `c` before
        // it. The unset value is the largest there is, never below `from`, and so needs its own
        // test.
        if (cursor < from || cursor == unset) {
            cursor = from;
            while (cursor < characters_.size() && !characters_.is(cursor, c))
                ++cursor;
        }
        return cursor;
    }

    // For "[a](b)", close is 2 and end is 5, giving the text at 1, the target at 4 and resumption
    // at 6. The first "]" and the first ")" after it count even behind a backslash, and an empty
    // text or target makes no link.
    std::optional<LinkSpan> findLinkSpan(std::size_t position)
    {
        if (!characters_.is(position, '['))
            return std::nullopt;
        const std::size_t close = next(']', position + 1, closeBracket_);
        if (!characters_.is(close + 1, '('))
            return std::nullopt;
        const std::size_t end = next(')', close + 2, closeParenthesis_);
        if (end >= characters_.size() || close == position + 1 || end == close + 2)
            return std::nullopt;
        return LinkSpan { characters_.slice(position + 1, close), characters_.slice(close + 2, end), end + 1 };
    }

    static constexpr std::size_t unset = static_cast<std::size_t>(-1);

    // Must be declared before passed_, because members are initialized in this order and passed_
    // takes its length from here.
    Graphemes characters_;
    std::vector<std::uint8_t> passed_;
    std::size_t closeBracket_ = unset;
    std::size_t closeParenthesis_ = unset;
};

json parseInline(std::string_view text)
{
    return InlineParser(text).parse();
}

bool isFence(std::string_view line)
{
    return Characters::hasWholeAt(line, "```", 0);
}

// The space or tab is part of the marker, so ">text" is no quote, but a lone ">" is an empty quote
// line.
bool isQuoteLine(std::string_view line)
{
    Graphemes characters(line);
    return characters.startsWith(0, "> ") || line == ">" || characters.startsWith(0, ">\t");
}

bool isBlankLine(std::string_view line)
{
    return Characters::trim(line, Characters::isBlank).empty();
}

std::string joined(std::span<const std::string_view> lines, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += separator;
        text += lines[i];
    }
    return text;
}

}

SlateDocument MarkdownToSlate::convert(std::string_view markdown)
{
    // Every string of the document must survive JSON encoding.
    const std::string text = Characters::isValidUTF8(markdown) ? std::string(markdown) : Characters::repairUTF8(markdown);
    const std::vector<std::string_view> lines = splitLines(text);
    json blocks = json::array();
    std::size_t k = 0;
    while (k < lines.size()) {
        std::string_view line = lines[k];
        if (isFence(line)) {
            std::size_t end = k + 1;
            // Without a closing fence the code runs to the last line, and k = end + 1 then ends
            // the outer loop. Words after the opening backticks are dropped.
            while (end < lines.size() && !isFence(lines[end]))
                ++end;
            std::span<const std::string_view> code(lines.begin() + static_cast<std::ptrdiff_t>(k + 1), lines.begin() + static_cast<std::ptrdiff_t>(end));
            blocks.push_back(makeBlock("code", json::array({ json { { "text", joined(code, "\n") } } })));
            k = end + 1;
        } else if (auto heading = headingForLine(line)) {
            blocks.push_back(makeBlock(heading->type, parseInline(heading->content)));
            ++k;
        } else if (isThematicBreak(line)) {
            blocks.push_back(makeBlock("paragraph", json::array({ placeholderLeaf() })));
            ++k;
        } else if (isQuoteLine(line)) {
            std::string quote;
            for (bool first = true; k < lines.size() && isQuoteLine(lines[k]); ++k, first = false) {
                if (!first)
                    quote += ' ';
                // Drops "> " or just ">", so a tab after the sign is kept and a lone ">" adds no
                // text. "> a" and "> b" join to "a b".
                quote += lines[k].substr(lines[k].starts_with("> ") ? 2 : 1);
            }
            blocks.push_back(makeBlock("block-quote", parseInline(quote)));
        } else if (MarkdownListMarker kind = listMarkerKind(line); kind != MarkdownListMarker::none) {
            // A list takes consecutive lines of one kind, so "- a" followed by "1. b" makes two
            // lists. Indentation is not compared, which keeps every list flat, and the written
            // numbers are not kept.
            json items = json::array();
            for (; k < lines.size() && listMarkerKind(lines[k]) == kind; ++k)
                items.push_back(makeBlock("list-item", parseInline(listItemText(lines[k]))));
            blocks.push_back(makeBlock(kind == MarkdownListMarker::number ? "numbered-list" : "bulleted-list", std::move(items)));
        } else if (isBlankLine(line)) {
            ++k;
        } else {
            std::size_t end = k + 1;
            while (end < lines.size()) {
                std::string_view next = lines[end];
                // Has to name every block test used above, or a paragraph would swallow the start
                // of the block left out.
                if (isBlankLine(next) || isFence(next) || headingForLine(next) || isThematicBreak(next) || isQuoteLine(next)
                    || listMarkerKind(next) != MarkdownListMarker::none)
                    break;
                ++end;
            }
            std::span<const std::string_view> taken(lines.begin() + static_cast<std::ptrdiff_t>(k), lines.begin() + static_cast<std::ptrdiff_t>(end));
            blocks.push_back(makeBlock("paragraph", parseInline(joined(taken, " "))));
            k = end;
        }
    }
    return blocks;
}

}
