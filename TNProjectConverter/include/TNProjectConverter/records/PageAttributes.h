#pragma once

#include "TNProjectConverter/project/TNZProject.h"
#include "TNProjectConverter/records/Sandwich.h"

#include "Platform/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TNProjectConverter {

/// A page's attributes as the older application stored them. Every key may be missing and then gives the
/// default below; a key present with a value of another type fails the record.
struct Sandwich::PageAttributesDict {
    /// The markup of a meta tag whose dictionary names no "MetaTemplate".
    static constexpr const char* defaultMetaTemplate = "<meta property=\"{{name}}\" content=\"{{content}}\" />";

    std::optional<bool> enabled;
    std::optional<bool> hidden;
    bool pluginHasPerformedMigrationToSharedData = false;
    std::map<std::string, bool> changedStatuses;
    /// When the record was decoded: the files carry no such date.
    std::optional<Platform::Date> lastChangedDate;
    bool credit = true;
    TNZProject::Encoding encoding = TNZProject::Encoding::unicode;
    std::uint64_t expiryQuantity = 2;
    std::string filename;
    std::optional<std::string> filenameExt;
    std::optional<std::string> foldername;
    std::optional<std::string> pluginFileExtension;
    bool linkOpensInNewWindow = false;
    std::optional<std::string> pagePrefix;
    std::optional<std::string> pageSuffix;
    std::string sidebar;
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
    bool expires = false;
    std::optional<Platform::Date> lastExported;

    static PageAttributesDict decode(const Platform::plist::Decoder&);
};

}
