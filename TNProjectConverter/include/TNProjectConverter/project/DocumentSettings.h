#pragma once

// The eight settings records of a new project document ("project", "site", "globals", "images", "privacy",
// "social", "localization", "publishing" in "data.json"), the publishing destinations they hold, and their
// conversion from a legacy project's site attributes. The settings records are written only.

#include "TNProjectConverter/archives/Archivable.h"
#include "TNProjectConverter/project/TNZProject.h"
#include "TNProjectConverter/records/PublishingDestinations.h"
#include "TNProjectConverter/records/WebIcons.h"

#include "Platform/AttributedText.h"
#include "Platform/Data.h"
#include "Platform/Date.h"
#include "Platform/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNProjectConverter {

class TNBadge;

namespace TN8Project {
struct File;
}

namespace TNZProject {

/// Where a new site's copyright line takes its year and the user's full name from. Both replaceable for
/// tests (empty functions: the local calendar's year and the account's GECOS full name).
struct CopyrightSource {
    std::function<int()> year;
    std::function<std::string()> fullName;
};
void setCopyrightSource(CopyrightSource source);
/// "© <year> <full name>", computed now.
std::string newCopyright();
/// The first comma field of the current user's GECOS entry; empty when there is none.
std::string accountFullName();

/// The site address cleaned up: a leading "//" dropped, "http:+//+" or "https:+//+" at the start made
/// "scheme://", every "/" at either end removed.
std::string normalisedBaseURL(const std::string& address);

struct ProjectSettings {
    std::optional<std::int64_t> overrideWebServerPort;
    bool autoStartWebServer = false;
    std::optional<std::string> projectNotes;
    std::string uniqueBackupName; // a new UUID followed by "_tnbackup"
    std::optional<std::string> mostRecentlySelectedThemeStyle;

    ProjectSettings();
    static ProjectSettings fromLegacy(const TN8Project::File&);
    void encode(Platform::Encoder&) const;
};

struct SiteSettings {
    std::string title = "My Website";
    bool useTitle = true;
    std::string copyright; // newCopyright() at construction
    bool useCopyright = true;
    std::string email;
    bool addCopyrightMailto = true;
    bool obfuscateSiteEmailAddress = true;
    std::string slogan = "Changing the world, one site at a time\u2026";
    bool useSlogan = true;
    /// Shared by copies.
    std::shared_ptr<TNBadge> badge;
    std::string contactText = "Contact Me";
    std::optional<std::string> themeName;
    std::optional<std::string> baseURL;
    bool cruftlessLinks = true;
    bool showBreadcrumbTrail = false;
    std::string defaultFileExtension = "html";
    bool minifyExtraFiles = true;
    bool wantsXMLSiteMap = true;
    bool useCacheBusting = true;
    bool consolidateCSSFiles = true;

    SiteSettings();
    static SiteSettings fromLegacy(const TN8Project::File&);
    void encode(Platform::Encoder&) const;
};

struct SiteGlobals {
    std::string css;
    bool changedCSS = false;
    std::string javascript;
    bool changedJavascript = false;
    std::string header;
    bool changedHeader = false;
    std::string bodyStart;
    bool changedBodyStart = false;
    std::string body;
    bool changedBody = false;
    std::string prefix;
    bool changedPrefix = false;
    std::vector<TNMetaTag> metaTags;

    static SiteGlobals fromLegacy(const TN8Project::File&);
    void encode(Platform::Encoder&) const;
};

struct SiteImages {
    std::optional<std::string> logoIdentifier;
    std::optional<std::string> logoAltText;
    WebIcons webIcons;

    static SiteImages fromLegacy(const TN8Project::File&);
    void encode(Platform::Encoder&) const;
};

struct PrivacySettings {
    bool anonymiseThirdPartyRequests = false;
    bool showPrivacyMessage = false;
    bool rememberPrivacyMessageDismissed = false;
    std::optional<std::string> privacyMessageDismissButtonTitle;
    std::optional<Archivable<Platform::AttributedText>> archivablePrivacyMessage;

    static PrivacySettings fromLegacy(const TN8Project::File&);
    void encode(Platform::Encoder&) const;
};

struct SocialSettings {
    bool useSocialTags = true;
    std::optional<std::string> twitterAccount;

    static SocialSettings fromLegacy(const TN8Project::File&);
    void encode(Platform::Encoder&) const;
};

struct LocalizationSettings {
    std::optional<std::string> siteLanguage;
    std::optional<std::string> siteDirection;

    static LocalizationSettings fromLegacy(const TN8Project::File&);
    void encode(Platform::Encoder&) const;
};

struct ServerConfigurationFile {
    std::optional<std::string> title;
    std::optional<std::string> contents;
    Platform::Date date = Platform::Date::now();

    static ServerConfigurationFile decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// Holds no password or other credential.
struct PublishingDestination {
    std::optional<std::string> identifier; // a new UUID text
    std::optional<std::string> label;
    TNBookmarkType type = TNBookmarkType::localFolder;
    std::optional<std::string> path;
    std::optional<std::string> userName;
    std::optional<std::string> server;
    std::int64_t maxConnections = 6;
    bool anonymous = false;
    bool enablePublicKeyAuthentication = false;
    bool ignoreCertificateErrors = false;
    TNConnectMode connectionMode = TNConnectMode::extendedPassive;
    std::int64_t useSSLOption = 2;
    TNBackupFrequency backupFrequency = TNBackupFrequency::never;
    bool hasPublishedContent = false;
    std::optional<std::string> websiteAddress;
    bool automaticallyConfigured = false;
    /// Carried as bytes; never resolved here.
    std::optional<Platform::Data> fileSystemPathBookmark;
    std::optional<Platform::Date> lastBackup;
    std::vector<ServerConfigurationFile> serverConfigurationVersions;

    PublishingDestination();
    /// A fresh identifier; `user` becomes `userName`; a missing count 6, a missing configuration flag false;
    /// the versions' 1970-based seconds become dates.
    explicit PublishingDestination(const TN8Project::PublishingDestination& legacy);

    /// Optional keys absent or null leave the field absent (the identifier too); the other eleven are
    /// required: the decoder's error names the missing one.
    static PublishingDestination decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

struct PublishingSettings {
    bool publishSettingsConfigured = false;
    std::optional<std::string> defaultExportDestination;
    /// Carried as bytes; never resolved here.
    std::optional<Platform::Data> defaultExportDestinationBookmark;
    std::vector<PublishingDestination> publishingDestinations;
    /// Kept as the legacy text even though every destination gets a new identifier.
    std::optional<std::string> selectedPublishingDestination;

    static PublishingSettings fromLegacy(const TN8Project::File&);
    void encode(Platform::Encoder&) const;
};

}

}

template <>
struct Platform::Coding<TNProjectConverter::TNBookmarkType> {
    static TNProjectConverter::TNBookmarkType decode(const Platform::Decoder&);
    static void encode(Platform::Encoder&, TNProjectConverter::TNBookmarkType);
};

template <>
struct Platform::Coding<TNProjectConverter::TNConnectMode> {
    static TNProjectConverter::TNConnectMode decode(const Platform::Decoder&);
    static void encode(Platform::Encoder&, TNProjectConverter::TNConnectMode);
};

template <>
struct Platform::Coding<TNProjectConverter::TNBackupFrequency> {
    static TNProjectConverter::TNBackupFrequency decode(const Platform::Decoder&);
    static void encode(Platform::Encoder&, TNProjectConverter::TNBackupFrequency);
};
