#pragma once

#include <cmark-gfm.h>

#include <memory>
#include <string>
#include <string_view>

namespace TNZelvoExtensions::Markdown {

struct DocumentDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using Document = std::unique_ptr<cmark_node, DocumentDeleter>;

/// Parses with smart punctuation and source positions, the extensions "table", "strikethrough" and
/// "tasklist" attached in that order (no autolink, no tag filter).
Document parse(std::string_view text);

cmark_node_type tableType();
cmark_node_type tableRowType();
cmark_node_type tableCellType();
cmark_node_type strikethroughType();

/// The tree below the document as nested lines of node names with the attributes the renderer reads, for comparing with
/// cmark-gfm's XML.
std::string outline(cmark_node* document);

}
