#pragma once

// The made-with badge of a site: its text, link, image, and where and when it shows.

#include "Platform/Forward.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace TNProjectConverter {

enum class TNBadgePosition { topLeft, topRight, bottomLeft, bottomRight };
enum class TNBadgeTransition { none, slide, fade };
enum class TNBadgeDelayType { scroll, time };
enum class TNBadgeColorScheme { automatic, light, dark };

/// Held by std::shared_ptr: copies of the site settings share one badge.
class TNBadge {
public:
    /// The user default that switches the badge on for new projects.
    static constexpr const char* enableOnNewProjectsKey = "TNPreferencesEnableBadgeOnNewProjects";

    class TNBadgeError : public std::runtime_error {
    public:
        enum class Kind { encodingError };
        explicit TNBadgeError(Kind kind)
            : std::runtime_error("The badge's JSON text is no UTF-8 text")
            , kind(kind)
        {
        }
        Kind kind;
    };

    /// A new badge with the defaults; `enabled` is the user default (false when unset), read each time.
    TNBadge();

    bool enabled = false;
    std::optional<std::string> text;
    std::optional<std::string> url;
    std::optional<bool> openInNewWindow;
    std::optional<std::string> imageIdentifier;
    std::optional<std::string> imageAlt;
    std::optional<bool> useDefaultImage;
    bool hiddenOnMobile = false;
    bool hiddenOnTablet = false;
    bool hiddenOnDesktop = false;
    TNBadgePosition position = TNBadgePosition::bottomLeft;
    TNBadgeTransition transition = TNBadgeTransition::slide;
    TNBadgeDelayType delayType = TNBadgeDelayType::time;
    std::optional<std::int64_t> delayMillis;
    std::optional<std::int64_t> delayDistance;
    TNBadgeColorScheme colorScheme = TNBadgeColorScheme::automatic;

    bool shouldUseDefaultImage() const { return useDefaultImage.value_or(true); }

    /// Compact JSON, keys in the badge's order, absent fields left out. Throws TNBadgeError.
    std::string json() const;
    /// Throws TNBadgeError for text that is no UTF-8, and the JSON decoder's DecodingError unchanged.
    static std::shared_ptr<TNBadge> fromJson(std::string_view text);

    static TNBadge decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

}

template <>
struct Platform::Coding<std::shared_ptr<TNProjectConverter::TNBadge>> {
    static std::shared_ptr<TNProjectConverter::TNBadge> decode(const Platform::Decoder&);
    static void encode(Platform::Encoder&, const std::shared_ptr<TNProjectConverter::TNBadge>&);
};
