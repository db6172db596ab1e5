#pragma once

#include <Platform/Forward.h>
#include <Platform/ObservableObject.h>

#include <memory>
#include <optional>
#include <string>

namespace TNZelvoExtensions {

/// Facts about a resource's picture (size, camera settings, author, caption) and texts for pages and
/// generated images. A shared record (`TNResource::Metadata`) owned by one resource; its fields are plain
/// values: changing one publishes nothing. No lock.
class TNResourceMetadata : public Platform::ObservableObject {
public:
    TNResourceMetadata() = default;
    /// A new record with the fifteen fields of `other`.
    static std::shared_ptr<TNResourceMetadata> duplicate(const TNResourceMetadata& other);

    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> aspect;
    std::optional<std::string> aperture;
    std::optional<std::string> shutter;
    std::optional<std::string> iso;
    std::optional<std::string> lens;
    std::optional<std::string> focalLength;
    std::optional<std::string> author;
    std::optional<std::string> alt;
    std::optional<std::string> caption;
    std::optional<std::string> created;
    std::optional<std::string> linkURL;
    std::optional<std::string> generationPrompt;
    std::optional<std::string> generationSize;

    /// Any subset of the keys; a missing key or null leaves the field absent, other keys are ignored.
    /// Throws Platform::DecodingError (typeMismatch) for a value of the wrong JSON kind.
    static std::shared_ptr<TNResourceMetadata> decode(const Platform::Decoder& decoder);
    /// The fields that hold a value, in declaration order: sizes as numbers, the rest as strings.
    void encode(Platform::Encoder& encoder) const;
};

}
