/*
 * Turns Markdown text into an HTML string. exportHTML parses the text into a cmark tree and hands
 * it to an HTMLRenderer, which walks the tree once with an iterator and appends to a single output
 * string. A container node comes up on entering and on leaving and writes its opening or closing
 * tag accordingly, while a leaf comes up once and writes all its markup then. Images are the
 * exception among containers: they are written whole on entering. Link and image addresses pass
 * through the caller's URLTransformer before they are escaped.
 */
#include "TNZelvoExtensions/MarkdownParser.h"

#include "MarkdownDocument.h"

#include <cmark-gfm-core-extensions.h>

#include <cstring>

namespace TNZelvoExtensions::MarkdownParser {

namespace {

// One pass equal to replacing "&", then "<", ">" and the double quote; single quotes stay.
void appendEscaped(std::string& out, std::string_view text)
{
    // start marks the first character not yet copied, so plain runs are appended in one go. For
    // a<b the loop appends a and then the entity at index 1, sets start to 2, and the append after
    // the loop adds b.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        // continue acts on the for loop, so a plain character skips the appends below and simply
        // joins the current run.
        default: continue;
        }
        out.append(text.data() + start, i - start);
        out += entity;
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

// The view points into the node's own memory, so it holds only while the document is alive and the
// node unchanged. A node without a literal gives an empty view.
std::string_view literal(cmark_node* node)
{
    const char* text = cmark_node_get_literal(node);
    return text ? std::string_view(text) : std::string_view();
}

// False for null, so the first child of an empty container can be passed without a check.
bool onlyChild(cmark_node* node)
{
    return node && !cmark_node_previous(node) && !cmark_node_next(node);
}

// A paragraph that writes no tags of its own: the only child of a list item, or holding only an image.
bool isBareParagraph(cmark_node* paragraph)
{
    // An item with a single paragraph puts its text straight between the li tags; an item with two
    // paragraphs, or a paragraph and a nested list, keeps the p tags. The answer depends only on
    // the tree, which rendering leaves unchanged, so the entering and leaving calls agree.
    cmark_node* parent = cmark_node_parent(paragraph);
    if (parent && cmark_node_get_type(parent) == CMARK_NODE_ITEM && onlyChild(paragraph))
        return true;
    cmark_node* child = cmark_node_first_child(paragraph);
    return onlyChild(child) && cmark_node_get_type(child) == CMARK_NODE_IMAGE;
}

// The plain text of an image's description, walked without recursion.
void appendPlainText(std::string& out, cmark_node* container)
{
    cmark_iter* iter = cmark_iter_new(container);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        // Text, code and breaks are leaves, which cmark reports only on entering, so leaving
        // events have nothing to add. Emphasis and links reach the default case, yet the text
        // inside them still arrives as events of its own.
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node* node = cmark_iter_get_node(iter);
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
            out += literal(node);
            break;
        case CMARK_NODE_CODE:
            out += '`';
            out += literal(node);
            out += '`';
            break;
        case CMARK_NODE_SOFTBREAK:
            out += ' ';
            break;
        case CMARK_NODE_LINEBREAK:
            out += '\n';
            break;
        default:
            break;
        }
    }
    cmark_iter_free(iter);
}

// Good for one document per object, because render moves the finished string out. The transformer
// is held by reference and must outlive the renderer.
class HTMLRenderer {
public:
    explicit HTMLRenderer(const URLTransformer& transformer) : urlTransformer_(transformer) { }

    std::string render(cmark_node* document)
    {
        // These types come from calls, not from enum constants, so they are compared one by one
        // before standard switches on cmark's built-in types.
        const cmark_node_type table = Markdown::tableType(), row = Markdown::tableRowType(), cell = Markdown::tableCellType(), strike = Markdown::strikethroughType();
        cmark_iter* iter = cmark_iter_new(document);
        for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
            cmark_node* node = cmark_iter_get_node(iter);
            cmark_node_type type = cmark_node_get_type(node);
            bool entering = event == CMARK_EVENT_ENTER;
            if (type == table)
                output_ += entering ? "<table>\n" : "</tbody>\n</table>\n";
            else if (type == row)
                tableRow(node, entering);
            else if (type == cell)
                tableCell(node, entering);
            else if (type == strike)
                output_ += entering ? "<del>" : "</del>";
            else if (type == CMARK_NODE_IMAGE) {
                // Reached once per image: after the reset below, the iterator goes on with
                // whatever follows the image's leaving event.
                image(node);
                // The description is written as the alt text only: skip its nodes.
                cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
            } else
                standard(node, type, entering);
        }
        cmark_iter_free(iter);
        return std::move(output_);
    }

private:
    void standard(cmark_node* node, cmark_node_type type, bool entering)
    {
        switch (type) {
        case CMARK_NODE_PARAGRAPH:
            if (!isBareParagraph(node))
                output_ += entering ? "<p>" : "</p>\n";
            break;
        case CMARK_NODE_HEADING: {
            output_ += entering ? "<h" : "</h";
            output_ += std::to_string(cmark_node_get_heading_level(node));
            output_ += entering ? ">" : ">\n";
            break;
        }
        case CMARK_NODE_BLOCK_QUOTE:
            output_ += entering ? "<blockquote>\n" : "</blockquote>\n";
            break;
        case CMARK_NODE_LIST:
            if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST) {
                // Only a start other than 1 is written, so a list beginning at 3 opens with
                // start="3".
                if (!entering)
                    output_ += "</ol>\n";
                else if (int start = cmark_node_get_list_start(node); start != 1)
                    output_ += "<ol start=\"" + std::to_string(start) + "\">\n";
                else
                    output_ += "<ol>\n";
            } else
                output_ += entering ? "<ul>\n" : "</ul>\n";
            break;
        case CMARK_NODE_ITEM:
            output_ += entering ? "<li>" : "</li>\n";
            break;
        case CMARK_NODE_THEMATIC_BREAK:
            output_ += "<hr />\n";
            break;
        case CMARK_NODE_EMPH:
            output_ += entering ? "<em>" : "</em>";
            break;
        case CMARK_NODE_STRONG:
            output_ += entering ? "<strong>" : "</strong>";
            break;
        case CMARK_NODE_LINEBREAK:
            output_ += "<br />\n";
            break;
        case CMARK_NODE_SOFTBREAK:
            output_ += '\n';
            break;
        case CMARK_NODE_CODE_BLOCK: {
            int length = 0, offset = 0;
            char fenceCharacter = 0;
            // An indented block has no fence and gets the plain code tag. The whole info string is
            // used: swift linenos gives the class language-swift linenos.
            std::string_view info = cmark_node_get_fenced(node, &length, &offset, &fenceCharacter) ? cmark_node_get_fence_info(node) : "";
            if (info.empty())
                output_ += "<pre><code>";
            else {
                // Escaped like every attribute value, so an info string cannot leave the attribute.
                output_ += "<pre><code class=\"language-";
                appendEscaped(output_, info);
                output_ += "\">";
            }
            appendEscaped(output_, literal(node));
            output_ += "</code></pre>\n";
            break;
        }
        case CMARK_NODE_CODE:
            output_ += "<code>";
            appendEscaped(output_, literal(node));
            output_ += "</code>";
            break;
        case CMARK_NODE_TEXT:
            appendEscaped(output_, literal(node));
            break;
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
            // Raw HTML is copied as written; escaping it would show its tags as text.
            output_ += literal(node);
            break;
        case CMARK_NODE_LINK:
            if (entering) {
                output_ += "<a href=\"";
                appendEscaped(output_, transformed(cmark_node_get_url(node)));
                output_ += '"';
                appendTitle(node);
                output_ += '>';
            } else
                output_ += "</a>";
            break;
        // The document node and any type without a case write nothing, but the iterator still
        // visits their children.
        default:
            break;
        }
    }

    void image(cmark_node* node)
    {
        output_ += "<img src=\"";
        appendEscaped(output_, transformed(cmark_node_get_url(node)));
        output_ += "\" alt=\"";
        // The description is collected unescaped and then escaped once as a whole, so no entity is
        // escaped twice.
        std::string alt;
        appendPlainText(alt, node);
        appendEscaped(output_, alt);
        output_ += '"';
        appendTitle(node);
        output_ += " />";
    }

    void tableRow(cmark_node* node, bool entering)
    {
        bool header = cmark_gfm_extensions_get_table_row_is_header(node);
        // Leaving the header row opens the tbody that the table's leaving event closes, so the two
        // strings must stay paired. A table with no body rows gets an empty tbody.
        if (header)
            output_ += entering ? "<thead>\n<tr>\n" : "</tr>\n</thead>\n<tbody>\n";
        else
            output_ += entering ? "<tr>\n" : "</tr>\n";
    }

    void tableCell(cmark_node* node, bool entering)
    {
        // Whether a cell is a heading is recorded on its row, so the flag is read from the parent
        // on both events.
        cmark_node* row = cmark_node_parent(node);
        bool header = row && cmark_gfm_extensions_get_table_row_is_header(row);
        if (entering)
            output_ += header ? "<th>" : "<td>";
        else
            output_ += header ? "</th>\n" : "</td>\n";
    }

    void appendTitle(cmark_node* node)
    {
        const char* title = cmark_node_get_title(node);
        if (title && *title) {
            output_ += " title=\"";
            appendEscaped(output_, title);
            output_ += '"';
        }
    }

    std::string transformed(const char* url)
    {
        // A null address becomes an empty string, which still goes to the transformer. With no
        // transformer set, the address is returned as it is.
        std::string destination = url ? url : "";
        return urlTransformer_ ? urlTransformer_(destination) : destination;
    }

    const URLTransformer& urlTransformer_;
    std::string output_;
};

}

std::string exportHTML(std::string_view text, const URLTransformer& transformer)
{
    // document owns the tree and has to stay alive until render returns, since the renderer reads
    // node memory directly. A failed parse gives an empty string.
    auto document = Markdown::parse(text);
    if (!document)
        return {};
    return HTMLRenderer(transformer).render(document.get());
}

}
