#pragma once

// Typed reads of one value from a keyed archive that never fail: a missing key, nil, a value of another type
// or an archive error (a refused class, a cycle) all give absent.
//
// Numbers bridge as the platform does: a double from any number, an integer from a number that is exactly
// integral and in range, a boolean from a boolean or a number exactly 0 or 1.

#include "Platform/AttributedText.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/URL.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace TNProjectConverter {

/// An archived image: kept as the archive's generic record, its bytes never decoded here.
struct ArchivedImage {
    Platform::ArchivedRecord record;
    bool operator==(const ArchivedImage&) const = default;
};

/// How a decoded value converts to T, and which classes a read of T admits. Specialised per wanted type; the
/// primary template serves the local classes of class tables (T derived from Platform::KeyedCodable).
template <typename T>
struct ArchivedCast;

template <typename T>
    requires std::is_base_of_v<Platform::KeyedCodable, T>
struct ArchivedCast<std::shared_ptr<T>> {
    static const std::vector<std::string>& admitted()
    {
        static const std::vector<std::string> none;
        return none; // the classes in force
    }
    static std::optional<std::shared_ptr<T>> cast(const Platform::AnyValue& value)
    {
        if (auto instance = Platform::instanceOf<T>(value))
            return instance;
        return std::nullopt;
    }
};

#define TN_ARCHIVED_CAST(Type)                                                   \
    template <>                                                                  \
    struct ArchivedCast<Type> {                                                  \
        static const std::vector<std::string>& admitted();                       \
        static std::optional<Type> cast(const Platform::AnyValue& value);        \
    };

TN_ARCHIVED_CAST(std::string)
TN_ARCHIVED_CAST(Platform::URL)
TN_ARCHIVED_CAST(Platform::Date)
TN_ARCHIVED_CAST(double)
TN_ARCHIVED_CAST(std::int64_t)
TN_ARCHIVED_CAST(bool)
TN_ARCHIVED_CAST(Platform::Data)
TN_ARCHIVED_CAST(ArchivedImage)
TN_ARCHIVED_CAST(Platform::AttributedText)
TN_ARCHIVED_CAST(std::vector<std::string>)
TN_ARCHIVED_CAST(std::vector<bool>)
TN_ARCHIVED_CAST(std::vector<std::int64_t>)
TN_ARCHIVED_CAST(Platform::Color)
using StringDictionary = std::map<std::string, std::string>;
TN_ARCHIVED_CAST(StringDictionary)

#undef TN_ARCHIVED_CAST

/// The value under `key` as a T, or absent. Never throws.
template <typename T>
std::optional<T> decodeIfPresent(Platform::KeyedDecoder& coder, std::string_view key)
{
    try {
        std::optional<Platform::AnyValue> value = coder.decodeObject(key, ArchivedCast<T>::admitted());
        if (!value)
            return std::nullopt;
        return ArchivedCast<T>::cast(*value);
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

}
