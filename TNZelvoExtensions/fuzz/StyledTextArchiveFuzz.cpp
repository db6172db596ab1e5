// The archived styled text of the older application on arbitrary bytes: absent or text, never a fault.
#include "TNZelvoExtensions/ClassicStyledTextPasteboard.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (auto text = TNZelvoExtensions::ClassicStyledTextPasteboard::unarchive(Platform::Data(data, data + size)))
        text->utf8();
    return 0;
}
