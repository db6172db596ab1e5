#pragma once

#include <Platform/SerialExecutor.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace TNElement::Dev {

// Monitors call back on the caller's thread while they start (the first listing or read, which creation
// must finish before returning) and on their event thread afterwards; those later calls only queue the
// work on the pack's executor.
inline void applyChange(Platform::SerialExecutor& executor, const std::atomic<std::thread::id>& startingThread, std::function<void()> work)
{
    if (startingThread.load() == std::this_thread::get_id() || executor.isCurrent())
        work();
    else
        executor.execute(std::move(work));
}

inline bool isValidUTF8(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t index = 0;
    const std::size_t size = text.size();
    while (index < size) {
        const unsigned char lead = bytes[index];
        std::size_t length = 0;
        uint32_t scalar = 0;
        if (lead < 0x80) {
            ++index;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            scalar = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            scalar = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            scalar = lead & 0x07;
        } else {
            return false;
        }
        if (index + length > size)
            return false;
        for (std::size_t offset = 1; offset < length; ++offset) {
            const unsigned char next = bytes[index + offset];
            if ((next & 0xC0) != 0x80)
                return false;
            scalar = (scalar << 6) | (next & 0x3F);
        }
        const uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
            return false;
        index += length;
    }
    return true;
}

}
