/*
 * Writes parsed HTML as Markdown and strips template and server-side source before and after that
 * step. A Writer walks the node tree and appends to one output string, while each quotation goes
 * to a Writer of its own and is kept apart as a nested Fragment with its position. Finishing a
 * Writer tidies its text and moves the quotation positions to match; only then may assemble join
 * the levels and add the "> " prefixes. The path that omits CMS source removes tags from the HTML
 * first, converts the rest, and finally drops Markdown lines that still show markers.
 */
#include "TNSlate/HTMLToMarkdown.h"

#include "TNSlate/HTMLNode.h"
#include "text/Characters.h"

#include <algorithm>
#include <span>
#include <unordered_set>

namespace TNSlate {

namespace {

using Nodes = std::span<const HTMLNode>;
using Element = HTMLNode::Element;

bool isBlockTag(std::string_view name)
{
    static const std::unordered_set<std::string_view> tags {
        "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li", "blockquote", "pre", "table",
        "section", "article", "header", "footer", "main", "aside", "nav", "hr", "form", "figure", "figcaption", "details"
    };
    return tags.contains(name);
}

// Elements that get blank lines around them only when hasBlockDescendant finds a block inside;
// otherwise render treats them like inline elements.
bool isContainerTag(std::string_view name)
{
    static const std::unordered_set<std::string_view> tags {
        "div", "section", "article", "main", "aside", "header", "footer", "nav", "form", "figure", "figcaption",
        "details", "summary", "address", "fieldset"
    };
    return tags.contains(name);
}

// Gives 1 to 6 for h1 to h6 and 0 for any other name, so the result doubles as the test in render.
int headingLevel(std::string_view name)
{
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return name[1] - '0';
    return 0;
}

// A stretch of the output that is written verbatim (preformatted content): blank lines in it are not collapsed.
struct Range {
    std::size_t start;
    std::size_t end;
};

struct Quote;

// Converted text whose quotations stay apart until the whole output is assembled, so that each level's
// prefix is written once per line instead of being copied again by every enclosing level.
struct Fragment {
    // Holds no quotation text, only what stands between the quotations.
    std::string text;
    std::vector<Quote> quotes; // in text order
};

struct Quote {
    std::size_t position; // where in the enclosing text the quotation stands
    Fragment content;     // tidied by the quotation's own writer
    // Set by tidy for an empty quotation that ends the text; assemble then writes ">" without the
    // space, and assembledSize counts one byte instead of two.
    bool markerTrimmed = false;
};

// Trims whitespace and line ends at both ends, then turns every run of three or more line feeds outside
// `verbatim` into two (what repeatedly replacing three line feeds by two gives).
// A quotation is written as lines that each start with ">", so no trim and no run of line feeds goes
// through one: only an empty quotation at the very end loses the space after its ">". The positions of
// `quotes` are moved to the tidied text.
std::string tidy(std::string_view text, std::span<const Range> verbatim = {}, std::span<Quote> quotes = {})
{
    auto trimmed = Characters::isWhitespaceOrLineEnd;
    // The forward trim may look no further than the first quotation and the backward trim no
    // further than the last, so no quotation position falls outside the kept text.
    std::size_t begin = Characters::skipForward(text.substr(0, quotes.empty() ? text.size() : quotes.front().position), 0, trimmed);
    std::size_t end = Characters::skipBackward(text, text.size(), std::max(begin, quotes.empty() ? 0 : quotes.back().position), trimmed);
    if (!quotes.empty() && end == quotes.back().position && quotes.back().content.text.empty()
        && quotes.back().content.quotes.empty())
        quotes.back().markerTrimmed = true;

    std::string out;
    out.reserve(end - begin);
    auto range = verbatim.begin();
    auto quote = quotes.begin();
    for (std::size_t i = begin;;) {
        // Runs before the end test, so a quotation standing exactly at the end of the kept text
        // still gets its new position.
        for (; quote != quotes.end() && quote->position == i; ++quote)
            quote->position = out.size();
        if (i >= end)
            break;
        // Both the ranges and the quotations are in text order, so one forward pass over each is
        // enough.
        while (range != verbatim.end() && range->end <= i)
            ++range;
        bool inVerbatim = range != verbatim.end() && range->start <= i;
        if (text[i] != '\n' || inVerbatim) {
            out += text[i++];
            continue;
        }
        std::size_t runEnd = i;
        // A run of line feeds ends where verbatim text or a quotation begins. The line feeds
        // before and after a quotation are therefore counted as separate runs, and each may keep
        // two.
        std::size_t limit = range != verbatim.end() ? std::min(range->start, end) : end;
        if (quote != quotes.end())
            limit = std::min(limit, quote->position);
        while (runEnd < limit && text[runEnd] == '\n')
            ++runEnd;
        // Four line feeds in a row become two, while one or two stay as they are.
        out.append(std::min<std::size_t>(runEnd - i, 2), '\n');
        i = runEnd;
    }
    return out;
}

// Appends `text`, writing `prefix` after each of its line feeds.
void appendLines(std::string& out, std::string_view text, std::string_view prefix)
{
    // Outside any quotation there is nothing to insert, so the text is copied in one piece.
    if (prefix.empty()) {
        out += text;
        return;
    }
    for (std::size_t lineStart = 0;;) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            out += text.substr(lineStart);
            return;
        }
        out += text.substr(lineStart, lineEnd + 1 - lineStart);
        out += prefix;
        lineStart = lineEnd + 1;
    }
}

// The size `assemble` gives the fragment under a prefix of `prefixSize` bytes.
std::size_t assembledSize(const Fragment& fragment, std::size_t prefixSize)
{
    // Has to follow what assemble writes. A fragment with no text and one quotation "a\nb" takes 2
    // bytes for the first marker, 3 for the text and 2 for the prefix after its line feed: 7, the
    // length of "> a\n> b".
    std::size_t size = fragment.text.size();
    if (prefixSize > 0)
        size += prefixSize * static_cast<std::size_t>(std::count(fragment.text.begin(), fragment.text.end(), '\n'));
    for (const Quote& quote : fragment.quotes)
        size += (quote.markerTrimmed ? 1 : 2) + assembledSize(quote.content, prefixSize + 2);
    return size;
}

// Writes the fragment with every line of a quotation prefixed by one "> " per enclosing quotation. A
// quotation always starts at a line start, whose prefix is already written.
void assemble(const Fragment& fragment, std::string& out, std::string& prefix)
{
    std::size_t pos = 0;
    for (const Quote& quote : fragment.quotes) {
        appendLines(out, std::string_view(fragment.text).substr(pos, quote.position - pos), prefix);
        pos = quote.position;
        out += quote.markerTrimmed ? ">" : "> ";
        // One prefix string serves the whole recursion: it grows by a marker on the way in and
        // must shrink by the same two bytes on the way out, or later text at this level would be
        // quoted too deeply.
        prefix += "> ";
        assemble(quote.content, out, prefix);
        prefix.resize(prefix.size() - 2);
    }
    appendLines(out, std::string_view(fragment.text).substr(pos), prefix);
}

bool isJavaScriptAddress(std::string_view target)
{
    // Browsers ignore leading blanks and control characters before a scheme, and schemes have no case.
    std::size_t start = 0;
    while (start < target.size() && static_cast<unsigned char>(target[start]) <= 0x20)
        ++start;
    std::string_view rest = target.substr(start);
    static constexpr std::string_view scheme = "javascript";
    if (rest.size() < scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        // Setting bit 0x20 lowers an ASCII capital: 'J' (0x4A) becomes 'j' (0x6A).
        if ((rest[i] | 0x20) != scheme[i])
            return false;
    }
    return true;
}

// A missing attribute and an empty one read alike. The view borrows from the element.
std::string_view attribute(const Element& element, std::string_view name)
{
    auto found = element.attrs.find(name);
    return found == element.attrs.end() ? std::string_view() : std::string_view(found->second);
}

bool hasBlockDescendant(Nodes nodes)
{
    for (const HTMLNode& node : nodes) {
        const Element* element = node.element();
        if (!element)
            continue;
        if (isBlockTag(element->name) || hasBlockDescendant(element->children))
            return true;
    }
    return false;
}

using Row = std::vector<std::string>; // an empty row marks the header separator

// Flattens the table sections into `rows` in document order. `header` is true only beneath a
// thead, and `separatorAdded` is shared by the whole recursion so that a table gets at most one
// separator.
void collectTableRows(Nodes nodes, bool header, std::vector<Row>& rows, bool& separatorAdded)
{
    for (const HTMLNode& node : nodes) {
        const Element* element = node.element();
        if (!element)
            continue;
        const std::string& name = element->name;
        if (name == "thead") {
            collectTableRows(element->children, true, rows, separatorAdded);
        } else if (name == "tbody" || name == "tfoot") {
            collectTableRows(element->children, false, rows, separatorAdded);
        } else if (name == "tr") {
            Row cells;
            for (const HTMLNode& cell : element->children) {
                const Element* cellElement = cell.element();
                // Cells are reduced to trimmed plain text, so markup inside them leaves no
                // Markdown marks.
                if (cellElement && (cellElement->name == "td" || cellElement->name == "th"))
                    cells.emplace_back(Characters::trim(htmlPlainText(cellElement->children), Characters::isBlank));
            }
            if (cells.empty())
                return;
            // A row stored here has at least one cell, which keeps the empty row free to serve as
            // the separator marker.
            rows.push_back(std::move(cells));
            if (header && !separatorAdded) {
                rows.emplace_back();
                separatorAdded = true;
            }
        }
    }
}

// Holds the output of one quotation level. The ensure methods look only at the tail, so blocks can
// ask for a line break or blank line before and after themselves without piling up line feeds.
class Writer {
public:
    Fragment finish() &&
    {
        Fragment fragment;
        // Must come before the move below, because tidy rewrites the positions and marks in
        // quotes_.
        fragment.text = tidy(out_, verbatim_, quotes_);
        fragment.quotes = std::move(quotes_);
        return fragment;
    }

    void render(Nodes nodes)
    {
        for (const HTMLNode& node : nodes)
            render(node);
    }

private:
    struct OpenList {
        bool ordered;
        int index;
    };

    // What was written after the last quotation, whose own last character is never a line feed.
    std::string_view tail() const { return std::string_view(out_).substr(quotes_.empty() ? 0 : quotes_.back().position); }

    bool isEmpty() const { return out_.empty() && quotes_.empty(); }

    // Right after a quotation the tail is empty, which counts as an unfinished line, so a line
    // feed is added. At the very start of the output nothing is.
    void ensureNewline()
    {
        if (!isEmpty() && !tail().ends_with('\n'))
            out_ += '\n';
    }

    // Tops the tail up to two line feeds: "a" gets two, "a\n" gets one, "a\n\n" none.
    void ensureBlankLine()
    {
        if (isEmpty() || tail().ends_with("\n\n"))
            return;
        out_ += tail().ends_with('\n') ? "\n" : "\n\n";
    }

    void render(const HTMLNode& node)
    {
        if (const std::string* text = node.text()) {
            Characters::appendNormalised(out_, *text);
            return;
        }
        const Element& element = *node.element();
        const std::string& name = element.name;
        if (htmlDropTags().contains(name))
            return;
        if (int level = headingLevel(name)) {
            ensureBlankLine();
            out_.append(static_cast<std::size_t>(level), '#');
            out_ += ' ';
            render(element.children);
            ensureBlankLine();
        } else if (name == "p") {
            ensureBlankLine();
            render(element.children);
            ensureBlankLine();
        } else if (name == "br") {
            // Two spaces before a line feed are Markdown's hard line break.
            out_ += "  \n";
        } else if (name == "hr") {
            ensureBlankLine();
            out_ += "---";
            ensureBlankLine();
        } else if (name == "strong" || name == "b") {
            out_ += "**";
            render(element.children);
            out_ += "**";
        } else if (name == "em" || name == "i") {
            out_ += '*';
            render(element.children);
            out_ += '*';
        } else if (name == "a") {
            renderLink(element);
        } else if (name == "img") {
            std::string_view source = attribute(element, "src");
            if (!source.empty()) {
                out_ += "![";
                out_ += attribute(element, "alt");
                out_ += "](";
                out_ += source;
                out_ += ')';
            }
        } else if (name == "code") {
            out_ += '`';
            // Plain text, since Markdown marks inside a code span would show as literal
            // characters.
            out_ += htmlPlainText(element.children);
            out_ += '`';
        } else if (name == "pre") {
            ensureBlankLine();
            out_ += "```\n";
            std::size_t start = out_.size();
            out_ += htmlPreformattedText(element.children);
            // The range covers the content without the fences, so tidy keeps its blank lines
            // exactly as they are.
            verbatim_.push_back({ start, out_.size() });
            out_ += "\n```";
            ensureBlankLine();
        } else if (name == "blockquote") {
            renderQuote(element);
        } else if (name == "ul" || name == "ol") {
            // Only a line feed, not a blank line, so a nested list starts directly below the text
            // of its item.
            ensureNewline();
            lists_.push_back({ name == "ol", 1 });
            render(element.children);
            lists_.pop_back();
            ensureBlankLine();
        } else if (name == "li") {
            renderListItem(element);
        } else if (name == "table") {
            renderTable(element);
        } else if (isContainerTag(name) && hasBlockDescendant(element.children)) {
            ensureBlankLine();
            render(element.children);
            ensureBlankLine();
        } else {
            render(element.children);
        }
    }

    void renderLink(const Element& element)
    {
        std::string_view target = attribute(element, "href");
        std::string text = htmlPlainText(element.children);
        // A link without text may still hold an image, so its children are rendered without the
        // link around them.
        if (text.empty()) {
            render(element.children);
            return;
        }
        // Without a usable target only the text is kept, with no brackets.
        if (target.empty() || isJavaScriptAddress(target)) {
            out_ += text;
            return;
        }
        out_ += '[';
        out_ += text;
        out_ += "](";
        out_ += target;
        out_ += ')';
    }

    void renderQuote(const Element& element)
    {
        ensureBlankLine();
        // A fresh Writer starts with no open lists, so a list inside the quotation is indented
        // from the quotation's own margin, not from that of a surrounding list.
        Writer inner;
        inner.render(element.children);
        // The position is taken after the blank line was ensured, which puts the quotation at a
        // line start, as assemble requires.
        quotes_.push_back({ out_.size(), std::move(inner).finish() });
        ensureBlankLine();
    }

    // Indents by two spaces for each list outside the innermost one: the third item of an ordered
    // list inside another list starts with "  3. ". An item outside any list gets "- ".
    void renderListItem(const Element& element)
    {
        std::size_t depth = lists_.size();
        ensureNewline();
        for (std::size_t i = 1; i < depth; ++i)
            out_ += "  ";
        if (depth > 0 && lists_.back().ordered) {
            out_ += std::to_string(lists_.back().index);
            out_ += '.';
        } else {
            out_ += '-';
        }
        // Counted before the children are rendered. Nested lists push entries of their own, so
        // they do not disturb this number.
        if (depth > 0)
            ++lists_.back().index;
        out_ += ' ';
        render(element.children);
        ensureNewline();
    }

    void renderTable(const Element& element)
    {
        std::vector<Row> rows;
        bool separatorAdded = false;
        collectTableRows(element.children, false, rows, separatorAdded);
        // Returns before any blank line is written, so a table without rows leaves the output
        // untouched.
        if (rows.empty())
            return;
        ensureBlankLine();
        const Row* previous = nullptr;
        for (const Row& row : rows) {
            out_ += "| ";
            if (!row.empty()) {
                for (std::size_t i = 0; i < row.size(); ++i) {
                    if (i > 0)
                        out_ += " | ";
                    out_ += row[i];
                }
                // collectTableRows puts the separator straight after a header row, so this is the
                // row whose cell count and widths the dashes follow.
                previous = &row;
            } else if (previous) {
                for (std::size_t i = 0; i < previous->size(); ++i) {
                    if (i > 0)
                        out_ += " | ";
                    // At least three dashes per column: after a row of "Id" and "Name" the
                    // separator is "| --- | ---- |".
                    out_.append(std::max<std::size_t>(Characters::characterCount((*previous)[i]), 3), '-');
                }
            }
            out_ += " |";
            ensureNewline();
        }
        ensureBlankLine();
    }

    std::string out_;
    std::vector<OpenList> lists_;
    std::vector<Range> verbatim_;
    std::vector<Quote> quotes_; // in text order
};

bool containsCMSMarker(std::string_view line)
{
    static constexpr std::string_view markers[] = {
        "{{item.", "{{collection.", "$query->collection", "renderTemplate(", "$itemTemplate", "cms_parse_errors",
        "CollectionBuilder", "cms($", "$_GET[", "generateFeed(", "generateSitemap(",
    };
    return std::any_of(std::begin(markers), std::end(markers), [&](std::string_view marker) { return line.find(marker) != std::string_view::npos; });
}

std::string removeCMSLines(std::string_view markdown)
{
    std::string kept;
    kept.reserve(markdown.size());
    bool first = true;
    std::size_t lineStart = 0;
    // The bound is inclusive so that the empty line after a final line feed is visited too.
    while (lineStart <= markdown.size()) {
        std::size_t lineEnd = markdown.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = markdown.size();
        std::string_view line = markdown.substr(lineStart, lineEnd - lineStart);
        std::string_view trimmed = Characters::trim(line, Characters::isBlank);
        // Blank lines are kept, since they separate paragraphs. A line of nothing but "#" and
        // whitespace is dropped, as it is a heading whose content is gone.
        bool drop = !trimmed.empty()
            && (!Characters::containsOtherThan(trimmed, [](char32_t c) { return c == '#' || Characters::isWhitespace(c); })
                || containsCMSMarker(trimmed));
        if (!drop) {
            if (!first)
                kept += '\n';
            kept += line;
            first = false;
        }
        lineStart = lineEnd + 1;
    }
    // Dropping a line can bring the blank lines around it together: "a\n\n##\n\nb" first becomes
    // "a\n\n\nb", and tidy makes that "a\n\nb".
    return tidy(kept);
}

}

std::string HTMLToMarkdown::convert(std::string_view html)
{
    std::vector<HTMLNode> nodes = HTMLNode::parse(html);
    Writer writer;
    writer.render(nodes);
    Fragment fragment = std::move(writer).finish();
    // Without quotations the text is already final and assembling would only copy it.
    if (fragment.quotes.empty())
        return std::move(fragment.text);
    std::string out;
    out.reserve(assembledSize(fragment, 0));
    std::string prefix;
    assemble(fragment, out, prefix);
    return out;
}

std::string HTMLToMarkdown::omitCMSSource(std::string_view html)
{
    std::string withoutInstructions;
    withoutInstructions.reserve(html.size());
    for (std::size_t pos = 0;;) {
        std::size_t open = html.find("<?", pos);
        if (open == std::string_view::npos) {
            withoutInstructions.append(html.substr(pos));
            break;
        }
        // Copies just these five characters and resumes after them, so the rest of the
        // declaration, with its "?>", passes through as ordinary text.
        if (html.compare(open, 5, "<?xml") == 0) {
            withoutInstructions.append(html.substr(pos, open + 5 - pos));
            pos = open + 5;
            continue;
        }
        withoutInstructions.append(html.substr(pos, open - pos));
        std::size_t close = html.find("?>", open);
        if (close == std::string_view::npos)
            break;
        pos = close + 2;
    }

    // The second pass works on the output of the first, so template tags inside removed
    // instruction blocks are already gone. The view borrows from that string, which must not
    // change from here on.
    std::string_view text = withoutInstructions;
    std::string result;
    result.reserve(text.size());
    // The next occurrence of each opener, searched again only once the scan has passed it.
    static constexpr std::string_view openers[] = { "{{", "{%", "{#" };
    std::size_t next[] = { 0, 0, 0 };
    bool searched[] = { false, false, false };
    for (std::size_t pos = 0;;) {
        std::size_t open = std::string_view::npos;
        for (std::size_t k = 0; k < 3; ++k) {
            // An opener that was not found stays at npos and is not searched for again, which
            // spares a scan of the remaining text for every tag. In "a{{b}}c{%d%}" the "{%" found
            // at 7 is still valid when the scan resumes at 6.
            if (!searched[k] || (next[k] != std::string_view::npos && next[k] < pos)) {
                next[k] = text.find(openers[k], pos);
                searched[k] = true;
            }
            // npos is the largest value, so the minimum is npos only when none of the openers is
            // left.
            open = std::min(open, next[k]);
        }
        if (open == std::string_view::npos) {
            result.append(text.substr(pos));
            break;
        }
        result.append(text.substr(pos, open - pos));
        char kind = text[open + 1];
        std::string_view closer = kind == '{' ? "}}" : kind == '%' ? "%}" : "#}";
        // Starts behind the two characters of the opener, so these cannot count as part of the
        // closer.
        std::size_t close = text.find(closer, open + 2);
        if (close == std::string_view::npos)
            break;
        pos = close + closer.size();
    }
    return result;
}

std::string HTMLToMarkdown::convertOmittingCMSSource(std::string_view html)
{
    // The order matters: tags go while the text is still HTML, and the line filter needs the
    // finished Markdown lines.
    return removeCMSLines(convert(omitCMSSource(html)));
}

}
