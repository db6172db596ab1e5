/*
 * Models a shadow as a list of layers, read from CSS text or stored data and written back as
 * box-shadow, drop-shadow or text-shadow values. fromCSS turns each match of one expression into a
 * ShadowLayer, in the order of the text. The three writers walk the list backwards, so the last
 * layer comes first in the output. Layers and the shadow itself announce their own changes through
 * separate shadowChanged subjects, and both need a shared_ptr owner before anything is sent.
 */
#include "TNTailwind/theme/Shadow.h"

#include "theme/ItemNames.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <Platform/RegularExpression.h>
#include <TNZelvoExtensions/ColorHelpers.h>
#include <TNZelvoExtensions/ShadowCSS.h>

#include <charconv>
#include <cmath>

namespace TNTailwind {

namespace {

const Platform::Color black { 0, 0, 0, 1 };

// Three lengths, an optional spread, then the colour; whole and decimal lengths, px optional. Groups: 1 inset,
// 2/4/6 x, y, blur, 9 spread, 11 the colour. A number has one way to match (possessive digit runs): with a
// free split between integer and fraction digits, a long run of digits made the search backtrack for minutes.
#define SHADOW_LENGTH "(-?(?:\\d++(?:\\.\\d++)?|\\.\\d++))"
const Platform::RegularExpression& layerExpression()
{
    // The colour ends at the first closing bracket, which leaves the following layers for further
    // matches. The lookahead after the hex forms refuses other digit counts: "#12345" is no
    // colour, rather than "#123" with a rest. The literal spaces allow exactly one space between
    // the parts.
    static const Platform::RegularExpression expression("(inset )?" SHADOW_LENGTH "(px)? " SHADOW_LENGTH "(px)? " SHADOW_LENGTH
                                                        "(px)? (" SHADOW_LENGTH "(px)? )?"
                                                        "(rgb(a)?\\(.+?\\)|#(?:[0-9a-fA-F]{8}|[0-9a-fA-F]{6}|[0-9a-fA-F]{4}|[0-9a-fA-F]{3})(?![0-9a-fA-F]))");
    return expression;
}
#undef SHADOW_LENGTH

// Configuration text comes from outside: a search that still runs away is stopped (steps of about a
// millisecond) and reads as no layers.
constexpr int searchTimeLimit = 1000;

// A length that does not parse, or does not fit a 64-bit integer, is 0.
double length(const std::optional<std::string>& text)
{
    if (!text)
        return 0;
    double value = 0;
    // from_chars ignores the locale and stops at the first character it cannot use, so comparing
    // end with the end of the text rejects partly read input.
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(value) || std::fabs(value) >= 9223372036854775808.0)
        return 0;
    return value;
}

}

// Every layer gets a new id here, and so do copied and decoded ones, since copy and decode both
// build through this constructor.
ShadowLayer::ShadowLayer(bool inner, double x, double y, double radius, Platform::Color color, std::optional<std::string> colorId)
    : id(newItemId())
{
    this->inner = inner;
    this->x = x;
    this->y = y;
    this->radius = radius;
    this->color = color;
    this->colorId = std::move(colorId);
}

// The default layer, an outer black shadow moved down by 5 with radius 10; Shadow::fromCSS uses it
// when there is no CSS.
ShadowLayer::ShadowLayer()
    : ShadowLayer(false, 0, 5, 10, black, std::nullopt)
{
}

std::shared_ptr<ShadowLayer> ShadowLayer::copy(const ShadowLayer& layer)
{
    return std::make_shared<ShadowLayer>(layer.inner.value(), layer.x.value(), layer.y.value(), layer.radius.value(),
        layer.color.value(), layer.colorId.value());
}

std::shared_ptr<ShadowLayer> ShadowLayer::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // These four values have no fallback here, while a colour that is missing or unreadable
    // becomes black.
    bool inner = c.decode<bool>("inner");
    double x = c.decode<double>("x");
    double y = c.decode<double>("y");
    double radius = c.decode<double>("radius");
    Platform::Color color = black;
    if (auto text = c.decodeIfPresent<std::string>("color"))
        color = Platform::Color::fromString(*text).value_or(black);
    auto colorId = c.decodeIfPresent<std::string>("colorId");
    return std::make_shared<ShadowLayer>(inner, x, y, radius, color, std::move(colorId));
}

void ShadowLayer::encode(Platform::Encoder& encoder) const
{
    // The id is not written, so a layer's identity does not outlast saving and loading.
    auto c = encoder.container();
    c.encode("inner", inner.value());
    c.encode("x", x.value());
    c.encode("y", y.value());
    c.encode("radius", radius.value());
    c.encode("color", color.value().stringRepresentation());
    c.encodeIfPresent("colorId", colorId.value());
}

void ShadowLayer::fieldDidChange(const void*)
{
    // No decoding guard is needed: decode passes all values to the constructor, where the lock is
    // still empty.
    if (auto self = weak_from_this().lock())
        shadowChanged.send(self);
}

Shadow::Shadow(Key)
    : id(newItemId())
{
}

Shadow::Shadow(std::string name, std::vector<std::shared_ptr<ShadowLayer>> shadows)
    : id(newItemId())
    , shadows(std::move(shadows))
{
    this->name = std::move(name);
}

// Copies the layers themselves, not just the pointers, so editing a layer of the copy leaves the
// source alone.
Shadow::Shadow(const Shadow& shadow, RetainingName retainingName)
    : id(newItemId())
{
    name = detail::copyName(shadow.name.value(), retainingName);
    shadows.reserve(shadow.shadows.size());
    for (const auto& layer : shadow.shadows)
        shadows.push_back(ShadowLayer::copy(*layer));
}

std::shared_ptr<Shadow> Shadow::fromCSS(std::string name, std::optional<std::string_view> css)
{
    auto shadow = std::make_shared<Shadow>(Key {});
    shadow->name = std::move(name);
    // No CSS at all gives one default layer, whereas text without a readable layer gives a shadow
    // with an empty list.
    if (!css) {
        shadow->shadows.push_back(std::make_shared<ShadowLayer>());
        return shadow;
    }
    std::vector<Platform::RegularExpression::Match> matches;
    try {
        matches = layerExpression().matches(*css, searchTimeLimit);
    } catch (const Platform::RegularExpression::SearchFailed& error) {
        Platform::printLine(std::string("Shadow '") + shadow->name.value() + "' not read: " + error.what());
        // A stopped search still returns a named shadow, only without layers, so callers get an
        // object either way.
        return shadow;
    }
    for (const auto& match : matches) {
        const auto& groups = match.groups;
        // Group 11 can be read without a check because the colour is a required part of each
        // match; the inset group is optional and its mere presence means an inner shadow.
        const std::string& colorText = *groups[11];
        auto color = TNZelvoExtensions::colorFromCSSString(colorText);
        // For "0 4px 6px -1px rgb(0 0 0 / 0.1)" this gives x 0, y 4 and radius 6. The spread of -1
        // is matched so that the colour is found after it, but a layer has no place for it. A
        // colour that cannot be converted becomes half-transparent black.
        shadow->shadows.push_back(std::make_shared<ShadowLayer>(groups[1].has_value(), length(groups[2]), length(groups[4]),
            length(groups[6]), color.value_or(Platform::Color { 0, 0, 0, 0.5 }), std::nullopt));
    }
    return shadow;
}

std::shared_ptr<Shadow> Shadow::decode(const Platform::Decoder& decoder)
{
    auto shadow = std::make_shared<Shadow>(Key {});
    // The shadow already has an owner here, so without the guard setting the name would send
    // shadowChanged.
    DecodingScope decoding(*shadow);
    auto c = decoder.container();
    shadow->id = c.decode<std::string>("id");
    shadow->name = c.decode<std::string>("name");
    shadow->shadows = c.decode<std::vector<std::shared_ptr<ShadowLayer>>>("shadows");
    return shadow;
}

void Shadow::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("name", name.value());
    c.encode("shadows", shadows);
}

StandardNames& Shadow::standardNames()
{
    static StandardNames names { "xs", "sm", "md", "lg", "xl", "2xl", "3xl", "4xl", "none", "small", "default", "medium",
        "large", "xlarge", "inner", "outline" };
    return names;
}

std::string Shadow::standardizedName() const
{
    // Ignores case: "XL" gives "xl" and "Default" gives "default"; a name outside the list gives
    // the lowercased id.
    return detail::lowercaseStandardizedName(name.value(), id, standardNames());
}

std::string Shadow::tailwindName() const
{
    // Unlike standardizedName, this turns "Default" into "DEFAULT" and builds a token from a name
    // outside the list instead of using the id.
    return detail::lowercaseTailwindToken(name.value(), standardNames());
}

std::string Shadow::boxShadowValue() const
{
    std::string result;
    // CSS paints the first shadow of a list on top, so walking backwards puts the last layer on
    // top. An empty list gives an empty string.
    for (auto layer = shadows.rbegin(); layer != shadows.rend(); ++layer) {
        if (layer != shadows.rbegin())
            result += ", ";
        const auto& l = **layer;
        result += TNZelvoExtensions::boxShadowCSS(" ", l.inner.value(), l.x.value(), l.y.value(), l.radius.value(), l.color.value());
    }
    return result;
}

std::vector<std::string> Shadow::dropShadowValues() const
{
    std::vector<std::string> result;
    for (auto layer = shadows.rbegin(); layer != shadows.rend(); ++layer) {
        const auto& l = **layer;
        // One string per layer, not joined, and inner is not passed on: the CSS drop-shadow filter
        // has no inset form.
        result.push_back(TNZelvoExtensions::dropShadowCSS(" ", l.x.value(), l.y.value(), l.radius.value(), l.color.value(), true));
    }
    return result;
}

std::string Shadow::textShadowValue() const
{
    std::string result;
    for (auto layer = shadows.rbegin(); layer != shadows.rend(); ++layer) {
        if (layer != shadows.rbegin())
            result += ", ";
        const auto& l = **layer;
        // The inner flag is left out here too, as text-shadow knows no inset.
        result += TNZelvoExtensions::textShadowCSS(" ", l.x.value(), l.y.value(), l.radius.value(), l.color.value());
    }
    return result;
}

void Shadow::fieldDidChange(const void*)
{
    if (isDecoding_)
        return;
    if (auto self = weak_from_this().lock())
        shadowChanged.send(self);
}

}
