#pragma once

// The records that give a legacy project its shape: the root folder's document record, the "Pages" folder's
// record and each page folder's record.

#include "TNProjectConverter/records/FileReferences.h"
#include "TNProjectConverter/records/PageDataRecords.h"
#include "TNProjectConverter/records/Sandwich.h"
#include "TNProjectConverter/records/SiteAttributes.h"

#include "Platform/Data.h"
#include "Platform/Date.h"

#include <optional>
#include <string>

namespace TNProjectConverter {

struct Sandwich::DocumentDict {
    /// The keyed archive of the site's resource tree ("Site Resources").
    std::optional<Platform::Data> siteResourcesData;
    /// From "TNFileReferences", or, only when that key is missing, the older "File References"; `appScope`
    /// stays absent.
    std::optional<TNFileReferences> fileReferences;
    SiteAttributesDict siteAttributes;

    static DocumentDict decode(const Platform::plist::Decoder&);
};

struct Sandwich::PagesDict {
    /// The folder name of the site's home page.
    std::optional<std::string> homePage;

    static PagesDict decode(const Platform::plist::Decoder&);
};

/// Every key optional.
struct Sandwich::PageDict {
    std::optional<std::string> pageTitle;
    std::optional<std::string> id;
    std::optional<std::string> pluginClassName;
    std::optional<PluginMetaData> pluginMetadata;
    std::optional<std::string> browserTitle;
    std::optional<std::string> themeName;
    std::optional<Platform::Date> createdDate;

    static PageDict decode(const Platform::plist::Decoder&);
};

}
