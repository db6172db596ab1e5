#include "TNProjectConverter/project/DocumentSettings.h"

#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/TNBadge.h"
#include "TNProjectConverter/reader/ProjectFile.h"
#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/PageAttributes.h"
#include "TNProjectConverter/records/SiteAttributes.h"

#include "Platform/JSONCoding.h"

#include <ctime>
#include <mutex>
#include <pwd.h>
#include <regex>
#include <unistd.h>

namespace TNProjectConverter::TNZProject {

namespace {

std::mutex copyrightLock;
CopyrightSource copyrightSource;

// Null when the file has no document dictionary. The pointer refers into the file, so it is valid
// only as long as the file is.
const Sandwich::SiteAttributesDict* siteAttributes(const TN8Project::File& file)
{
    return file.sandwich.documentDict ? &file.sandwich.documentDict->siteAttributes : nullptr;
}

int localYear()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 125 means 2025.
    return local.tm_year + 1900;
}

// Reads a raw integer and lets make turn it into an enumerator. A number that make does not know
// is an error, not a default, so an unknown value cannot slip into the settings.
template <typename Enum>
Enum decodeEnum(const Platform::Decoder& decoder, std::optional<Enum> (*make)(std::int64_t), std::string_view name)
{
    auto raw = decoder.decode<std::int64_t>();
    if (auto value = make(raw))
        return *value;
    // For a refused raw value of 99 and the name TNConnectMode, the message reads "Cannot
    // initialize TNConnectMode from invalid Int value 99".
    throw decoder.dataCorrupted("Cannot initialize " + std::string(name) + " from invalid Int value " + std::to_string(raw));
}

}

void setCopyrightSource(CopyrightSource source)
{
    std::lock_guard lock(copyrightLock);
    copyrightSource = std::move(source);
}

// Takes the full name from the account's password entry, or returns an empty string when the
// lookup fails or has no such field.
std::string accountFullName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it states no size, hence the fallback. The strings in entry point into
    // this buffer, so it must outlive their use below.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both have to be
    // tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    std::string gecos = found->pw_gecos;
    // The field may hold comma-separated parts with the name first: "Full Name,Room 5" gives "Full
    // Name". Without a comma, find returns npos and substr keeps the whole text.
    return gecos.substr(0, gecos.find(','));
}

std::string newCopyright()
{
    // The source is copied under the lock and called after its release. Calling it with the lock
    // held would deadlock if a callback used setCopyrightSource, as the mutex is not recursive.
    CopyrightSource source;
    {
        std::lock_guard lock(copyrightLock);
        source = copyrightSource;
    }
    // The two callbacks are independent: an empty one falls back to the local clock or the
    // account, whatever the other does.
    int year = source.year ? source.year() : localYear();
    std::string name = source.fullName ? source.fullName() : accountFullName();
    // Year 2025 and "Full Name" give "© 2025 Full Name". An empty name leaves the trailing space.
    return "\u00A9 " + std::to_string(year) + " " + name;
}

std::string normalisedBaseURL(const std::string& address)
{
    std::string text = address.starts_with("//") ? address.substr(2) : address;
    // Matches lower-case http or https at the start, followed by one or more colons and two or
    // more slashes. It is static so that the pattern is compiled once.
    static const std::regex scheme("^(https?):+//+", std::regex::ECMAScript);
    text = std::regex_replace(text, scheme, "$1://", std::regex_constants::format_first_only);
    auto first = text.find_first_not_of('/');
    // Reached when the text is empty or made of slashes alone; the subtraction below would have no
    // valid positions to work with.
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of('/');
    return text.substr(first, last - first + 1);
}

// Project settings.

ProjectSettings::ProjectSettings()
    : uniqueBackupName(newIdentifier() + "_tnbackup")
{
}

ProjectSettings ProjectSettings::fromLegacy(const TN8Project::File& file)
{
    ProjectSettings settings;
    const auto* legacy = siteAttributes(file);
    // The defaults returned here include the fresh backup name the constructor generated.
    if (!legacy)
        return settings;
    settings.overrideWebServerPort = legacy->overrideWebServerPort;
    settings.autoStartWebServer = legacy->autoStartWebServer;
    settings.projectNotes = legacy->projectNotes;
    // Replaces the generated name, so a converted project keeps the backup name it had.
    settings.uniqueBackupName = legacy->uniqueBackupName;
    settings.mostRecentlySelectedThemeStyle = legacy->mostRecentlySelectedThemeStyle;
    return settings;
}

void ProjectSettings::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // encodeIfPresent leaves the key out when the value is absent, where encode always writes it.
    c.encodeIfPresent("overrideWebServerPort", overrideWebServerPort);
    c.encode("autoStartWebServer", autoStartWebServer);
    c.encodeIfPresent("projectNotes", projectNotes);
    c.encode("uniqueBackupName", uniqueBackupName);
    c.encodeIfPresent("mostRecentlySelectedThemeStyle", mostRecentlySelectedThemeStyle);
}

// Site settings.

SiteSettings::SiteSettings()
    : copyright(newCopyright())
{
}

SiteSettings SiteSettings::fromLegacy(const TN8Project::File& file)
{
    SiteSettings settings;
    const auto* legacy = siteAttributes(file);
    if (!legacy)
        return settings;
    settings.title = legacy->title;
    settings.useTitle = legacy->useTitle;
    settings.copyright = legacy->copyright;
    settings.useCopyright = legacy->useCopyright;
    settings.email = legacy->email;
    settings.addCopyrightMailto = legacy->addCopyrightMailto;
    settings.obfuscateSiteEmailAddress = legacy->obfuscateSiteEmailAddress;
    settings.slogan = legacy->slogan;
    settings.useSlogan = legacy->useSlogan;
    settings.badge = legacy->badge;
    settings.contactText = legacy->contactText;
    settings.themeName = legacy->themeName;
    // An absent address stays absent. One made only of slashes becomes an empty string, which
    // still counts as present and is written.
    if (legacy->baseURL)
        settings.baseURL = normalisedBaseURL(*legacy->baseURL);
    // Set without consulting the legacy attributes: a converted site always gets this on.
    settings.cruftlessLinks = true;
    settings.showBreadcrumbTrail = legacy->showBreadcrumbTrail;
    settings.defaultFileExtension = legacy->defaultFileExtension;
    settings.minifyExtraFiles = legacy->minifyExtraFiles;
    settings.wantsXMLSiteMap = legacy->wantsXMLSiteMap;
    settings.useCacheBusting = legacy->useCacheBusting;
    settings.consolidateCSSFiles = legacy->consolidateCSSFiles;
    return settings;
}

void SiteSettings::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("title", title);
    c.encode("useTitle", useTitle);
    c.encode("copyright", copyright);
    c.encode("useCopyright", useCopyright);
    c.encode("email", email);
    c.encode("addCopyrightMailto", addCopyrightMailto);
    c.encode("obfuscateSiteEmailAddress", obfuscateSiteEmailAddress);
    c.encode("slogan", slogan);
    c.encode("useSlogan", useSlogan);
    // An absent badge leaves no key in the output.
    if (badge)
        c.encode("badge", badge);
    c.encode("contactText", contactText);
    c.encodeIfPresent("themeName", themeName);
    c.encodeIfPresent("baseURL", baseURL);
    c.encode("cruftlessLinks", cruftlessLinks);
    c.encode("showBreadcrumbTrail", showBreadcrumbTrail);
    c.encode("defaultFileExtension", defaultFileExtension);
    c.encode("minifyExtraFiles", minifyExtraFiles);
    c.encode("wantsXMLSiteMap", wantsXMLSiteMap);
    c.encode("useCacheBusting", useCacheBusting);
    c.encode("consolidateCSSFiles", consolidateCSSFiles);
}

// Site globals.

SiteGlobals SiteGlobals::fromLegacy(const TN8Project::File& file)
{
    SiteGlobals globals;
    const auto* legacy = siteAttributes(file);
    // Returns before the meta tags are looked at, so default page attributes alone do not fill
    // them in.
    if (!legacy)
        return globals;
    // Each piece of code travels with its changed flag; the pair is copied as it stands, and the
    // flag is not worked out anew.
    globals.css = legacy->css;
    globals.changedCSS = legacy->changedCSS;
    globals.javascript = legacy->javascript;
    globals.changedJavascript = legacy->changedJavascript;
    globals.header = legacy->header;
    globals.changedHeader = legacy->changedHeader;
    globals.bodyStart = legacy->bodyStart;
    globals.changedBodyStart = legacy->changedBodyStart;
    globals.body = legacy->body;
    globals.changedBody = legacy->changedBody;
    globals.prefix = legacy->prefix;
    globals.changedPrefix = legacy->changedPrefix;
    // The site's meta tags live in the default page attributes, not in the site attributes.
    if (const auto& defaults = file.defaultAttributesSandwich.pageAttributesDict)
        globals.metaTags = defaults->metaTags;
    return globals;
}

void SiteGlobals::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("css", css);
    c.encode("changedCSS", changedCSS);
    c.encode("javascript", javascript);
    c.encode("changedJavascript", changedJavascript);
    c.encode("header", header);
    c.encode("changedHeader", changedHeader);
    c.encode("bodyStart", bodyStart);
    c.encode("changedBodyStart", changedBodyStart);
    c.encode("body", body);
    c.encode("changedBody", changedBody);
    c.encode("prefix", prefix);
    c.encode("changedPrefix", changedPrefix);
    c.encode("metaTags", metaTags);
}

// Site images.

SiteImages SiteImages::fromLegacy(const TN8Project::File& file)
{
    SiteImages images;
    const auto* legacy = siteAttributes(file);
    if (!legacy)
        return images;
    // Only the logo's identifier is copied here, not the image itself.
    images.logoIdentifier = legacy->logoIdentifier;
    images.logoAltText = legacy->logoAltText;
    images.webIcons = legacy->webIcons;
    return images;
}

void SiteImages::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("logoIdentifier", logoIdentifier);
    c.encodeIfPresent("logoAltText", logoAltText);
    c.encode("webIcons", webIcons);
}

// Privacy, social, localisation.

PrivacySettings PrivacySettings::fromLegacy(const TN8Project::File& file)
{
    PrivacySettings settings;
    const auto* legacy = siteAttributes(file);
    if (!legacy)
        return settings;
    settings.anonymiseThirdPartyRequests = legacy->anonymiseThirdPartyRequests;
    settings.showPrivacyMessage = legacy->showPrivacyMessage;
    settings.rememberPrivacyMessageDismissed = legacy->rememberPrivacyMessageDismissed;
    settings.privacyMessageDismissButtonTitle = legacy->privacyMessageDismissButtonTitle;
    // Wrapped in Archivable, since styled text has no plain JSON form here; its traits are in
    // Archives.cpp.
    settings.archivablePrivacyMessage = Archivable<Platform::AttributedText>::make(legacy->privacyMessage);
    return settings;
}

void PrivacySettings::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("anonymiseThirdPartyRequests", anonymiseThirdPartyRequests);
    c.encode("showPrivacyMessage", showPrivacyMessage);
    c.encode("rememberPrivacyMessageDismissed", rememberPrivacyMessageDismissed);
    c.encodeIfPresent("privacyMessageDismissButtonTitle", privacyMessageDismissButtonTitle);
    c.encodeIfPresent("archivablePrivacyMessage", archivablePrivacyMessage);
}

SocialSettings SocialSettings::fromLegacy(const TN8Project::File& file)
{
    SocialSettings settings;
    // Without site attributes both fields keep their defaults, as in the settings with an early
    // return.
    if (const auto* legacy = siteAttributes(file)) {
        settings.useSocialTags = legacy->useSocialTags;
        settings.twitterAccount = legacy->twitterAccount;
    }
    return settings;
}

void SocialSettings::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("useSocialTags", useSocialTags);
    c.encodeIfPresent("twitterAccount", twitterAccount);
}

LocalizationSettings LocalizationSettings::fromLegacy(const TN8Project::File& file)
{
    LocalizationSettings settings;
    if (const auto* legacy = siteAttributes(file)) {
        settings.siteLanguage = legacy->siteLanguage;
        settings.siteDirection = legacy->siteDirection;
    }
    return settings;
}

void LocalizationSettings::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("siteLanguage", siteLanguage);
    c.encodeIfPresent("siteDirection", siteDirection);
}

// Publishing.

ServerConfigurationFile ServerConfigurationFile::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    ServerConfigurationFile file;
    file.title = c.decodeIfPresent<std::string>("title");
    file.contents = c.decodeIfPresent<std::string>("contents");
    // The date is required, while title and contents may be missing.
    file.date = c.decode<Platform::Date>("date");
    return file;
}

void ServerConfigurationFile::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("title", title);
    c.encodeIfPresent("contents", contents);
    c.encode("date", date);
}

PublishingDestination::PublishingDestination()
    : identifier(newIdentifier())
{
}

// Converts a legacy destination and gives it a new identifier. Two optional legacy values become
// plain ones: a missing maxConnections gives 6 and a missing automaticallyConfigured gives false.
// The legacy user field becomes userName.
PublishingDestination::PublishingDestination(const TN8Project::PublishingDestination& legacy)
    : identifier(newIdentifier())
    , label(legacy.label)
    , type(legacy.type)
    , path(legacy.path)
    , userName(legacy.user)
    , server(legacy.server)
    , maxConnections(legacy.maxConnections.value_or(6))
    , anonymous(legacy.anonymous)
    , enablePublicKeyAuthentication(legacy.enablePublicKeyAuthentication)
    , ignoreCertificateErrors(legacy.ignoreCertificateErrors)
    , connectionMode(legacy.connectionMode)
    , useSSLOption(legacy.useSSLOption)
    , backupFrequency(legacy.backupFrequency)
    , hasPublishedContent(legacy.hasPublishedContent)
    , websiteAddress(legacy.websiteAddress)
    , automaticallyConfigured(legacy.automaticallyConfigured.value_or(false))
    , fileSystemPathBookmark(legacy.fileSystemPathBookmark)
    , lastBackup(legacy.lastBackup)
{
    // Absent versions count as an empty list, and the order is kept. Legacy dates are Unix times,
    // so 0 becomes the start of 1970. The braces fill title, contents and date by position and
    // depend on the field order of ServerConfigurationFile.
    for (const auto& version : legacy.serverConfigurationVersions.value_or(std::vector<TN8Project::ServerConfigurationFile> {}))
        serverConfigurationVersions.push_back({ version.title, version.contents, Platform::Date::fromUnixTime(version.date) });
}

PublishingDestination PublishingDestination::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    PublishingDestination d;
    // Overwrites the identifier the constructor has just generated, even when the key is missing;
    // the identifier is then absent rather than new.
    d.identifier = c.decodeIfPresent<std::string>("identifier");
    d.label = c.decodeIfPresent<std::string>("label");
    // Read through the Coding specialisation at the end of the file, so an unknown number rejects
    // the whole destination. The same holds for connectionMode and backupFrequency.
    d.type = c.decode<TNBookmarkType>("type");
    d.path = c.decodeIfPresent<std::string>("path");
    d.userName = c.decodeIfPresent<std::string>("userName");
    d.server = c.decodeIfPresent<std::string>("server");
    d.maxConnections = c.decode<std::int64_t>("maxConnections");
    d.anonymous = c.decode<bool>("anonymous");
    d.enablePublicKeyAuthentication = c.decode<bool>("enablePublicKeyAuthentication");
    d.ignoreCertificateErrors = c.decode<bool>("ignoreCertificateErrors");
    d.connectionMode = c.decode<TNConnectMode>("connectionMode");
    d.useSSLOption = c.decode<std::int64_t>("useSSLOption");
    d.backupFrequency = c.decode<TNBackupFrequency>("backupFrequency");
    d.hasPublishedContent = c.decode<bool>("hasPublishedContent");
    d.websiteAddress = c.decodeIfPresent<std::string>("websiteAddress");
    d.automaticallyConfigured = c.decode<bool>("automaticallyConfigured");
    d.fileSystemPathBookmark = c.decodeIfPresent<Platform::Data>("fileSystemPathBookmark");
    d.lastBackup = c.decodeIfPresent<Platform::Date>("lastBackup");
    d.serverConfigurationVersions = c.decode<std::vector<ServerConfigurationFile>>("serverConfigurationVersions");
    return d;
}

// Mirrors decode key by key: what is written with encodeIfPresent is read with decodeIfPresent,
// and the rest is required. A key that becomes optional must change in both, or a file written
// without it could not be read back.
void PublishingDestination::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("identifier", identifier);
    c.encodeIfPresent("label", label);
    c.encode("type", type);
    c.encodeIfPresent("path", path);
    c.encodeIfPresent("userName", userName);
    c.encodeIfPresent("server", server);
    c.encode("maxConnections", maxConnections);
    c.encode("anonymous", anonymous);
    c.encode("enablePublicKeyAuthentication", enablePublicKeyAuthentication);
    c.encode("ignoreCertificateErrors", ignoreCertificateErrors);
    c.encode("connectionMode", connectionMode);
    c.encode("useSSLOption", useSSLOption);
    c.encode("backupFrequency", backupFrequency);
    c.encode("hasPublishedContent", hasPublishedContent);
    c.encodeIfPresent("websiteAddress", websiteAddress);
    c.encode("automaticallyConfigured", automaticallyConfigured);
    c.encodeIfPresent("fileSystemPathBookmark", fileSystemPathBookmark);
    c.encodeIfPresent("lastBackup", lastBackup);
    c.encode("serverConfigurationVersions", serverConfigurationVersions);
}

PublishingSettings PublishingSettings::fromLegacy(const TN8Project::File& file)
{
    PublishingSettings settings;
    const auto* legacy = siteAttributes(file);
    if (!legacy)
        return settings;
    settings.publishSettingsConfigured = legacy->publishSettingsConfigured;
    settings.defaultExportDestination = legacy->defaultExportDestination;
    settings.defaultExportDestinationBookmark = legacy->defaultExportDestinationBookmark;
    // Runs the converting constructor for each legacy destination, in the original order.
    for (const auto& destination : legacy->publishingDestinations)
        settings.publishingDestinations.emplace_back(destination);
    settings.selectedPublishingDestination = legacy->selectedPublishingDestination;
    return settings;
}

void PublishingSettings::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("publishSettingsConfigured", publishSettingsConfigured);
    c.encodeIfPresent("defaultExportDestination", defaultExportDestination);
    c.encodeIfPresent("defaultExportDestinationBookmark", defaultExportDestinationBookmark);
    // Always written, as an empty list when there are no destinations.
    c.encode("publishingDestinations", publishingDestinations);
    c.encodeIfPresent("selectedPublishingDestination", selectedPublishingDestination);
}

}

using namespace TNProjectConverter;

// The enums are coded as bare integers. Reading goes through decodeEnum with the lookup function
// for the type, which is what rejects unknown numbers.
TNBookmarkType Platform::Coding<TNBookmarkType>::decode(const Platform::Decoder& decoder)
{
    return TNZProject::decodeEnum<TNBookmarkType>(decoder, bookmarkType, "TNBookmarkType");
}

void Platform::Coding<TNBookmarkType>::encode(Platform::Encoder& encoder, TNBookmarkType value)
{
    // Writes the enumerator's numeric value, so those numbers are part of the file format:
    // renumbering the enum would change the meaning of existing files.
    encoder.encode(static_cast<std::int64_t>(value));
}

TNConnectMode Platform::Coding<TNConnectMode>::decode(const Platform::Decoder& decoder)
{
    // The name is passed only for the error text; connectMode decides which numbers are valid.
    return TNZProject::decodeEnum<TNConnectMode>(decoder, connectMode, "TNConnectMode");
}

void Platform::Coding<TNConnectMode>::encode(Platform::Encoder& encoder, TNConnectMode value)
{
    encoder.encode(static_cast<std::int64_t>(value));
}

TNBackupFrequency Platform::Coding<TNBackupFrequency>::decode(const Platform::Decoder& decoder)
{
    // Range checking rests with backupFrequency, so a new enumerator must be known there before
    // files that use it can be read.
    return TNZProject::decodeEnum<TNBackupFrequency>(decoder, backupFrequency, "TNBackupFrequency");
}

void Platform::Coding<TNBackupFrequency>::encode(Platform::Encoder& encoder, TNBackupFrequency value)
{
    // No check is made on writing: a value outside the enumerators would be written as it is and
    // refused only on reading.
    encoder.encode(static_cast<std::int64_t>(value));
}
