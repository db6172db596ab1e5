// A resource record or its metadata from arbitrary JSON text: decoded or refused with a decoding error,
// never a fault; what decodes encodes and decodes again to the same text.
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Platform::JSONDecoder decoder;
    Platform::JSONEncoder encoder;
    try {
        auto resource = decoder.decode<std::shared_ptr<TNZelvoExtensions::TNResource>>(text);
        std::string once = encoder.encodeToString(resource);
        std::string twice = encoder.encodeToString(decoder.decode<std::shared_ptr<TNZelvoExtensions::TNResource>>(once));
        if (once != twice)
            std::abort();
        resource->preferredFilename();
        resource->slug();
        resource->posterSlug();
        resource->resourceKindDisplayName();
        resource->editorImageFormat();
    } catch (const Platform::DecodingError&) {
    } catch (const Platform::EncodingError&) {
    }
    try {
        auto metadata = decoder.decode<std::shared_ptr<TNZelvoExtensions::TNResourceMetadata>>(text);
        encoder.encodeToString(metadata);
    } catch (const Platform::DecodingError&) {
    } catch (const Platform::EncodingError&) {
    }
    return 0;
}
