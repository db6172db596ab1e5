#pragma once

#include "TNSlate/Forward.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace TNSlate {

/// A node of the forgiving HTML reader's tree: character data, or an element that owns its children.
class HTMLNode {
public:
    using Attributes = std::map<std::string, std::string, std::less<>>;

    struct Element {
        /// Lower case.
        std::string name;
        /// Lower-case names; values exactly as written (not decoded).
        Attributes attrs;
        std::vector<HTMLNode> children;

        bool operator==(const Element&) const;
    };

    /// Elements nested deeper than this keep their text but lose their tags, so that no reader of the tree
    /// recurses without bound on pasted or imported markup.
    static constexpr std::size_t maximumDepth = 512;

    HTMLNode(std::string text) : value_(std::move(text)) { }
    HTMLNode(Element element) : value_(std::move(element)) { }

    /// Reads HTML text into its top-level nodes. Never fails: unbalanced tags are closed, an unterminated tag
    /// and what follows it become text, a closing tag that matches no open element ends the reading.
    static std::vector<HTMLNode> parse(std::string_view html);

    bool isText() const { return std::holds_alternative<std::string>(value_); }
    /// The decoded character data of a text node (never empty), or nullptr.
    const std::string* text() const { return std::get_if<std::string>(&value_); }
    const Element* element() const { return std::get_if<Element>(&value_); }
    Element* element() { return std::get_if<Element>(&value_); }

    bool operator==(const HTMLNode& other) const;

private:
    std::variant<std::string, Element> value_;
};

/// Elements the converters skip with all their content.
const std::unordered_set<std::string_view>& htmlDropTags();

/// The text of the nodes with whitespace runs inside each text node collapsed to one space; nothing between
/// neighbouring nodes.
std::string htmlPlainText(const std::vector<HTMLNode>& nodes);

/// The text of the nodes as written, line breaks and indentation kept ("br" gives a line feed): the content
/// of preformatted text.
std::string htmlPreformattedText(const std::vector<HTMLNode>& nodes);

/// Runs of whitespace and line ends collapsed to one space, both ends trimmed.
std::string htmlNormaliseWhitespace(std::string_view text);

/// Decodes &amp; &lt; &gt; &quot; &#39; &apos; &nbsp; &#160; (the last two as a plain space) in one pass:
/// a decoded ampersand never starts another reference. Other references stay as written.
std::string htmlDecodeEntities(std::string_view text);

/// True for addresses with the scheme http, https, mailto or tel (any case), after trimming whitespace.
/// Relative addresses and addresses that are not URLs are refused.
bool htmlIsAllowedHref(std::string_view href);

/// The rich-text link object for an allowed address (the address as passed, not trimmed), or nothing.
std::optional<nlohmann::json> htmlLinkMark(std::string_view url);

}
