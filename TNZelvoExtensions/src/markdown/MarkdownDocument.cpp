/*
 * Parses Markdown with cmark-gfm and can print the resulting tree as indented text. parse()
 * registers the library's extensions once, attaches three of them to a fresh parser and returns a
 * tree that the caller owns. outline() only reads the tree it is given.
 */
#include "MarkdownDocument.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>

#include <mutex>

extern "C" {
// Node types of the GitHub extensions: exported by the extensions library, declared in no installed header.
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace TNZelvoExtensions::Markdown {

namespace {

struct ParserDeleter {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};

void registerExtensions()
{
    static std::once_flag once;
    // Registration has to come before the lookup by name in parse(), and call_once keeps
    // concurrent first calls from racing.
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

}

Document parse(std::string_view text)
{
    registerExtensions();
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_SMART | CMARK_OPT_SOURCEPOS));
    for (const char* name : { "table", "strikethrough", "tasklist" }) {
        // The lookup gives null for an unregistered name; that extension is then left out and
        // parsing goes on.
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    cmark_parser_feed(parser.get(), text.data(), text.size());
    // The finished tree is separate from the parser, so freeing the parser on return leaves the
    // Document intact.
    return Document(cmark_parser_finish(parser.get()));
}

// These types are variables that cmark-gfm fills in at registration, not constants. They can't be
// case labels, and they are meaningful only after parse() has run once.
cmark_node_type tableType() { return CMARK_NODE_TABLE; }
cmark_node_type tableRowType() { return CMARK_NODE_TABLE_ROW; }
cmark_node_type tableCellType() { return CMARK_NODE_TABLE_CELL; }
cmark_node_type strikethroughType() { return CMARK_NODE_STRIKETHROUGH; }

std::string outline(cmark_node* document)
{
    std::string out;
    // Entering the document raises this to 0, so its children start unindented. A document with "#
    // Hi" prints "heading level=1" and below it "  text |Hi|".
    int depth = -1;
    cmark_iter* iter = cmark_iter_new(document);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_EXIT) {
            --depth;
            continue;
        }
        if (node == document) {
            ++depth;
            continue;
        }
        out.append(std::size_t(depth) * 2, ' ');
        out += cmark_node_get_type_string(node);
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_HEADING:
            out += " level=" + std::to_string(cmark_node_get_heading_level(node));
            break;
        case CMARK_NODE_LIST:
            if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST)
                out += " start=" + std::to_string(cmark_node_get_list_start(node));
            break;
        case CMARK_NODE_CODE_BLOCK:
            out += " info=" + std::string(cmark_node_get_fence_info(node));
            break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
            out += " destination=" + std::string(cmark_node_get_url(node)) + " title=" + cmark_node_get_title(node);
            break;
        default:
            break;
        }
        if (const char* literal = cmark_node_get_literal(node))
            out += " |" + std::string(literal) + "|";
        out += '\n';
        // Leaves get no exit event.
        bool leaf = cmark_node_get_type(node) == CMARK_NODE_TEXT || cmark_node_get_type(node) == CMARK_NODE_CODE || cmark_node_get_type(node) == CMARK_NODE_HTML_INLINE
            || cmark_node_get_type(node) == CMARK_NODE_SOFTBREAK || cmark_node_get_type(node) == CMARK_NODE_LINEBREAK || cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK
            || cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK || cmark_node_get_type(node) == CMARK_NODE_THEMATIC_BREAK;
        // Only nodes that will get an exit event may go a level deeper; otherwise the indentation
        // would drift after each leaf.
        if (!leaf)
            ++depth;
    }
    cmark_iter_free(iter);
    return out;
}

}
