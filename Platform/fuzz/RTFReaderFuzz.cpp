// The RTF reader on arbitrary bytes: absent or text, never a fault.
#include "Platform/RTFReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Platform::Data bytes(data, data + size);
    if (auto text = Platform::RTFReader::readRTF(bytes))
        text->utf8();
    Platform::RTFReader::readRTFD(bytes);
    return 0;
}
