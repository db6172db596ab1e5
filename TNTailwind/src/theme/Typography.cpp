/*
 * Describes the text styles of a theme: a typography owns one style per text part plus a list
 * style, each with its own id and change subject. The factories make, copy and decode first fill
 * in the parts and then call setupSubscriptions, so that a change in a part is passed on as
 * typographyChanged. Copies are deep and get new ids, while decoding keeps the stored ones. Styles
 * and list styles stay quiet while they are being decoded.
 */
#include "TNTailwind/theme/Typography.h"

#include "theme/ItemNames.h"

#include <Platform/JSONCoding.h>

namespace TNTailwind {

using UnorderedType = TypographyListStyle::UnorderedType;
using OrderedType = TypographyListStyle::OrderedType;
using MarkerPosition = TypographyListStyle::MarkerPosition;

namespace {

// These tables serve both the raw value functions and the stored form, so changing a spelling
// makes values already saved under the old one unknown. The first row also matters: rawText falls
// back to it.
constexpr std::array<std::pair<UnorderedType, const char*>, 4> unorderedNames { {
    { UnorderedType::disc, "disc" },
    { UnorderedType::circle, "circle" },
    { UnorderedType::square, "square" },
    { UnorderedType::none, "none" },
} };
constexpr std::array<std::pair<OrderedType, const char*>, 6> orderedNames { {
    { OrderedType::decimal, "decimal" },
    { OrderedType::decimalLeadingZero, "decimal-leading-zero" },
    { OrderedType::lowerAlpha, "lower-alpha" },
    { OrderedType::upperAlpha, "upper-alpha" },
    { OrderedType::lowerRoman, "lower-roman" },
    { OrderedType::upperRoman, "upper-roman" },
} };
constexpr std::array<std::pair<MarkerPosition, const char*>, 2> markerNames { {
    { MarkerPosition::outside, "outside" },
    { MarkerPosition::inside, "inside" },
} };

template <class E, std::size_t N>
std::string_view rawText(const std::array<std::pair<E, const char*>, N>& names, E value)
{
    for (const auto& [candidate, text] : names) {
        if (candidate == value)
            return text;
    }
    // Reached only by a value that is not in the table; the first row answers, so an unlisted
    // UnorderedType reads as "disc".
    return names.front().second;
}

// The reverse of rawText, but without a fallback: text that is not an exact match, case included,
// gives nullopt and leaves the choice to the caller.
template <class E, std::size_t N>
std::optional<E> fromRaw(const std::array<std::pair<E, const char*>, N>& names, std::string_view text)
{
    for (const auto& [value, raw] : names) {
        if (text == raw)
            return value;
    }
    return std::nullopt;
}

// Spacing ids of the four sides (top, bottom, left, right), numbers 0, no custom spacing.
TNZelvoExtensions::TNThemeSpacingValue defaultSpacing(const char* top, const char* bottom, const char* left, const char* right, bool linkVertical)
{
    TNZelvoExtensions::TNThemeSpacingValue value;
    // With custom spacing off, the step ids below describe the sides and the numbers are only set
    // to a defined 0.
    value.useCustomSpacing = false;
    value.left = 0;
    value.right = 0;
    value.top = 0;
    value.bottom = 0;
    // The ids have the form that Spacing::standardizedName gives for standard steps: the step's
    // name, such as "6".
    value.leftSpacingId = left;
    value.rightSpacingId = right;
    value.topSpacingId = top;
    value.bottomSpacingId = bottom;
    value.linkHorizontal = false;
    value.linkVertical = linkVertical;
    return value;
}

}

}

// The namespace is closed above because a specialisation of a Platform template cannot be declared
// inside TNTailwind. All three must come before the decode and encode functions that use these
// enums.
template <>
struct Platform::Coding<TNTailwind::UnorderedType> : Platform::StringEnumCoding<TNTailwind::UnorderedType, TNTailwind::unorderedNames> { };
template <>
struct Platform::Coding<TNTailwind::OrderedType> : Platform::StringEnumCoding<TNTailwind::OrderedType, TNTailwind::orderedNames> { };
template <>
struct Platform::Coding<TNTailwind::MarkerPosition> : Platform::StringEnumCoding<TNTailwind::MarkerPosition, TNTailwind::markerNames> { };

namespace TNTailwind {

// Style

TypographyStyle::TypographyStyle(Key)
    : id(newItemId())
{
}

// A new style has margins of step "0" on all sides, and the other fields keep the state the
// constructor leaves them in.
std::shared_ptr<TypographyStyle> TypographyStyle::make()
{
    auto style = std::make_shared<TypographyStyle>(Key {});
    style->margin = defaultSpacing("0", "0", "0", "0", false);
    return style;
}

// Takes over each field but not the id, so the copy is an item of its own. A new field has to be
// added here as well as in decode and encode, or copies and saved files lose it.
std::shared_ptr<TypographyStyle> TypographyStyle::copy(const TypographyStyle& source)
{
    auto style = std::make_shared<TypographyStyle>(Key {});
    style->fontSize = source.fontSize.value();
    style->fontFamily = source.fontFamily.value();
    style->bold = source.bold.value();
    style->italic = source.italic.value();
    style->underline = source.underline.value();
    style->color = source.color.value();
    style->backgroundColor = source.backgroundColor.value();
    style->lineHeight = source.lineHeight.value();
    style->letterSpacing = source.letterSpacing.value();
    style->transform = source.transform.value();
    style->alignment = source.alignment.value();
    style->fontWeight = source.fontWeight.value();
    style->margin = source.margin.value();
    style->linkUnderline = source.linkUnderline.value();
    style->linkUnderlineHover = source.linkUnderlineHover.value();
    style->linkUnderlineVisited = source.linkUnderlineVisited.value();
    style->linkColor = source.linkColor.value();
    style->linkColorHover = source.linkColorHover.value();
    style->linkColorVisited = source.linkColorVisited.value();
    return style;
}

std::shared_ptr<TypographyStyle> TypographyStyle::decode(const Platform::Decoder& decoder)
{
    auto style = std::make_shared<TypographyStyle>(Key {});
    // The style already has a shared_ptr owner, so without the guard each assignment below could
    // send styleChanged for a half-read style.
    DecodingScope decoding(*style);
    auto c = decoder.container();
    // The id is the one value read without allowing for its absence; the fields after it are
    // optional.
    style->id = c.decode<std::string>("id");
    style->fontSize = c.decodeIfPresent<std::string>("fontSize");
    style->fontFamily = c.decodeIfPresent<std::string>("fontFamily");
    style->bold = c.decodeIfPresent<bool>("bold");
    style->italic = c.decodeIfPresent<bool>("italic");
    style->underline = c.decodeIfPresent<bool>("underline");
    style->color = c.decodeIfPresent<ColorValue>("color");
    style->backgroundColor = c.decodeIfPresent<ColorValue>("backgroundColor");
    style->lineHeight = c.decodeIfPresent<double>("lineHeight");
    style->letterSpacing = c.decodeIfPresent<double>("letterSpacing");
    style->transform = c.decodeIfPresent<std::string>("transform");
    style->alignment = c.decodeIfPresent<std::string>("alignment");
    style->fontWeight = c.decodeIfPresent<double>("fontWeight");
    // A missing margin stays empty here, unlike in make, which sets step "0" on all sides.
    style->margin = c.decodeIfPresent<SpacingValue>("margin");
    style->linkUnderline = c.decodeIfPresent<bool>("linkUnderline");
    style->linkUnderlineHover = c.decodeIfPresent<bool>("linkUnderlineHover");
    style->linkUnderlineVisited = c.decodeIfPresent<bool>("linkUnderlineVisited");
    style->linkColor = c.decodeIfPresent<ColorValue>("linkColor");
    style->linkColorHover = c.decodeIfPresent<ColorValue>("linkColorHover");
    style->linkColorVisited = c.decodeIfPresent<ColorValue>("linkColorVisited");
    return style;
}

void TypographyStyle::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    // Fields without a value are left out, which decode reads back as empty; "not set" therefore
    // survives saving and stays distinct from false or 0.
    c.encodeIfPresent("fontSize", fontSize.value());
    c.encodeIfPresent("fontFamily", fontFamily.value());
    c.encodeIfPresent("bold", bold.value());
    c.encodeIfPresent("italic", italic.value());
    c.encodeIfPresent("underline", underline.value());
    c.encodeIfPresent("color", color.value());
    c.encodeIfPresent("backgroundColor", backgroundColor.value());
    c.encodeIfPresent("lineHeight", lineHeight.value());
    c.encodeIfPresent("letterSpacing", letterSpacing.value());
    c.encodeIfPresent("transform", transform.value());
    c.encodeIfPresent("alignment", alignment.value());
    c.encodeIfPresent("fontWeight", fontWeight.value());
    c.encodeIfPresent("margin", margin.value());
    c.encodeIfPresent("linkUnderline", linkUnderline.value());
    c.encodeIfPresent("linkUnderlineHover", linkUnderlineHover.value());
    c.encodeIfPresent("linkUnderlineVisited", linkUnderlineVisited.value());
    c.encodeIfPresent("linkColor", linkColor.value());
    c.encodeIfPresent("linkColorHover", linkColorHover.value());
    c.encodeIfPresent("linkColorVisited", linkColorVisited.value());
}

void TypographyStyle::fieldDidChange(const void*)
{
    // Only decode is guarded. In copy and make the assignments may send, but the new style has not
    // been handed out yet, so nobody follows it.
    if (isDecoding_)
        return;
    if (auto self = weak_from_this().lock())
        styleChanged.send(self);
}

// List style

std::string_view TypographyListStyle::rawValue(UnorderedType value) { return rawText(unorderedNames, value); }
std::string_view TypographyListStyle::rawValue(OrderedType value) { return rawText(orderedNames, value); }
std::string_view TypographyListStyle::rawValue(MarkerPosition value) { return rawText(markerNames, value); }
std::optional<UnorderedType> TypographyListStyle::unorderedTypeFromRawValue(std::string_view text) { return fromRaw(unorderedNames, text); }
std::optional<OrderedType> TypographyListStyle::orderedTypeFromRawValue(std::string_view text) { return fromRaw(orderedNames, text); }
std::optional<MarkerPosition> TypographyListStyle::markerPositionFromRawValue(std::string_view text) { return fromRaw(markerNames, text); }

TypographyListStyle::TypographyListStyle(Key)
    : id(newItemId())
{
}

std::shared_ptr<TypographyListStyle> TypographyListStyle::make()
{
    auto list = std::make_shared<TypographyListStyle>(Key {});
    // The arguments run top, bottom, left, right, so the list is indented by step "6" on the left
    // only.
    list->indent = defaultSpacing("0", "0", "6", "0", false);
    // Step "2" above and below each item, with the vertical sides linked because they are equal.
    list->itemSpacing = defaultSpacing("2", "2", "0", "0", true);
    return list;
}

// Takes over the values and draws a new id, like the copy of a text style.
std::shared_ptr<TypographyListStyle> TypographyListStyle::copy(const TypographyListStyle& source)
{
    auto list = std::make_shared<TypographyListStyle>(Key {});
    list->unorderedType = source.unorderedType.value();
    list->orderedType = source.orderedType.value();
    list->markerPosition = source.markerPosition.value();
    list->indent = source.indent.value();
    list->itemSpacing = source.itemSpacing.value();
    return list;
}

std::shared_ptr<TypographyListStyle> TypographyListStyle::decode(const Platform::Decoder& decoder)
{
    auto list = std::make_shared<TypographyListStyle>(Key {});
    // Needed for the same reason as in the text style: the object has an owner before its fields
    // are read.
    DecodingScope decoding(*list);
    auto c = decoder.container();
    list->id = c.decode<std::string>("id");
    // The three enum fields hold plain values, so a missing key leaves the initial value in place
    // instead of clearing it.
    if (auto value = c.decodeIfPresent<UnorderedType>("unorderedType"))
        list->unorderedType = *value;
    if (auto value = c.decodeIfPresent<OrderedType>("orderedType"))
        list->orderedType = *value;
    if (auto value = c.decodeIfPresent<MarkerPosition>("markerPosition"))
        list->markerPosition = *value;
    // These two are optional and are assigned directly: a missing key leaves them empty, not at
    // the steps that make would choose.
    list->indent = c.decodeIfPresent<SpacingValue>("indent");
    list->itemSpacing = c.decodeIfPresent<SpacingValue>("itemSpacing");
    return list;
}

void TypographyListStyle::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    // The enum fields always have a value and are always written; only the two spacings can be
    // left out.
    c.encode("unorderedType", unorderedType.value());
    c.encode("orderedType", orderedType.value());
    c.encode("markerPosition", markerPosition.value());
    c.encodeIfPresent("indent", indent.value());
    c.encodeIfPresent("itemSpacing", itemSpacing.value());
}

void TypographyListStyle::fieldDidChange(const void*)
{
    if (isDecoding_)
        return;
    // An object without a shared_ptr owner has no pointer to send, so the change passes silently.
    if (auto self = weak_from_this().lock())
        styleChanged.send(self);
}

// Typography

Typography::Typography(Key)
    : id(newItemId())
{
}

std::shared_ptr<Typography> Typography::make(std::string name)
{
    auto typography = std::make_shared<Typography>(Key {});
    // The loop goes over the addresses of the members, so the assignment fills the members
    // themselves; a loop over the pointers' values would fill copies and leave the parts null.
    for (auto* part : { &typography->body, &typography->h1, &typography->h2, &typography->h3, &typography->h4, &typography->h5,
             &typography->h6, &typography->code, &typography->quote })
        *part = Style::make();
    typography->list = ListStyle::make();
    typography->name = std::move(name);
    // Has to come after all parts are set, because it dereferences each of them.
    typography->setupSubscriptions();
    return typography;
}

std::shared_ptr<Typography> Typography::copy(const Typography& source)
{
    auto typography = std::make_shared<Typography>(Key {});
    // The suffix is added each time, so copying a copy of "Article" gives "Article Copy Copy".
    typography->name = source.name.value() + " Copy";
    // Each part is copied as an object; sharing the pointer would let an edit in the copy change
    // the source. All parts of the source must be non-null.
    typography->body = Style::copy(*source.body);
    typography->h1 = Style::copy(*source.h1);
    typography->h2 = Style::copy(*source.h2);
    typography->h3 = Style::copy(*source.h3);
    typography->h4 = Style::copy(*source.h4);
    typography->h5 = Style::copy(*source.h5);
    typography->h6 = Style::copy(*source.h6);
    typography->code = Style::copy(*source.code);
    typography->quote = Style::copy(*source.quote);
    typography->list = ListStyle::copy(*source.list);
    typography->setupSubscriptions();
    return typography;
}

std::shared_ptr<Typography> Typography::decode(const Platform::Decoder& decoder)
{
    auto typography = std::make_shared<Typography>(Key {});
    auto c = decoder.container();
    // id and name are read without a fallback, whereas a missing part is replaced below.
    typography->id = c.decode<std::string>("id");
    typography->name = c.decode<std::string>("name");
    auto style = [&](std::string_view key) {
        auto decoded = c.decodeIfPresent<std::shared_ptr<Style>>(key);
        // A missing style is replaced by a new one with a new id, so each part is non-null when
        // the subscriptions are set up and when the typography is encoded or copied.
        return decoded ? std::move(*decoded) : Style::make();
    };
    typography->body = style("body");
    typography->h1 = style("h1");
    typography->h2 = style("h2");
    typography->h3 = style("h3");
    typography->h4 = style("h4");
    typography->h5 = style("h5");
    typography->h6 = style("h6");
    typography->code = style("code");
    typography->quote = style("quote");
    auto list = c.decodeIfPresent<std::shared_ptr<ListStyle>>("list");
    typography->list = list ? std::move(*list) : ListStyle::make();
    // Comes last, so it follows the parts that were read and not earlier ones. Parts are not
    // watched before this point.
    typography->setupSubscriptions();
    return typography;
}

void Typography::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // Twelve entries follow: id, name, nine text styles and the list. Adjust the number when an
    // entry is added.
    c.reserve(12);
    c.encode("id", id);
    c.encode("name", name.value());
    c.encode("body", body);
    c.encode("h1", h1);
    c.encode("h2", h2);
    c.encode("h3", h3);
    c.encode("h4", h4);
    c.encode("h5", h5);
    c.encode("h6", h6);
    c.encode("code", code);
    c.encode("quote", quote);
    c.encode("list", list);
}

StandardNames& Typography::standardNames()
{
    // One shared list for all typographies, returned by reference so that it can be replaced at
    // run time.
    static StandardNames names { "article", "content", "footer", "header" };
    return names;
}

std::string Typography::standardizedName() const
{
    std::string current = name.value();
    // An exact match: "article" is kept, "Article" gives the id.
    return standardNames().contains(current) ? current : id;
}

std::string Typography::tailwindName() const
{
    // DefaultToken::no means a typography named "Default" gets no special treatment: it is not in
    // the list and becomes a lowercased safe name, not "DEFAULT".
    return detail::tailwindToken(name.value(), standardNames(), detail::DefaultToken::no, detail::SafeForm::tailwindName);
}

// Must run once, on an object that a shared_ptr owns and whose parts are set. A second call would
// add a second set of subscriptions and send each change twice. A part exchanged later would not
// be followed, because the subscriptions belong to the old part's subject.
void Typography::setupSubscriptions()
{
    // The handlers are stored in subs, inside the typography itself. A strong pointer in them
    // would make a cycle and keep the object alive for good.
    std::weak_ptr<Typography> weakSelf = weak_from_this();
    auto forward = [weakSelf](const auto&) {
        if (auto self = weakSelf.lock())
            self->typographyChanged.send(self);
    };
    // A change in one part goes out as a change of the whole typography; the receiver is not told
    // which part it was.
    for (const auto& part : { code, h1, h2, h3, h4, h5, h6, body, quote })
        subs.push_back(part->styleChanged.sink(forward));
    subs.push_back(list->styleChanged.sink(forward));
}

void Typography::fieldDidChange(const void*)
{
    // No decoding guard: the name sends even while it is read.
    if (auto self = weak_from_this().lock())
        typographyChanged.send(self);
}

}
