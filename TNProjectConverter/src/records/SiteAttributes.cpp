/*
 * Reads the site-wide settings of a document and the stacks data record. Plain settings come
 * straight from the keyed container, with a fallback for each missing text or flag, while three
 * members need a second step: the badge is JSON inside a string, and the privacy message and icon
 * package are keyed archives inside data. Failures in the badge or the privacy message are passed
 * on with the path of the outer key in front, whereas an icon archive that does not read falls
 * back to default icons.
 */
#include "TNProjectConverter/records/SiteAttributes.h"

#include "TNProjectConverter/archives/Archivable.h"
#include "TNProjectConverter/project/TNBadge.h"

#include "Platform/PropertyListCoding.h"

namespace TNProjectConverter {

namespace {

using Keys = Sandwich::SiteAttributesDict::DocumentCodingKeys;

// Copies the container's path and adds the key, giving the prefix that continued() puts before an
// inner error's path.
Platform::CodingPath memberPath(const Platform::plist::KeyedContainer& container, Keys key)
{
    Platform::CodingPath path = container.codingPath();
    path.push_back(Platform::CodingKey::key(Sandwich::SiteAttributesDict::stringValue(key)));
    return path;
}

// An error found inside a value stored under a record's key goes on from that key's path.
Platform::DecodingError continued(const Platform::CodingPath& base, const Platform::DecodingError& error)
{
    // The inner decoder knows nothing of where its bytes were stored, so its path starts afresh.
    // An error at "root" in the privacy message comes out as the container's path, then the
    // privacy message key, then "root", with kind and description unchanged.
    Platform::CodingPath path = base;
    path.insert(path.end(), error.codingPath().begin(), error.codingPath().end());
    return Platform::DecodingError(error.kind(), std::move(path), error.debugDescription());
}

// The platform classes an attributed text of the older application may hold.
const std::vector<std::string>& privacyMessageClasses()
{
    // Built once on first use and handed out by reference, so callers share a single list for the
    // life of the program.
    static const std::vector<std::string> classes {
        "NSAttributedString", "NSMutableAttributedString", "NSDictionary", "NSMutableDictionary", "NSArray",
        "NSMutableArray", "NSString", "NSNumber", "NSData", "NSURL", "NSParagraphStyle", "NSMutableParagraphStyle",
        "NSShadow", "NSTextTab", "NSTextList", "NSTextAttachment", "NSFont", "NSColor", "NSImage", "NSFileWrapper",
    };
    return classes;
}

// Gives nullopt when the archive holds no root object, and throws when there is a root of the
// wrong type or the archive does not decode. Bytes that are present but unreadable therefore fail
// the whole record.
std::optional<Platform::AttributedText> unarchivePrivacyMessage(const Platform::Data& bytes, const Platform::CodingPath& path)
{
    try {
        Platform::KeyedUnarchiver unarchiver(bytes);
        auto object = unarchiver.decodeTopLevelObject("root", ArchivableTraits<Platform::AttributedText>::topLevelClasses(), privacyMessageClasses());
        if (!object)
            return std::nullopt;
        if (auto text = ArchivableTraits<Platform::AttributedText>::cast(*object))
            return text;
        // Thrown inside the try on purpose: the handler below catches it as well and adds the
        // outer path, so the path here needs only "root".
        throw Platform::DecodingError(Platform::DecodingError::Kind::typeMismatch, { Platform::CodingKey::key("root") }, "The archived root is no attributed text.");
    } catch (const Platform::DecodingError& error) {
        throw continued(path, error);
    }
}

// Every outcome except a readable package ends at the default icons: a missing root, a root of
// another class, or a decoding error. Exceptions of other types still pass through.
WebIcons unarchiveIcons(const Platform::Data& bytes)
{
    static const std::vector<std::string> admitted { WebIconPackage::archivedName, "NSImage" };
    try {
        Platform::KeyedUnarchiver unarchiver(bytes);
        // Ties the class name found in the archive to WebIconPackage, so that the root is built
        // through WebIconPackage::decode. It has to come before the root is decoded.
        unarchiver.setClass<WebIconPackage>(WebIconPackage::archivedName);
        auto object = unarchiver.decodeTopLevelObject("root", admitted);
        if (object) {
            // The admitted list also lets an image through as the root, so the type must be
            // checked before the package is used.
            if (auto package = Platform::instanceOf<WebIconPackage>(*object))
                return package->webIcons();
        }
    } catch (const Platform::DecodingError&) {
        // An icon package that does not read leaves the default icons.
    }
    return WebIcons {};
}

}

std::optional<Sandwich::SiteAttributesDict::DocumentCodingKeys> Sandwich::SiteAttributesDict::codingKey(std::string_view text)
{
    // The index found becomes the enum value, so keys must follow the order of DocumentCodingKeys.
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (keys[index] == text)
            return static_cast<DocumentCodingKeys>(index);
    }
    return std::nullopt;
}

// No key is required: an empty dictionary gives a record full of fallbacks. A present value of the
// wrong type still raises an error, which is why the order of the reads below decides what gets
// reported.
Sandwich::SiteAttributesDict Sandwich::SiteAttributesDict::decode(const Platform::plist::Decoder& decoder)
{
    auto c = decoder.container();
    SiteAttributesDict r;
    auto key = [](Keys k) { return stringValue(k); };
    // Missing text becomes an empty string, so a caller cannot tell it from text stored as empty.
    // Members where that difference counts are read through optionalText instead.
    auto text = [&](Keys k) { return c.decodeIfPresent<std::string>(key(k)).value_or(std::string()); };
    auto optionalText = [&](Keys k) { return c.decodeIfPresent<std::string>(key(k)); };
    // A flag whose fallback is true is true unless present and false; the others only when present and true.
    auto flag = [&](Keys k, bool fallback) { return c.decodeIfPresent<bool>(key(k)).value_or(fallback); };

    // In coding-key order, so that of two mistyped keys the earlier one is reported; the icon package last.
    r.overrideWebServerPort = c.decodeIfPresent<std::int64_t>(key(Keys::overrideWebServerPort)).value_or(0);
    r.autoStartWebServer = flag(Keys::autoStartWebServer, true);
    r.projectNotes = text(Keys::projectNotes);
    r.uniqueBackupName = text(Keys::uniqueBackupName);
    r.mostRecentlySelectedThemeStyle = text(Keys::mostRecentlySelectedThemeStyle);
    r.title = text(Keys::title);
    r.useTitle = flag(Keys::useTitle, true);
    r.copyright = text(Keys::copyright);
    r.useCopyright = flag(Keys::useCopyright, true);
    r.email = text(Keys::email);
    r.addCopyrightMailto = flag(Keys::addCopyrightMailto, true);
    r.obfuscateSiteEmailAddress = flag(Keys::obfuscateSiteEmailAddress, true);
    r.slogan = text(Keys::slogan);
    r.useSlogan = flag(Keys::useSlogan, true);
    // A missing badge leaves the member as it was set up. A present one must parse, since an empty
    // or malformed string goes to fromJson like any other text.
    if (auto badge = optionalText(Keys::badge)) {
        try {
            r.badge = TNBadge::fromJson(*badge);
        } catch (const Platform::DecodingError& error) {
            // The error from the JSON parser names a place inside the badge text only, so the
            // badge's own key is put in front.
            throw continued(memberPath(c, Keys::badge), error);
        }
    }
    r.contactText = text(Keys::contactText);
    r.themeName = text(Keys::themeName);
    r.baseURL = text(Keys::baseURL);
    r.cruftlessLinks = flag(Keys::cruftlessLinks, true);
    r.showBreadcrumbTrail = flag(Keys::showBreadcrumbTrail, true);
    r.defaultFileExtension = text(Keys::defaultFileExtension);
    r.minifyExtraFiles = flag(Keys::minifyExtraFiles, true);
    r.wantsXMLSiteMap = flag(Keys::wantsXMLSiteMap, true);
    r.useCacheBusting = flag(Keys::useCacheBusting, true);
    r.consolidateCSSFiles = flag(Keys::consolidateCSSFiles, true);
    r.css = text(Keys::css);
    // The changed flags fall back to false while most of the use flags above fall back to true, so
    // an absent key means "not edited" here but "switched on" there.
    r.changedCSS = flag(Keys::changedCSS, false);
    r.javascript = text(Keys::javascript);
    r.changedJavascript = flag(Keys::changedJavascript, false);
    r.header = text(Keys::header);
    r.changedHeader = flag(Keys::changedHeader, false);
    r.bodyStart = text(Keys::bodyStart);
    r.changedBodyStart = flag(Keys::changedBodyStart, false);
    r.body = text(Keys::body);
    r.changedBody = flag(Keys::changedBody, false);
    r.prefix = text(Keys::prefix);
    r.changedPrefix = flag(Keys::changedPrefix, false);
    r.logoIdentifier = text(Keys::logoIdentifier);
    r.logoAltText = text(Keys::logoAltText);
    r.anonymiseThirdPartyRequests = flag(Keys::anonymiseThirdPartyRequests, false);
    r.showPrivacyMessage = flag(Keys::showPrivacyMessage, false);
    r.rememberPrivacyMessageDismissed = flag(Keys::rememberPrivacyMessageDismissed, false);
    r.privacyMessageDismissButtonTitle = text(Keys::privacyMessageDismissButtonTitle);
    // Three results are possible: no key or an empty archive leaves no message, a readable one
    // gives the text, and anything else throws.
    if (auto bytes = c.decodeIfPresent<Platform::Data>(key(Keys::privacyMessage)))
        r.privacyMessage = unarchivePrivacyMessage(*bytes, memberPath(c, Keys::privacyMessage));
    r.useSocialTags = flag(Keys::useSocialTags, false);
    r.twitterAccount = text(Keys::twitterAccount);
    r.siteLanguage = text(Keys::siteLanguage);
    r.siteDirection = text(Keys::siteDirection);
    r.publishSettingsConfigured = flag(Keys::publishSettingsConfigured, false);
    r.defaultExportDestination = optionalText(Keys::defaultExportDestination);
    r.defaultExportDestinationBookmark = c.decodeIfPresent<Platform::Data>(key(Keys::defaultExportDestinationBookmark));
    // The list is all or nothing: one destination that does not decode fails the site attributes
    // too. A missing key leaves the member's initial list.
    if (auto destinations = c.decodeIfPresent<std::vector<TN8Project::PublishingDestination>>(key(Keys::publishingDestinations)))
        r.publishingDestinations = std::move(*destinations);
    r.selectedPublishingDestination = optionalText(Keys::selectedPublishingDestination);
    // Only errors inside the archive are forgiven. A value under this key that is not data is
    // rejected by decodeIfPresent before unarchiveIcons is reached.
    if (auto bytes = c.decodeIfPresent<Platform::Data>(key(Keys::iconPackage)))
        r.webIcons = unarchiveIcons(*bytes);
    return r;
}

std::optional<Sandwich::StacksDict::StacksCodingKeys> Sandwich::StacksDict::codingKey(std::string_view text)
{
    // Works as the lookup for the site attributes does, so keys and StacksCodingKeys must keep the
    // same order.
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (keys[index] == text)
            return static_cast<StacksCodingKeys>(index);
    }
    return std::nullopt;
}

// All four members stay optional and the data blocks are passed on as raw bytes, so nothing about
// their contents is checked at this point.
Sandwich::StacksDict Sandwich::StacksDict::decode(const Platform::plist::Decoder& decoder)
{
    using K = StacksCodingKeys;
    auto c = decoder.container();
    StacksDict record;
    record.build = c.decodeIfPresent<std::string>(stringValue(K::build));
    record.stacks3 = c.decodeIfPresent<Platform::Data>(stringValue(K::stacks3));
    record.partialData = c.decodeIfPresent<Platform::Data>(stringValue(K::partialData));
    record.version = c.decodeIfPresent<std::string>(stringValue(K::version));
    return record;
}

}
