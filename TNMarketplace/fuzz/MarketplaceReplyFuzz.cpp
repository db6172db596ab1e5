// The marketplace reply decoder on arbitrary bytes: it either decodes a document or refuses it with a
// decoding error; a document it decodes encodes and decodes again to the same text.
#include <TNMarketplace/Marketplace.h>

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TNMarketplace::Marketplace document;
    try {
        document = Platform::JSONDecoder().decode<TNMarketplace::Marketplace>(text);
    } catch (const Platform::DecodingError&) {
        return 0;
    }
    std::string written;
    try {
        written = Platform::JSONEncoder().encodeToString(document);
    } catch (const Platform::EncodingError&) {
        return 0; // text that is not UTF-8 reads, but cannot be written
    }
    auto again = Platform::JSONDecoder().decode<TNMarketplace::Marketplace>(written);
    if (Platform::JSONEncoder().encodeToString(again) != written)
        std::abort();
    return 0;
}
