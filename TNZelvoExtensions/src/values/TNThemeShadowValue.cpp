/*
 * Holds a list of shadows plus an optional theme shadow name, and renders them as box, drop or
 * text shadow classes. Each of the three class builders takes a name from its caller: with one it
 * produces a short named utility, without one it spells out the stored shadows inside brackets.
 * Every Shadow gets a random id on construction, and equality of the whole value rests on those
 * ids. The ids aren't part of the JSON, so identity doesn't survive saving and loading.
 */
#include "TNZelvoExtensions/TNThemeShadowValue.h"

#include "TNZelvoExtensions/CollectionHelpers.h"
#include "TNZelvoExtensions/ShadowCSS.h"

#include <Platform/JSONCoding.h>
#include <Platform/UUID.h>

// Lets the vector of shared pointers be coded element by element. It has to stand before the first
// use of that coding further down. Encoding dereferences the pointer, so the list must not hold
// null.
template <>
struct Platform::Coding<std::shared_ptr<TNZelvoExtensions::TNThemeShadowValue::Shadow>> {
    using Shadow = TNZelvoExtensions::TNThemeShadowValue::Shadow;
    static std::shared_ptr<Shadow> decode(const Decoder& decoder) { return Shadow::decode(decoder); }
    static void encode(Encoder& encoder, const std::shared_ptr<Shadow>& shadow) { shadow->encode(encoder); }
};

namespace TNZelvoExtensions {

using Shadow = TNThemeShadowValue::Shadow;

Shadow::Shadow(bool inner, Platform::Color color, std::optional<std::string> colorId, double radius, double x, double y)
    : id(Platform::UUID::random().uuidString())
    , color(color)
    , colorId(std::move(colorId))
    , radius(radius)
    , x(x)
    , y(y)
    , inner(inner)
{
}

// The constructor gives the result a fresh id, so decoding the same JSON twice yields values that
// compare unequal if they contain any shadow. Colour text that can't be parsed is reported as
// corrupt data under the "color" key.
std::shared_ptr<Shadow> Shadow::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto inner = c.decode<bool>("inner");
    auto colorText = c.decode<std::string>("color");
    auto color = Platform::Color::fromString(colorText);
    if (!color)
        throw c.dataCorrupted("color", "Not a colour: \"" + colorText + "\"");
    auto colorId = c.decodeIfPresent<std::string>("colorId");
    auto radius = c.decode<double>("radius");
    auto x = c.decode<double>("x");
    auto y = c.decode<double>("y");
    return std::make_shared<Shadow>(inner, *color, std::move(colorId), radius, x, y);
}

void Shadow::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("inner", inner);
    c.encode("color", color.stringRepresentation());
    c.encodeIfPresent("colorId", colorId);
    c.encode("radius", radius);
    c.encode("x", x);
    c.encode("y", y);
}

// The default shadow is an outer one with radius 10, x 0 and y 5. Each default value makes its own
// shadow with its own id, so two of them are not equal.
TNThemeShadowValue::TNThemeShadowValue()
    : themeShadowName("md")
    , shadows { std::make_shared<Shadow>(false, Platform::Color { 0, 0, 0, 0.5 }, std::nullopt, 10, 0, 5) }
{
}

namespace {

std::string namedUtility(std::string_view prefix, std::string_view utility, const std::string& name)
{
    std::string joined;
    for (const auto& part : removingEmpty({ std::string(utility), name })) {
        // The dash goes only between parts, so the prefix "hover:" with "shadow" and "md" gives
        // "hover:shadow-md", and an empty name gives "hover:shadow".
        if (!joined.empty())
            joined += '-';
        joined += part;
    }
    return std::string(prefix) + joined;
}

// Walks the list backwards, so shadows A, B joined with "," come out as "B,A". CSS paints the
// first box or text shadow on top, which puts the last one in the list uppermost.
template <typename LayerText>
std::string layers(const std::vector<std::shared_ptr<Shadow>>& shadows, std::string_view separator, LayerText layerText)
{
    std::string joined;
    for (auto layer = shadows.rbegin(); layer != shadows.rend(); ++layer) {
        if (layer != shadows.rbegin())
            joined += separator;
        joined += layerText(**layer);
    }
    return joined;
}

}

// The name comes from the argument and not from themeShadowName, which a caller has to pass in if
// it should apply.
std::string TNThemeShadowValue::classesForBoxShadow(std::string_view prefix, const std::optional<std::string>& name) const
{
    if (name)
        return namedUtility(prefix, "shadow", *name);
    // The "_" separator stands in for spaces, because a space would split the text into several
    // classes.
    return std::string(prefix) + "shadow-["
        + layers(shadows, ",", [](const Shadow& s) { return boxShadowCSS("_", s.inner, s.x, s.y, s.radius, s.color); }) + "]";
}

std::string TNThemeShadowValue::classesForDropShadow(std::string_view prefix, const std::optional<std::string>& name) const
{
    if (name)
        return namedUtility(prefix, "drop-shadow", *name);
    // A CSS filter is a space-separated list of functions, hence "_" between the layers here where
    // the other two builders use a comma. The inner flag isn't passed on, so inner shadows render
    // like outer ones.
    return std::string(prefix) + "[filter:"
        + layers(shadows, "_", [](const Shadow& s) { return dropShadowCSS("_", s.x, s.y, s.radius, s.color, false); }) + "]";
}

std::string TNThemeShadowValue::classesForTextShadow(std::string_view prefix, const std::optional<std::string>& name) const
{
    if (name)
        return namedUtility(prefix, "text-shadow", *name);
    return std::string(prefix) + "text-shadow-["
        + layers(shadows, ",", [](const Shadow& s) { return textShadowCSS("_", s.x, s.y, s.radius, s.color); }) + "]";
}

bool operator==(const TNThemeShadowValue& a, const TNThemeShadowValue& b)
{
    if (a.themeShadowName != b.themeShadowName || a.shadows.size() != b.shadows.size())
        return false;
    // Only ids are compared, so two values holding the same shadows in the same order are equal,
    // while separately built shadows with identical numbers are not. The size check above keeps
    // the index within b.
    for (std::size_t i = 0; i < a.shadows.size(); ++i)
        if (a.shadows[i]->id != b.shadows[i]->id)
            return false;
    return true;
}

TNThemeShadowValue TNThemeShadowValue::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto name = c.decodeIfPresent<std::string>("themeShadowName");
    return TNThemeShadowValue(std::move(name), c.decode<std::vector<std::shared_ptr<Shadow>>>("shadows"));
}

void TNThemeShadowValue::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("themeShadowName", themeShadowName);
    c.encode("shadows", shadows);
}

}
