/*
 * Decodes the attributes of a page from a property list into one record, filling in a default
 * wherever a plain field has no key. No key is required, so an empty dictionary still gives a
 * complete record. Small helpers handle the values that need more than a type check: the credit
 * flag with its two stored types, the encoding name and the list of meta tags. A value of the
 * wrong type ends the decoding with an error, except for the credit flag, which gets a second
 * reading as an integer.
 */
#include "TNProjectConverter/records/PageAttributes.h"

#include "Platform/PropertyListCoding.h"

namespace TNProjectConverter {

namespace {

// "CreditTavrin" was a boolean in later files and an integer (1 for on) in earlier ones.
bool decodeCredit(const Platform::plist::KeyedContainer& container)
{
    try {
        // An absent key does not throw, so it gives true here and never reaches the handler.
        return container.decodeIfPresent<bool>("CreditTavrin").value_or(true);
    } catch (const Platform::DecodingError&) {
        auto number = container.decodeIfPresent<std::int64_t>("CreditTavrin");
        // An integer 1 gives true, while 0 or 2 gives false. A value that is neither boolean nor
        // integer throws from this second reading, and that error leaves the function.
        return number == 1;
    }
}

TNZProject::Encoding decodeEncoding(const Platform::plist::KeyedContainer& container)
{
    auto name = container.decodeIfPresent<std::string>("Encoding");
    if (!name)
        return TNZProject::Encoding::unicode;
    // The match is exact and case-sensitive: "ISO-8859-1" falls through to Unicode, as does an
    // unknown name.
    if (*name == "iso-8859-1")
        return TNZProject::Encoding::western;
    if (*name == "shift_jis")
        return TNZProject::Encoding::japanese;
    return TNZProject::Encoding::unicode;
}

std::vector<TNMetaTag> decodeMetaTags(const Platform::plist::KeyedContainer& container)
{
    std::vector<TNMetaTag> tags;
    auto dictionaries = container.decodeIfPresent<std::vector<std::map<std::string, std::string>>>("MetaTags");
    if (!dictionaries)
        return tags;
    for (auto& dictionary : *dictionaries) {
        // A tag needs a name. From one dictionary with just "Name" and another with just
        // "Content", a single tag results, with empty content and the default template.
        auto name = dictionary.find("Name");
        if (name == dictionary.end())
            continue;
        auto content = dictionary.find("Content");
        auto markup = dictionary.find("MetaTemplate");
        // The strings are moved out of the local dictionaries, which are not used again.
        tags.emplace_back(std::move(name->second), content == dictionary.end() ? std::string() : std::move(content->second),
            markup == dictionary.end() ? std::string(Sandwich::PageAttributesDict::defaultMetaTemplate) : std::move(markup->second));
    }
    return tags;
}

}

Sandwich::PageAttributesDict Sandwich::PageAttributesDict::decode(const Platform::plist::Decoder& decoder)
{
    PageAttributesDict record;
    // The time of reading, as no key below supplies a date.
    record.lastChangedDate = Platform::Date::now();
    auto c = decoder.container();
    // For fields held as plain strings: an absent key and an empty text both become "". Fields
    // that must keep the two apart call decodeIfPresent directly.
    auto text = [&](std::string_view key) { return c.decodeIfPresent<std::string>(key).value_or(std::string()); };

    // Keys in the order the files' vocabulary lists them, so the first mistyped key is the one reported.
    record.enabled = c.decodeIfPresent<bool>("Enabled");
    record.hidden = c.decodeIfPresent<bool>("Hidden");
    record.pluginHasPerformedMigrationToSharedData = c.decodeIfPresent<bool>("PluginHasPerformedMigrationToSharedData").value_or(false);
    record.changedStatuses = c.decodeIfPresent<std::map<std::string, bool>>("ChangedStatuses").value_or(std::map<std::string, bool>());
    record.credit = decodeCredit(c);
    record.encoding = decodeEncoding(c);
    record.expiryQuantity = c.decodeIfPresent<std::uint64_t>("ExpiryQuantity").value_or(2);
    record.filename = text("IndexFilename");
    record.filenameExt = c.decodeIfPresent<std::string>("FilenameExtension");
    record.foldername = c.decodeIfPresent<std::string>("FolderName");
    record.pluginFileExtension = c.decodeIfPresent<std::string>("PluginExtension");
    record.pagePrefix = c.decodeIfPresent<std::string>("PagePrefix");
    record.pageSuffix = c.decodeIfPresent<std::string>("PageSuffix");
    record.sidebar = text("Sidebar");
    record.sidebarTitle = c.decodeIfPresent<std::string>("SidebarTitle");
    record.metaTags = decodeMetaTags(c);
    record.metaDescription = c.decodeIfPresent<std::string>("MetaDescription");
    record.openGraphTitle = c.decodeIfPresent<std::string>("openGraphTitle");
    record.openGraphDescription = c.decodeIfPresent<std::string>("openGraphDescription");
    record.openGraphImageIdentifier = c.decodeIfPresent<std::string>("openGraphImageResourceIdentifier");
    record.shouldEnableRobotTags = c.decodeIfPresent<bool>("RobotsEnable").value_or(true);
    record.shouldIndexPage = c.decodeIfPresent<bool>("RobotsIndexPage").value_or(true);
    record.shouldFollowLinks = c.decodeIfPresent<bool>("RobotsFollowLinks").value_or(true);
    record.shouldEnableSocialTags = c.decodeIfPresent<bool>("EnableSocialTags").value_or(true);
    record.useCustomSiteTitle = c.decodeIfPresent<bool>("CustomSiteTitleUsed").value_or(false);
    // Read whatever the flag before it says, so a text that is switched off is still kept.
    record.customSiteTitle = text("CustomSiteTitle");
    record.useCustomSlogan = c.decodeIfPresent<bool>("CustomSloganUsed").value_or(false);
    record.customSlogan = text("CustomSlogan");
    record.useCustomCopyright = c.decodeIfPresent<bool>("CustomCopyrightUsed").value_or(false);
    record.customCopyright = text("CustomCopyright");
    record.customCSS = text("CustomCSS");
    record.customJavaScript = text("CustomJavaScript");
    record.customHeader = text("CustomHeader");
    record.customBody = text("CustomBody");
    return record;
}

}
