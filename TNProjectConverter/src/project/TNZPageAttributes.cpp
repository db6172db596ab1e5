/*
 * Carries a page's attributes from the legacy record into the current project form and writes them
 * out under fixed keys. The constructor copies from a legacy page that has already loaded its
 * attribute record, and encode later writes what the object holds. The small conversion functions
 * turn raw integers into enums with a range check, and the enum codings at the end use them to
 * refuse unknown numbers when decoding.
 */
#include "TNProjectConverter/project/TNZPageAttributes.h"

#include "TNProjectConverter/reader/Page.h"
#include "TNProjectConverter/records/PageAttributes.h"

#include "Platform/JSONCoding.h"

namespace TNProjectConverter::TNZProject {

namespace {

// Relies on the enumerators running from 0 to Count - 1 without gaps, because the range test is
// the only check before the cast. With a Count of 5, 0 and 4 convert, while -1 and 5 give nullopt.
template <typename Enum, std::int64_t Count>
std::optional<Enum> fromRawValue(std::int64_t rawValue)
{
    // The test is made on the full 64-bit value, before any narrowing, so a huge number cannot
    // wrap round into a valid case.
    if (rawValue < 0 || rawValue >= Count)
        return std::nullopt;
    return static_cast<Enum>(rawValue);
}

}

// The counts in these three functions are written by hand, so a new enumerator needs its count
// raised here too. For Encoding the same limit, 0 to 2, also stands in its own decode in
// TNZProject.cpp.
std::optional<Encoding> encoding(std::int64_t rawValue) { return fromRawValue<Encoding, 3>(rawValue); }
std::optional<PageExpiry> pageExpiry(std::int64_t rawValue) { return fromRawValue<PageExpiry, 5>(rawValue); }
std::optional<TNPageAttributesSidebarMode> sidebarMode(std::int64_t rawValue) { return fromRawValue<TNPageAttributesSidebarMode, 2>(rawValue); }

// Expects the page's attribute record to be loaded beforehand, as nothing here triggers the load.
PageAttributes::PageAttributes(const TN8Project::Page& legacyPage)
{
    // Without a record every member keeps its initial value. LegacyReader lets a page's attribute
    // load fail quietly, so such a page ends up here too.
    if (!legacyPage.pageAttributesSandwich || !legacyPage.pageAttributesSandwich->pageAttributesDict)
        return;
    const Sandwich::PageAttributesDict& legacy = *legacyPage.pageAttributesSandwich->pageAttributesDict;
    // Not taken: the change statuses, the encoding (always unicode now), the expiry unit, the sidebar's
    // mode and styled form, the styles.
    enabled = legacy.enabled.value_or(true);
    // Absent flags resolve to a page that is shown: enabled falls back to true and hidden to
    // false. A stored value wins, so an explicit false for enabled stays false.
    hidden = legacy.hidden.value_or(false);
    // From here on values are assigned as they stand, without a fallback of their own.
    pluginHasPerformedMigrationToSharedData = legacy.pluginHasPerformedMigrationToSharedData;
    credit = legacy.credit;
    expiryQuantity = legacy.expiryQuantity;
    filename = legacy.filename;
    filenameExt = legacy.filenameExt;
    foldername = legacy.foldername;
    pluginFileExtension = legacy.pluginFileExtension;
    linkOpensInNewWindow = legacy.linkOpensInNewWindow;
    pagePrefix = legacy.pagePrefix;
    pageSuffix = legacy.pageSuffix;
    sidebar = legacy.sidebar;
    sidebarTitle = legacy.sidebarTitle;
    metaTags = legacy.metaTags;
    metaDescription = legacy.metaDescription;
    openGraphTitle = legacy.openGraphTitle;
    openGraphDescription = legacy.openGraphDescription;
    openGraphImageIdentifier = legacy.openGraphImageIdentifier;
    shouldEnableRobotTags = legacy.shouldEnableRobotTags;
    shouldIndexPage = legacy.shouldIndexPage;
    shouldFollowLinks = legacy.shouldFollowLinks;
    shouldEnableSocialTags = legacy.shouldEnableSocialTags;
    useCustomSiteTitle = legacy.useCustomSiteTitle;
    customSiteTitle = legacy.customSiteTitle;
    useCustomSlogan = legacy.useCustomSlogan;
    customSlogan = legacy.customSlogan;
    useCustomCopyright = legacy.useCustomCopyright;
    customCopyright = legacy.customCopyright;
    customCSS = legacy.customCSS;
    customJavaScript = legacy.customJavaScript;
    customHeader = legacy.customHeader;
    customBody = legacy.customBody;
    useCustomLanguage = legacy.useCustomLanguage;
    customLanguage = legacy.customLanguage;
    customLanguageDirection = legacy.customLanguageDirection;
    useGlobalStyle = legacy.useGlobalStyle;
    expires = legacy.expires;
    lastExported = legacy.lastExported;
}

// Members the constructor does not take, such as changedStatuses, expiryUnit, sidebarMode and
// styles, are still written, with whatever value the object holds.
void PageAttributes::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("enabled", enabled);
    c.encode("hidden", hidden);
    c.encode("pluginHasPerformedMigrationToSharedData", pluginHasPerformedMigrationToSharedData);
    c.encode("changedStatuses", changedStatuses);
    c.encode("credit", credit);
    c.encode("encoding", encoding);
    c.encode("expiryQuantity", expiryQuantity);
    c.encode("expiryUnit", expiryUnit);
    c.encode("filename", filename);
    // Optional members go through encodeIfPresent, which drops the key when there is no value;
    // plain encode is for keys that are written each time.
    c.encodeIfPresent("filenameExt", filenameExt);
    c.encodeIfPresent("foldername", foldername);
    c.encodeIfPresent("pluginFileExtension", pluginFileExtension);
    c.encode("linkOpensInNewWindow", linkOpensInNewWindow);
    c.encodeIfPresent("pagePrefix", pagePrefix);
    c.encodeIfPresent("pageSuffix", pageSuffix);
    c.encode("sidebar", sidebar);
    // Tested by hand because the value is dereferenced for encoding. When it is unset the key is
    // left out.
    if (archivableStyledSidebar)
        c.encode("archivableStyledSidebar", *archivableStyledSidebar);
    c.encode("sidebarMode", sidebarMode);
    c.encodeIfPresent("sidebarTitle", sidebarTitle);
    c.encode("metaTags", metaTags);
    c.encodeIfPresent("metaDescription", metaDescription);
    c.encodeIfPresent("openGraphTitle", openGraphTitle);
    c.encodeIfPresent("openGraphDescription", openGraphDescription);
    c.encodeIfPresent("openGraphImageIdentifier", openGraphImageIdentifier);
    c.encode("shouldEnableRobotTags", shouldEnableRobotTags);
    c.encode("shouldIndexPage", shouldIndexPage);
    c.encode("shouldFollowLinks", shouldFollowLinks);
    c.encode("shouldEnableSocialTags", shouldEnableSocialTags);
    c.encode("useCustomSiteTitle", useCustomSiteTitle);
    c.encode("customSiteTitle", customSiteTitle);
    c.encode("useCustomSlogan", useCustomSlogan);
    c.encode("customSlogan", customSlogan);
    c.encode("useCustomCopyright", useCustomCopyright);
    c.encode("customCopyright", customCopyright);
    c.encode("customCSS", customCSS);
    c.encode("customJavaScript", customJavaScript);
    c.encode("customHeader", customHeader);
    c.encode("customBody", customBody);
    c.encode("useCustomLanguage", useCustomLanguage);
    c.encode("customLanguage", customLanguage);
    c.encode("customLanguageDirection", customLanguageDirection);
    c.encode("useGlobalStyle", useGlobalStyle);
    c.encode("styles", styles);
    c.encode("expires", expires);
    c.encodeIfPresent("lastExported", lastExported);
}

}

using TNProjectConverter::TNZProject::PageExpiry;
using TNProjectConverter::TNZProject::TNPageAttributesSidebarMode;

// Reads the number first and converts it second, so the error can quote the offending value: a
// stored 7 is reported as invalid Int value 7.
PageExpiry Platform::Coding<PageExpiry>::decode(const Platform::Decoder& decoder)
{
    auto raw = decoder.decode<std::int64_t>();
    if (auto value = TNProjectConverter::TNZProject::pageExpiry(raw))
        return *value;
    throw decoder.dataCorrupted("Cannot initialize PageExpiry from invalid Int value " + std::to_string(raw));
}

// The enumerator's number is the stored form, so reordering the enumerators would change the
// meaning of projects already written.
void Platform::Coding<PageExpiry>::encode(Platform::Encoder& encoder, PageExpiry value) { encoder.encode(static_cast<std::int64_t>(value)); }

// Accepts 0 and 1; there is no fallback mode, so a 2 ends the decode with an error.
TNPageAttributesSidebarMode Platform::Coding<TNPageAttributesSidebarMode>::decode(const Platform::Decoder& decoder)
{
    auto raw = decoder.decode<std::int64_t>();
    if (auto value = TNProjectConverter::TNZProject::sidebarMode(raw))
        return *value;
    throw decoder.dataCorrupted("Cannot initialize TNPageAttributesSidebarMode from invalid Int value " + std::to_string(raw));
}

// Mirrors the decode above: the integer written here is the one sidebarMode() checks on the way
// back.
void Platform::Coding<TNPageAttributesSidebarMode>::encode(Platform::Encoder& encoder, TNPageAttributesSidebarMode value)
{
    encoder.encode(static_cast<std::int64_t>(value));
}
