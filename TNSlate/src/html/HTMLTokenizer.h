#pragma once

#include "TNSlate/HTMLNode.h"

#include <string>
#include <string_view>
#include <vector>

namespace TNSlate {

struct HTMLToken {
    enum class Kind { text, openTag, closeTag };
    Kind kind;
    /// Text of a text token.
    std::string text;
    /// Lower-case name of a tag.
    std::string name;
    HTMLNode::Attributes attrs;
    bool selfClosing = false;
};

struct HTMLTag {
    std::string name;
    HTMLNode::Attributes attrs;
};

/// Splits HTML text (valid UTF-8) into text runs and tags; comments, declarations and processing
/// instructions are skipped.
std::vector<HTMLToken> htmlTokenize(std::string_view html);

/// The position of the first ">" at or after `start` outside quoted stretches, or npos.
std::size_t htmlFindTagEnd(std::string_view html, std::size_t start);

/// Reads the name (case kept) and the attributes (lower-case names, values as written) of a tag's content.
HTMLTag htmlParseTag(std::string_view content);

}
