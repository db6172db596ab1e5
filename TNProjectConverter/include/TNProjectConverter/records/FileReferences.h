#pragma once

// References of a legacy project to files outside or inside its package. The paths and bookmarks are
// carried as data: nothing here opens them.

#include "Platform/Data.h"
#include "Platform/Date.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::plist {
class Decoder;
}

namespace TNProjectConverter {

struct TNFileReference {
    enum class CodingKeys {
        identifier,
        lastResolvablePath,
        documentScopedBookmark,
        fallbackAppScopedBookmark,
        fileName,
        volumeName,
        volumePath,
        checksum,
        checksumDate,
        storedInsideDocument,
        legacyIsInternal,
        legacyFullPath,
        legacyBookmarkData,
    };
    static constexpr std::array<std::string_view, 13> keys {
        "identifier", "lastResolvablePath", "documentScopedBookmark", "fallbackAppScopedBookmark", "fileName",
        "volumeName", "volumePath", "checksum", "checksumDate", "storedInsideDocument", "isInternal", "fullPath",
        "bookmarkData"
    };
    static constexpr std::string_view stringValue(CodingKeys key) { return keys[static_cast<std::size_t>(key)]; }

    std::string identifier;
    std::optional<std::string> lastResolvablePath;
    std::optional<Platform::Data> documentScopedBookmark;
    std::optional<Platform::Data> fallbackAppScopedBookmark;
    std::optional<std::string> fileName;
    std::optional<std::string> volumeName;
    std::optional<std::string> volumePath;
    std::optional<Platform::Data> checksum;
    std::optional<Platform::Date> checksumDate;
    bool storedInsideDocument = true;
    /// The path the older internal form recorded ("NO PATH" when it recorded none).
    std::optional<std::string> legacyFullPath;
    /// True for references read in the older external form, whose bookmark the older application made.
    bool bookmarkRepairRequired = false;

    /// Reads the older form when "isInternal" is present, else the current one; keys of the other form are
    /// not read.
    static TNFileReference decode(const Platform::plist::Decoder&);
    bool operator==(const TNFileReference&) const = default;
};

struct TNFileReferences {
    enum class CodingKeys { appScope, fileReferences };
    static constexpr std::array<std::string_view, 2> keys { "App Scope", "File References" };
    static constexpr std::string_view stringValue(CodingKeys key) { return keys[static_cast<std::size_t>(key)]; }

    std::optional<bool> appScope;
    std::optional<std::map<std::string, TNFileReference>> fileReferences;

    static TNFileReferences decode(const Platform::plist::Decoder&);
    bool operator==(const TNFileReferences&) const = default;
};

}
