/*
 * Turns one decoded stack node into an element node. The node's slice id picks a row from a static
 * table; the row names the element and an action, and the action writes into the node's own
 * context, renames its content container or moves a page resource into the site resources. A node
 * without a row becomes an SVG element if it holds an SVG file, and a container otherwise. The
 * finished element takes the context and the containers as the action left them, so the action has
 * to run before the element is put together.
 */
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/stacks/AttributedStringConverter.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"

#include "TNZelvoIL/Context.h"

#include <string_view>
#include <unordered_map>

namespace TNProjectConverter {

using TNZelvoIL::ContextValue;

namespace {

namespace Element {
constexpr const char* root = "com.dizadivevazezor.tavrin.root";
constexpr const char* text = "com.dizadivevazezor.text";
constexpr const char* image = "com.dizadivevazezor.image";
constexpr const char* grid = "com.dizadivevazezor.grid";
constexpr const char* button = "com.dizadivevazezor.button";
constexpr const char* container = "com.dizadivevazezor.container";
constexpr const char* svg = "com.dizadivevazezor.svg";
}

// The step a row asks for besides the choice of element. `none` leaves context and containers
// alone, while `noResult` drops the node so that the caller gets no element for it.
enum class Action {
    none,
    noResult,
    // The three content actions differ only in which of the node's slates they write under
    // "content"; `textFromHTML` takes the same HTML slate but writes it under "text".
    contentFromStyled,
    contentFromMarkdown,
    contentFromHTML,
    textFromHTML,
    lookup, // `key` into `target`
    siteImage,
    columns, // `key` is the column count
    textFromPlain, // rich text of the plain text under `key`, into `target`
    rename,
    foundryImage,
    foundryBanner,
};

// `key` and `target` may stay null only where the action doesn't read them. `lookup` and
// `textFromPlain` turn both into std::string and `columns` does so with `key`, and a std::string
// must not be built from a null pointer.
struct Row {
    const char* element;
    Action action;
    const char* key = nullptr;
    const char* target = nullptr;
};

// The table is built on the first call and shared after that. Its keys are views of string
// literals, which last as long as the program; a key built at run time would dangle. Keep each key
// unique, since the map holds one row per key and would silently drop the other.
const std::unordered_map<std::string_view, Row>& rows()
{
    static const std::unordered_map<std::string_view, Row> table {
        { "com.dizadivevazezor.tavrin.root", { Element::root, Action::none } },
        { "text", { Element::text, Action::contentFromStyled } },
        { "markdown", { Element::text, Action::contentFromMarkdown } },
        { "html", { Element::text, Action::contentFromHTML } },
        { "com.yourhead.stack.header", { Element::text, Action::textFromHTML } },
        { "com.yourhead.stack.quote", { Element::text, Action::contentFromHTML } },
        { "image", { Element::image, Action::lookup, "c:image:0:assetFilename", "image" } },
        { "site_image", { Element::image, Action::siteImage } },
        { "stack", { Element::grid, Action::columns, "1" } },
        { "com.yourhead.stacks.two_columns", { Element::grid, Action::columns, "2" } },
        { "com.yourhead.stacks.three_columns", { Element::grid, Action::columns, "3" } },
        { "com.yourhead.stack.four_columns", { Element::grid, Action::columns, "4" } },
        { "com.yourhead.stack.five_columns", { Element::grid, Action::columns, "5" } },
        { "com.yourhead.stack.button", { Element::button, Action::textFromHTML } },
        { "com.elixir.stacks.foundryButton", { Element::button, Action::textFromPlain, "button_text", "text" } },
        { "com.elixir.stacks.foundry", { nullptr, Action::noResult } },
        { "com.elixir.stacks.foundryContainer", { Element::container, Action::rename } },
        { "com.elixir.stacks.foundryVerticalCenter", { Element::container, Action::rename } },
        { "com.elixir.stacks.foundryHeader", { Element::text, Action::contentFromHTML } },
        { "com.elixir.stacks.foundryHeaderPlus", { Element::text, Action::contentFromHTML } },
        { "com.elixir.stacks.foundryParagraph", { Element::text, Action::contentFromStyled } },
        { "com.elixir.stacks.GridContent", { Element::container, Action::rename } },
        { "com.elixir.stacks.foundryImage", { Element::image, Action::foundryImage } },
        { "com.elixir.stacks.foundryBanner", { Element::container, Action::foundryBanner } },
        { "com.elixir.stacks.foundryMargins", { Element::container, Action::rename } },
        { "ws.foundation.container", { Element::container, Action::rename } },
        { "ws.foundation.1col", { Element::container, Action::rename } },
        { "ws.foundation.2col", { Element::grid, Action::columns, "2" } },
        { "ws.foundation.3col", { Element::grid, Action::columns, "3" } },
        { "ws.foundation.4col", { Element::grid, Action::columns, "4" } },
        { "ws.foundation.grid", { Element::grid, Action::none } },
        { "ws.foundation.vgrid", { Element::grid, Action::none } },
        { "ws.foundation.header", { Element::text, Action::contentFromHTML } },
        { "ws.foundation.headerpro", { Element::text, Action::contentFromHTML } },
        { "ws.foundation.text", { Element::text, Action::contentFromMarkdown } },
        { "ws.foundation.quote", { Element::text, Action::contentFromHTML } },
        { "ws.foundation.label", { Element::text, Action::textFromPlain, "label", "content" } },
        { "ws.foundation.code", { Element::text, Action::contentFromHTML } },
        { "ws.foundation.picture", { Element::image, Action::lookup, "image", "image" } },
        { "com.elixir.stacks.foundry3Container", { Element::container, Action::rename } },
        { "com.elixir.stacks.foundry3Columns", { Element::grid, Action::none } },
        { "com.elixir.stacks.foundry3-Col", { Element::container, Action::rename } },
        { "com.elixir.stacks.foundry3Header", { Element::text, Action::contentFromHTML } },
        { "com.elixir.stacks.foundry3Paragraph", { Element::text, Action::contentFromMarkdown } },
        { "com.elixir.stacks.foundry3Image", { Element::image, Action::lookup, "drag-and-drop-img", "image" } },
    };
    return table;
}

// A null slate becomes an empty optional and is handed to updateValue as such. A set one is
// copied, so the node keeps its own slate unchanged.
std::optional<ContextValue> value(const std::shared_ptr<const ContextValue>& stored)
{
    return stored ? std::optional<ContextValue>(*stored) : std::nullopt;
}

// Wraps a plain value as a responsive one with the single entry "base": the column count "3"
// becomes a responsive value holding "3" under "base".
ContextValue responsiveBase(ContextValue base)
{
    TNZelvoIL::ResponsiveContextValue responsive;
    responsive.responsiveValues.emplace("base", std::move(base));
    return ContextValue::responsive(std::move(responsive));
}

// Holds references to the arguments of one makeElementNode call and must not outlive it.
// `siteResources` may be null, in which case lookups write nothing.
struct Mapping {
    TNZelvoIL::Context& context;
    TNZProject::SiteResources* siteResources;
    const TNZProject::Resource& folder;
    const std::vector<std::shared_ptr<TNZProject::Resource>>& resources;

    // The page resource named by the string under `key`, moved into the site resources; its identifier
    // written under `target`.
    void lookup(const std::string& name, const std::string& target)
    {
        // The first resource whose original name matches exactly ends the search, even if adding
        // it then gives nothing. Null entries and resources without an original name are passed
        // over, and with no match `target` keeps what it held.
        for (const auto& resource : resources) {
            if (!resource || !resource->originalName || *resource->originalName != name)
                continue;
            // Without site resources there is no identifier to write, so the setting keeps the
            // resource's name.
            if (!siteResources)
                return;
            // The identifier comes from the resource that `add` returns, not from the one passed
            // in, because these need not be the same.
            if (auto added = siteResources->add(resource, folder.identifier))
                context.updateValue(ContextValue::string(added->identifier), target);
            return;
        }
    }
    // `key` names the setting that holds the resource's name, not the name itself. With "image"
    // for both arguments, as for "ws.foundation.picture", the identifier replaces the name in the
    // same setting.
    void lookupKey(const std::string& key, const std::string& target) { lookup(context.value<std::string>(key), target); }

    void richTextFromPlain(const std::string& key, const std::string& target)
    {
        TNSlate::SlateDocument document(TNAttributedStringConverter::richTextDocument(context.value<std::string>(key)));
        // The hash has to be taken here, because the next statement moves the document away.
        std::string hash = TNAttributedStringConverter::hash(document);
        context.updateValue(ContextValue::slateText(std::move(document), std::move(hash)), target);
    }
};

}

// Moves the container "content" to the name "Content". A node without "content" ends up with
// neither, since an existing "Content" is erased; if both exist, the lower-case one replaces the
// other.
void ZelvoYHNode::renameContentContainer()
{
    auto content = containers.find("content");
    if (content == containers.end()) {
        containers.erase("Content");
        return;
    }
    // The container is moved out before the erase, which destroys the map entry and invalidates
    // the iterator.
    TNElementContainer moved = std::move(content->second);
    containers.erase(content);
    containers["Content"] = std::move(moved);
}

// Gives an empty optional only for the `noResult` row. The call changes the node's context and
// containers, so make it once per node: a second call with a renaming action would find no
// "content" any more and erase the "Content" made by the first.
std::optional<TNElementNode> ZelvoYHNode::makeElementNode(TNZProject::SiteResources* siteResources, const TNZProject::Resource& folder,
    const std::vector<std::shared_ptr<TNZProject::Resource>>& resources, UntitledSVGCounter& svgCounter)
{
    const auto& target = ownContext();
    Mapping mapping { *target, siteResources, folder, resources };
    const char* element = nullptr;

    auto found = rows().find(sliceUid);
    if (found != rows().end()) {
        const Row& row = found->second;
        element = row.element;
        switch (row.action) {
        case Action::none:
            break;
        case Action::noResult:
            // Leaves before the context or the containers are touched.
            return std::nullopt;
        case Action::contentFromStyled:
            target->updateValue(value(styledSlateValue), "content");
            break;
        case Action::contentFromMarkdown:
            target->updateValue(value(markdownSlateValue), "content");
            break;
        case Action::contentFromHTML:
            target->updateValue(value(htmlSlateValue), "content");
            break;
        case Action::textFromHTML:
            target->updateValue(value(htmlSlateValue), "text");
            break;
        case Action::lookup:
            mapping.lookupKey(row.key, row.target);
            break;
        case Action::siteImage:
            // The string is copied as it stands, without a search through the page's resources.
            target->updateValue(ContextValue::string(target->value<std::string>("c:siteImage:0")), "image");
            break;
        case Action::columns:
            // The count is stored as text, "2" rather than the number 2, and as the base of a
            // responsive value.
            target->updateValue(responsiveBase(ContextValue::string(row.key)), "columns");
            break;
        case Action::textFromPlain:
            mapping.richTextFromPlain(row.key, row.target);
            break;
        case Action::rename:
            renameContentContainer();
            break;
        case Action::foundryImage:
            mapping.lookupKey("image_stack_img", "image");
            // Other sizing preferences leave "globalWidth" alone. With "max-width" and a
            // max_width_value of 300 the custom spacing becomes "300px".
            if (target->value<std::string>("image_sizing_pref") == "max-width") {
                TNZelvoExtensions::TNThemeSpacingValue spacing;
                spacing.useCustomSpacing = true;
                spacing.custom = std::to_string(target->value<std::int64_t>("max_width_value")) + "px";
                target->updateValue(responsiveBase(ContextValue::themeSpacing(std::move(spacing))), "globalWidth");
            }
            break;
        case Action::foundryBanner:
            renameContentContainer();
            target->updateValue(ContextValue::string("static"), "globalControlTypeBg");
            target->updateValue(ContextValue::string("image"), "globalBgType");
            // The two background settings above are written whether or not this lookup finds the
            // image.
            mapping.lookupKey("banner_image", "globalBgImageResource");
            break;
        }
    } else if (svgFile) {
        // The SVG file counts only when the slice id has no row; a row in the table takes
        // precedence.
        element = Element::svg;
        // The counter advances even without site resources. If take() gives 3, the resource is
        // named "Untitled SVG 3.svg".
        auto resource = TNZProject::Resource::svg(*svgFile, "Untitled SVG " + std::to_string(svgCounter.take()) + ".svg");
        if (siteResources) {
            if (auto added = siteResources->add(resource, folder.identifier))
                target->updateValue(ContextValue::string(added->identifier), "svg");
        }
    } else {
        element = Element::container;
        renameContentContainer();
        // The title falls back to the slice id, so a stack that the table doesn't know can still
        // be told apart in the result.
        if (target->attributes)
            target->setUserTitle(userTitle ? *userTitle : sliceUid);
        // Every string setting that names one of the page's resources comes to hold its identifier.
        for (const auto& [key, stored] : target->stringValues()) {
            // A value without a plain string payload is passed over. The lookup writes into the
            // same context while this loop runs, so the loop relies on stringValues() not being
            // disturbed by updateValue.
            if (const auto* text = stored.payload<std::string>())
                mapping.lookup(*text, key);
        }
    }

    TNElementNode node;
    node.identifier = uid;
    node.parentIdentifier = parentElementIdentifier;
    node.nodeRef = nodeRef;
    // A node with a nodeRef gets no element id, whatever element was chosen above.
    if (!nodeRef)
        node.elementId = element;
    node.context = target;
    // This copy is made after the switch so that it includes a renamed content container.
    node.containers = containers;
    return node;
}

}
