#pragma once

// A value stored inside an encoded record as the bytes of a keyed archive (its JSON form: Base64 data).

#include "Platform/AttributedText.h"
#include "Platform/Forward.h"
#include "Platform/KeyedUnarchiver.h"

#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace TNProjectConverter {

/// What Archivable needs of a wrapped type: the class names it unarchives as (and what they may hold), its
/// name in errors, and the conversions to and from a decoded value.
template <typename T>
struct ArchivableTraits;

template <>
struct ArchivableTraits<Platform::AttributedText> {
    static constexpr std::string_view typeName = "NSAttributedString";
    static const std::vector<std::string>& topLevelClasses();
    static const std::vector<std::string>& heldClasses() { return Platform::KeyedUnarchiver::attributedTextClasses(); }
    static std::optional<Platform::AttributedText> cast(const Platform::AnyValue&);
    static Platform::AnyValue wrap(const Platform::AttributedText&);
};

namespace detail {
// The JSON single value of an archive (Base64 data), kept out of this header's includes.
std::pair<Platform::Data, Platform::CodingPath> decodeArchiveBytes(const Platform::Decoder&);
void encodeArchiveBytes(Platform::Encoder&, const Platform::Data&);
}

template <typename T>
class Archivable {
public:
    /// No wrapper for an absent value.
    static std::optional<Archivable> make(std::optional<T> value)
    {
        if (!value)
            return std::nullopt;
        return Archivable(std::move(*value));
    }

    const std::optional<T>& value() const { return value_; }

    /// The keyed archive of the value, its root under "root".
    Platform::Data archivedData() const { return value_ ? Platform::KeyedArchiver::archivedData(ArchivableTraits<T>::wrap(*value_)) : Platform::Data {}; }

    /// Unarchives with secure coding, the wrapped class at the top. Throws DecodingError (dataCorrupted
    /// "Couldn't unarchive object" or "Couldn't cast object to type <name>") at `path`.
    static Archivable fromArchive(const Platform::Data& bytes, const Platform::CodingPath& path)
    {
        std::optional<Platform::AnyValue> object;
        try {
            Platform::KeyedUnarchiver unarchiver(bytes);
            object = unarchiver.decodeTopLevelObject("root", ArchivableTraits<T>::topLevelClasses(), ArchivableTraits<T>::heldClasses());
        } catch (const Platform::DecodingError&) {
        }
        if (!object)
            throw Platform::DecodingError(Platform::DecodingError::Kind::dataCorrupted, path, "Couldn't unarchive object");
        std::optional<T> value = ArchivableTraits<T>::cast(*object);
        if (!value)
            throw Platform::DecodingError(Platform::DecodingError::Kind::dataCorrupted, path, "Couldn't cast object to type " + std::string(ArchivableTraits<T>::typeName));
        return Archivable(std::move(*value));
    }

    bool operator==(const Archivable&) const = default;

private:
    explicit Archivable(T value)
        : value_(std::move(value))
    {
    }
    std::optional<T> value_;
};

}

/// The JSON form: a single value, the archive's bytes as Base64. An absent value writes nothing.
template <typename T>
struct Platform::Coding<TNProjectConverter::Archivable<T>> {
    static TNProjectConverter::Archivable<T> decode(const Platform::Decoder& decoder)
    {
        auto [bytes, path] = TNProjectConverter::detail::decodeArchiveBytes(decoder);
        return TNProjectConverter::Archivable<T>::fromArchive(bytes, path);
    }
    static void encode(Platform::Encoder& encoder, const TNProjectConverter::Archivable<T>& value)
    {
        if (value.value())
            TNProjectConverter::detail::encodeArchiveBytes(encoder, value.archivedData());
    }
};
