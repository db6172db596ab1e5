/*
 * Restores a tree of stack nodes from a keyed archive and lists a node's descendants. Each node
 * class first reads the shared members and then its own, falling back to a default when an
 * ordinary member cannot be read, whereas errors in the children or in a partial reach the caller.
 * A decoding context carried by the coder links two classes: the resolver puts the site image
 * table there and site image nodes look their resource up in it, so the resolver has to be decoded
 * before them.
 */
#include "TNProjectConverter/stacks/ZelvoYHNode.h"

#include "TNProjectConverter/archives/CoderHelpers.h"
#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/stacks/ZelvoYHPartial.h"

#include "NodeSet.h"
#include "NodeWalk.h"

#include "TNZelvoIL/Context.h"

#include <type_traits>
#include <variant>

namespace TNProjectConverter {

namespace {

using Platform::operator""_member;

// A member read with the classes in force (the stacks table and the values it admits), absent when it is
// missing, refused or of another type. A node class reads some sixty members by key, most of them missing.
template <typename T>
std::optional<T> read(Platform::KeyedDecoder& coder, const Platform::MemberKey& key)
{
    try {
        // Numbers lie in place in the archive: read there, with no decoded value on the way.
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
            auto inlined = coder.decodeInlineNumber(key);
            // Three outcomes: nothing held ends the read, a number lying in place is cast at once,
            // and anything else held under the key goes on to the full decode below.
            if (!inlined.held)
                return std::nullopt;
            if (inlined.number)
                return std::visit([](auto number) { return ArchivedCast<T>::cast(Platform::AnyValue(number)); }, *inlined.number);
        }
        std::optional<Platform::AnyValue> value = coder.decodeObject(key);
        if (!value)
            return std::nullopt;
        // The decoded value is ours alone: its text is moved out, not copied.
        if constexpr (std::is_same_v<T, std::string>) {
            // Casting const away is allowed because `value` is a non-const local, and it has to
            // stay one. A value not held as a plain string goes on to ArchivedCast instead.
            if (auto* text = std::get_if<std::string>(&const_cast<Platform::AnyValue::Storage&>(value->storage())))
                return std::move(*text);
        }
        return ArchivedCast<T>::cast(*value);
    } catch (const Platform::DecodingError&) {
        // Just DecodingError becomes an absent value; other exceptions pass through to the caller.
        return std::nullopt;
    }
}

std::optional<Platform::AnyValue::Dictionary> readDictionary(Platform::KeyedDecoder& coder, const Platform::MemberKey& key)
{
    try {
        std::optional<Platform::AnyValue> value = coder.decodeObject(key);
        // The type is tested first because std::get on another alternative would throw
        // bad_variant_access, which the handler below does not catch.
        if (!value || !value->as<Platform::AnyValue::Dictionary>())
            return std::nullopt;
        // The decoded value is ours alone: its dictionary is moved out, not copied.
        return std::get<Platform::AnyValue::Dictionary>(std::move(const_cast<Platform::AnyValue::Storage&>(value->storage())));
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

std::shared_ptr<StacksDecodingContext> decodingContext(Platform::KeyedDecoder& coder)
{
    // A coder may carry no context at all; the result is then null and callers have to test it.
    if (auto* context = coder.context<std::shared_ptr<StacksDecodingContext>>())
        return *context;
    return nullptr;
}

// The tree's own members: the unarchiver's refusals (a cycle, nesting too deep) pass on, so that a broken
// archive fails as a whole instead of losing a subtree silently.
std::vector<std::shared_ptr<ZelvoYHNode>> readChildren(Platform::KeyedDecoder& coder)
{
    std::vector<std::shared_ptr<ZelvoYHNode>> children;
    std::optional<Platform::AnyValue> value = coder.decodeObject("children"_member);
    const auto* array = value ? value->as<Platform::AnyValue::Array>() : nullptr;
    // A missing member or one that is not an array counts as a node without children, not as an
    // error.
    if (!array)
        return children;
    children.reserve(array->size());
    for (const auto& item : *array) {
        auto node = Platform::instanceOf<ZelvoYHNode>(item);
        // One item that is not a node empties the whole list: two nodes followed by a string give
        // no children rather than two.
        if (!node)
            return {};
        children.push_back(std::move(node));
    }
    return children;
}

// The children, then each child's descendants in child order; `out` holds counted references or plain pointers.
template <typename Entry>
void collectDescendants(const ZelvoYHNode& node, std::vector<Entry>& out, NodeSet& seen)
{
    // The children are appended as one block, and the block is then walked again for their own
    // descendants. For a root with children A and B, where A holds A1, A1 holds X and B holds B1,
    // the order is A, B, A1, X, B1, which is not a level-by-level order.
    std::size_t first = out.size();
    for (const auto& child : node.children) {
        // A node already seen is skipped, so one listed under two parents appears once and a cycle
        // comes to an end.
        if (!child || !seen.insert(child.get()))
            continue;
        if constexpr (std::is_pointer_v<Entry>)
            out.push_back(child.get());
        else
            out.push_back(child);
    }
    std::size_t last = out.size();
    // Walked by index up to a fixed end: the recursive call appends to `out`, which may move its
    // storage and invalidate iterators, and the entries it adds have already been expanded by that
    // call.
    for (std::size_t index = first; index < last; ++index)
        collectDescendants(*out[index], out, seen);
}

}

std::string StacksDecodingContext::resourceIdentifier(const std::string& uid) const
{
    auto found = siteImages->find(uid);
    // An unknown uid gives an empty string, which the caller cannot tell from an entry stored
    // empty.
    return found == siteImages->end() ? std::string() : found->second;
}

// The two identifiers come from separate calls, and just `id` loses its first two characters;
// `uid` keeps the full form.
ZelvoYHNode::ZelvoYHNode()
    : id(newNodeIdentifier())
    , uid(newNodeIdentifier())
{
    // Without the "tn" prefix, in the identifier's own block instead of a copy.
    id.erase(0, 2);
}

ZelvoYHNode::~ZelvoYHNode() = default;

std::vector<std::shared_ptr<ZelvoYHNode>> ZelvoYHNode::allDescendants() const
{
    std::vector<std::shared_ptr<ZelvoYHNode>> out;
    NodeSet seen;
    // The starting node counts as seen from the outset, so a cycle leading back to it does not
    // list it as its own descendant.
    seen.insert(this);
    collectDescendants(*this, out, seen);
    return out;
}

// Adds to whatever `out` already holds. The seen set is new on each call, so calls for overlapping
// subtrees can list a node twice. The pointers are borrowed and hold good as long as the tree
// keeps its nodes alive.
void appendDescendants(const ZelvoYHNode& node, std::vector<ZelvoYHNode*>& out)
{
    NodeSet seen;
    seen.insert(&node);
    collectDescendants(node, out, seen);
}

void ZelvoYHNode::decode(Platform::KeyedDecoder& coder) { decodeNode(coder); }

void ZelvoYHNode::decodeNode(Platform::KeyedDecoder& coder)
{
    newNid = read<std::string>(coder, "newNid"_member).value_or("");
    childNid = read<std::string>(coder, "childNid"_member).value_or("");
    sliceUid = read<std::string>(coder, "libUID"_member).value_or("");
    (void)readDictionary(coder, "sliceInfo"_member);
    children = readChildren(coder);

    // These settings stay optional so that an absent one differs from a stored false or empty
    // text. For those that buildSettingsContext writes, absence is turned into false or an empty
    // title there.
    userTitle = read<std::string>(coder, "userTitle"_member);
    userNotes = read<std::string>(coder, "userNotes"_member);
    userNotesInLayout = read<bool>(coder, "userNotesInLayout"_member);
    userNotesInHTML = read<bool>(coder, "userNotesInHTML"_member);
    infoAdvanced = read<bool>(coder, "infoAdvanced"_member);
    disablePublish = read<bool>(coder, "disableExport"_member);
    userInnerClasses = read<std::string>(coder, "userInnerClasses"_member);
    userOuterClasses = read<std::string>(coder, "userOuterClasses"_member);
    unpinned = read<bool>(coder, "unpinned"_member);
    locked = read<bool>(coder, "locked"_member);
    hidden = read<bool>(coder, "hidden"_member);
    // Some archive keys differ from the members they fill, as `widthMode` does from `fillMode`,
    // `position` from `align` and `disableExport` from `disablePublish`. Renaming a member must
    // leave its key alone, or existing archives lose the value.
    fillMode = read<std::int64_t>(coder, "widthMode"_member);
    pixelWidth = read<std::int64_t>(coder, "fixedWidth"_member).value_or(0);
    flexibleWidth = read<std::int64_t>(coder, "width"_member).value_or(0);
    align = read<std::int64_t>(coder, "position"_member);
    attributedText = read<Platform::AttributedText>(coder, "text"_member);

    auto integer = [&](const Platform::MemberKey& key, std::int64_t fallback) { return read<std::int64_t>(coder, key).value_or(fallback); };

    borderColor = read<Platform::Color>(coder, "borderColor"_member).value_or(Platform::Color { 0, 0, 0, 0 });
    borderAdvanced = read<bool>(coder, "borderAdvanced"_member).value_or(false);
    borderWidthArray = read<std::vector<std::int64_t>>(coder, "borderWidthArray"_member);
    borderTop = integer("borderWidthTop"_member, 0);
    borderBottom = integer("borderWidthBottom"_member, 0);
    borderLeft = integer("borderWidthLeft"_member, 0);
    borderRight = integer("borderWidthRight"_member, 0);
    // The sides are read first because the common width falls back to the top one: a stored top of
    // 3 with no `borderWidth` gives 3, while a stored `borderWidth` of 5 gives 5 and leaves the
    // sides as they are. Radius, margin and padding depend on the same order, the radius falling
    // back to its top left corner.
    border = integer("borderWidth"_member, borderTop);

    borderRadiusAdvanced = read<bool>(coder, "borderRadiusAdvanced"_member).value_or(false);
    borderRadiusArray = read<std::vector<std::int64_t>>(coder, "borderRadiusArray"_member);
    borderRadiusTopLeft = integer("borderRadiusTopLeft"_member, 0);
    borderRadiusTopRight = integer("borderRadiusTopRight"_member, 0);
    borderRadiusBottomLeft = integer("borderRadiusBottomLeft"_member, 0);
    borderRadiusBottomRight = integer("borderRadiusBottomRight"_member, 0);
    borderRadius = integer("borderRadius"_member, borderRadiusTopLeft);

    marginAdvanced = read<bool>(coder, "marginAdvanced"_member).value_or(false);
    marginWidthArray = read<std::vector<std::int64_t>>(coder, "marginWidthArray"_member);
    marginTop = integer("marginWidthTop"_member, 0);
    marginBottom = integer("marginWidthBottom"_member, 0);
    marginLeft = integer("marginWidthLeft"_member, 0);
    marginRight = integer("marginWidthRight"_member, 0);
    margin = integer("marginWidth"_member, marginTop);

    paddingAdvanced = read<bool>(coder, "paddingAdvanced"_member).value_or(false);
    paddingWidthArray = read<std::vector<std::int64_t>>(coder, "paddingWidthArray"_member);
    paddingTop = integer("paddingWidthTop"_member, 0);
    paddingBottom = integer("paddingWidthBottom"_member, 0);
    paddingLeft = integer("paddingWidthLeft"_member, 0);
    paddingRight = integer("paddingWidthRight"_member, 0);
    padding = integer("paddingWidth"_member, paddingTop);

    custom = readDictionary(coder, "custom"_member);
}

void ZelvoYHNodeText::decode(Platform::KeyedDecoder& coder)
{
    decodeNode(coder);
    // Stricter than `read`: there is no ArchivedCast, so a value not held as a 64-bit integer
    // gives the fallback instead of being converted.
    auto integer = [&](const Platform::MemberKey& key, std::int64_t fallback) {
        try {
            auto value = coder.decodeObject(key);
            const auto* number = value ? value->as<std::int64_t>() : nullptr;
            return number ? *number : fallback;
        } catch (const Platform::DecodingError&) {
            return fallback;
        }
    };
    auto flag = [&](const Platform::MemberKey& key, bool fallback) { return read<bool>(coder, key).value_or(fallback); };
    lineHeight = integer("lineHeight"_member, 100);
    fontSize = integer("fontSize"_member, 100);
    encode_ = flag("encode"_member, false);
    fontWeightIndex = integer("fontWeightIndex"_member, 1);
    contentURLString = read<std::string>(coder, "contentURLString"_member);
    cachedContentString = read<std::string>(coder, "cachedContentString"_member);
    // A toolbar whose flag is missing or unreadable counts as displayed, so an archive has to
    // store false to hide one.
    displayLinkToolbar = flag("displayLinkToolbar"_member, true);
    displayCharacterToolbar = flag("displayCharacterToolbar"_member, true);
    displayParagraphToolbar = flag("displayParagraphToolbar"_member, true);
    displayMiscToolbar = flag("displayMiscToolbar"_member, true);
    displayColorToolbar = flag("displayColorToolbar"_member, true);
    defaultText = read<std::string>(coder, "defaultText"_member);
    lineSpacingIndex = integer("lineSpacingIndex"_member, 0);
    letterSpacing = integer("letterSpacing"_member, 0);
    wordSpacing = integer("wordSpacing"_member, 0);
    textTransformIndex = integer("textTransformIndex"_member, 0);
}

const char* ZelvoYHNodeImage::title(ImageFormat format)
{
    switch (format) {
    case ImageFormat::jpeg:
        return "JPEG";
    case ImageFormat::png:
        return "PNG";
    // Leaves the switch instead of returning, so a value outside the enumeration also gets a title
    // and the function never runs off its end.
    case ImageFormat::original:
        break;
    }
    return "Original";
}

const char* ZelvoYHNodeImage::title(ImageScaleMode mode)
{
    switch (mode) {
    case ImageScaleMode::fill:
        return "Fill";
    case ImageScaleMode::stretch:
        return "Stretch";
    case ImageScaleMode::center:
        return "Center";
    case ImageScaleMode::fit:
        break;
    }
    return "Fit";
}

void ZelvoYHNodeImage::decode(Platform::KeyedDecoder& coder)
{
    decodeNode(coder);
    auto number = [&](const Platform::MemberKey& key) { return read<double>(coder, key); };
    ext = read<std::string>(coder, "extension"_member);
    contentURLString = read<std::string>(coder, "contentURLString"_member);
    cachedContentString = read<std::string>(coder, "cachedContentString"_member);
    imageQuality = read<std::int64_t>(coder, "imageQuality"_member).value_or(100);
    auto format = read<std::int64_t>(coder, "imageFormat"_member).value_or(0);
    // Numbers other than 1 and 2, including a missing one read as 0, mean the original format.
    imageFormat = format == 1 ? ImageFormat::jpeg : format == 2 ? ImageFormat::png : ImageFormat::original;
    imageFilename = read<std::string>(coder, "imageFilename"_member);
    imageAlt = read<std::string>(coder, "imageAlt"_member);
    imageShadowOffsetY = number("imageShadowOffsetY"_member).value_or(0);
    imageShadowOffsetX = number("imageShadowOffsetX"_member).value_or(0);
    imageShadowBlur = number("imageShadowBlur"_member).value_or(0);
    // `imageShadowAlpha` takes precedence over `imageShadowOpacity`: with 0.3 and 0.8 stored the
    // result is 0.3, and with neither it is 1.0.
    if (auto alpha = number("imageShadowAlpha"_member))
        imageShadowOpacity = *alpha;
    else
        imageShadowOpacity = number("imageShadowOpacity"_member).value_or(1.0);
    imageShadowColor = read<Platform::Color>(coder, "imageShadowColor"_member);
    imageBorderColor = read<Platform::Color>(coder, "imageBorderColor"_member);
    imageBorderWidth = number("imageBorderWidth"_member).value_or(0);
    correctOrientation = read<bool>(coder, "correctOrientation"_member).value_or(false);
    imageRotation = number("imageRotation"_member).value_or(0);
    imageMaxWidthEnable = read<bool>(coder, "imageMaxWidthEnable"_member).value_or(false);
    imageMaxWidth = read<std::int64_t>(coder, "imageMaxWidth"_member).value_or(0);
    imageMaxHeightEnable = read<bool>(coder, "imageMaxHeightEnable"_member).value_or(false);
    imageMaxHeight = read<std::int64_t>(coder, "imageMaxHeight"_member).value_or(0);
    auto scale = read<std::int64_t>(coder, "imageScaleMode"_member).value_or(0);
    // The archived number is cast as it stands, so the enumerators of ImageScaleMode must keep
    // their values. The range test comes first: 4 or -1 becomes `fit`.
    imageScaleMode = scale >= 0 && scale <= 3 ? static_cast<ImageScaleMode>(scale) : ImageScaleMode::fit;
    remoteImageURL = read<Platform::URL>(coder, "remoteImageURL"_member);
    imageName = read<std::string>(coder, "imageName"_member);
}

void ZelvoYHNodeContainer::decode(Platform::KeyedDecoder& coder)
{
    decodeNode(coder);
    addTypes = read<std::vector<std::string>>(coder, "addTypes"_member);
    allowedTypes = read<std::vector<std::string>>(coder, "allowedTypes"_member);
    maxChildren = read<std::int64_t>(coder, "maxChildren"_member).value_or(9999);
}

void ZelvoYHTopNode::decode(Platform::KeyedDecoder& coder)
{
    ZelvoYHNodeContainer::decode(coder);
    pageValues = read<StringDictionary>(coder, "pageValues"_member);
    // Set after the base class has decoded, since decodeNode fills `sliceUid` from the archive and
    // would overwrite an earlier assignment.
    sliceUid = pageSliceUid;
}

void ZelvoYHPartialTopNode::decode(Platform::KeyedDecoder& coder)
{
    ZelvoYHTopNode::decode(coder);
    // Replaces the page value that ZelvoYHTopNode::decode has just set, so this line has to stay
    // last.
    sliceUid = partialSliceUid;
}

void ZelvoYHPartialNode::decode(Platform::KeyedDecoder& coder)
{
    decodeNode(coder);
    if (coder.contains("partial"_member)) {
        // Decoded without the lenient `read`, so an error inside the partial is not mistaken for a
        // missing one. An object of another class leaves `partial` null.
        if (auto value = coder.decodeObject("partial"_member))
            partial = Platform::instanceOf<ZelvoYHPartial>(*value);
    }
    nodeRef = partial ? std::optional<std::string>(partial->uid) : std::nullopt;
    // The node takes over the uid of the partial's top node, so references to either name the same
    // element. Without a partial or a top node it keeps the uid it already has.
    if (partial && partial->topNode)
        uid = partial->topNode->uid;
    // Drops what decodeNode read, which makes a partial node a leaf for the descendant walks; its
    // content is reached through `partial`.
    children.clear();
}

void ZelvoYHSiteImageNode::decode(Platform::KeyedDecoder& coder)
{
    std::string imageUid = read<std::string>(coder, "imageUid"_member).value_or("");
    // The lookup uses the table the context holds at this moment; a resolver decoded later does
    // not change `resourceId`. Without a context the member is left as it was.
    if (auto context = decodingContext(coder))
        resourceId = context->resourceIdentifier(imageUid);
    decodeNode(coder);
}

void ZelvoYHSiteImageResolver::decode(Platform::KeyedDecoder& coder)
{
    auto resources = read<StringDictionary>(coder, "resources"_member);
    auto context = decodingContext(coder);
    // The table is replaced as a whole, not merged, so the last resolver decoded wins. Holders of
    // the former map keep it unchanged, and a resolver without readable resources leaves the
    // current table in place.
    if (resources && context)
        context->siteImages = std::make_shared<const StacksDecodingContext::SiteImageMap>(std::move(*resources));
}

}
