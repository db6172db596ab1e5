#pragma once

// Where a legacy project publishes its site: a local folder or a server, how to connect, the backup
// schedule and the saved versions of the server's configuration files. Decoded only.

#include "Platform/Data.h"
#include "Platform/Date.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::plist {
class Decoder;
}

namespace TNProjectConverter {

/// The three enumerations are coded as their raw values; an integer no case has is dataCorrupted.
enum class TNBookmarkType : std::int64_t { localFolder = 0, ftp = 1, sftp = 2, ftp_StartTLS = 3, s3 = 4 };
enum class TNConnectMode : std::int64_t { extendedPassive = 0, passive = 1, active = 2 };
enum class TNBackupFrequency : std::int64_t { never = 0, everyTime = 1, oncePerDay = 2, oncePerWeek = 3 };

std::optional<TNBookmarkType> bookmarkType(std::int64_t rawValue);
std::optional<TNConnectMode> connectMode(std::int64_t rawValue);
std::optional<TNBackupFrequency> backupFrequency(std::int64_t rawValue);

namespace TN8Project {

struct ServerConfigurationFile {
    enum class CodingKeys { title, contents, date };
    static constexpr std::array<std::string_view, 3> keys { "title", "contents", "date" };
    static constexpr std::string_view stringValue(CodingKeys key) { return keys[static_cast<std::size_t>(key)]; }
    static std::optional<CodingKeys> codingKey(std::string_view text);

    std::optional<std::string> title;
    std::optional<std::string> contents;
    /// Seconds since 1970-01-01 00:00:00 UTC, stored as a number (a property-list date is a type mismatch).
    double date = 0;

    static ServerConfigurationFile decode(const Platform::plist::Decoder&);
};

struct PublishingDestination {
    enum class CodingKeys {
        label,
        type,
        path,
        user,
        server,
        maxConnections,
        anonymous,
        enablePublicKeyAuthentication,
        ignoreCertificateErrors,
        connectionMode,
        useSSLOption,
        backupFrequency,
        hasPublishedContent,
        websiteAddress,
        automaticallyConfigured,
        fileSystemPathBookmark,
        lastBackup,
        serverConfigurationVersions,
    };
    static constexpr std::array<std::string_view, 18> keys {
        "label", "type", "path", "user", "server", "maxConnections", "anonymous", "enablePublicKeyAuthentication",
        "ignoreCertificateErrors", "connectionMode", "useSSLOption", "backupFrequency", "hasPublishedContent",
        "websiteAddress", "automaticallyConfigured", "fileSystemPathBookmark", "lastBackup", "serverConfigurationVersions",
    };
    static constexpr std::string_view stringValue(CodingKeys key) { return keys[static_cast<std::size_t>(key)]; }
    static std::optional<CodingKeys> codingKey(std::string_view text);

    std::optional<std::string> label;
    TNBookmarkType type = TNBookmarkType::localFolder;
    std::optional<std::string> path;
    std::optional<std::string> user;
    std::optional<std::string> server;
    std::optional<std::int64_t> maxConnections;
    bool anonymous = false;
    bool enablePublicKeyAuthentication = false;
    bool ignoreCertificateErrors = false;
    TNConnectMode connectionMode = TNConnectMode::extendedPassive;
    /// Not interpreted here.
    std::int64_t useSSLOption = 0;
    TNBackupFrequency backupFrequency = TNBackupFrequency::never;
    bool hasPublishedContent = false;
    std::optional<std::string> websiteAddress;
    std::optional<bool> automaticallyConfigured;
    /// Opaque.
    std::optional<Platform::Data> fileSystemPathBookmark;
    std::optional<Platform::Date> lastBackup;
    std::optional<std::vector<ServerConfigurationFile>> serverConfigurationVersions;

    /// The eighteen keys in order; the first failure is thrown. Other keys are ignored.
    static PublishingDestination decode(const Platform::plist::Decoder&);
};

}

}
