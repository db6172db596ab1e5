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

// A member read with the classes in force (the stacks table and the values it admits), absent when it is
// missing, refused or of another type. A missing member costs one search: decodeObject gives it as absent.
template <typename T>
std::optional<T> read(Platform::KeyedDecoder& coder, std::string_view key)
{
    try {
        // Numbers lie in place in the archive: read there, with no decoded value on the way.
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
            auto inlined = coder.decodeInlineNumber(key);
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
            if (auto* text = std::get_if<std::string>(&const_cast<Platform::AnyValue::Storage&>(value->storage())))
                return std::move(*text);
        }
        return ArchivedCast<T>::cast(*value);
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

std::optional<Platform::AnyValue::Dictionary> readDictionary(Platform::KeyedDecoder& coder, std::string_view key)
{
    try {
        std::optional<Platform::AnyValue> value = coder.decodeObject(key);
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
    if (auto* context = coder.context<std::shared_ptr<StacksDecodingContext>>())
        return *context;
    return nullptr;
}

// The tree's own members: the unarchiver's refusals (a cycle, nesting too deep) pass on, so that a broken
// archive fails as a whole instead of losing a subtree silently.
std::vector<std::shared_ptr<ZelvoYHNode>> readChildren(Platform::KeyedDecoder& coder)
{
    std::vector<std::shared_ptr<ZelvoYHNode>> children;
    std::optional<Platform::AnyValue> value = coder.decodeObject("children");
    const auto* array = value ? value->as<Platform::AnyValue::Array>() : nullptr;
    if (!array)
        return children;
    children.reserve(array->size());
    for (const auto& item : *array) {
        auto node = Platform::instanceOf<ZelvoYHNode>(item);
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
    std::size_t first = out.size();
    for (const auto& child : node.children) {
        if (!child || !seen.insert(child.get()))
            continue;
        if constexpr (std::is_pointer_v<Entry>)
            out.push_back(child.get());
        else
            out.push_back(child);
    }
    std::size_t last = out.size();
    for (std::size_t index = first; index < last; ++index)
        collectDescendants(*out[index], out, seen);
}

}

std::string StacksDecodingContext::resourceIdentifier(const std::string& uid) const
{
    auto found = siteImages->find(uid);
    return found == siteImages->end() ? std::string() : found->second;
}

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
    seen.insert(this);
    collectDescendants(*this, out, seen);
    return out;
}

void appendDescendants(const ZelvoYHNode& node, std::vector<ZelvoYHNode*>& out)
{
    NodeSet seen;
    seen.insert(&node);
    collectDescendants(node, out, seen);
}

void ZelvoYHNode::decode(Platform::KeyedDecoder& coder) { decodeNode(coder); }

void ZelvoYHNode::decodeNode(Platform::KeyedDecoder& coder)
{
    newNid = read<std::string>(coder, "newNid").value_or("");
    childNid = read<std::string>(coder, "childNid").value_or("");
    sliceUid = read<std::string>(coder, "libUID").value_or("");
    (void)readDictionary(coder, "sliceInfo");
    children = readChildren(coder);

    userTitle = read<std::string>(coder, "userTitle");
    userNotes = read<std::string>(coder, "userNotes");
    userNotesInLayout = read<bool>(coder, "userNotesInLayout");
    userNotesInHTML = read<bool>(coder, "userNotesInHTML");
    infoAdvanced = read<bool>(coder, "infoAdvanced");
    disablePublish = read<bool>(coder, "disableExport");
    userInnerClasses = read<std::string>(coder, "userInnerClasses");
    userOuterClasses = read<std::string>(coder, "userOuterClasses");
    unpinned = read<bool>(coder, "unpinned");
    locked = read<bool>(coder, "locked");
    hidden = read<bool>(coder, "hidden");
    fillMode = read<std::int64_t>(coder, "widthMode");
    pixelWidth = read<std::int64_t>(coder, "fixedWidth").value_or(0);
    flexibleWidth = read<std::int64_t>(coder, "width").value_or(0);
    align = read<std::int64_t>(coder, "position");
    attributedText = read<Platform::AttributedText>(coder, "text");

    auto integer = [&](std::string_view key, std::int64_t fallback) { return read<std::int64_t>(coder, key).value_or(fallback); };

    borderColor = read<Platform::Color>(coder, "borderColor").value_or(Platform::Color { 0, 0, 0, 0 });
    borderAdvanced = read<bool>(coder, "borderAdvanced").value_or(false);
    borderWidthArray = read<std::vector<std::int64_t>>(coder, "borderWidthArray");
    borderTop = integer("borderWidthTop", 0);
    borderBottom = integer("borderWidthBottom", 0);
    borderLeft = integer("borderWidthLeft", 0);
    borderRight = integer("borderWidthRight", 0);
    border = integer("borderWidth", borderTop);

    borderRadiusAdvanced = read<bool>(coder, "borderRadiusAdvanced").value_or(false);
    borderRadiusArray = read<std::vector<std::int64_t>>(coder, "borderRadiusArray");
    borderRadiusTopLeft = integer("borderRadiusTopLeft", 0);
    borderRadiusTopRight = integer("borderRadiusTopRight", 0);
    borderRadiusBottomLeft = integer("borderRadiusBottomLeft", 0);
    borderRadiusBottomRight = integer("borderRadiusBottomRight", 0);
    borderRadius = integer("borderRadius", borderRadiusTopLeft);

    marginAdvanced = read<bool>(coder, "marginAdvanced").value_or(false);
    marginWidthArray = read<std::vector<std::int64_t>>(coder, "marginWidthArray");
    marginTop = integer("marginWidthTop", 0);
    marginBottom = integer("marginWidthBottom", 0);
    marginLeft = integer("marginWidthLeft", 0);
    marginRight = integer("marginWidthRight", 0);
    margin = integer("marginWidth", marginTop);

    paddingAdvanced = read<bool>(coder, "paddingAdvanced").value_or(false);
    paddingWidthArray = read<std::vector<std::int64_t>>(coder, "paddingWidthArray");
    paddingTop = integer("paddingWidthTop", 0);
    paddingBottom = integer("paddingWidthBottom", 0);
    paddingLeft = integer("paddingWidthLeft", 0);
    paddingRight = integer("paddingWidthRight", 0);
    padding = integer("paddingWidth", paddingTop);

    custom = readDictionary(coder, "custom");
}

void ZelvoYHNodeText::decode(Platform::KeyedDecoder& coder)
{
    decodeNode(coder);
    auto integer = [&](std::string_view key, std::int64_t fallback) {
        try {
            auto value = coder.decodeObject(key);
            const auto* number = value ? value->as<std::int64_t>() : nullptr;
            return number ? *number : fallback;
        } catch (const Platform::DecodingError&) {
            return fallback;
        }
    };
    auto flag = [&](std::string_view key, bool fallback) { return read<bool>(coder, key).value_or(fallback); };
    lineHeight = integer("lineHeight", 100);
    fontSize = integer("fontSize", 100);
    encode_ = flag("encode", false);
    fontWeightIndex = integer("fontWeightIndex", 1);
    contentURLString = read<std::string>(coder, "contentURLString");
    cachedContentString = read<std::string>(coder, "cachedContentString");
    displayLinkToolbar = flag("displayLinkToolbar", true);
    displayCharacterToolbar = flag("displayCharacterToolbar", true);
    displayParagraphToolbar = flag("displayParagraphToolbar", true);
    displayMiscToolbar = flag("displayMiscToolbar", true);
    displayColorToolbar = flag("displayColorToolbar", true);
    defaultText = read<std::string>(coder, "defaultText");
    lineSpacingIndex = integer("lineSpacingIndex", 0);
    letterSpacing = integer("letterSpacing", 0);
    wordSpacing = integer("wordSpacing", 0);
    textTransformIndex = integer("textTransformIndex", 0);
}

const char* ZelvoYHNodeImage::title(ImageFormat format)
{
    switch (format) {
    case ImageFormat::jpeg:
        return "JPEG";
    case ImageFormat::png:
        return "PNG";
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
    auto number = [&](std::string_view key) { return read<double>(coder, key); };
    ext = read<std::string>(coder, "extension");
    contentURLString = read<std::string>(coder, "contentURLString");
    cachedContentString = read<std::string>(coder, "cachedContentString");
    imageQuality = read<std::int64_t>(coder, "imageQuality").value_or(100);
    auto format = read<std::int64_t>(coder, "imageFormat").value_or(0);
    imageFormat = format == 1 ? ImageFormat::jpeg : format == 2 ? ImageFormat::png : ImageFormat::original;
    imageFilename = read<std::string>(coder, "imageFilename");
    imageAlt = read<std::string>(coder, "imageAlt");
    imageShadowOffsetY = number("imageShadowOffsetY").value_or(0);
    imageShadowOffsetX = number("imageShadowOffsetX").value_or(0);
    imageShadowBlur = number("imageShadowBlur").value_or(0);
    if (auto alpha = number("imageShadowAlpha"))
        imageShadowOpacity = *alpha;
    else
        imageShadowOpacity = number("imageShadowOpacity").value_or(1.0);
    imageShadowColor = read<Platform::Color>(coder, "imageShadowColor");
    imageBorderColor = read<Platform::Color>(coder, "imageBorderColor");
    imageBorderWidth = number("imageBorderWidth").value_or(0);
    correctOrientation = read<bool>(coder, "correctOrientation").value_or(false);
    imageRotation = number("imageRotation").value_or(0);
    imageMaxWidthEnable = read<bool>(coder, "imageMaxWidthEnable").value_or(false);
    imageMaxWidth = read<std::int64_t>(coder, "imageMaxWidth").value_or(0);
    imageMaxHeightEnable = read<bool>(coder, "imageMaxHeightEnable").value_or(false);
    imageMaxHeight = read<std::int64_t>(coder, "imageMaxHeight").value_or(0);
    auto scale = read<std::int64_t>(coder, "imageScaleMode").value_or(0);
    imageScaleMode = scale >= 0 && scale <= 3 ? static_cast<ImageScaleMode>(scale) : ImageScaleMode::fit;
    remoteImageURL = read<Platform::URL>(coder, "remoteImageURL");
    imageName = read<std::string>(coder, "imageName");
}

void ZelvoYHNodeContainer::decode(Platform::KeyedDecoder& coder)
{
    decodeNode(coder);
    addTypes = read<std::vector<std::string>>(coder, "addTypes");
    allowedTypes = read<std::vector<std::string>>(coder, "allowedTypes");
    maxChildren = read<std::int64_t>(coder, "maxChildren").value_or(9999);
}

void ZelvoYHTopNode::decode(Platform::KeyedDecoder& coder)
{
    ZelvoYHNodeContainer::decode(coder);
    pageValues = read<StringDictionary>(coder, "pageValues");
    sliceUid = pageSliceUid;
}

void ZelvoYHPartialTopNode::decode(Platform::KeyedDecoder& coder)
{
    ZelvoYHTopNode::decode(coder);
    sliceUid = partialSliceUid;
}

void ZelvoYHPartialNode::decode(Platform::KeyedDecoder& coder)
{
    decodeNode(coder);
    if (coder.contains("partial")) {
        if (auto value = coder.decodeObject("partial"))
            partial = Platform::instanceOf<ZelvoYHPartial>(*value);
    }
    nodeRef = partial ? std::optional<std::string>(partial->uid) : std::nullopt;
    if (partial && partial->topNode)
        uid = partial->topNode->uid;
    children.clear();
}

void ZelvoYHSiteImageNode::decode(Platform::KeyedDecoder& coder)
{
    std::string imageUid = read<std::string>(coder, "imageUid").value_or("");
    if (auto context = decodingContext(coder))
        resourceId = context->resourceIdentifier(imageUid);
    decodeNode(coder);
}

void ZelvoYHSiteImageResolver::decode(Platform::KeyedDecoder& coder)
{
    auto resources = read<StringDictionary>(coder, "resources");
    auto context = decodingContext(coder);
    if (resources && context)
        context->siteImages = std::make_shared<const StacksDecodingContext::SiteImageMap>(std::move(*resources));
}

}
