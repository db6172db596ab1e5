/*
 * Holds the site's icons in one named slot per type and carries them from an archived package to
 * encoded output. WebIconPackage::decode takes the archived dictionary in, webIcons() sorts its
 * entries into the slots of a WebIcons value, and the encode methods write those slots out. The
 * numeric value of WebIconType ties it all together: it indexes both name tables and is what gets
 * written as an icon's type.
 */
#include "TNProjectConverter/records/WebIcons.h"

#include "Platform/JSONCoding.h"

#include <algorithm>

namespace TNProjectConverter {

namespace {

// Names used inside the archived package, in the order of WebIconType's values. "pinned_tab_icon"
// sits at index 3, so it stands for raw value 3. Reordering this table would put icons in the
// wrong slots.
constexpr std::array<std::string_view, 7> packageNames {
    "large", "medium", "small", "pinned_tab_icon", "favicon_large", "favicon_medium", "favicon_small",
};
// Keys for the encoded output, in the same order as packageNames but spelled differently for the
// last four.
constexpr std::array<std::string_view, 7> slotKeys {
    "large", "medium", "small", "pinnedTab", "faviconLarge", "faviconMedium", "faviconSmall",
};

std::size_t slot(WebIconType type) { return static_cast<std::size_t>(type); }

}

std::optional<WebIconType> webIconType(std::int64_t rawValue)
{
    // The upper bound matches the seven entries of the tables above and must move with them.
    if (rawValue < 0 || rawValue > 6)
        return std::nullopt;
    return static_cast<WebIconType>(rawValue);
}

std::string_view packageName(WebIconType type) { return packageNames[slot(type)]; }

// The image itself is not written; the output refers to it through resourceIdentifier, which is
// left out when unset.
void WebIcon::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("type", type);
    c.encode("autoGenerate", autoGenerate);
    c.encodeIfPresent("resourceIdentifier", resourceIdentifier);
    c.encodeIfPresent("colorString", colorString);
}

WebIcon& WebIcons::operator[](WebIconType type)
{
    // Goes through the const overload so that the switch exists once. Casting const away is valid
    // because this overload runs only on a non-const object.
    return const_cast<WebIcon&>(static_cast<const WebIcons&>(*this)[type]);
}

const WebIcon& WebIcons::operator[](WebIconType type) const
{
    switch (type) {
    case WebIconType::iOSLarge: return large;
    case WebIconType::iOSMedium: return medium;
    case WebIconType::iOSSmall: return small;
    case WebIconType::pinnedTab: return pinnedTab;
    case WebIconType::faviconLarge: return faviconLarge;
    case WebIconType::faviconMedium: return faviconMedium;
    case WebIconType::faviconSmall: return faviconSmall;
    }
    // Reached only by a value outside the enum's cases, for which a reference must still be
    // returned.
    return large;
}

void WebIcons::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    for (WebIconType type : allWebIconTypes)
        c.encode(slotKeys[slot(type)], (*this)[type]);
}

void WebIconPackage::decode(Platform::KeyedDecoder& coder)
{
    static const std::vector<std::string> admitted { "NSMutableDictionary", "NSImage", "NSString", "NSDictionary" };
    // A class outside these fails the package (the caller keeps the default icons); a dictionary of another
    // shape leaves it empty.
    auto value = coder.decodeObject("dictionary", admitted);
    const auto* entries = value ? value->as<Platform::AnyValue::Dictionary>() : nullptr;
    if (!entries)
        return;
    std::map<std::string, Platform::AnyValue::Dictionary> dict;
    for (const auto& [name, attributes] : *entries) {
        // The entries are gathered in a local map first, so one entry that is not a dictionary
        // drops them all and dict_ is left untouched rather than half filled.
        const auto* attributeDictionary = attributes.as<Platform::AnyValue::Dictionary>();
        if (!attributeDictionary)
            return;
        dict.emplace(name, *attributeDictionary);
    }
    dict_ = std::move(dict);
}

WebIcons WebIconPackage::webIcons() const
{
    WebIcons icons;
    for (const auto& entry : dict_) {
        const std::string& name = entry.first;
        const Platform::AnyValue::Dictionary& attributes = entry.second;
        auto type = std::find(packageNames.begin(), packageNames.end(), name);
        // Entries under unknown names are skipped, and slots without an entry keep their default
        // icon.
        if (type == packageNames.end())
            continue;
        WebIcon icon;
        // The distance from the start of the table is the type's value: "favicon_large" is at
        // index 4 and becomes WebIconType::faviconLarge.
        icon.type = static_cast<WebIconType>(type - packageNames.begin());
        auto attribute = [&attributes = attributes](std::string_view key) -> const Platform::AnyValue* {
            auto found = attributes.find(std::string(key));
            return found == attributes.end() ? nullptr : &found->second;
        };
        const auto* userInfo = attribute("userInfo") ? attribute("userInfo")->as<Platform::AnyValue::Dictionary>() : nullptr;
        if (const auto* image = attribute("image"))
            icon.image = ArchivedCast<ArchivedImage>::cast(*image);
        if (userInfo) {
            if (auto color = userInfo->find("color"); color != userInfo->end()) {
                // A colour or resource of another type than text is ignored, leaving that member
                // unset while the rest of the icon is kept.
                if (const auto* text = color->second.as<std::string>())
                    icon.colorString = *text;
            }
        }
        if (const auto* resource = attribute("resource")) {
            if (const auto* text = resource->as<std::string>())
                icon.resourceIdentifier = *text;
        }
        // std::move is only a cast, so icon.type can still be read to pick the slot before the
        // assignment takes the contents.
        icons[icon.type] = std::move(icon);
    }
    return icons;
}

}

void Platform::Coding<TNProjectConverter::WebIconType>::encode(Platform::Encoder& encoder, TNProjectConverter::WebIconType type)
{
    // Writes the enum as its integer, which is what the "type" member of an encoded icon holds.
    encoder.encode(static_cast<std::int64_t>(type));
}
