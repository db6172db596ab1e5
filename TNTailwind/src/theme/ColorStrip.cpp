/*
 * Models a theme colour as a strip of shades: a base colour with computed swatches, plus custom
 * swatches that can replace them. A write to color or brightness reaches fieldDidChange(), which
 * has ColorJS compute the scale and then sends colorChanged; switching custom swatches on fills
 * the gaps in the custom map instead. Decoding suppresses these reactions, so stored values are
 * taken as they are, and it reads both the current map form and older per-shade keys. Colors reads
 * and writes a whole set of strips as one keyed object.
 */
#include "TNTailwind/theme/ColorStrip.h"

#include "TNTailwind/theme/ColorJS.h"
#include "theme/ItemNames.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/ColorHelpers.h>
#include <TNZelvoExtensions/StringHelpers.h>

#include <charconv>
#include <cstdint>
#include <mutex>

namespace TNTailwind {

using TNZelvoExtensions::Brightness;

namespace {

const Platform::Color transparent { 0, 0, 0, 0 };
const Platform::Color red { 1, 0, 0, 1 };
const Platform::Color mediumGrey { 0.5, 0.5, 0.5, 1 };

// One mutex guards both the id and the name of the "none" strip, which can be replaced while
// running.
std::mutex& classLevelMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::string& noneIdStorage()
{
    static std::string id = "none";
    return id;
}
std::string& noneNameStorage()
{
    static std::string name = "none";
    return name;
}

// Gives the position in allCases, not the shade's own number; this position is what the script
// receives as brightness. A value outside the list counts as position 5.
int shadeIndex(Brightness shade)
{
    for (std::size_t i = 0; i < Brightness::allCases.size(); ++i) {
        if (Brightness::allCases[i] == shade.value)
            return int(i);
    }
    return 5;
}

ColorSwatch swatchOf(const Platform::Color& color)
{
    return { TNZelvoExtensions::rgbHexString(color), color };
}

// "an optional sign and digits, nothing else"; any other key, or a number off the scale, counts as 50.
Brightness shadeOfKey(std::string_view key)
{
    std::string_view digits = key;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return Brightness::fifty;
    long long value = 0;
    // from_chars accepts a leading minus but not a plus, so a plus is skipped by hand: "+500" is
    // read as 500. The digit check above ensures that the key is not empty when front() is called.
    auto [end, error] = std::from_chars(key.data() + (key.front() == '+' ? 1 : 0), key.data() + key.size(), value);
    if (error != std::errc() || end != key.data() + key.size())
        return Brightness::fifty;
    // The range has to be checked before the narrowing cast, or a large number could wrap round to
    // a valid shade.
    if (value < INT32_MIN || value > INT32_MAX)
        return Brightness::fifty;
    return Brightness::fromRawValue(int(value)).value_or(Brightness::fifty);
}

// The object and list forms of a swatch map; nothing when neither reads.
std::optional<ColorStrip::SwatchMap> readSwatchMap(const Platform::KeyedDecodingContainer& c, std::string_view key)
{
    const Platform::JSON* value = c.find(key);
    if (!value)
        return std::nullopt;
    try {
        ColorStrip::SwatchMap map;
        if (value->is_object()) {
            auto object = c.nestedContainer(key);
            // Different keys can mean the same shade, such as "500" and "+500", and unreadable
            // keys all land on 50; the member read last wins.
            for (const auto& member : object.allKeys())
                map.insert_or_assign(shadeOfKey(member), object.decode<ColorSwatch>(member));
            return map;
        }
        if (value->is_array()) {
            // The list form alternates shade and swatch, so an odd length cannot be split into
            // pairs.
            if (value->size() % 2 != 0)
                return std::nullopt;
            auto list = c.nestedUnkeyedContainer(key);
            while (!list.isAtEnd()) {
                auto shade = list.decode<Brightness>();
                map.insert_or_assign(shade, list.decode<ColorSwatch>());
            }
            return map;
        }
    } catch (const Platform::DecodingError&) {
    }
    // Also reached after a decoding error: one bad entry discards the whole map, and the caller
    // goes on to the older keys rather than using a partial map.
    return std::nullopt;
}

// The eleven older per-shade keys "<prefix>50" ... "<prefix>950"; keys that are missing, not texts or not
// colours are skipped.
ColorStrip::SwatchMap readOlderKeys(const Platform::KeyedDecodingContainer& c, std::string_view prefix)
{
    ColorStrip::SwatchMap map;
    for (auto shade : Brightness::allCases) {
        std::string key = std::string(prefix) + Brightness(shade).stringValue();
        const Platform::JSON* value = c.find(key);
        if (!value || !value->is_string())
            continue;
        if (auto color = TNZelvoExtensions::colorFromCSSString(value->get<std::string>()))
            map.insert_or_assign(shade, swatchOf(*color));
    }
    return map;
}

// Completes maps that have no 950 entry by repeating 900. An existing 950 is kept, and a map
// without 900 stays as it is.
void fill950(ColorStrip::SwatchMap& map)
{
    if (!map.contains(Brightness::nineHunredFifty)) {
        if (auto nine = map.find(Brightness::nineHunred); nine != map.end())
            map.insert_or_assign(Brightness::nineHunredFifty, nine->second);
    }
}

}

// Accepts both "#ff0000" and {"hex": "#ff0000"}. Text that cannot be read as a colour is kept in
// hex and only its colour becomes transparent, so encoding writes the original text back.
ColorSwatch ColorSwatch::decode(const Platform::Decoder& decoder)
{
    std::string hex;
    if (decoder.json().is_string()) {
        hex = decoder.decode<std::string>();
    } else {
        auto c = decoder.container();
        if (c.count() != 1)
            throw decoder.dataCorrupted("A swatch object holds exactly the key \"hex\"");
        hex = c.decode<std::string>("hex");
    }
    auto color = TNZelvoExtensions::colorFromCSSString(hex);
    return { std::move(hex), color.value_or(transparent) };
}

void ColorSwatch::encode(Platform::Encoder& encoder) const
{
    encoder.encode(hex);
}

ColorStrip::ColorStrip(Key)
    : id(newItemId())
{
}

ColorStrip::ColorStrip(std::string name, std::string_view colorString)
    : id(newItemId())
{
    this->name = std::move(name);
    color = TNZelvoExtensions::colorFromCSSString(colorString).value_or(mediumGrey);
}

// The order matters: writing the flag, brightness or color can fill the swatch maps through
// fieldDidChange(). Both maps are therefore copied last, so that the source's entries replace
// anything computed on the way.
ColorStrip::ColorStrip(const ColorStrip& source, RetainingName retainingName)
    : id(newItemId())
{
    name = detail::copyName(source.name.value(), retainingName);
    useCustomSwatches = source.useCustomSwatches.value();
    brightness = source.brightness.value();
    color = source.color.value();
    swatches = source.swatches.value();
    customSwatches = source.customSwatches.value();
}

std::shared_ptr<ColorStrip> ColorStrip::fromConfiguration(std::string name, std::optional<std::string_view> colorText,
    const std::optional<std::map<std::string, std::string>>& shades)
{
    auto strip = std::make_shared<ColorStrip>(Key {});
    strip->name = std::move(name);
    if (shades) {
        if (auto five = shades->find("500"); five != shades->end()) {
            if (auto color = TNZelvoExtensions::colorFromCSSString(five->second))
                strip->color = *color;
        }
        // These two names fix the base colour whatever the "500" entry says.
        if (strip->name.value() == "black")
            strip->color = Platform::Color { 0, 0, 0, 1 };
        else if (strip->name.value() == "white")
            strip->color = Platform::Color { 1, 1, 1, 1 };
        // Comes after the color writes above, because each of those can recompute the scale and
        // would overwrite the given shades. With just "500" and "900" given, these two are taken
        // literally and the other shades keep their computed colours.
        for (auto shade : Brightness::allCases) {
            auto text = shades->find(Brightness(shade).stringValue());
            if (text == shades->end())
                continue;
            if (auto color = TNZelvoExtensions::colorFromCSSString(text->second)) {
                strip->swatches.modify([&](SwatchMap& map) { map.insert_or_assign(shade, swatchOf(*color)); });
            }
        }
    }
    if (colorText)
        strip->color = TNZelvoExtensions::colorFromCSSString(*colorText).value_or(mediumGrey);
    return strip;
}

std::shared_ptr<ColorStrip> ColorStrip::none()
{
    auto strip = std::make_shared<ColorStrip>(Key {});
    // Quiet: a colour write would run the colour-scale engine for swatches that are set below anyway.
    DecodingScope quiet(*strip);
    strip->id = noneId();
    strip->name = noneName();
    strip->color = transparent;
    SwatchMap map;
    for (auto shade : Brightness::allCases)
        map.insert_or_assign(shade, swatchOf(transparent));
    strip->swatches = std::move(map);
    return strip;
}

std::shared_ptr<ColorStrip> ColorStrip::decode(const Platform::Decoder& decoder)
{
    auto strip = std::make_shared<ColorStrip>(Key {});
    // Without this scope, assigning color or brightness would recompute the swatches and replace
    // the stored ones.
    DecodingScope decoding(*strip);
    auto c = decoder.container();
    if (auto id = c.decodeIfPresent<std::string>("id"))
        strip->id = std::move(*id);
    strip->name = c.decodeIfPresent<std::string>("name").value_or("");

    // The current form counts only when useCustomSwatches is a boolean and customSwatches reads as
    // a map. For {"customSwatches": true, "custom500": "#ff0000"} the flag key is missing, so the
    // older branch sets useCustomSwatches to true and takes shade 500 from "custom500".
    bool olderCustomForm = true;
    const Platform::JSON* flag = c.find("useCustomSwatches");
    if (flag && flag->is_boolean()) {
        strip->useCustomSwatches = flag->get<bool>();
        if (auto custom = readSwatchMap(c, "customSwatches")) {
            strip->customSwatches = std::move(*custom);
            olderCustomForm = false;
        }
    }
    if (olderCustomForm) {
        // In the older form "customSwatches" is the flag itself.
        const Platform::JSON* older = c.find("customSwatches");
        if (!older || older->is_null())
            strip->useCustomSwatches = false;
        else
            strip->useCustomSwatches = c.decode<bool>("customSwatches");
        strip->customSwatches = readOlderKeys(c, "custom");
    }
    if (auto computed = readSwatchMap(c, "swatches"))
        strip->swatches = std::move(*computed);
    else
        strip->swatches = readOlderKeys(c, "");

    if (auto chosen = c.decodeIfPresent<std::string>("chosenColor")) {
        strip->color = Platform::Color::fromString(*chosen).value_or(transparent);
    } else {
        // Without a chosen colour the base comes from the 500 swatch, so the swatches must have
        // been read before this point.
        auto map = strip->swatches.value();
        auto five = map.find(Brightness::fiveHunred);
        strip->color = five != map.end() ? five->second.color : transparent;
    }
    if (auto shade = c.decodeIfPresent<Brightness>("brightness"))
        strip->brightness = *shade;

    // Done last, once either form has filled the maps, and still inside the decoding scope.
    strip->swatches.modify(fill950);
    strip->customSwatches.modify(fill950);
    return strip;
}

void ColorStrip::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // Matches the seven entries written below; keep the number in step when adding a key.
    c.reserve(7);
    c.encode("name", name.value());
    c.encode("id", id);
    c.encode("useCustomSwatches", useCustomSwatches.value());
    // Sized up front and written as plain strings: a theme holds hundreds of these maps.
    auto writeMap = [&](std::string_view key, const SwatchMap& map) {
        auto object = c.nestedContainer(key);
        object.reserve(map.size());
        // Only the hex text is stored. decode() turns the keys back into shades through
        // shadeOfKey() and works out the colours from the text again.
        for (const auto& [shade, swatch] : map)
            object.encode(shade.title(), swatch.hex);
    };
    writeMap("customSwatches", customSwatches.value());
    writeMap("swatches", swatches.value());
    c.encode("chosenColor", color.value().stringRepresentation());
    c.encode("brightness", brightness.value());
}

StandardNames& ColorStrip::standardNames()
{
    static StandardNames names { "none", "surface-light", "surface-dark", "surface", "text-light", "text-dark", "text",
        "brand-light", "brand-dark", "brand", "accent-light", "accent-dark", "accent", "primary", "secondary", "tertiary",
        "black", "white", "slate", "gray", "zinc", "neutral", "stone", "red", "orange", "amber", "yellow", "lime", "green",
        "emerald", "teal", "cyan", "sky", "blue", "indigo", "violet", "purple", "fuchsia", "pink", "rose" };
    return names;
}

// Returns a copy made under the lock, so a later setNoneId() cannot change a text the caller
// already holds.
std::string ColorStrip::noneId()
{
    std::lock_guard lock(classLevelMutex());
    return noneIdStorage();
}

void ColorStrip::setNoneId(std::string id)
{
    std::lock_guard lock(classLevelMutex());
    noneIdStorage() = std::move(id);
}

std::string ColorStrip::noneName()
{
    std::lock_guard lock(classLevelMutex());
    return noneNameStorage();
}

void ColorStrip::setNoneName(std::string name)
{
    std::lock_guard lock(classLevelMutex());
    noneNameStorage() = std::move(name);
}

// A standard name is used as it is; for others the result depends on the id alone, so renaming a
// strip from one non-standard name to another does not change it.
std::string ColorStrip::standardizedColorName() const
{
    std::string current = name.value();
    return standardNames().contains(current) ? current : detail::lowercased(id);
}

std::string ColorStrip::tailwindName() const
{
    return detail::tailwindToken(name.value(), standardNames(), detail::DefaultToken::no, detail::SafeForm::tailwindName);
}

// With custom swatches on, the 500 entry stands for the strip and color is ignored; if there is no
// such entry the result is transparent.
Platform::Color ColorStrip::representedColor() const
{
    if (!useCustomSwatches.value())
        return color.value();
    auto custom = customSwatches.value();
    auto five = custom.find(Brightness::fiveHunred);
    return five != custom.end() ? five->second.color : transparent;
}

// Sends the change even if no new swatches were computed, because the colour or brightness that
// led here has changed anyway.
void ColorStrip::regenerateSwatches()
{
    generateSwatches(color.value(), brightness.value());
    sendChanged();
}

// Replaces the computed scale entirely or not at all: the texts are parsed into a separate list
// first, so a script failure, a short answer or an unreadable colour leaves the previous swatches
// in place. Strips with custom swatches skip the script.
void ColorStrip::generateSwatches(const Platform::Color& base, Brightness shade)
{
    if (useCustomSwatches.value())
        return;
    std::vector<std::string> texts;
    try {
        ColorJS engine;
        texts = engine.scale(TNZelvoExtensions::rgbHexString(base), shadeIndex(shade));
    } catch (const ColorJS::Error& error) {
        Platform::printLine(std::string("Colour scale of '") + name.value() + "' not computed: " + error.what());
        return;
    }
    // Surplus colours are ignored, but too few would leave shades without a colour, or make
    // texts[i] below read past the end.
    if (texts.size() < Brightness::allCases.size()) {
        Platform::printLine("Colour scale of '" + name.value() + "' not computed: the script gave " + std::to_string(texts.size())
            + " colours");
        return;
    }
    std::vector<Platform::Color> colors;
    for (std::size_t i = 0; i < Brightness::allCases.size(); ++i) {
        auto parsed = TNZelvoExtensions::colorFromCSSString(texts[i]);
        if (!parsed) {
            Platform::printLine("Colour scale of '" + name.value() + "' not computed: unreadable colour '" + texts[i] + "'");
            return;
        }
        colors.push_back(*parsed);
    }
    // Colours are matched to shades by position, so the script must return them in the order of
    // allCases.
    for (std::size_t i = 0; i < colors.size(); ++i)
        swatches.modify([&](SwatchMap& map) { map.insert_or_assign(Brightness::allCases[i], swatchOf(colors[i])); });
}

// Gives every shade a custom entry once custom swatches are on. Existing entries are kept, gaps
// take the computed colour, and a shade found in neither map becomes red. The work is done on a
// copy and written back in one assignment.
void ColorStrip::syncCustomSwatches()
{
    if (isDecoding_ || !useCustomSwatches.value())
        return;
    auto computed = swatches.value();
    auto custom = customSwatches.value();
    for (auto shade : Brightness::allCases) {
        if (custom.contains(shade))
            continue;
        auto found = computed.find(shade);
        custom.insert_or_assign(shade, swatchOf(found != computed.end() ? found->second.color : red));
    }
    customSwatches = std::move(custom);
}

// Looks in the custom map first, then in the computed one; red shows that neither has the shade.
Platform::Color ColorStrip::customSwatchColor(Brightness shade) const
{
    auto custom = customSwatches.value();
    if (auto found = custom.find(shade); found != custom.end())
        return found->second.color;
    auto computed = swatches.value();
    if (auto found = computed.find(shade); found != computed.end())
        return found->second.color;
    return red;
}

void ColorStrip::setCustomSwatchColor(const Platform::Color& value, Brightness shade)
{
    customSwatches.modify([&](SwatchMap& map) { map.insert_or_assign(shade, swatchOf(value)); });
    // Has to be sent here, since fieldDidChange() does not react to writes to customSwatches.
    sendChanged();
}

// Works from the computed swatches even when custom ones are on; a missing shade starts from
// transparent.
Platform::Color ColorStrip::invertedSwatchColor(Brightness shade) const
{
    auto computed = swatches.value();
    auto found = computed.find(shade);
    return TNZelvoExtensions::invertLuminance(found != computed.end() ? found->second.color : transparent);
}

Platform::Color ColorStrip::CustomSwatchBinding::get() const
{
    // The binding holds the strip weakly and so does not keep it alive. Once the strip is gone,
    // get() gives red and set() does nothing.
    auto owner = strip.lock();
    return owner ? owner->customSwatchColor(shade) : red;
}

void ColorStrip::CustomSwatchBinding::set(const Platform::Color& value) const
{
    if (auto owner = strip.lock())
        owner->setCustomSwatchColor(value, shade);
}

// Tells the fields apart by address. Writes to swatches and customSwatches match no branch, so the
// map writes made while reacting to a change do not start another round.
void ColorStrip::fieldDidChange(const void* field)
{
    if (field == &name) {
        if (!isDecoding_)
            sendChanged();
    } else if (field == &brightness || field == &color) {
        if (!isDecoding_)
            regenerateSwatches();
    } else if (field == &useCustomSwatches) {
        // No decoding check is needed here because syncCustomSwatches() makes its own. This branch
        // sends no change notice.
        syncCustomSwatches();
    }
}

void ColorStrip::sendChanged()
{
    // Inside a constructor no shared_ptr owns the strip yet, so nothing is sent for the initial
    // assignments.
    if (auto self = weak_from_this().lock())
        colorChanged.send(self);
}

Colors Colors::decode(const Platform::Decoder& decoder)
{
    Colors colors;
    auto c = decoder.container();
    for (const auto& key : c.allKeys()) {
        // These are CSS keywords rather than colours with shades, so they get no strip.
        if (key == "inherit" || key == "current" || key == "transparent")
            continue;
        const Platform::JSON* value = c.find(key);
        // A plain text such as "brand": "#ff0000" becomes a strip named after its key, with that
        // text as base colour. Other values are decoded as full strips, and one that fails is left
        // out without stopping the rest.
        if (value->is_string()) {
            colors.colorStrips.push_back(std::make_shared<ColorStrip>(key, value->get<std::string>()));
            continue;
        }
        try {
            auto strip = c.decode<std::shared_ptr<ColorStrip>>(key);
            // The name stored in the strip takes precedence; the key serves only when that name is
            // missing or empty.
            if (strip->name.value().empty())
                strip->name = key;
            colors.colorStrips.push_back(std::move(strip));
        } catch (const Platform::DecodingError&) {
        }
    }
    return colors;
}

void Colors::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // The key is a lowercased, filename-safe form of the name, so "Brand" and "brand" lead to the
    // same key. The exact name survives inside the strip, where decode() looks first.
    for (const auto& strip : colorStrips)
        c.encode(detail::lowercased(TNZelvoExtensions::safeFilename(strip->name.value())), strip);
}

}
