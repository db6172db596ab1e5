/*
 * Turns a Slate document, a JSON array of nodes, into HTML plus the list of ids that its leaves
 * define. Rendering goes into a buffer kept per thread, either by a shortcut for one plain line or
 * by walking the tree from blocks down to leaves, and a last pass over template expressions forms
 * the result. The block and leaf methods report whether they met visible text, so that a parent
 * can replace blank content by a single "&nbsp;". They all append to the same string, so output
 * order is simply call order. The theme tables are borrowed and must outlive the render.
 */
#include "render/Renderer.h"

#include "TNSlate/HTMLNode.h"
#include "TNSlate/SlateNode.h"
#include "render/HTMLText.h"
#include "text/Characters.h"

#include <nlohmann/json.hpp>

namespace TNSlate::Render {

namespace {

using json = nlohmann::json;

// Blocks nested deeper than this render as their leaves alone, without recursion.
constexpr int maximumDepth = 512;

// The members a renderer reads, found in one pass over the node.
struct NodeView {
    // These pointers borrow from the node and stay null for absent members. Nothing but the name
    // has been checked, so each user must still test the value's JSON type.
    const json* text = nullptr;
    const json* type = nullptr;
    const json* children = nullptr;
    const json* align = nullptr;
    const json* bold = nullptr;
    const json* italic = nullptr;
    const json* underline = nullptr;
    const json* link = nullptr;
    const json* customID = nullptr;
    const json* color = nullptr;
    const json* custom = nullptr;
    const json* font = nullptr;
    const json* textSize = nullptr;
    // Counts every member, including names not listed above, so a value of 1 on a leaf proves that
    // "text" is all it has.
    std::size_t memberCount = 0;

    // The node must be a JSON object: get_ref throws for any other type, which is why callers test
    // is_object() first.
    explicit NodeView(const json& node)
    {
        const auto& members = node.get_ref<const json::object_t&>();
        memberCount = members.size();
        for (const auto& [name, value] : members) {
            std::string_view key = name;
            // Switching on the length first means a name is compared only with candidates of that
            // length. A new member has to go under the case for its own length, as "type" does
            // under 4, or it will never match.
            switch (key.size()) {
            case 4:
                if (key == "text") text = &value;
                else if (key == "type") type = &value;
                else if (key == "bold") bold = &value;
                else if (key == "link") link = &value;
                else if (key == "font") font = &value;
                break;
            case 5:
                if (key == "align") align = &value;
                else if (key == "color") color = &value;
                break;
            case 6:
                if (key == "italic") italic = &value;
                else if (key == "custom") custom = &value;
                break;
            case 8:
                if (key == "children") children = &value;
                else if (key == "customID") customID = &value;
                else if (key == "textSize") textSize = &value;
                break;
            case 9:
                if (key == "underline") underline = &value;
                break;
            default:
                break;
            }
        }
    }

    // A string "text" alone makes a leaf, so a node that also has "children" is still a leaf and
    // those children are not rendered. leafText() relies on this test having passed, since it
    // dereferences the pointer unchecked.
    bool isLeaf() const { return text && text->is_string(); }
    const std::string& leafText() const { return text->get_ref<const std::string&>(); }
    const json::array_t* childList() const { return children && children->is_array() ? &children->get_ref<const json::array_t&>() : nullptr; }
};

bool isNoneType(const json& node)
{
    return SlateNode::type(node) == "none";
}

// Empty, or every object in it has the type "none".
bool isAllNone(const json::array_t* nodes)
{
    // A missing list counts as empty. block() depends on this: past its own isAllNone check it
    // dereferences the list without another null test.
    if (!nodes)
        return true;
    for (const json& node : *nodes) {
        if (node.is_object() && !isNoneType(node))
            return false;
    }
    return true;
}

// Decides whether a leaf counts as content. The bytes C2 A0 decode to U+00A0, a space separator,
// so a text of no-break spaces alone is not visible, while a malformed byte decodes to U+FFFD and
// is.
bool hasVisibleCharacters(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            if (byte != ' ' && (byte < 0x09 || byte > 0x0D))
                return true;
            ++pos;
            continue;
        }
        if (!Characters::isWhitespaceOrLineEnd(Characters::decode(text, pos)))
            return true;
    }
    return false;
}

// An empty result means that the block gets no tag of its own and its children are written bare.
// That covers unknown types and levels outside one to six, so "heading-seven" ends here too.
std::string_view tagForType(const MemberText& type)
{
    if (!type.present())
        return {};
    std::string_view name = type.view();
    if (name == "paragraph") return "p";
    if (name == "block-quote") return "blockquote";
    if (name == "code") return "code";
    if (name == "bulleted-list") return "ul";
    if (name == "numbered-list") return "ol";
    if (name == "list-item") return "li";
    if (name.starts_with("heading-")) {
        std::string_view level = name.substr(8);
        if (level == "one") return "h1";
        if (level == "two") return "h2";
        if (level == "three") return "h3";
        if (level == "four") return "h4";
        if (level == "five") return "h5";
        if (level == "six") return "h6";
    }
    return {};
}

// For any other value the result is empty, and the caller's fixed space then leaves an opening tag
// such as "<p >".
std::string_view alignmentText(const json* align)
{
    MemberText value(align);
    if (value == "left") return "class=\"text-left\"";
    if (value == "center") return "class=\"text-center\"";
    if (value == "right") return "class=\"text-right\"";
    if (value == "justify") return "class=\"text-justify\"";
    return {};
}

// Attribute names written on links: ASCII names only, never an event handler ("on..."), so that neither markup
// nor script can come in through a name.
bool isWritableAttributeName(std::string_view name)
{
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Digits, '-' and '.' are accepted only after the first character: "data-x1" passes, "1x"
        // does not.
        bool allowed = letter || c == '_' || c == ':' || (i > 0 && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
        if (!allowed)
            return false;
    }
    // OR-ing with 0x20 folds ASCII capitals to lower case, so "OnClick" is refused like "onclick".
    // The rule looks at the first two letters only and therefore refuses every name that begins
    // with them.
    return !(name.size() >= 2 && (name[0] | 0x20) == 'o' && (name[1] | 0x20) == 'n');
}

std::string attributeValueText(const json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return SlateNode::numberText(value);
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_null())
        return {};
    // Arrays and objects are written as compact JSON. The replace handler puts U+FFFD in place of
    // invalid UTF-8, where the default handler would throw in the middle of a render.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Serves one document. The output string must be empty at the start, because document() clears all
// of it when nothing visible was rendered.
class Renderer {
public:
    Renderer(std::string& out, std::vector<std::string>& anchors, const ThemeTables& theme)
        : out_(out)
        , anchors_(anchors)
        , theme_(theme)
    {
    }

    void document(const json::array_t& nodes)
    {
        // A document made only of "none" nodes is treated as lines of text: two lines "a" and "b"
        // give "a<br>b". Entries that are not objects add no line and no break, and an empty array
        // ends here with no output at all, not even "&nbsp;".
        if (isAllNone(&nodes)) {
            bool first = true;
            for (const json& node : nodes) {
                if (!node.is_object())
                    continue;
                if (!first)
                    out_ += "<br>";
                first = false;
                NodeView view(node);
                if (view.isLeaf())
                    continue; // a leaf has no children
                if (const json::array_t* children = view.childList()) {
                    for (const json& child : *children)
                        inlineNode(child, 1);
                }
            }
            return;
        }
        bool visible = false;
        for (const json& node : nodes) {
            if (!node.is_object())
                continue;
            bool nodeVisible = block(node, 1);
            // A top-level leaf is not looked into for visible text: only the children of a node count.
            if (!SlateNode::isLeaf(node))
                visible = visible || nodeVisible;
        }
        if (!visible) {
            out_.clear();
            out_ += "&nbsp;";
        }
    }

private:
    // Renders one node as a block. Returns, for a leaf, whether its text is visible; for a block, whether the
    // block has visible text: what its parent needs to decide its own visibility.
    bool block(const json& node, int depth)
    {
        NodeView view(node);
        if (view.isLeaf())
            return leaf(view);
        // Leaves were handled above, so the limit applies only to nodes with structure. Top-level
        // nodes have depth 1, and the first one to be flattened is at depth 513.
        if (depth > maximumDepth)
            return flattened(view);
        MemberText type(view.type);
        const json::array_t* children = view.childList();
        // A "none" node among other blocks gets neither a tag nor a line break; its text simply
        // runs on.
        if (type == "none")
            return inlineChildren(children, depth);
        // With only "none" children, the block's own tag and alignment are not written: a
        // paragraph holding lines "a" and "b" gives "a<br>b". With no children it writes nothing
        // and reports no visible text.
        if (isAllNone(children)) {
            bool visible = false;
            if (children) {
                bool first = true;
                for (const json& child : *children) {
                    if (!child.is_object())
                        continue;
                    if (!first)
                        out_ += "<br>";
                    first = false;
                    // The call stands to the left of || on purpose. The other way round,
                    // short-circuiting would stop rendering the siblings after the first visible
                    // child.
                    visible = block(child, depth + 1) || visible;
                }
            }
            return visible;
        }
        std::string_view tag = tagForType(type);
        if (!tag.empty()) {
            out_ += '<';
            out_ += tag;
            out_ += ' ';
            out_ += alignmentText(view.align);
            out_ += '>';
        }
        // Remembers where the content begins, so that it can be cut off again without touching the
        // opening tag.
        std::size_t contentStart = out_.size();
        bool visible = false;
        for (const json& child : *children) {
            if (child.is_object())
                visible = block(child, depth + 1) || visible;
        }
        // Blank content is dropped together with any tags nested in it. For a bulleted list whose
        // one item holds a single space, the item first becomes "<li >&nbsp;</li>" and reports
        // false, then the list discards that and ends as "<ul >&nbsp;</ul>".
        if (!visible) {
            out_.resize(contentStart);
            out_ += "&nbsp;";
        }
        if (!tag.empty()) {
            out_ += "</";
            out_ += tag;
            out_ += '>';
        }
        return visible;
    }

    // Once rendering is inline, no block tag is written at any level below: types are not read and
    // only leaves produce output.
    bool inlineNode(const json& node, int depth)
    {
        if (!node.is_object())
            return false;
        NodeView view(node);
        if (view.isLeaf())
            return leaf(view);
        if (depth > maximumDepth)
            return flattened(view);
        return inlineChildren(view.childList(), depth);
    }

    bool inlineChildren(const json::array_t* children, int depth)
    {
        bool visible = false;
        if (children) {
            for (const json& child : *children)
                visible = inlineNode(child, depth + 1) || visible;
        }
        return visible;
    }

    // The leaves of a block in document order, without its structure, walked with an explicit stack.
    bool flattened(const NodeView& view)
    {
        bool visible = false;
        // Each entry is a child list with the index of the next child to visit. Heap storage
        // replaces call frames here, so the nesting of the input cannot exhaust the call stack in
        // this walk.
        std::vector<std::pair<const json::array_t*, std::size_t>> stack;
        if (const json::array_t* children = view.childList())
            stack.emplace_back(children, 0);
        while (!stack.empty()) {
            auto& [list, index] = stack.back();
            if (index == list->size()) {
                stack.pop_back();
                continue;
            }
            // The index advances before anything is pushed, because emplace_back may move the
            // entries and leave the references to list and index dangling.
            const json& child = (*list)[index++];
            if (!child.is_object())
                continue;
            NodeView childView(child);
            if (childView.isLeaf())
                visible = leaf(childView) || visible;
            else if (const json::array_t* grandchildren = childView.childList())
                stack.emplace_back(grandchildren, 0);
        }
        return visible;
    }

    bool leaf(const NodeView& view)
    {
        const std::string& text = view.leafText();
        bool visible = hasVisibleCharacters(text);
        // With no other member there can be no marks, link or classes, so all the lookups below
        // are skipped.
        if (view.memberCount == 1) {
            HTMLText::appendLeafText(out_, text);
            return visible;
        }

        // Wrappers open in a fixed order: class span, id span, link, then u, em and strong. They
        // close in exact reverse, and each flag records whether its opening was written. Bold and
        // underlined "x" gives "<u><strong>x</strong></u>".
        bool classSpan = writeClassSpanOpening(view);
        MemberText customID(view.customID);
        bool idSpan = !customID.empty();
        if (idSpan) {
            out_ += "<span id=\"";
            HTMLText::appendEscaped(out_, customID.view());
            out_ += "\">";
            // The list receives the id unescaped, unlike the attribute above, and a repeated id is
            // added again.
            anchors_.emplace_back(customID.view());
        }
        bool anchor = false;
        if (const json* link = SlateNode::object(view.link))
            anchor = writeLinkOpening(*link);
        bool underline = SlateNode::flag(view.underline);
        bool italic = SlateNode::flag(view.italic);
        bool bold = SlateNode::flag(view.bold);
        if (underline) out_ += "<u>";
        if (italic) out_ += "<em>";
        if (bold) out_ += "<strong>";
        HTMLText::appendLeafText(out_, text);
        if (bold) out_ += "</strong>";
        if (italic) out_ += "</em>";
        if (underline) out_ += "</u>";
        if (anchor) out_ += "</a>";
        if (idSpan) out_ += "</span>";
        if (classSpan) out_ += "</span>";
        return visible;
    }

    // Keys without an entry are written as they are, so a default-constructed table lets every key
    // through unchanged. Both outcomes are escaped.
    void appendMapped(const Lookup& table, std::string_view key)
    {
        const std::string* mapped = table.find(key);
        HTMLText::appendEscaped(out_, mapped ? std::string_view(*mapped) : key);
    }

    // Colour, custom, font and size classes, in that order, in one class span.
    bool writeClassSpanOpening(const NodeView& view)
    {
        bool any = false;
        // Opens the span only when the first class turns up, and separates later ones by a space.
        // It must run before each class is written, and a leaf without classes gets no span.
        auto separate = [&] {
            if (any)
                out_ += ' ';
            else
                out_ += "<span class=\"";
            any = true;
        };
        if (const json* color = SlateNode::object(view.color)) {
            MemberText strip(SlateNode::member(*color, "stripId"));
            MemberText shade(SlateNode::member(*color, "shade"));
            // Strip and shade are needed together. With strip "a" and shade "500" and no table
            // entry the class is "text-a-500". The dark variant is looked at only inside this
            // branch, so it cannot appear without the light one.
            if (!strip.empty() && !shade.empty()) {
                separate();
                out_ += "text-";
                appendMapped(theme_.color, strip.view());
                out_ += '-';
                HTMLText::appendEscaped(out_, shade.view());
                MemberText darkStrip(SlateNode::member(*color, "darkStripId"));
                MemberText darkShade(SlateNode::member(*color, "darkShade"));
                if (!darkStrip.empty() && !darkShade.empty()) {
                    out_ += " dark:text-";
                    appendMapped(theme_.color, darkStrip.view());
                    out_ += '-';
                    HTMLText::appendEscaped(out_, darkShade.view());
                }
            }
        }
        MemberText custom(view.custom);
        if (!custom.empty()) {
            separate();
            HTMLText::appendEscaped(out_, custom.view());
        }
        if (const json* font = SlateNode::object(view.font)) {
            MemberText name(SlateNode::member(*font, "name"));
            if (!name.empty()) {
                separate();
                out_ += "font-";
                appendMapped(theme_.font, name.view());
            }
        }
        if (const json* size = SlateNode::object(view.textSize)) {
            MemberText value(SlateNode::member(*size, "size"));
            if (!value.empty()) {
                separate();
                out_ += "text-";
                appendMapped(theme_.textSize, value.view());
            }
        }
        if (any)
            out_ += "\">";
        return any;
    }

    // The name goes out unescaped, so it must be a literal or have passed isWritableAttributeName.
    // The flag suppresses the space before the first attribute because "<a " already ends with
    // one.
    void writeAttribute(std::string_view name, std::string_view value, bool& first)
    {
        if (!first)
            out_ += ' ';
        first = false;
        out_ += name;
        out_ += "=\"";
        HTMLText::appendEscaped(out_, value);
        out_ += '"';
    }

    // Writes the opening anchor tag, or nothing when the link's address is refused (the leaf is then plain
    // text). The extra attributes come in name order; "target" and "href" replace an extra attribute of the
    // same name in its place, or follow the extras in that order.
    bool writeLinkOpening(const json& link)
    {
        // The address comes from the first non-empty one of url, pageId and resourceId. These
        // values are declared at function level because href may point into them until it is
        // written.
        MemberText url(SlateNode::member(link, "url"));
        MemberText pageId(SlateNode::member(link, "pageId"));
        MemberText resourceId(SlateNode::member(link, "resourceId"));
        MemberText anchor;
        std::string_view href;
        bool hasAddress = true;
        if (!url.empty()) {
            // Refusing here, before "<a " is written, means there is nothing to take back from the
            // output.
            if (!htmlIsAllowedHref(url.view()))
                return false;
            href = url.view();
        } else if (!pageId.empty()) {
            const std::string* path = theme_.pagePaths.find(pageId.view());
            // A page without a known path gets the literal address "undefined", whereas a resource
            // falls back to its own id. Only page links take a fragment.
            href = path ? std::string_view(*path) : std::string_view("undefined");
            anchor = MemberText(SlateNode::member(link, "anchor"));
        } else if (!resourceId.empty()) {
            const std::string* path = theme_.resourcePaths.find(resourceId.view());
            href = path ? std::string_view(*path) : resourceId.view();
        } else {
            hasAddress = false;
        }
        bool newWindow = SlateNode::flag(SlateNode::member(link, "openInNewWindow"));

        // Path and fragment are escaped separately around a literal '#': path "/p" with anchor "x"
        // gives href="/p#x".
        auto writeHref = [&](bool& first) {
            if (!first)
                out_ += ' ';
            first = false;
            out_ += "href=\"";
            HTMLText::appendEscaped(out_, href);
            if (!anchor.empty()) {
                out_ += '#';
                HTMLText::appendEscaped(out_, anchor.view());
            }
            out_ += '"';
        };

        out_ += "<a ";
        bool first = true;
        bool wroteTarget = false;
        bool wroteHref = false;
        if (const json* extras = SlateNode::object(SlateNode::member(link, "attributes"))) {
            // Object members are kept sorted by name (code-point order of their UTF-8 bytes).
            for (const auto& [name, value] : extras->get_ref<const json::object_t&>()) {
                if (!isWritableAttributeName(name))
                    continue;
                // The extra's own value is ignored here and only its position is kept. With extras
                // "class" and "target", a new window and an accepted address, the order is class,
                // target="_blank", href.
                if (newWindow && name == "target") {
                    writeAttribute(name, "_blank", first);
                    wroteTarget = true;
                } else if (hasAddress && name == "href") {
                    writeHref(first);
                    wroteHref = true;
                } else if (value.is_string()) {
                    // Without an address of its own, an extra href must pass the same scheme rule as a URL.
                    if (name == "href" && !htmlIsAllowedHref(value.get_ref<const std::string&>()))
                        continue;
                    writeAttribute(name, value.get_ref<const std::string&>(), first);
                } else {
                    std::string text = attributeValueText(value);
                    if (name == "href" && !htmlIsAllowedHref(text))
                        continue;
                    writeAttribute(name, text, first);
                }
            }
        }
        if (newWindow && !wroteTarget)
            writeAttribute("target", "_blank", first);
        if (hasAddress && !wroteHref)
            writeHref(first);
        out_ += '>';
        // True even when no attribute was written and the tag is just "<a >", so that leaf() adds
        // the closing tag.
        return true;
    }

    std::string& out_;
    std::vector<std::string>& anchors_;
    const ThemeTables& theme_;
};

// One "none" line holding one leaf with nothing but its text.
const std::string* singleLineText(const json::array_t& nodes)
{
    if (nodes.size() != 1 || !nodes[0].is_object())
        return nullptr;
    const json* type = SlateNode::member(nodes[0], "type");
    if (!type || !type->is_string() || type->get_ref<const std::string&>() != "none")
        return nullptr;
    const json* children = SlateNode::children(nodes[0]);
    if (!children || children->size() != 1)
        return nullptr;
    const json& child = (*children)[0];
    if (!child.is_object() || child.size() != 1)
        return nullptr;
    const json* text = SlateNode::member(child, "text");
    return text && text->is_string() ? &text->get_ref<const std::string&>() : nullptr;
}

}

SlateHTML::Result renderDocument(const SlateDocument& document, const ThemeTables& theme)
{
    // Each thread renders into a buffer it keeps, so that a render allocates only its exact-size result.
    thread_local std::string buffer;
    // The buffer still holds the previous render of this thread; clearing empties it but normally
    // keeps its capacity for reuse.
    buffer.clear();
    SlateHTML::Result result;
    if (document.is_array()) {
        const auto& nodes = document.get_ref<const json::array_t&>();
        if (const std::string* text = singleLineText(nodes)) {
            HTMLText::appendLeafText(buffer, *text);
        } else {
            Renderer renderer(buffer, result.anchors, theme);
            renderer.document(nodes);
        }
    }
    // On false the pass has left result.html alone, so the buffer is copied instead. It is copied
    // rather than moved so that the buffer keeps its memory.
    if (!HTMLText::restoreTemplateSpaces(buffer, result.html))
        result.html.assign(buffer);
    // Above 1 MiB the memory is given back, so that one huge document does not pin it for the life
    // of the thread.
    if (buffer.capacity() > (std::size_t(1) << 20))
        std::string().swap(buffer);
    return result;
}

}
