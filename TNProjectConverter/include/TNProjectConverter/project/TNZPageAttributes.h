#pragma once

// A page's publishing and head settings in the new project, and their conversion from a legacy page.

#include "TNProjectConverter/archives/TNStyle.h"
#include "TNProjectConverter/project/TNZProject.h"

#include "Platform/Date.h"
#include "Platform/Forward.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNProjectConverter {

namespace TN8Project {
class Page;
}

namespace TNZProject {

/// Coded as their raw values; a number no case has does not decode.
enum class PageExpiry : std::int64_t { months = 0, weeks = 1, days = 2, hours = 3, minutes = 4 };
enum class TNPageAttributesSidebarMode : std::int64_t { html = 0, styledText = 1 };
std::optional<Encoding> encoding(std::int64_t rawValue);
std::optional<PageExpiry> pageExpiry(std::int64_t rawValue);
std::optional<TNPageAttributesSidebarMode> sidebarMode(std::int64_t rawValue);

/// Written only. The defaults are the member initialisers.
struct PageAttributes {
    bool enabled = true;
    bool hidden = false;
    bool pluginHasPerformedMigrationToSharedData = false;
    std::map<std::string, bool> changedStatuses;
    bool credit = true;
    Encoding encoding = Encoding::unicode;
    std::uint64_t expiryQuantity = 2;
    PageExpiry expiryUnit = PageExpiry::months;
    std::string filename;
    std::optional<std::string> filenameExt;
    std::optional<std::string> foldername;
    std::optional<std::string> pluginFileExtension;
    /// In memory only: never written.
    bool excludeFromSitemap = false;
    bool linkOpensInNewWindow = false;
    std::optional<std::string> pagePrefix;
    std::optional<std::string> pageSuffix;
    std::string sidebar;
    /// The styled sidebar's JSON attributed-string object, written as it stands; never set by a conversion.
    std::shared_ptr<const Platform::JSON> archivableStyledSidebar;
    TNPageAttributesSidebarMode sidebarMode = TNPageAttributesSidebarMode::styledText;
    std::optional<std::string> sidebarTitle;
    std::vector<TNMetaTag> metaTags;
    std::optional<std::string> metaDescription;
    std::optional<std::string> openGraphTitle;
    std::optional<std::string> openGraphDescription;
    std::optional<std::string> openGraphImageIdentifier;
    bool shouldEnableRobotTags = true;
    bool shouldIndexPage = true;
    bool shouldFollowLinks = true;
    bool shouldEnableSocialTags = true;
    bool useCustomSiteTitle = false;
    std::string customSiteTitle;
    bool useCustomSlogan = false;
    std::string customSlogan;
    bool useCustomCopyright = false;
    std::string customCopyright;
    std::string customCSS;
    std::string customJavaScript;
    std::string customHeader;
    std::string customBody;
    bool useCustomLanguage = false;
    std::string customLanguage;
    std::string customLanguageDirection;
    bool useGlobalStyle = true;
    std::map<std::string, TNStyle> styles;
    bool expires = false;
    std::optional<Platform::Date> lastExported;

    PageAttributes() = default;
    /// The defaults, with the legacy page's attributes record copied in where it has one. Never fails.
    explicit PageAttributes(const TN8Project::Page& legacyPage);

    /// Keys in the record's order; the optional ones only when present; excludeFromSitemap never.
    void encode(Platform::Encoder&) const;
};

}

}

template <>
struct Platform::Coding<TNProjectConverter::TNZProject::PageExpiry> {
    static TNProjectConverter::TNZProject::PageExpiry decode(const Platform::Decoder&);
    static void encode(Platform::Encoder&, TNProjectConverter::TNZProject::PageExpiry);
};

template <>
struct Platform::Coding<TNProjectConverter::TNZProject::TNPageAttributesSidebarMode> {
    static TNProjectConverter::TNZProject::TNPageAttributesSidebarMode decode(const Platform::Decoder&);
    static void encode(Platform::Encoder&, TNProjectConverter::TNZProject::TNPageAttributesSidebarMode);
};
