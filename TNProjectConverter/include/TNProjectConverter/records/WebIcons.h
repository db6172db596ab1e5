#pragma once

// A site's seven icons (three home-screen icons, the pinned-tab icon, three favicons), and the archived icon
// package the older application kept them in.

#include "TNProjectConverter/archives/CoderHelpers.h"

#include "Platform/Forward.h"
#include "Platform/KeyedUnarchiver.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TNProjectConverter {

namespace TNZProject {
class Resource;
}

/// Coded as its raw value; also the slot of `WebIcons`.
enum class WebIconType : std::int64_t {
    iOSLarge = 0,
    iOSMedium = 1,
    iOSSmall = 2,
    pinnedTab = 3,
    faviconLarge = 4,
    faviconMedium = 5,
    faviconSmall = 6,
};
inline constexpr std::array<WebIconType, 7> allWebIconTypes {
    WebIconType::iOSLarge, WebIconType::iOSMedium, WebIconType::iOSSmall, WebIconType::pinnedTab,
    WebIconType::faviconLarge, WebIconType::faviconMedium, WebIconType::faviconSmall,
};
/// 0 to 6 only.
std::optional<WebIconType> webIconType(std::int64_t rawValue);
/// The icon's name in an archived icon package ("large", "pinned_tab_icon", "favicon_small", ...).
std::string_view packageName(WebIconType);

struct WebIcon {
    WebIcon() = default;
    /// The default icon of a slot: autoGenerate false, nothing else.
    explicit WebIcon(WebIconType type)
        : type(type)
    {
    }

    WebIconType type = WebIconType::iOSLarge;
    bool autoGenerate = false;
    std::optional<std::string> resourceIdentifier;
    std::optional<std::string> colorString;
    /// The archived image, undecoded; not encoded.
    std::optional<ArchivedImage> image;
    /// Set by the conversion; not encoded.
    std::shared_ptr<TNZProject::Resource> resource;

    /// "type", "autoGenerate", then "resourceIdentifier" and "colorString" when present.
    void encode(Platform::Encoder&) const;
};

/// Each slot starts with its default icon: its own type, autoGenerate false, nothing else.
struct WebIcons {
    WebIcon large { WebIconType::iOSLarge };
    WebIcon medium { WebIconType::iOSMedium };
    WebIcon small { WebIconType::iOSSmall };
    WebIcon pinnedTab { WebIconType::pinnedTab };
    WebIcon faviconLarge { WebIconType::faviconLarge };
    WebIcon faviconMedium { WebIconType::faviconMedium };
    WebIcon faviconSmall { WebIconType::faviconSmall };

    WebIcon& operator[](WebIconType);
    const WebIcon& operator[](WebIconType) const;

    /// The seven slots in order: "large", "medium", "small", "pinnedTab", "faviconLarge", "faviconMedium",
    /// "faviconSmall".
    void encode(Platform::Encoder&) const;
};

/// The archived icon package ("WebIconPackage"): icon name to attributes ("image", "resource", "userInfo"
/// with "color"). Made only by unarchiving; encoding writes nothing.
class WebIconPackage : public Platform::KeyedCodable {
public:
    static constexpr const char* archivedName = "WebIconPackage";

    const std::map<std::string, Platform::AnyValue::Dictionary>& dict() const { return dict_; }
    /// The default icon set with each entry of a known name put into its slot. Never fails.
    WebIcons webIcons() const;

    /// Reads "dictionary" admitting only dictionaries, images and strings; any other shape leaves it empty.
    void decode(Platform::KeyedDecoder&) override;
    std::vector<std::string> archivedClassNames() const override { return { archivedName, "NSObject" }; }

private:
    std::map<std::string, Platform::AnyValue::Dictionary> dict_;
};

}

template <>
struct Platform::Coding<TNProjectConverter::WebIconType> {
    static void encode(Platform::Encoder&, TNProjectConverter::WebIconType);
};
