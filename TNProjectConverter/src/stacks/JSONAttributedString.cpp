/*
 * Converts attributed text to and from a JSON object with the plain "string" and a list of "runs",
 * each run giving a range and the attributes that hold there. Encoding walks the text's attribute
 * runs and writes fonts, colours, links, attachments and styles as nested objects. Decoding checks
 * and trims each range, collects the runs with their attributes, and only then builds the text, by
 * appending pieces when the runs are in order or by setting attributes range by range when they
 * are not. Fonts are resolved through a lookup that the caller passes in.
 */
#include "TNProjectConverter/stacks/JSONAttributedString.h"

#include "TNProjectConverter/stacks/StyledText.h"

#include "Platform/Font.h"
#include "Platform/JSONCoding.h"
#include "Platform/KeyedUnarchiver.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace TNProjectConverter {

namespace {

using Platform::AttributedText;
using Alignment = AttributedText::Alignment;

// Used in both directions, so each name must stay unique as well as each value.
constexpr std::array<std::pair<Alignment, std::string_view>, 5> alignmentNames { {
    { Alignment::left, "left" },
    { Alignment::right, "right" },
    { Alignment::center, "center" },
    { Alignment::justified, "justified" },
    { Alignment::natural, "natural" },
} };

std::string_view alignmentName(Alignment alignment)
{
    for (const auto& [value, name] : alignmentNames)
        if (value == alignment)
            return name;
    // Covers an alignment value outside the table. alignmentNamed has no entry for this word and
    // reads it back as left.
    return "unknown";
}

Alignment alignmentNamed(std::string_view name)
{
    for (const auto& [value, name2] : alignmentNames)
        if (name2 == name)
            return value;
    // An unrecognised name is not an error; it counts as left.
    return Alignment::left;
}

// An underline or strike-through style counts only when it is a boolean: 0 or 1.
std::optional<bool> booleanStyle(const std::optional<std::int64_t>& style)
{
    // A style of 1 gives true and 0 gives false, while 2 or an unset style gives nullopt, and the
    // key is then left out of the run's "style" object.
    if (style && (*style == 0 || *style == 1))
        return *style == 1;
    return std::nullopt;
}

// Components times 255, cut toward zero; a colour without an RGB form is black.
void encodeColor(Platform::KeyedEncodingContainer& parent, std::string_view key, const std::optional<Platform::Color>& color)
{
    // Alpha is not written, so a translucent colour is stored as if it were opaque. A red of 0.5
    // becomes 127.5 and is stored as 127.
    Platform::Color rgb = color.value_or(Platform::Color { 0, 0, 0, 1 });
    auto c = parent.nestedContainer(key);
    c.encode("red", static_cast<std::int64_t>(rgb.red * 255));
    c.encode("green", static_cast<std::int64_t>(rgb.green * 255));
    c.encode("blue", static_cast<std::int64_t>(rgb.blue * 255));
}

// Absent unless the object holds at least one component; a missing one counts as 0.
std::optional<Platform::Color> decodeColor(const Platform::KeyedDecodingContainer& parent, std::string_view key)
{
    if (!parent.contains(key) || parent.find(key)->is_null())
        return std::nullopt;
    // The object's members are optional but must be numbers. {"red": 51} gives red 0.2, green 0,
    // blue 0 and alpha 1, while an empty object gives no colour, which lets the caller use its own
    // fallback.
    auto c = parent.nestedContainer(key);
    auto red = c.decodeIfPresent<double>("red");
    auto green = c.decodeIfPresent<double>("green");
    auto blue = c.decodeIfPresent<double>("blue");
    if (!red && !green && !blue)
        return std::nullopt;
    return Platform::Color { red.value_or(0) / 255, green.value_or(0) / 255, blue.value_or(0) / 255, 1 };
}

std::optional<std::string> stringValue(const AttributedText::LinkObject& link, std::string_view key)
{
    // Link values can hold several types, so a value under the right key that is not text counts
    // as missing.
    if (const auto* value = link.value(key))
        if (const auto* text = std::get_if<std::string>(value))
            return *text;
    return std::nullopt;
}

void encodeLink(Platform::KeyedEncodingContainer& run, const AttributedText::LinkObject& link)
{
    auto c = run.nestedContainer("link");
    // These three keys are always present in the output, as null when the link has no text for
    // them.
    for (const char* key : { "name", "subpageID", "anchor" }) {
        if (auto text = stringValue(link, key))
            c.encode(key, *text);
        else
            c.encodeNil(key);
    }
    // Stays 0 when the link has no asset or holds it as something other than an integer.
    std::int64_t asset = 0;
    if (const auto* value = link.value("asset"))
        if (const auto* number = std::get_if<std::int64_t>(value))
            asset = *number;
    c.encode("asset", asset);
    // A link record is internal unless it says otherwise.
    bool internal = true;
    if (const auto* value = link.value("internal"))
        if (const auto* flag = std::get_if<bool>(value))
            internal = *flag;
    c.encode("isInternal", internal);
}

// Every key is written even when the attachment has no value for it: numbers as 0, flags as false,
// texts as null, colours as black. The fallbacks in decodeAttachment serve JSON that lacks a key,
// so an unset width written here is read back as 0 and not as 150.
void encodeAttachment(Platform::KeyedEncodingContainer& run, const TNTextAttachment& attachment)
{
    const auto& m = attachment.media;
    auto c = run.nestedContainer("attachment");
    // Dereferenced without a check, so the caller must make sure the identifier is set;
    // JSONAttributedString::encode tests this before the call.
    c.encode("resourceIdentifier", *attachment.resourceIdentifier);
    auto number = [&](const char* key, const std::optional<double>& value) { c.encode(key, value.value_or(0)); };
    auto flag = [&](const char* key, const std::optional<bool>& value) { c.encode(key, value.value_or(false)); };
    auto text = [&](const char* key, const std::optional<std::string>& value) {
        if (value)
            c.encode(key, *value);
        else
            c.encodeNil(key);
    };
    number("width", m.width);
    number("height", m.height);
    number("originalWidth", m.originalWidth);
    number("originalHeight", m.originalHeight);
    flag("lockRatios", m.lockRatios);
    flag("flipHorizontally", m.flipHorizontally);
    flag("flipVertically", m.flipVertically);
    number("scale", m.scale);
    number("rotation", m.rotation);
    flag("clip", m.clip);
    text("altTag", m.altTag);
    text("filename", m.filename);
    encodeColor(c, "fillColor", m.fillColor);
    flag("fillColorEnabled", m.fillColorEnabled);
    flag("enableShadow", m.enableShadow);
    number("shadowOffset", m.shadowOffset);
    number("shadowBlur", m.shadowBlur);
    encodeColor(c, "shadowColor", m.shadowColor);
    flag("enableBorder", m.enableBorder);
    number("borderSize", m.borderSize);
    number("borderBlur", m.borderBlur);
    encodeColor(c, "borderColor", m.borderColor);
}

// Builds a new attachment in which each media member has a value, taken from the JSON or from the
// fallback beside its key. The identifier alone may remain unset.
std::shared_ptr<TNTextAttachment> decodeAttachment(const Platform::KeyedDecodingContainer& run)
{
    auto c = run.nestedContainer("attachment");
    auto attachment = std::make_shared<TNTextAttachment>();
    attachment->resourceIdentifier = c.decodeIfPresent<std::string>("resourceIdentifier");
    // Set to an empty dictionary, so the attachment has attributes that hold nothing rather than
    // no attributes.
    attachment->attributes = Platform::AnyValue::Dictionary {};
    auto& m = attachment->media;
    auto number = [&](const char* key, double fallback) { return c.decodeIfPresent<double>(key).value_or(fallback); };
    auto flag = [&](const char* key, bool fallback) { return c.decodeIfPresent<bool>(key).value_or(fallback); };
    // The fallback colours are in components from 0 to 1, whereas the JSON holds 0 to 255;
    // decodeColor has done the division before value_or chooses between them.
    auto color = [&](const char* key, Platform::Color fallback) { return decodeColor(c, key).value_or(fallback); };
    m.width = number("width", 150);
    m.height = number("height", 150);
    m.originalWidth = number("originalWidth", 150);
    m.originalHeight = number("originalHeight", 150);
    m.lockRatios = flag("lockRatios", true);
    m.flipHorizontally = flag("flipHorizontally", false);
    m.flipVertically = flag("flipVertically", false);
    m.scale = number("scale", 1);
    m.rotation = number("rotation", 0);
    m.clip = flag("clip", true);
    // A null or missing text becomes an empty string here, so the null that encodeAttachment
    // writes for an unset text does not come back as unset.
    m.altTag = c.decodeIfPresent<std::string>("altTag").value_or("");
    m.filename = c.decodeIfPresent<std::string>("filename").value_or("");
    m.fillColor = color("fillColor", { 1, 1, 1, 1 });
    m.fillColorEnabled = flag("fillColorEnabled", false);
    m.enableShadow = flag("enableShadow", false);
    m.shadowOffset = number("shadowOffset", 5);
    m.shadowBlur = number("shadowBlur", 5);
    // The platform's light grey: white at two thirds.
    m.shadowColor = color("shadowColor", { 2.0 / 3, 2.0 / 3, 2.0 / 3, 1 });
    m.enableBorder = flag("enableBorder", false);
    m.borderSize = number("borderSize", 2);
    m.borderBlur = number("borderBlur", 0);
    m.borderColor = color("borderColor", { 0, 0, 0, 1 });
    attachment->attachmentCell = TNSiteResourceTextAttachmentCellWrapper {};
    return attachment;
}

// Texts that are missing or null are left out of the link's values, but "internal" and "asset" are
// always put in, with false and 0 when the JSON lacks them. Note that the JSON key "isInternal"
// maps to the value named "internal".
AttributedText::LinkObject decodeLink(const Platform::KeyedDecodingContainer& run)
{
    auto c = run.nestedContainer("link");
    AttributedText::LinkObject link;
    for (const char* key : { "name", "subpageID", "anchor" })
        if (auto text = c.decodeIfPresent<std::string>(key))
            link.values.emplace(key, *text);
    link.values.emplace("internal", c.decodeIfPresent<bool>("isInternal").value_or(false));
    link.values.emplace("asset", c.decodeIfPresent<std::int64_t>("asset").value_or(0));
    // Checked for its type; the run's link keeps plain named values only.
    (void)c.decodeIfPresent<std::map<std::string, std::string>>("attributes");
    return link;
}

}


// The traits come from the face the platform finds, not from the JSON, which carries only a name
// and a size. A font that is not installed gives nullopt.
std::optional<AttributedText::Font> JSONAttributedString::installedFont(const std::string& name, double size)
{
    auto face = Platform::Font::named(name, size);
    if (!face)
        return std::nullopt;
    return AttributedText::Font { name, size, face->symbolicTraits };
}

void JSONAttributedString::encode(Platform::Encoder& encoder) const
{
    // The container is opened before the check for a value, so an empty JSONAttributedString is
    // written as an object without members, which decode turns back into an empty one.
    auto top = encoder.container();
    if (!value)
        return;
    top.encode("string", value->utf8());
    auto runs = top.nestedUnkeyedContainer("runs");
    value->enumerateAttributes({ 0, value->length() }, [&](const AttributedText::Attributes& attributes, AttributedText::Range range) {
        auto run = runs.nestedContainer();
        // Location first, then length: a run over the last two letters of "Hello" is written as
        // [3, 2].
        run.encode("range", std::vector<std::int64_t> { static_cast<std::int64_t>(range.location), static_cast<std::int64_t>(range.length) });
        if (attributes.font) {
            auto font = run.nestedContainer("font");
            if (attributes.font->name.empty())
                font.encodeNil("name");
            else
                font.encode("name", attributes.font->name);
            font.encode("size", attributes.font->pointSize);
        }
        // A run without a colour gets no "color" key, while a colour that has no RGB form is
        // written as black by encodeColor.
        if (attributes.foregroundColor)
            encodeColor(run, "color", attributes.foregroundColor->rgba());
        // Only a link record is written; a link held as a URL adds nothing to the run.
        if (attributes.link)
            if (const auto* link = std::get_if<AttributedText::LinkObject>(&*attributes.link))
                encodeLink(run, *link);
        // An attachment of another class, or one without a resource identifier, is passed over,
        // and the rest of the run is still written.
        if (attributes.attachment)
            if (auto attachment = Platform::instanceOf<TNTextAttachment>(*attributes.attachment); attachment && attachment->resourceIdentifier)
                encodeAttachment(run, *attachment);
        // Opened for every run, so "style" is present even when it has nothing in it.
        auto style = run.nestedContainer("style");
        style.encodeIfPresent("underline", booleanStyle(attributes.underlineStyle));
        style.encodeIfPresent("strikethrough", booleanStyle(attributes.strikethroughStyle));
        if (attributes.alignment)
            style.encode("align", std::string(alignmentName(*attributes.alignment)));
    });
}

JSONAttributedString JSONAttributedString::decode(const Platform::Decoder& decoder, const FontLookup& fonts)
{
    auto top = decoder.container();
    // A missing "string", or one that is not text, is taken as no value at all and the runs are
    // not looked at. An empty string is different: it gives a value whose text is empty.
    const Platform::JSON* string = top.find("string");
    if (!string || !string->is_string())
        return JSONAttributedString();
    AttributedText text(string->get_ref<const std::string&>());
    auto runs = top.nestedUnkeyedContainer("runs");
    std::vector<std::pair<AttributedText::Range, AttributedText::Attributes>> placed;
    while (!runs.isAtEnd()) {
        auto run = runs.nestedContainer();
        auto range = run.decode<std::vector<std::int64_t>>("range");
        // The sign is checked before the casts below, because a negative count turned into size_t
        // would become a huge number.
        if (range.size() != 2 || range[0] < 0 || range[1] < 0)
            throw run.dataCorrupted("range", "A range is two counts: location and length");
        std::size_t location = static_cast<std::size_t>(range[0]);
        // A run that starts at or after the end is dropped before its attributes are decoded. In
        // an empty text that is the case for every run.
        if (location >= text.length())
            continue;
        // Trims a run that reaches past the end: in a text of length 5, a range of [3, 10] keeps a
        // length of 2. The subtraction cannot wrap, since location is known to be smaller than the
        // length.
        std::size_t length = std::min(static_cast<std::size_t>(range[1]), text.length() - location);

        AttributedText::Attributes attributes;
        if (run.contains("font") && !run.find("font")->is_null()) {
            auto font = run.nestedContainer("font");
            // Decoded in its own statement because the order in which call arguments are evaluated
            // is not fixed; this way a bad name is always reported before a bad size.
            auto name = font.decode<std::string>("name");
            attributes.font = fonts(name, font.decode<double>("size"));
        }
        // The run's colour goes through the same 0 to 255 conversion as the attachment colours,
        // and its alpha is not passed on.
        if (auto color = decodeColor(run, "color"))
            attributes.foregroundColor = Platform::ArchivedColor::rgb(color->red, color->green, color->blue);
        if (run.contains("link") && !run.find("link")->is_null())
            attributes.link = decodeLink(run);
        // The attachment is wrapped as a generic object value, the form in which encode later
        // finds it again through instanceOf.
        if (run.contains("attachment") && !run.find("attachment")->is_null())
            attributes.attachment = Platform::AnyValue(Platform::AnyValue::Object::make(std::shared_ptr<Platform::KeyedCodable>(decodeAttachment(run))));
        if (run.contains("style") && !run.find("style")->is_null()) {
            auto style = run.nestedContainer("style");
            // False and missing are treated alike: the attribute stays unset, so an explicit false
            // is not kept as a style of 0.
            if (style.decodeIfPresent<bool>("underline").value_or(false))
                attributes.underlineStyle = 1;
            if (style.decodeIfPresent<bool>("strikethrough").value_or(false))
                attributes.strikethroughStyle = 1;
            if (auto align = style.decodeIfPresent<std::string>("align"))
                attributes.alignment = alignmentNamed(*align);
        }
        // Runs of length zero are decoded in full first, so bad values in them still raise errors,
        // but they cover no text and are not placed.
        if (length > 0)
            placed.emplace_back(AttributedText::Range { location, length }, std::move(attributes));
    }
    // Runs in text order (what a writer gives) are appended piece by piece; setting each over the whole text
    // would cost time in proportion to the runs already placed.
    bool ordered = true;
    // Runs count as ordered when each starts no earlier than the previous one ends. [0, 3] then
    // [3, 2] qualifies, while [0, 3] then [2, 2] overlaps and does not.
    for (std::size_t i = 1; i < placed.size() && ordered; ++i)
        ordered = placed[i].first.location >= placed[i - 1].first.end();
    if (!ordered) {
        // Applied in the order of the list, which matters where runs overlap, since the later run
        // is set last.
        for (const auto& [range, attributes] : placed)
            text.setAttributes(attributes, range);
        return JSONAttributedString(std::move(text));
    }
    // A view into text's own storage, so text must stay alive and unchanged until built is
    // finished. Ranges count these 16-bit units, not UTF-8 bytes: a character outside the basic
    // plane takes two units.
    std::u16string_view units = text.string();
    AttributedText built;
    std::size_t position = 0;
    for (const auto& [range, attributes] : placed) {
        // Fills the gap before a run with plain text. In "Hello world" with runs [0, 5] and [6,
        // 5], position is 5 when the second run comes up, so the space is appended without
        // attributes.
        if (range.location > position)
            built.append(units.substr(position, range.location - position), AttributedText::Attributes {});
        built.append(units.substr(range.location, range.length), attributes);
        position = range.end();
    }
    // Adds what follows the last run. With no runs placed, position is still 0 and the whole text
    // is appended here without attributes.
    if (position < units.size())
        built.append(units.substr(position), AttributedText::Attributes {});
    return JSONAttributedString(std::move(built));
}

}
