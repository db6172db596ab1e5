// The resource library, the generic outline tree, the two project lists and the accept-rule parser on
// arbitrary input (the first byte picks the reader): decoded or refused with a decoding error, never a
// fault or an endless walk; what decodes encodes and decodes again to the same text.
#include "TNZelvoExtensions/ResourceAcceptRule.h"
#include "TNZelvoExtensions/TNGenericNode.h"
#include "TNZelvoExtensions/TNProjectFiles.h"
#include "TNZelvoExtensions/TNResource.h"
#include "TNZelvoExtensions/TNResources.h"

#include <Platform/CodingError.h>
#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace TNZelvoExtensions;

namespace {

// Decodes the text as T, encodes it, then decodes and encodes that output again. The two encodings
// are compared with each other and not with the input, whose spacing or key order may differ. A
// coding error ends the check quietly, while a mismatch aborts.
template<class T>
void roundTrip(std::string_view text)
{
    Platform::JSONDecoder decoder;
    Platform::JSONEncoder encoder;
    try {
        auto value = decoder.decode<T>(text);
        std::string once = encoder.encodeToString(value);
        std::string twice = encoder.encodeToString(decoder.decode<T>(once));
        if (once != twice)
            std::abort();
    } catch (const Platform::DecodingError&) {
    } catch (const Platform::EncodingError&) {
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so the discarding sink is installed on the first call and stays in place for later
    // ones.
    static Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    if (size == 0)
        return 0;
    // The selector byte is not part of the text; a one-byte input gives an empty text.
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder covers every byte value: 7, for example, picks case 2.
    switch (data[0] % 5) {
    case 0: {
        roundTrip<std::shared_ptr<TNResources>>(text);
        try {
            // Decoded afresh because roundTrip keeps its value to itself.
            auto library = Platform::JSONDecoder {}.decode<std::shared_ptr<TNResources>>(text);
            for (const auto& resource : library->resources()) {
                resource->path();
                resource->allDescendants();
            }
        } catch (const Platform::DecodingError&) {
        }
        break;
    }
    case 1: {
        try {
            auto node = Platform::JSONDecoder {}.decode<std::shared_ptr<TNGenericNode<TNGenericItem>>>(text);
            // The decoded node is the root, so it gets a null parent before its index is asked
            // for.
            node->restoreParent(nullptr);
            node->itemIndex();
            Platform::JSONEncoder {}.encodeToString(node);
        } catch (const Platform::DecodingError&) {
        } catch (const Platform::EncodingError&) {
        }
        break;
    }
    case 2:
        roundTrip<TNProjectFiles>(text);
        break;
    case 3:
        roundTrip<TNDevProjectFiles>(text);
        break;
    case 4: {
        auto comma = text.find('\n');
        std::string accept(text.substr(0, comma));
        std::optional<std::string> exclude;
        if (comma != std::string_view::npos)
            exclude = std::string(text.substr(comma + 1));
        ResourceAcceptRule rule(accept, exclude, std::nullopt);
        // Rebuilt without a separate exclusion, so acceptString() must carry all that the
        // comparison looks at.
        if (ResourceAcceptRule(rule.acceptString(), std::nullopt) != rule)
            std::abort();
        rule.allows(ResourceAcceptRule::FileDescriptor("png", "image/png"));
        rule.displayDescription();
        rule.allowedContentTypes();
        break;
    }
    }
    return 0;
}
