/*
 * Holds a badge's default values and its JSON form. The tables at the top pair each enum case with
 * a string, and the coding specializations pass those tables to the platform's string-enum coder,
 * which the container calls in decode and encode rely on. The text entry points, json and
 * fromJson, wrap that pair with the platform's JSON coders. The shared-pointer coding at the end
 * forwards to the same two methods, so a badge has one format however it is held.
 */
#include "TNProjectConverter/project/TNBadge.h"

#include "Platform/JSONCoding.h"
#include "Platform/UserDefaults.h"

#ifndef TN_BADGE_DEFAULT_URL
#define TN_BADGE_DEFAULT_URL "https://www.tavrin.com"
#endif

namespace TNProjectConverter {

namespace {

// These strings are the stored spelling of the enum cases, so changing one changes the JSON format
// and not just a label.
inline constexpr std::pair<TNBadgePosition, std::string_view> positionNames[] {
    { TNBadgePosition::topLeft, "topLeft" }, { TNBadgePosition::topRight, "topRight" },
    { TNBadgePosition::bottomLeft, "bottomLeft" }, { TNBadgePosition::bottomRight, "bottomRight" }
};
inline constexpr std::pair<TNBadgeTransition, std::string_view> transitionNames[] {
    { TNBadgeTransition::none, "none" }, { TNBadgeTransition::slide, "slide" }, { TNBadgeTransition::fade, "fade" }
};
inline constexpr std::pair<TNBadgeDelayType, std::string_view> delayTypeNames[] {
    { TNBadgeDelayType::scroll, "scroll" }, { TNBadgeDelayType::time, "time" }
};
// Here the spelling differs from the enumerator: automatic is stored as "auto".
inline constexpr std::pair<TNBadgeColorScheme, std::string_view> colorSchemeNames[] {
    { TNBadgeColorScheme::automatic, "auto" }, { TNBadgeColorScheme::light, "light" }, { TNBadgeColorScheme::dark, "dark" }
};

// Judges text by lead and continuation bytes alone; empty text passes.
bool isUTF8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length: 0x41 gives 1, 0xC3 gives 2 (0xC3 >>
        // 5 is 0x6), 0xE2 gives 3, 0xF0 gives 4. A continuation byte in lead position, such as
        // 0x80, matches no pattern and gives 0.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length test keeps the inner loop inside the text: E2 82 at the very end needs 3
        // bytes, has 2, and is refused.
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

}

}

// The specializations sit outside TNProjectConverter because they belong to a Platform template,
// and come before decode and encode because those use them.
template <>
struct Platform::Coding<TNProjectConverter::TNBadgePosition> : Platform::StringEnumCoding<TNProjectConverter::TNBadgePosition, TNProjectConverter::positionNames> { };
template <>
struct Platform::Coding<TNProjectConverter::TNBadgeTransition> : Platform::StringEnumCoding<TNProjectConverter::TNBadgeTransition, TNProjectConverter::transitionNames> { };
template <>
struct Platform::Coding<TNProjectConverter::TNBadgeDelayType> : Platform::StringEnumCoding<TNProjectConverter::TNBadgeDelayType, TNProjectConverter::delayTypeNames> { };
template <>
struct Platform::Coding<TNProjectConverter::TNBadgeColorScheme> : Platform::StringEnumCoding<TNProjectConverter::TNBadgeColorScheme, TNProjectConverter::colorSchemeNames> { };

namespace TNProjectConverter {

// The enabled flag comes from the user defaults at the moment of construction, so two new badges
// can differ if the setting changes in between.
TNBadge::TNBadge()
    : enabled(Platform::UserDefaults::standard()->boolForKey(enableOnNewProjectsKey))
    , text("Made in Tavrin")
    , url(TN_BADGE_DEFAULT_URL)
    , openInNewWindow(true)
    , imageAlt("Tavrin Icon")
    , useDefaultImage(true)
{
}

TNBadge TNBadge::decode(const Platform::Decoder& decoder)
{
    // Starts from the constructor's defaults, but the assignments below replace them: a missing
    // "text" key does not bring back the default text.
    TNBadge badge;
    auto c = decoder.container();
    badge.enabled = c.decode<bool>("enabled");
    badge.text = c.decodeIfPresent<std::string>("text");
    badge.url = c.decodeIfPresent<std::string>("url");
    badge.imageIdentifier = c.decodeIfPresent<std::string>("imageIdentifier");
    badge.imageAlt = c.decodeIfPresent<std::string>("imageAlt");
    badge.position = c.decode<TNBadgePosition>("position");
    badge.transition = c.decode<TNBadgeTransition>("transition");
    badge.delayType = c.decode<TNBadgeDelayType>("delayType");
    badge.delayMillis = c.decodeIfPresent<std::int64_t>("delayMillis");
    badge.delayDistance = c.decodeIfPresent<std::int64_t>("delayDistance");
    badge.useDefaultImage = c.decodeIfPresent<bool>("useDefaultImage");
    badge.colorScheme = c.decode<TNBadgeColorScheme>("colorScheme");
    badge.openInNewWindow = c.decodeIfPresent<bool>("openInNewWindow");
    // Keys the form does not hold: a badge read from JSON shows on every screen size.
    badge.hiddenOnMobile = badge.hiddenOnTablet = badge.hiddenOnDesktop = false;
    return badge;
}

void TNBadge::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("enabled", enabled);
    c.encodeIfPresent("text", text);
    c.encodeIfPresent("url", url);
    c.encodeIfPresent("imageIdentifier", imageIdentifier);
    c.encodeIfPresent("imageAlt", imageAlt);
    c.encode("position", position);
    c.encode("transition", transition);
    c.encode("delayType", delayType);
    c.encodeIfPresent("delayMillis", delayMillis);
    c.encodeIfPresent("delayDistance", delayDistance);
    c.encodeIfPresent("useDefaultImage", useDefaultImage);
    c.encode("colorScheme", colorScheme);
    c.encodeIfPresent("openInNewWindow", openInNewWindow);
}

// Only the platform's encoding error is translated to TNBadgeError; other exceptions pass through
// unchanged.
std::string TNBadge::json() const
{
    try {
        return Platform::JSONEncoder {}.encodeToString(*this);
    } catch (const Platform::EncodingError&) {
        throw TNBadgeError(TNBadgeError::Kind::encodingError);
    }
}

// Callers can meet two kinds of failure: malformed UTF-8 raises TNBadgeError before parsing
// starts, while errors from the JSON decoder itself leave untranslated.
std::shared_ptr<TNBadge> TNBadge::fromJson(std::string_view text)
{
    if (!isUTF8(text))
        throw TNBadgeError(TNBadgeError::Kind::encodingError);
    return std::make_shared<TNBadge>(Platform::JSONDecoder {}.decode<TNBadge>(text));
}

}

std::shared_ptr<TNProjectConverter::TNBadge> Platform::Coding<std::shared_ptr<TNProjectConverter::TNBadge>>::decode(const Platform::Decoder& decoder)
{
    return std::make_shared<TNProjectConverter::TNBadge>(TNProjectConverter::TNBadge::decode(decoder));
}

// The pointer is dereferenced directly, so it must hold a badge.
void Platform::Coding<std::shared_ptr<TNProjectConverter::TNBadge>>::encode(Platform::Encoder& encoder, const std::shared_ptr<TNProjectConverter::TNBadge>& badge)
{
    badge->encode(encoder);
}
