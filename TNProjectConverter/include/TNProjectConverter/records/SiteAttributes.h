#pragma once

// The site-wide settings of a legacy project, and the record the stacks plug-in wrote for its pages.

#include "TNProjectConverter/project/TNZProject.h"
#include "TNProjectConverter/records/PublishingDestinations.h"
#include "TNProjectConverter/records/Sandwich.h"
#include "TNProjectConverter/records/WebIcons.h"

#include "Platform/AttributedText.h"
#include "Platform/Data.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNProjectConverter {

class TNBadge;

/// Every key may be missing and then gives its fallback (the member initialisers; every string but the two
/// destination texts is "" after decoding); a key present with a value of another type fails the record.
struct Sandwich::SiteAttributesDict {
    /// The keys in the order they are read (iconPackage is read last).
    enum class DocumentCodingKeys {
        overrideWebServerPort,
        autoStartWebServer,
        projectNotes,
        uniqueBackupName,
        mostRecentlySelectedThemeStyle,
        title,
        useTitle,
        copyright,
        useCopyright,
        email,
        addCopyrightMailto,
        obfuscateSiteEmailAddress,
        slogan,
        useSlogan,
        badge,
        contactText,
        themeName,
        baseURL,
        cruftlessLinks,
        showBreadcrumbTrail,
        defaultFileExtension,
        minifyExtraFiles,
        wantsXMLSiteMap,
        useCacheBusting,
        consolidateCSSFiles,
        css,
        changedCSS,
        javascript,
        changedJavascript,
        header,
        changedHeader,
        bodyStart,
        changedBodyStart,
        body,
        changedBody,
        prefix,
        changedPrefix,
        logoIdentifier,
        logoAltText,
        iconPackage,
        anonymiseThirdPartyRequests,
        showPrivacyMessage,
        rememberPrivacyMessageDismissed,
        privacyMessageDismissButtonTitle,
        privacyMessage,
        useSocialTags,
        twitterAccount,
        siteLanguage,
        siteDirection,
        publishSettingsConfigured,
        defaultExportDestination,
        defaultExportDestinationBookmark,
        publishingDestinations,
        selectedPublishingDestination,
    };
    static constexpr std::array<std::string_view, 54> keys {
        "overrideWebServerPort", "autoStartWebServer", "projectNotes", "UniqueBackupName", "MostRecentlySelectedThemeStyle",
        "TitleText", "TitleTextUsed", "CopyrightText", "CopyrightTextUsed", "EmailAddress", "AddCopyrightMailTo",
        "ObfuscateEmailAddress", "SloganText", "SloganUsed", "badge", "ContactText", "ThemeName", "BaseURL",
        "CruftlessLinksEnabled", "ShowBreadcrumbTrail", "" /* the stored files' key for the default extension */,
        "minifyExtraFiles", "WantsXMLSiteMap", "useCacheBusting", "ConsolidateCSSFiles", "globalCSS", "hasChangedGlobalCSS",
        "globalJavascript", "hasChangedGlobalJavascript", "globalHeader", "hasChangedGlobalHeader", "globalBodyStart",
        "hasChangedGlobalBodyStart", "globalBody", "hasChangedGlobalBody", "globalPrefix", "hasChangedGlobalPrefix",
        "SiteLogoIdentifier", "SiteLogoAltText", "iconPackage", "AnonymiseThirdPartyRequests", "ShowPrivacyMessage",
        "RememberPrivacyMessageDismissed", "PrivacyMessageDismissButtonTitle", "PrivacyMessage", "useSocialTags",
        "twitterAccount", "SiteLanguage", "SiteDirection", "publishSettingsConfigured", "defaultExportDestination",
        "defaultExportDestinationBookmark", "PublishingDestinations", "selectedPublishingDestination",
    };
    static constexpr std::string_view stringValue(DocumentCodingKeys key) { return keys[static_cast<std::size_t>(key)]; }
    /// The key of exactly this text, or none.
    static std::optional<DocumentCodingKeys> codingKey(std::string_view text);

    std::optional<std::int64_t> overrideWebServerPort;
    bool autoStartWebServer = true;
    std::optional<std::string> projectNotes;
    std::string uniqueBackupName;
    std::optional<std::string> mostRecentlySelectedThemeStyle;
    std::string title;
    bool useTitle = true;
    std::string copyright;
    bool useCopyright = true;
    std::string email;
    bool addCopyrightMailto = true;
    bool obfuscateSiteEmailAddress = true;
    std::string slogan;
    bool useSlogan = true;
    std::shared_ptr<TNBadge> badge;
    std::string contactText;
    std::optional<std::string> themeName;
    std::optional<std::string> baseURL;
    bool cruftlessLinks = true;
    bool showBreadcrumbTrail = true;
    std::string defaultFileExtension;
    bool minifyExtraFiles = true;
    bool wantsXMLSiteMap = true;
    bool useCacheBusting = true;
    bool consolidateCSSFiles = true;
    std::string css;
    bool changedCSS = false;
    std::string javascript;
    bool changedJavascript = false;
    std::string header;
    bool changedHeader = false;
    std::string body;
    bool changedBody = false;
    std::string bodyStart;
    bool changedBodyStart = false;
    std::string prefix;
    bool changedPrefix = false;
    /// Never read from the files: always empty.
    std::vector<TNMetaTag> metaTags;
    std::optional<std::string> logoIdentifier;
    std::optional<std::string> logoAltText;
    WebIcons webIcons;
    bool anonymiseThirdPartyRequests = false;
    bool showPrivacyMessage = false;
    bool rememberPrivacyMessageDismissed = false;
    std::optional<std::string> privacyMessageDismissButtonTitle;
    std::optional<Platform::AttributedText> privacyMessage;
    bool useSocialTags = false;
    std::optional<std::string> twitterAccount;
    std::optional<std::string> siteLanguage;
    std::optional<std::string> siteDirection;
    bool publishSettingsConfigured = false;
    std::optional<std::string> defaultExportDestination;
    std::optional<Platform::Data> defaultExportDestinationBookmark;
    std::vector<TN8Project::PublishingDestination> publishingDestinations;
    std::optional<std::string> selectedPublishingDestination;

    /// Throws the decoder's errors (paths continue into the archives of "PrivacyMessage"), TNBadge's errors
    /// for a "badge" text it rejects (a JSON decoding error carries the path of "badge" before its own). An
    /// "iconPackage" that does not unarchive keeps the default icons.
    static SiteAttributesDict decode(const Platform::plist::Decoder&);
};

struct Sandwich::StacksDict {
    enum class StacksCodingKeys { build, stacks3, partialData, version };
    static constexpr std::array<std::string_view, 4> keys { "build", "stacks3", "partialData", "version" };
    static constexpr std::string_view stringValue(StacksCodingKeys key) { return keys[static_cast<std::size_t>(key)]; }
    static std::optional<StacksCodingKeys> codingKey(std::string_view text);

    std::optional<std::string> build;
    /// The keyed archive of a page's stacks content.
    std::optional<Platform::Data> stacks3;
    /// The keyed archive of the shared partials and the site-image resolver.
    std::optional<Platform::Data> partialData;
    std::optional<std::string> version;

    static StacksDict decode(const Platform::plist::Decoder&);
};

}
