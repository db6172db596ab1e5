// The property info reader on arbitrary bytes: a document or a decoding error, never a crash; a document
// that decodes writes a text that decodes to the same text again.
#include "TNElement/PropertyGroup.h"

#include <Platform/JSONCoding.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Info = std::shared_ptr<const TNElement::PropertyInfo>;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string written;
    try {
        written = Platform::JSONEncoder().encodeToString(Platform::JSONDecoder().decode<Info>(text));
    } catch (const Platform::DecodingError&) {
        return 0;
    } catch (const Platform::EncodingError&) {
        return 0; // a value the reader keeps but JSON cannot hold (a text that is not UTF-8)
    }
    auto again = Platform::JSONDecoder().decode<Info>(written);
    if (Platform::JSONEncoder().encodeToString(again) != written)
        std::abort();
    return 0;
}
