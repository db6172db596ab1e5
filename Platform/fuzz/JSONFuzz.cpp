// JSON text on arbitrary bytes: parsed, converted to plain values and written back, or a DecodingError.
// Nesting past the readers' limit must be refused before any recursive conversion sees it.
#include "Platform/AnyValue.h"
#include "Platform/CodingError.h"
#include "Platform/JSONCoding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        Platform::JSON json = Platform::parseJSON(std::string_view(reinterpret_cast<const char*>(data), size));
        Platform::AnyValue value = Platform::AnyValue::fromJSON(json);
        value.description();
        Platform::serializeJSON(value.toJSON());
    } catch (const Platform::DecodingError&) {
    } catch (const Platform::EncodingError&) {
    }
    return 0;
}
