/*
 * Turns the stored publishing settings of a project into typed records. The decode methods pull
 * each member out of a keyed container by the text of its coding key, and integers that stand for
 * enum cases go through a range check before they are cast. A missing required key, a mistyped
 * value or a number outside its enum raises an error, so a caller gets a whole record or none.
 * PublishingDestination also decodes its list of ServerConfigurationFile records along the way.
 */
#include "TNProjectConverter/records/PublishingDestinations.h"

#include "Platform/PropertyListCoding.h"

namespace TNProjectConverter {

namespace {

// Count is the number of cases, and the cast is right only while the cases run from 0 without
// gaps. With Count 5, raw values 0 to 4 pass, while -1 and 5 give nullopt.
template <typename Enum, std::int64_t Count>
std::optional<Enum> fromRawValue(std::int64_t rawValue)
{
    if (rawValue < 0 || rawValue >= Count)
        return std::nullopt;
    return static_cast<Enum>(rawValue);
}

// The position of the text in the table becomes the enum value, so the table and the Keys enum
// must list their entries in the same order. The match is exact, including case.
template <typename Keys, std::size_t N>
std::optional<Keys> keyOf(const std::array<std::string_view, N>& keys, std::string_view text)
{
    for (std::size_t index = 0; index < N; ++index) {
        if (keys[index] == text)
            return static_cast<Keys>(index);
    }
    return std::nullopt;
}

// A number that make rejects is reported against its own key, with the type name and value in the
// message: a backup frequency of 4 gives "Cannot initialize TNBackupFrequency from invalid Int
// value 4".
template <typename Enum>
Enum decodeCase(const Platform::plist::KeyedContainer& c, std::string_view key, std::optional<Enum> (*make)(std::int64_t), std::string_view typeName)
{
    auto rawValue = c.decode<std::int64_t>(key);
    if (auto value = make(rawValue))
        return *value;
    throw c.dataCorrupted(key, "Cannot initialize " + std::string(typeName) + " from invalid Int value " + std::to_string(rawValue));
}

}

// The counts in these three functions must grow together with their enums, or a newly added last
// case would be rejected as out of range.
std::optional<TNBookmarkType> bookmarkType(std::int64_t rawValue) { return fromRawValue<TNBookmarkType, 5>(rawValue); }
std::optional<TNConnectMode> connectMode(std::int64_t rawValue) { return fromRawValue<TNConnectMode, 3>(rawValue); }
std::optional<TNBackupFrequency> backupFrequency(std::int64_t rawValue) { return fromRawValue<TNBackupFrequency, 4>(rawValue); }

namespace TN8Project {

std::optional<ServerConfigurationFile::CodingKeys> ServerConfigurationFile::codingKey(std::string_view text) { return keyOf<CodingKeys>(keys, text); }

ServerConfigurationFile ServerConfigurationFile::decode(const Platform::plist::Decoder& decoder)
{
    using K = CodingKeys;
    auto c = decoder.container();
    ServerConfigurationFile file;
    file.title = c.decodeIfPresent<std::string>(stringValue(K::title));
    file.contents = c.decodeIfPresent<std::string>(stringValue(K::contents));
    // Read as a plain number and required, unlike the title and contents, which may be absent.
    file.date = c.decode<double>(stringValue(K::date));
    return file;
}

std::optional<PublishingDestination::CodingKeys> PublishingDestination::codingKey(std::string_view text) { return keyOf<CodingKeys>(keys, text); }

PublishingDestination PublishingDestination::decode(const Platform::plist::Decoder& decoder)
{
    using K = CodingKeys;
    auto c = decoder.container();
    auto key = [](K k) { return stringValue(k); };
    PublishingDestination d;
    d.label = c.decodeIfPresent<std::string>(key(K::label));
    // The public function is passed as the check, so decoding accepts exactly the raw values that
    // bookmarkType accepts.
    d.type = decodeCase<TNBookmarkType>(c, key(K::type), TNProjectConverter::bookmarkType, "TNBookmarkType");
    d.path = c.decodeIfPresent<std::string>(key(K::path));
    d.user = c.decodeIfPresent<std::string>(key(K::user));
    d.server = c.decodeIfPresent<std::string>(key(K::server));
    d.maxConnections = c.decodeIfPresent<std::int64_t>(key(K::maxConnections));
    d.anonymous = c.decode<bool>(key(K::anonymous));
    d.enablePublicKeyAuthentication = c.decode<bool>(key(K::enablePublicKeyAuthentication));
    d.ignoreCertificateErrors = c.decode<bool>(key(K::ignoreCertificateErrors));
    d.connectionMode = decodeCase<TNConnectMode>(c, key(K::connectionMode), TNProjectConverter::connectMode, "TNConnectMode");
    // Kept as the raw integer with no range check, unlike the three enum members around it.
    d.useSSLOption = c.decode<std::int64_t>(key(K::useSSLOption));
    d.backupFrequency = decodeCase<TNBackupFrequency>(c, key(K::backupFrequency), TNProjectConverter::backupFrequency, "TNBackupFrequency");
    d.hasPublishedContent = c.decode<bool>(key(K::hasPublishedContent));
    d.websiteAddress = c.decodeIfPresent<std::string>(key(K::websiteAddress));
    d.automaticallyConfigured = c.decodeIfPresent<bool>(key(K::automaticallyConfigured));
    d.fileSystemPathBookmark = c.decodeIfPresent<Platform::Data>(key(K::fileSystemPathBookmark));
    d.lastBackup = c.decodeIfPresent<Platform::Date>(key(K::lastBackup));
    // The nested records decode through ServerConfigurationFile::decode, so one entry without a
    // date fails the whole destination.
    d.serverConfigurationVersions = c.decodeIfPresent<std::vector<ServerConfigurationFile>>(key(K::serverConfigurationVersions));
    return d;
}

}

}
