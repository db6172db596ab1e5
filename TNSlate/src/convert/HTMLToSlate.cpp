/*
 * Turns HTML into a Slate document: a JSON array of blocks whose text sits in leaves carrying
 * marks. HTMLToSlate::convert parses the text into a node tree and passes the top level to
 * convertNodes, which gathers loose inline content in a pending paragraph and closes it before the
 * next block. Paragraphs, headings and quotes go through collectBlockContent, which may split them
 * and calls convertNodes again for nested blocks; lists are flattened into one level of items.
 * InlineMarks is passed down the recursion, and marksForElement makes a changed copy for a nested
 * element.
 */
#include "TNSlate/HTMLToSlate.h"

#include "TNSlate/HTMLNode.h"
#include "text/Characters.h"

#include <nlohmann/json.hpp>
#include <span>

namespace TNSlate {

namespace {

using json = nlohmann::json;
using Nodes = std::span<const HTMLNode>;
using Element = HTMLNode::Element;

// The formatting in force at one point of the tree. makeLeaf copies the link object into the leaf,
// so finished leaves do not depend on the borrowed pointer.
struct InlineMarks {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool code = false;
    // Borrowed from the caller's scope: the link object of the innermost allowed anchor.
    const json* link = nullptr;
};

// Inside a list item, collectInlineElement leaves out ul and ol, because collectListItems gathers
// their entries as separate items.
enum class InListItem { no, yes };

bool isDropped(std::string_view name)
{
    return name == "img" || htmlDropTags().contains(name);
}

bool isContainer(std::string_view name)
{
    static const std::unordered_set<std::string_view> tags {
        "div", "section", "article", "main", "aside", "header", "footer", "nav", "figure", "html", "body", "span"
    };
    return tags.contains(name);
}

// Returns an empty view for anything but h1 to h6, which callers use as the test for a heading; hr
// passes the first check but ends in the default case.
std::string_view headingType(std::string_view name)
{
    if (name.size() != 2 || name[0] != 'h')
        return {};
    switch (name[1]) {
    case '1': return "heading-one";
    case '2': return "heading-two";
    case '3': return "heading-three";
    case '4': return "heading-four";
    case '5': return "heading-five";
    case '6': return "heading-six";
    default: return {};
    }
}

json placeholderLeaf() { return json { { "text", "" } }; }

json makeBlock(std::string_view type, json children)
{
    return json { { "type", type }, { "children", std::move(children) } };
}

json makeLeaf(std::string text, const InlineMarks& marks)
{
    json leaf { { "text", std::move(text) } };
    if (marks.bold) leaf["bold"] = true;
    if (marks.italic) leaf["italic"] = true;
    if (marks.underline) leaf["underline"] = true;
    if (marks.code) leaf["code"] = true;
    if (marks.link) leaf["link"] = *marks.link;
    return leaf;
}

// Collapses whitespace but keeps one space at an edge that had any, so that words in neighbouring
// leaves stay apart: in "a " followed by a bold "b", the first leaf keeps its trailing space.
std::string normaliseTextRun(std::string_view text)
{
    std::string normalised = Characters::normaliseWhitespace(text);
    if (normalised.empty())
        return Characters::containsOtherThan(text, [](char32_t c) { return !Characters::isWhitespace(c); }) ? " " : "";
    std::size_t pos = 0;
    bool leading = Characters::isWhitespace(Characters::decode(text, pos));
    pos = text.size();
    bool trailing = Characters::isWhitespace(Characters::decodeBefore(text, pos));
    std::string run;
    run.reserve(normalised.size() + 2);
    if (leading)
        run += ' ';
    run += normalised;
    if (trailing)
        run += ' ';
    return run;
}

// Text content: a run with visible characters becomes a leaf; whitespace alone only separates leaves.
void appendText(const std::string& text, const InlineMarks& marks, json& leaves)
{
    bool hasContent = Characters::containsOtherThan(text, Characters::isWhitespace);
    if (hasContent)
        leaves.push_back(makeLeaf(normaliseTextRun(text), marks));
    else if (!leaves.empty())
        leaves.push_back(makeLeaf(" ", marks));
}

// Closes the collected leaves into a block, with a placeholder if there are none, so that children
// is not empty. Moving from a json value leaves it null, so `leaves` is made an array again for
// the next block.
void appendBlock(json& blocks, std::string_view type, json& leaves)
{
    if (leaves.empty())
        leaves.push_back(placeholderLeaf());
    blocks.push_back(makeBlock(type, std::move(leaves)));
    leaves = json::array();
}

void appendAll(json& list, json& more)
{
    for (json& item : more)
        list.push_back(std::move(item));
}

// Does nothing when no leaves are pending, so callers can flush before a block without creating
// empty paragraphs.
void flushParagraph(json& pending, json& result)
{
    if (pending.empty())
        return;
    result.push_back(makeBlock("paragraph", std::move(pending)));
    pending = json::array();
}

class Converter {
public:
    // Converts nodes in block position. `result` holds finished blocks in document order and
    // `pending` the leaves of the paragraph still open. A branch that emits a block must flush
    // `pending` first, or earlier text would land after that block.
    json convertNodes(const Nodes& nodes, const InlineMarks& marks)
    {
        json result = json::array();
        json pending = json::array();
        for (const HTMLNode& node : nodes) {
            if (const std::string* text = node.text()) {
                appendText(*text, marks, pending);
                continue;
            }
            const Element& element = *node.element();
            const std::string& name = element.name;
            std::string_view heading = headingType(name);
            if (isDropped(name)) {
                continue;
            } else if (name == "br") {
                // A break ends the open paragraph, and a break with nothing pending makes an empty
                // one: "a", br, br, "b" gives the paragraphs "a", "" and "b".
                if (pending.empty())
                    pending.push_back(placeholderLeaf());
                flushParagraph(pending, result);
            } else if (!heading.empty() || name == "p" || name == "blockquote") {
                std::string_view type = !heading.empty() ? heading : name == "p" ? "paragraph" : "block-quote";
                flushParagraph(pending, result);
                json leaves = json::array();
                json blocks = json::array();
                collectBlockContent(element.children, marks, leaves, blocks, type);
                // An element without content still gives one empty block, but a trailing break
                // adds no second one: after a p with "a" and br, `leaves` is empty and `blocks`
                // already holds "a".
                if (!leaves.empty() || blocks.empty())
                    appendBlock(blocks, type, leaves);
                appendAll(result, blocks);
            } else if (name == "ul" || name == "ol") {
                flushParagraph(pending, result);
                result.push_back(makeList(name == "ol", element.children, marks));
            } else if (name == "pre" || name == "code") {
                flushParagraph(pending, result);
                // Preformatted text keeps its line breaks and indentation.
                std::string code = name == "pre" ? htmlPreformattedText(element.children) : htmlPlainText(element.children);
                result.push_back(makeBlock("code", json::array({ json { { "text", std::move(code) } } })));
            } else if (name == "li") {
                flushParagraph(pending, result);
                result.push_back(makeBlock("bulleted-list", json::array({ makeListItem(element.children, marks) })));
            } else if (isContainer(name)) {
                // The children are converted before `pending` is flushed, so a container that
                // yields nothing does not split the surrounding paragraph.
                json converted = convertNodes(element.children, marks);
                if (!converted.empty()) {
                    flushParagraph(pending, result);
                    appendAll(result, converted);
                } else {
                    json leaves = json::array();
                    collectInline(element.children, marks, leaves, InListItem::no);
                    appendAll(pending, leaves);
                }
            } else {
                // Collected apart: whitespace at the start of the tag does not follow the pending leaves.
                json leaves = json::array();
                collectInlineElement(element, marks, leaves, InListItem::no);
                appendAll(pending, leaves);
            }
        }
        flushParagraph(pending, result);
        return result;
    }

private:
    // Reads the content of a block of the given type and splits it at breaks and nested blocks.
    // Finished blocks go to `blocks`; leaves after the last split stay in `leaves` for the caller
    // to close. A p with "a", a ul and "c" gives a paragraph "a" and the list, with "c" left over.
    void collectBlockContent(const Nodes& nodes, const InlineMarks& marks, json& leaves, json& blocks, std::string_view type)
    {
        for (const HTMLNode& node : nodes) {
            if (const std::string* text = node.text()) {
                appendText(*text, marks, leaves);
                continue;
            }
            const Element& element = *node.element();
            const std::string& name = element.name;
            if (isDropped(name)) {
                continue;
            } else if (name == "br") {
                appendBlock(blocks, type, leaves);
            } else if (name == "ul" || name == "ol" || name == "p" || name == "blockquote" || name == "pre" || !headingType(name).empty()) {
                if (!leaves.empty())
                    appendBlock(blocks, type, leaves);
                // A one-node span sends the nested element through the same choices as a top-level
                // one, so it gets its own block type while keeping the marks in force here.
                json converted = convertNodes(Nodes(&node, 1), marks);
                appendAll(blocks, converted);
            } else if (isContainer(name)) {
                collectBlockContent(element.children, marks, leaves, blocks, type);
            } else {
                // Declared here so that the link object lives until the recursive call, which
                // reads it through the marks, has returned.
                json link;
                collectBlockContent(element.children, marksForElement(element, marks, link), leaves, blocks, type);
            }
        }
    }

    json makeList(bool ordered, const Nodes& nodes, const InlineMarks& marks)
    {
        json items = json::array();
        collectListItems(nodes, items, marks);
        if (items.empty())
            items.push_back(makeBlock("list-item", json::array({ placeholderLeaf() })));
        return makeBlock(ordered ? "numbered-list" : "bulleted-list", std::move(items));
    }

    // Finds li elements, looking through containers and through lists placed directly inside a
    // list; text between items is skipped. The items of a sublist follow the li that holds it: "a"
    // with a sublist of "b", then "c", gives a, b, c at one level, in the outer list's type.
    void collectListItems(const Nodes& nodes, json& items, const InlineMarks& marks)
    {
        for (const HTMLNode& node : nodes) {
            const Element* element = node.element();
            if (!element)
                continue;
            if (element->name == "li") {
                items.push_back(makeListItem(element->children, marks));
                collectNestedListItems(element->children, items, marks);
            } else if (element->name == "ul" || element->name == "ol" || isContainer(element->name)) {
                collectListItems(element->children, items, marks);
            }
        }
    }

    // Searches an item's content at any depth for lists. Below a list that it finds,
    // collectListItems takes over and this search stops, so no entry is added twice.
    void collectNestedListItems(const Nodes& nodes, json& items, const InlineMarks& marks)
    {
        for (const HTMLNode& node : nodes) {
            const Element* element = node.element();
            if (!element)
                continue;
            if (element->name == "ul" || element->name == "ol")
                collectListItems(element->children, items, marks);
            else
                collectNestedListItems(element->children, items, marks);
        }
    }

    json makeListItem(const Nodes& nodes, const InlineMarks& marks)
    {
        json leaves = json::array();
        collectInline(nodes, marks, leaves, InListItem::yes);
        if (leaves.empty())
            leaves.push_back(placeholderLeaf());
        return makeBlock("list-item", std::move(leaves));
    }

    void collectInline(const Nodes& nodes, const InlineMarks& marks, json& leaves, InListItem inListItem)
    {
        for (const HTMLNode& node : nodes) {
            if (const std::string* text = node.text())
                appendText(*text, marks, leaves);
            else
                collectInlineElement(*node.element(), marks, leaves, inListItem);
        }
    }

    // Unlike collectBlockContent, this does not split: a break becomes a space and a p is read
    // through, so everything joins one run of leaves. Headings and quotes reach the last branch,
    // where marksForElement returns the marks unchanged.
    void collectInlineElement(const Element& element, const InlineMarks& marks, json& leaves, InListItem inListItem)
    {
        const std::string& name = element.name;
        if (isDropped(name))
            return;
        if (name == "br") {
            leaves.push_back(makeLeaf(" ", marks));
        } else if ((name == "ul" || name == "ol") && inListItem == InListItem::yes) {
            // Their items follow the enclosing item in the list.
        } else if (name == "p" || isContainer(name)) {
            collectInline(element.children, marks, leaves, inListItem);
        } else {
            json link;
            collectInline(element.children, marksForElement(element, marks, link), leaves, inListItem);
        }
    }

    // The marks for an element's content; an allowed anchor's link object is stored in `link`, which must
    // outlive the returned marks.
    static InlineMarks marksForElement(const Element& element, const InlineMarks& marks, json& link)
    {
        // Starting from a copy keeps the outer marks, so an i inside a b is both bold and italic,
        // and an anchor without an allowed href keeps the link of an enclosing one.
        InlineMarks inner = marks;
        const std::string& name = element.name;
        if (name == "strong" || name == "b") {
            inner.bold = true;
        } else if (name == "em" || name == "i") {
            inner.italic = true;
        } else if (name == "u") {
            inner.underline = true;
        } else if (name == "code") {
            inner.code = true;
        } else if (name == "a") {
            auto href = element.attrs.find("href");
            if (href != element.attrs.end()) {
                if (auto mark = htmlLinkMark(href->second)) {
                    link = std::move(*mark);
                    inner.link = &link;
                }
            }
        }
        return inner;
    }
};

}

SlateDocument HTMLToSlate::convert(std::string_view html)
{
    Converter converter;
    return converter.convertNodes(HTMLNode::parse(html), InlineMarks {});
}

}
