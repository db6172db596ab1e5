// The hashes of the cache key: content hashes of context values, the raw hash of what a property reads,
// and the schema fingerprint of its definition.

#include "TNElement/PropertyComputeCache.h"

#include "compute/SipHasher.h"

#include <Platform/CanonicalText.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/PageContextData.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <bit>
#include <random>
#include <sys/random.h>

namespace TNElement::PropertyCompute {

using detail::SipHasher;
using TNZelvoIL::ContextValue;

namespace detail {

// The key is drawn in the initializer of a local static, which C++ runs once even when several
// threads arrive together. All hashers thus share one key, and hashes can be compared within the
// process but not with those of another run.
const SipKey& processSipKey()
{
    static const SipKey key = [] {
        SipKey drawn;
        std::uint64_t words[2] {};
        auto* bytes = reinterpret_cast<unsigned char*>(words);
        std::size_t filled = 0;
        // getrandom may deliver fewer bytes than asked for, so the loop goes on after the part
        // already filled. An error or a zero result ends it and leaves the rest to the fallback.
        while (filled < sizeof(words)) {
            ssize_t got = getrandom(bytes + filled, sizeof(words) - filled, 0);
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        if (filled < sizeof(words)) {
            // No kernel source: any per-process variation serves, since no hash leaves the process.
            std::random_device device;
            // Each draw gives 32 bits, so two make up a word. Both words are replaced, even if the
            // kernel had filled one of them.
            words[0] = (std::uint64_t(device()) << 32) ^ device();
            words[1] = (std::uint64_t(device()) << 32) ^ device();
        }
        drawn.k0 = words[0];
        drawn.k1 = words[1];
        return drawn;
    }();
    return key;
}

// The length goes first so that neighbouring texts cannot run together: "ab" then "c" feeds 2, ab,
// 1, c, while "a" then "bc" feeds 1, a, 2, bc.
void SipHasher::text(std::string_view value)
{
    bool ascii = true;
    for (unsigned char c : value) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII text is already in normal form, so the costly normalization is skipped without
    // changing the hash.
    if (ascii) {
        u64(value.size());
        bytes(value.data(), value.size());
        return;
    }
    std::string normalized = Platform::nfcNormalized(value);
    // The length is that of the normalized text. An é stored as one code point has 2 bytes and as
    // e plus accent 3; with the original length the two would hash differently.
    u64(normalized.size());
    bytes(normalized.data(), normalized.size());
}

}

namespace {

void feedFloat(SipHasher& hasher, float value)
{
    // 0.0 and -0.0 compare equal but differ in the sign bit, so both are fed as zero bits. Other
    // values are fed bit for bit.
    std::uint32_t bits = value == 0 ? 0 : std::bit_cast<std::uint32_t>(value);
    hasher.bytes(&bits, 4);
}

void feedDouble(SipHasher& hasher, double value)
{
    hasher.u64(value == 0 ? 0 : std::bit_cast<std::uint64_t>(value));
}

// The leading byte tells an absent value from a default one: no value feeds 0, a present false
// feeds 1 and then 0.
template <typename T>
void feedOptional(SipHasher& hasher, const std::optional<T>& value, void (*feed)(SipHasher&, const T&))
{
    hasher.byte(value ? 1 : 0);
    if (value)
        feed(hasher, *value);
}

void feedColor(SipHasher& hasher, const Platform::Color& color)
{
    feedDouble(hasher, color.red);
    feedDouble(hasher, color.green);
    feedDouble(hasher, color.blue);
    feedDouble(hasher, color.alpha);
}

void feedText(SipHasher& hasher, const std::string& text) { hasher.text(text); }
void feedBool(SipHasher& hasher, const bool& value) { hasher.boolean(value); }
// feedFloat takes its argument by value; this gives it the signature that feedOptional's function
// pointer demands.
void feedFloatRef(SipHasher& hasher, const float& value) { feedFloat(hasher, value); }

// Declared ahead because entryHash and feedContent call each other for nested values.
void feedContent(SipHasher& hasher, const ContextValue& value);

// Each entry gets a hasher of its own, so the results can be combined by XOR in any order. Key and
// value are hashed together; otherwise {a: 1, b: 2} and {a: 2, b: 1} would combine to the same
// number.
std::uint64_t entryHash(std::string_view key, const ContextValue& value)
{
    SipHasher entry;
    entry.text(key);
    feedContent(entry, value);
    return entry.finish();
}

// Feeds a tag byte for the kind and then the content, descending into arrays, dictionaries and
// responsive values. The tag keeps equal-looking values of different kinds apart, such as the
// integer 1 and the Boolean true, so a new kind needs a number not used here. Each case reads the
// payload type that belongs to its kind and dereferences it unchecked.
void feedContent(SipHasher& hasher, const ContextValue& value)
{
    using Kind = ContextValue::Kind;
    switch (value.kind()) {
    case Kind::bool_:
        hasher.byte(1);
        hasher.boolean(*value.payload<bool>());
        return;
    case Kind::integer:
        hasher.byte(2);
        hasher.i64(*value.payload<std::int64_t>());
        return;
    case Kind::float_:
        hasher.byte(3);
        feedFloat(hasher, *value.payload<float>());
        return;
    case Kind::double_:
        hasher.byte(4);
        feedDouble(hasher, *value.payload<double>());
        return;
    case Kind::string:
        hasher.byte(5);
        hasher.text(*value.payload<std::string>());
        return;
    case Kind::date:
        hasher.byte(6);
        feedDouble(hasher, value.payload<Platform::Date>()->timeIntervalSinceReferenceDate);
        return;
    case Kind::color:
        hasher.byte(7);
        feedColor(hasher, *value.payload<Platform::Color>());
        return;
    case Kind::link: {
        // The whole link: its destination, window flag and attributes.
        const auto& link = *value.payload<TNZelvoExtensions::TNLinkInfo>();
        hasher.byte(8);
        hasher.text(describe(link.linkType));
        hasher.boolean(link.opensNewWindow);
        // The count marks where the attributes end. They are fed one after the other, so unlike in
        // a dictionary value their order takes part in the hash.
        hasher.u64(link.attributes.size());
        for (const auto& [key, attribute] : link.attributes) {
            hasher.text(key);
            hasher.text(attribute);
        }
        return;
    }
    case Kind::themeColor: {
        const auto& color = *value.payload<TNZelvoExtensions::TNThemeColorValue>();
        hasher.byte(9);
        hasher.text(color.colorStripId);
        hasher.i64(color.shade.rawValue());
        hasher.optionalText(color.darkColorStripId);
        // The presence byte is written by hand because the shade is fed through its raw value.
        hasher.byte(color.darkShade ? 1 : 0);
        if (color.darkShade)
            hasher.i64(color.darkShade->rawValue());
        return;
    }
    case Kind::themeSpacing: {
        const auto& s = *value.payload<TNZelvoExtensions::TNThemeSpacingValue>();
        hasher.byte(10);
        hasher.boolean(s.useCustomSpacing);
        // The order of the list is part of the hash: every id feeds its presence byte, so the same
        // id at the top and at the bottom gives different hashes.
        for (const auto* id : { &s.singleId, &s.topSpacingId, &s.bottomSpacingId, &s.leftSpacingId, &s.rightSpacingId })
            hasher.optionalText(*id);
        for (const auto* flag : { &s.singleSpacingNegated, &s.topSpacingNegated, &s.leftSpacingNegated })
            feedOptional(hasher, *flag, feedBool);
        hasher.optionalText(s.custom);
        for (const auto* size : { &s.top, &s.bottom, &s.left, &s.right })
            feedOptional(hasher, *size, feedFloatRef);
        feedOptional(hasher, s.linkVertical, feedBool);
        feedOptional(hasher, s.linkHorizontal, feedBool);
        return;
    }
    case Kind::themeShadow: {
        const auto& shadow = *value.payload<TNZelvoExtensions::TNThemeShadowValue>();
        hasher.byte(11);
        hasher.optionalText(shadow.themeShadowName);
        hasher.u64(shadow.shadows.size());
        // Layers are fed in order after their count, so swapping two of them changes the hash. The
        // fields are read through the pointer; it is the content that counts, not the address.
        for (const auto& layer : shadow.shadows) {
            hasher.boolean(layer->inner);
            feedDouble(hasher, layer->x);
            feedDouble(hasher, layer->y);
            feedDouble(hasher, layer->radius);
            hasher.optionalText(layer->colorId);
            feedColor(hasher, layer->color);
        }
        return;
    }
    case Kind::themeBorderWidth: {
        const auto& w = *value.payload<TNZelvoExtensions::TNThemeBorderWidthValue>();
        hasher.byte(12);
        hasher.boolean(w.useCustomBorderWidth);
        for (const auto* id : { &w.topBorderWidthId, &w.rightBorderWidthId, &w.bottomBorderWidthId, &w.leftBorderWidthId })
            hasher.optionalText(*id);
        for (const auto* size : { &w.top, &w.right, &w.bottom, &w.left })
            feedOptional(hasher, *size, feedFloatRef);
        return;
    }
    case Kind::themeBorderRadius: {
        const auto& r = *value.payload<TNZelvoExtensions::TNThemeBorderRadiusValue>();
        hasher.byte(13);
        hasher.boolean(r.useCustomBorderRadius);
        for (const auto* id : { &r.topLeftBorderRadiusId, &r.topRightBorderRadiusId, &r.bottomLeftBorderRadiusId, &r.bottomRightBorderRadiusId })
            hasher.optionalText(*id);
        for (const auto* size : { &r.topLeft, &r.topRight, &r.bottomLeft, &r.bottomRight })
            feedOptional(hasher, *size, feedFloatRef);
        return;
    }
    case Kind::array: {
        const auto& items = *value.payload<ContextValue::Array>();
        hasher.byte(14);
        // Without the count, nested arrays would blur: [[1], 2] and [[1, 2]] hold the same numbers
        // and differ only in where the inner array ends.
        hasher.u64(items.size());
        for (const auto& item : items)
            feedContent(hasher, item);
        return;
    }
    case Kind::dict: {
        // XOR makes the result independent of the iteration order. An entry occurring twice would
        // cancel itself out, but the keys of a dictionary are unique. An empty dictionary gives 0.
        std::uint64_t combined = 0;
        for (const auto& [key, entry] : *value.payload<ContextValue::Dictionary>())
            combined ^= entryHash(key, entry);
        hasher.byte(15);
        hasher.u64(combined);
        return;
    }
    case Kind::slateText: {
        hasher.byte(16);
        // Only the hash the value carries is fed, not its content; a value without one counts as
        // the empty text.
        const std::string* hash = value.slateHash();
        hasher.text(hash ? *hash : std::string());
        return;
    }
    case Kind::responsive: {
        std::uint64_t combined = 0;
        for (const auto& [breakpoint, entry] : value.payload<TNZelvoIL::ResponsiveContextValue>()->responsiveValues)
            combined ^= entryHash(breakpoint, entry);
        // The same scheme as for a dictionary, but with another tag, so a dictionary with the same
        // entries hashes differently.
        hasher.byte(17);
        hasher.u64(combined);
        return;
    }
    }
}

// Used both to fill the hashes stored in a context and to compute one where none is stored. Both
// uses have to go through this function, or the same value would hash differently depending on
// whether its level had been filled.
std::uint64_t contentHash(const ContextValue& value)
{
    SipHasher hasher;
    feedContent(hasher, value);
    return hasher.finish();
}

// A value's type takes part: the Boolean true and the text "true" compute differently.
void feedElementValue(SipHasher& hasher, const TNZelvoIL::TNElementValue& value)
{
    // A missing value has a mark of its own, so it differs from an empty text.
    if (!value.value) {
        hasher.byte(0);
    } else if (value.isBool()) {
        hasher.byte(1);
        hasher.boolean(value.boolValue());
    } else if (value.isInt()) {
        hasher.byte(2);
        hasher.i64(value.intValue());
    } else if (value.isFloat()) {
        hasher.byte(3);
        feedFloat(hasher, value.floatValue());
    } else if (value.isDouble()) {
        hasher.byte(4);
        feedDouble(hasher, value.doubleValue());
    } else if (value.isString()) {
        hasher.byte(5);
        hasher.text(value.stringValue());
    } else {
        // Any other type is fed as its text under a separate tag, so it does not coincide with a
        // real string of the same content.
        hasher.byte(6);
        hasher.text(value.stringValue());
    }
}

// Every value stored under the name along the chain, nearest first, each as its 64-bit content hash
// (the level's stored one where it has one), then an end mark.
void feedValues(SipHasher& hasher, const std::string& name, const TNZelvoIL::Context& context)
{
    context.visitValueChain(name, [&hasher](const ContextValue& value, const std::uint64_t* storedHash) {
        // The 1 before each value and the 0 at the end show where one name's chain stops, so
        // values cannot pass from one name to the next unnoticed.
        hasher.byte(1);
        hasher.u64(storedHash ? *storedHash : contentHash(value));
    });
    hasher.byte(0);
}

// Dark mode counts as allowed unless the project holds a Boolean false: missing page data, a
// missing entry and a null from as<bool>() all give true.
bool allowsDarkMode(const TNZelvoIL::Context& context)
{
    if (!context.renderState.pageContextData)
        return true;
    const auto& project = context.renderState.pageContextData->project;
    auto found = project.find("allowDarkMode");
    if (found == project.end())
        return true;
    const bool* allowed = found->second.as<bool>();
    return allowed ? *allowed : true;
}

}

// Lists the names whose stored values enter the raw hash, each with its own format if it has one.
// A name missing here would let a changed value go unnoticed by that hash. The memo's recipe walks
// the same list, so both follow a change made here.
std::vector<NamedRead> readNames(const Property& property)
{
    using Kind = Property::Kind;
    std::vector<NamedRead> names;
    // A payload that is not set adds no name. The format is left empty because the property's own
    // format is hashed separately.
    auto payloadName = [&](const auto& payload) {
        if (payload)
            names.emplace_back(payload->propertyName, std::nullopt);
    };
    switch (property.kind) {
    case Kind::select: payloadName(property.select); break;
    case Kind::segmented: payloadName(property.segmented); break;
    case Kind::slider: payloadName(property.slider); break;
    case Kind::multi: payloadName(property.multi); break;
    case Kind::themeColor: payloadName(property.themeColor); break;
    case Kind::themeFont: payloadName(property.themeFont); break;
    case Kind::themeTextStyle: payloadName(property.themeTextStyle); break;
    case Kind::themeTypography: payloadName(property.themeTypography); break;
    case Kind::themeSpacing: payloadName(property.themeSpacing); break;
    case Kind::themeShadow: payloadName(property.themeShadow); break;
    case Kind::themeBorderWidth: payloadName(property.themeBorderWidth); break;
    case Kind::themeBorderRadius: payloadName(property.themeBorderRadius); break;
    case Kind::inputs:
        if (property.inputs) {
            for (const auto& input : property.inputs->inputs)
                names.emplace_back(input.propertyName, input.format);
        }
        break;
    case Kind::numbers:
        if (property.numbers) {
            for (const auto& number : property.numbers->numbers)
                names.emplace_back(number.propertyName, number.format);
        }
        break;
    case Kind::buttons:
        if (!property.buttons)
            break;
        // Mirrors computeButtonsValues: outside responsive mode it reads only the property's own
        // name, otherwise the name of each button.
        if (!property.responsive) {
            if (property.propertyName)
                names.emplace_back(*property.propertyName, std::nullopt);
        } else {
            for (const auto& button : property.buttons->buttons)
                names.emplace_back(button.propertyName, std::nullopt);
        }
        break;
    // Kinds without a case read no names, so their raw hash covers only kind, format and the
    // responsive flag.
    default:
        break;
    }
    return names;
}

// Tag 0 is not used by feedContent, so an absent value cannot be mistaken for a present one.
std::uint64_t contextValueHash(const std::optional<ContextValue>& value)
{
    SipHasher hasher;
    if (!value)
        hasher.byte(0);
    else
        feedContent(hasher, *value);
    return hasher.finish();
}

std::uint64_t hashValues(const std::map<std::string, ContextValue>& values)
{
    // The same XOR of entries as for a dictionary value, but without tag or final hashing: an
    // empty map gives 0 and a single entry gives just its own hash.
    std::uint64_t combined = 0;
    for (const auto& [name, value] : values)
        combined ^= entryHash(name, value);
    return combined;
}

// Stores the hashes that feedValues later takes instead of hashing each value again.
void fillValueHashes(TNZelvoIL::Context& context)
{
    context.storeValueHashes([](const ContextValue& value) { return contentHash(value); });
}

// Hashes a property's description together with the values stored under its names. The whole chain
// is fed, so a change to a parent's value counts even when a nearer level hides it. The memo's
// recipe repeats the kind, format, flag and names without the values; anything of the property
// added here must go in there too, or two properties could share a remembered hash.
std::uint64_t fingerprint(std::string_view kind, const std::optional<std::string>& format, bool responsive, const std::vector<NamedRead>& names,
    const TNZelvoIL::Context& context)
{
    SipHasher hasher;
    hasher.text(kind);
    hasher.optionalText(format);
    hasher.boolean(responsive);
    for (const auto& [name, nameFormat] : names) {
        hasher.text(name);
        hasher.optionalText(nameFormat);
        feedValues(hasher, name, context);
    }
    return hasher.finish();
}

// Adds what depends on the page and not on the property: dark mode and the theme's token names.
// These stay out of schemaFingerprint because that one is kept with the property and reused across
// contexts. Without page data the theme part is 0.
std::uint64_t schemaCacheHash(std::uint64_t schemaFingerprint, const TNZelvoIL::Context& context)
{
    SipHasher hasher;
    hasher.u64(schemaFingerprint);
    hasher.boolean(allowsDarkMode(context));
    hasher.u64(context.renderState.pageContextData ? context.renderState.pageContextData->theme.tokenNameHash : 0);
    return hasher.finish();
}

// Does the full hashing each time. The overload with a stamp remembers the result and comes here
// only when it has no matching entry.
std::uint64_t rawValueHash(const Property& property, const TNZelvoIL::Context& context)
{
    return fingerprint(kindText(property.kind), property.format, property.responsive, readNames(property), context);
}

// Covers the definition alone, without any context value. Names of single-name payloads such as
// select are not fed here; they enter the raw hash through readNames.
std::uint64_t schemaFingerprint(const Property& property)
{
    return property.schemaFingerprintCache.getOrCreate([&] {
        SipHasher hasher;
        hasher.text(kindText(property.kind));
        hasher.optionalText(property.format);
        hasher.boolean(property.responsive);
        hasher.optionalText(property.propertyName);
        // Each payload section starts with its own number and is left out when the payload is not
        // set, so the number shows which section the following bytes belong to.
        if (property.slider) {
            hasher.byte(1);
            feedElementValue(hasher, property.slider->round);
        }
        if (property.numbers) {
            hasher.byte(2);
            hasher.text(property.numbers->units);
            for (const auto& number : property.numbers->numbers) {
                hasher.text(number.propertyName);
                // The rounding flag changes the computed text while the stored value stays the
                // same, so it has to be part of the definition's hash.
                hasher.boolean(number.round);
                hasher.optionalText(number.format);
            }
        }
        if (property.inputs) {
            hasher.byte(3);
            for (const auto& input : property.inputs->inputs) {
                hasher.text(input.propertyName);
                hasher.optionalText(input.format);
            }
        }
        if (property.buttons) {
            hasher.byte(4);
            hasher.boolean(property.buttons->radio);
            for (const auto& button : property.buttons->buttons) {
                hasher.text(button.propertyName);
                feedElementValue(hasher, button.falseValue);
                feedElementValue(hasher, button.trueValue);
                // Tells a button with its own value from one that falls back to trueValue. If the
                // two are equal the results match but the fingerprints differ, which costs no more
                // than a second computation.
                hasher.byte(button.value ? 1 : 0);
                if (button.value)
                    feedElementValue(hasher, *button.value);
            }
        }
        if (property.themeSpacing) {
            hasher.byte(5);
            hasher.text(property.themeSpacing->mode);
            hasher.boolean(property.themeSpacing->allowNegative);
        }
        if (property.themeShadow) {
            hasher.byte(6);
            hasher.text(rawValue(property.themeShadow->mode));
        }
        return hasher.finish();
    });
}

}
