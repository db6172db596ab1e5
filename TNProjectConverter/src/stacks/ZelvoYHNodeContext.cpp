/*
 * Turns a decoded node tree into the values its contexts and containers carry. One step converts a
 * node's custom dictionary and its flags into context values; the other walks the subtree, setting
 * parent identifiers, collecting child uids into named containers and joining the children's texts
 * into HTML, Markdown and styled values. Both work on the node's one context and create it if it
 * is missing, so either can come first. The walk shares a set of visited nodes, and many custom
 * values that cannot be stored are reported by a printed line and left out.
 */
#include "TNProjectConverter/stacks/AttributedStringConverter.h"
#include "TNProjectConverter/stacks/StyledText.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"

#include "NodeSet.h"

#include "TNZelvoIL/Context.h"

#include <TNSlate/Forward.h>

#include "Platform/Diagnostics.h"

#include <cmath>
#include <typeinfo>
#include <utility>

namespace TNProjectConverter {

using Platform::AnyValue;
using TNZelvoIL::ContextValue;

namespace {

// The values of one attribute step, written straight into the context's table; the first write of a key wins.
struct Pairs {
    // Borrowed from the caller, so a Pairs must not outlive the table it writes to.
    TNZelvoIL::ContextValueTable& values;
    void emplace_back(std::string key, ContextValue value) { values.try_emplace(std::move(key), std::move(value)); }
    // The same for a key likely to come after every key there (the table searches as usual when it does not).
    void emplace_last(std::string_view key, ContextValue value) { values.try_emplace_last(key, std::move(value)); }
};

std::string typeName(const AnyValue& value)
{
    switch (value.kind()) {
    case AnyValue::Kind::null:
        return "NSNull";
    case AnyValue::Kind::array:
        return "NSArray";
    case AnyValue::Kind::dictionary:
        return "NSDictionary";
    case AnyValue::Kind::string:
        return "NSString";
    case AnyValue::Kind::date:
        return "NSDate";
    case AnyValue::Kind::color:
        return "NSColor";
    case AnyValue::Kind::object:
        // An object is named by the first source that fits: the first archived class name of a
        // live instance, the first class of an archive record, then NSData, with NSObject as the
        // last resort.
        break;
    default:
        return "NSNumber";
    }
    if (auto instance = Platform::instanceOf<Platform::KeyedCodable>(value))
        return instance->archivedClassNames().front();
    if (const auto* record = value.as<Platform::ArchivedRecord>(); record && !record->classHierarchy.empty())
        return record->classHierarchy.front();
    if (value.as<Platform::Data>())
        return "NSData";
    return "NSObject";
}

// A short readable form of a value for the diagnostics line of an element that cannot be stored.
std::string description(const AnyValue& value)
{
    // Nested values are described recursively: an array of 1, true and "a" reads `(1, 1, a)`, and
    // a dictionary holding 2 under `w` reads `{ w = 2; }`.
    if (const auto* text = value.as<std::string>())
        return *text;
    if (const auto* array = value.as<AnyValue::Array>()) {
        std::string out = "(";
        for (std::size_t index = 0; index < array->size(); ++index)
            out += (index ? ", " : "") + description((*array)[index]);
        return out + ")";
    }
    if (const auto* dictionary = value.as<AnyValue::Dictionary>()) {
        std::string out = "{";
        for (const auto& [key, member] : *dictionary)
            out += " " + key + " = " + description(member) + ";";
        return out + " }";
    }
    if (const auto* integer = value.as<std::int64_t>())
        return std::to_string(*integer);
    if (const auto* flag = value.as<bool>())
        return *flag ? "1" : "0";
    if (const auto* real = value.as<double>())
        return std::to_string(*real);
    return "<" + typeName(value) + ">";
}

// A number by its archived kind; nothing for a real that is not finite (it could not be written as JSON).
std::optional<ContextValue> numberValue(const AnyValue& value, std::string_view name)
{
    if (const auto* flag = value.as<bool>())
        return ContextValue::bool_(*flag);
    if (const auto* integer = value.as<std::int64_t>())
        return ContextValue::integer(*integer);
    std::optional<double> real;
    if (const auto* d = value.as<double>())
        real = *d;
    else if (const auto* f = value.as<float>())
        real = *f;
    else if (const auto* number = value.as<AnyValue::Number>()) {
        // A wrapped number carries its own kind, which is followed here so that a wrapped boolean
        // or integer is not stored as a real.
        if (number->kind() == AnyValue::Number::Kind::boolean)
            return ContextValue::bool_(number->doubleValue() != 0);
        if (number->kind() == AnyValue::Number::Kind::integer)
            return ContextValue::integer(*number->exactInt64());
        real = number->doubleValue();
    }
    if (!real)
        return std::nullopt;
    // Reals are stored in single precision, so the test is made on the narrowed value: 1e39 is
    // finite as a double but beyond the float range of about 3.4e38, and is skipped.
    float single = static_cast<float>(*real);
    if (!std::isfinite(single)) {
        Platform::printLine("Skipped " + std::string(name) + ": the number " + std::to_string(*real) + " has no single-precision form");
        return std::nullopt;
    }
    return ContextValue::float_(single);
}

bool isNumber(const AnyValue& value)
{
    // Has to accept the same types that numberValue reads. Callers stop after a true answer even
    // if no value comes back, so a type listed just here would vanish without a printed line.
    return value.as<bool>() || value.as<std::int64_t>() || value.as<double>() || value.as<float>() || value.as<AnyValue::Number>();
}

std::optional<ContextValue> colorValue(const Platform::ArchivedColor& color, std::string_view name)
{
    if (auto rgba = color.rgba())
        return ContextValue::color(*rgba);
    Platform::printLine("Skipped " + std::string(name) + ": the colour has no RGB form");
    return std::nullopt;
}

void convertElement(const std::string& name, const AnyValue& element, Pairs& pairs)
{
    // Array elements may be numbers, strings or colours. Dates, URLs, links and nested arrays end
    // in the error line below, although convertCustom handles them as direct values.
    if (isNumber(element)) {
        if (auto converted = numberValue(element, name))
            pairs.emplace_back(name, std::move(*converted));
        return;
    }
    if (const auto* text = element.as<std::string>()) {
        pairs.emplace_back(name, ContextValue::string(*text));
        return;
    }
    if (const auto* color = element.as<Platform::ArchivedColor>()) {
        if (auto converted = colorValue(*color, name))
            pairs.emplace_back(name, std::move(*converted));
        return;
    }
    Platform::printLine("ERROR ENCODING " + name + " " + description(element) + " VALUE INTO CONTEXT! invalidValue: Unknown value type");
}

void convertCustom(const std::string& key, const AnyValue& value, Pairs& pairs)
{
    if (const auto* array = value.as<AnyValue::Array>()) {
        // Each element gets a key of its own: `sizes` holding 4 and 8 becomes `sizes[0]` and
        // `sizes[1]`. A skipped element leaves a gap, since the later ones keep their index, and
        // an empty array writes nothing.
        for (std::size_t index = 0; index < array->size(); ++index)
            convertElement(key + "[" + std::to_string(index) + "]", (*array)[index], pairs);
        return;
    }
    // Nested dictionaries are left out without a printed line, unlike the unknown types at the
    // end.
    if (value.as<AnyValue::Dictionary>())
        return;
    if (isNumber(value)) {
        if (auto converted = numberValue(value, key))
            pairs.emplace_back(key, std::move(*converted));
        return;
    }
    if (const auto* date = value.as<Platform::Date>()) {
        pairs.emplace_back(key, ContextValue::date(*date));
        return;
    }
    if (const auto* color = value.as<Platform::ArchivedColor>()) {
        if (auto converted = colorValue(*color, key))
            pairs.emplace_back(key, std::move(*converted));
        return;
    }
    if (const auto* url = value.as<Platform::URL>()) {
        // The last component alone is kept: a URL whose path ends in `images/logo.png` is stored
        // as `logo.png`.
        pairs.emplace_back(key, ContextValue::string(url->lastPathComponent()));
        return;
    }
    if (const auto* record = value.as<Platform::ArchivedRecord>(); record && record->isKindOf("NSImage")) {
        Platform::printLine("NSImage");
        return;
    }
    if (auto link = Platform::instanceOf<ZelvoYHLink>(value)) {
        pairs.emplace_back(key, ContextValue::link(link->info));
        return;
    }
    // Styled text keeps its words as plain text; the formatting has no place in a string setting.
    if (const auto* text = value.as<Platform::AttributedText>()) {
        pairs.emplace_back(key, ContextValue::string(text->utf8()));
        return;
    }
    if (const auto* text = value.as<std::string>()) {
        pairs.emplace_back(key, ContextValue::string(*text));
        return;
    }
    // Nothing is stored for other types; the printed type name is the one trace they leave.
    Platform::printLine(typeName(value));
}

std::shared_ptr<const ContextValue> richTextValue(const Platform::AttributedText& text)
{
    // Converted to the stored form once, and hashed in it.
    TNSlate::SlateDocument document(TNAttributedStringConverter::richTextDocument(text));
    // Has to be computed before the next line, which moves the document away.
    std::string hash = TNAttributedStringConverter::hash(document);
    return std::make_shared<const ContextValue>(ContextValue::slateText(std::move(document), std::move(hash)));
}

// Calls `use` with the texts as one: a single text as it stands (most stacks hold one), several joined in a copy.
template <typename F>
void withJoined(const std::vector<const Platform::AttributedText*>& texts, F&& use)
{
    // `use` gets either the node's own text or a local that ends with this call, so it must not
    // keep the reference. Callers rule out an empty list beforehand, for which `use` would run on
    // an empty text. Joined texts follow each other with no separator.
    if (texts.size() == 1)
        return use(*texts.front());
    Platform::AttributedText result;
    for (const auto* text : texts)
        result.append(*text);
    use(result);
}

// What a child contributes to its parent's element context, by the tests of the Part in their order: a partial
// node, exactly a top node, exactly a container, an HTML, Markdown or other text node, a site image, an image. The
// classes most children have are told by their exact class first.
enum class ChildKind { partial, top, container, html, markdown, text, siteImage, image, other };

ChildKind childKind(ZelvoYHNode& child)
{
    // typeid on the reference gives the object's actual class, so the comparisons below do not
    // match subclasses; those are left to the dynamic casts.
    const std::type_info& type = typeid(child);
    if (type == typeid(ZelvoYHNode))
        return ChildKind::other;
    if (type == typeid(ZelvoYHNodeText))
        return ChildKind::text;
    if (type == typeid(ZelvoYHNodeImage))
        return ChildKind::image;
    if (type == typeid(ZelvoYHNodeContainer))
        return ChildKind::container;
    if (dynamic_cast<ZelvoYHPartialNode*>(&child))
        return ChildKind::partial;
    // An exact test on purpose of the order above: ZelvoYHPartialTopNode is neither exactly a top
    // node nor exactly a container, and ends up as `other`.
    if (type == typeid(ZelvoYHTopNode))
        return ChildKind::top;
    // HTML and Markdown are asked for before the general text test, which would claim any class
    // derived from ZelvoYHNodeText.
    if (dynamic_cast<ZelvoYHNodeHTML*>(&child))
        return ChildKind::html;
    if (dynamic_cast<ZelvoYHNodeMarkdown*>(&child))
        return ChildKind::markdown;
    if (dynamic_cast<ZelvoYHNodeText*>(&child))
        return ChildKind::text;
    if (dynamic_cast<ZelvoYHSiteImageNode*>(&child))
        return ChildKind::siteImage;
    if (dynamic_cast<ZelvoYHNodeImage*>(&child))
        return ChildKind::image;
    return ChildKind::other;
}

// The result is a view into `text`, whose storage has to outlive it; text made of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\n\r\v\f";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(space);
    // Both positions are inclusive, hence the added one: for " ab " they are 1 and 2, giving a
    // length of 2.
    return text.substr(first, last - first + 1);
}

}

const std::shared_ptr<TNZelvoIL::Context>& ZelvoYHNode::ownContext()
{
    if (!context)
        context = TNZelvoIL::Context::make();
    return context;
}

void ZelvoYHNode::buildSettingsContext()
{
    TNZelvoIL::ContextValueTable values;
    // A size hint, not a limit: a custom array can spread over more keys than the one counted for
    // it.
    values.reserve(8 + (custom ? custom->size() : 0));
    Pairs pairs { values };
    if (custom) {
        // Custom values go in before the fixed ones, and the first write of a key wins, so a
        // custom value named `title` or `hidden` prevails over the node's own setting.
        for (const auto& [key, value] : *custom)
            convertCustom(key, value, pairs);
    }
    // Written for every node, custom values or not: a stack its user hid or kept from publishing stays so. In key
    // order, each after the last: most nodes have no custom values, and their map then grows at its end.
    pairs.emplace_last("disablePublish", ContextValue::bool_(disablePublish.value_or(false)));
    pairs.emplace_last("hidden", ContextValue::bool_(hidden.value_or(false)));
    pairs.emplace_last("infoAdvanced", ContextValue::bool_(infoAdvanced.value_or(false)));
    pairs.emplace_last("locked", ContextValue::bool_(locked.value_or(false)));
    pairs.emplace_last("title", ContextValue::string(userTitle.value_or("")));
    pairs.emplace_last("unpinned", ContextValue::bool_(unpinned.value_or(false)));

    if (!context) {
        context = TNZelvoIL::Context::makeWithValueTable(std::move(values));
        return;
    }
    // An existing context is updated in place rather than replaced, so others holding it see the
    // new values and its unrelated entries stay.
    for (auto& [key, value] : values)
        context->updateValue(std::move(value), key);
}

void ZelvoYHNode::buildElementContext()
{
    NodeSet visited;
    visited.insert(this);
    buildElementContext(visited);
}

void ZelvoYHNode::buildElementContext(NodeSet& visited)
{
    const auto& target = ownContext();

    // Each node is prepared at its first place only: an archive may list one node under two parents.
    std::vector<ZelvoYHNode*> fresh;
    // All direct children are claimed before any of them is walked, so a node also listed deeper
    // in the tree is handled here, under this parent. The plain pointers rely on `children`
    // staying unchanged during the walk.
    fresh.reserve(children.size());
    for (const auto& child : children) {
        if (child && visited.insert(child.get()))
            fresh.push_back(child.get());
    }

    const std::type_info& type = typeid(*this);
    if (type == typeid(ZelvoYHTopNode) || type == typeid(ZelvoYHPartialTopNode)) {
        TNElementContainer content;
        // Replaces an earlier `content` entry with the uids of the fresh children, in child order;
        // container children may add to it further down.
        for (auto* child : fresh)
            content.references.push_back(child->uid);
        content.layoutViewExpanded = true;
        containers["content"] = std::move(content);
    }

    // Containers and images are numbered separately from 0 within this node: a top node followed
    // by two images gives `c:container:0`, `c:image:0` and `c:image:1`.
    std::size_t containerCount = 0;
    std::size_t imageCount = 0;
    std::vector<const Platform::AttributedText*> html, markdown, styled;

    for (auto* child : fresh) {
        auto present = [&](const std::optional<Platform::AttributedText>& text) { return text && text->length() > 0; };
        const ChildKind kind = childKind(*child);
        // A partial adds nothing to the containers or texts here, but it still gets its parent
        // identifier and its own walk below.
        if (kind == ChildKind::partial) {
        } else if (kind == ChildKind::top) {
            TNElementContainer container;
            for (const auto& grandchild : child->children) {
                if (!grandchild)
                    continue;
                // The grandchild is attached to this node, past the child between them. This has
                // to happen before the child is walked, because that walk sets a parent just where
                // none is present and so leaves this one alone.
                grandchild->parentElementIdentifier = uid;
                container.references.push_back(grandchild->uid);
            }
            container.layoutViewExpanded = true;
            containers["c:container:" + std::to_string(containerCount++)] = std::move(container);
        } else if (kind == ChildKind::container) {
            // Container children share one `content` entry and append to it in child order, after
            // the uids a top node has already put there. For other classes nothing empties the
            // entry first, so a second build of the same tree would append the same uids again.
            TNElementContainer& content = containers["content"];
            for (const auto& grandchild : child->children) {
                if (!grandchild)
                    continue;
                grandchild->parentElementIdentifier = uid;
                content.references.push_back(grandchild->uid);
            }
            content.layoutViewExpanded = true;
        } else if (kind == ChildKind::html) {
            // Text that is exactly two upper-case breaks counts as empty. The comparison is
            // literal, so `<br><br>` or added blanks are kept as content.
            if (present(child->attributedText) && child->attributedText->utf8() != "<BR><BR>")
                html.push_back(&*child->attributedText);
        } else if (kind == ChildKind::markdown) {
            if (present(child->attributedText))
                markdown.push_back(&*child->attributedText);
        } else if (kind == ChildKind::text) {
            if (present(child->attributedText))
                styled.push_back(&*child->attributedText);
        } else if (kind == ChildKind::siteImage) {
            // The static cast relies on childKind, which reports this kind after a successful
            // dynamic cast to the same class. Several site images write the same `image` key one
            // after another.
            auto* siteImage = static_cast<ZelvoYHSiteImageNode*>(child);
            target->updateValue(ContextValue::string(siteImage->resourceId), "image");
        } else if (kind == ChildKind::image) {
            auto* image = static_cast<ZelvoYHNodeImage*>(child);
            // The number advances even for an image that has neither name, so later images keep
            // their position in the numbering.
            std::string prefix = "c:image:" + std::to_string(imageCount++);
            auto text = [](const std::optional<std::string>& value) {
                return value ? std::optional<ContextValue>(ContextValue::string(*value)) : std::nullopt;
            };
            // An absent name is passed as an empty optional, which keeps it distinct from a name
            // stored as empty text.
            target->updateValue(text(image->imageName), prefix + ":assetFilename");
            target->updateValue(text(image->imageFilename), prefix + ":filename");
        }
        if (!child->parentElementIdentifier)
            child->parentElementIdentifier = uid;
        child->buildElementContext(visited);
    }

    if (!html.empty()) {
        withJoined(html, [&](const Platform::AttributedText& text) {
            std::string plain = text.utf8();
            std::string_view svg = trimmed(plain);
            // The joined text is an SVG file if, once trimmed, it starts with `<svg ` including
            // the blank and ends with `</svg>`. A bare `<svg>` tag without attributes therefore
            // stays HTML. The SVG is stored trimmed, while the HTML branch converts the untrimmed
            // styled text.
            if (svg.starts_with("<svg ") && svg.ends_with("</svg>"))
                svgFile = std::string(svg);
            else
                htmlSlateValue = richTextValue(text);
        });
    }
    // Like the HTML and styled results, this value is assigned when at least one child supplied
    // text; otherwise it keeps what it held.
    if (!markdown.empty())
        withJoined(markdown, [&](const Platform::AttributedText& text) { markdownSlateValue = richTextValue(text); });
    if (!styled.empty())
        withJoined(styled, [&](const Platform::AttributedText& text) { styledSlateValue = richTextValue(text); });
}

}
