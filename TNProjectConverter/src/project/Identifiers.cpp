#include "TNProjectConverter/project/Identifiers.h"

#include "TNZelvoExtensions/StringHelpers.h"

#include "Platform/UUID.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace TNProjectConverter {

namespace {

std::mutex sourceLock;
std::function<std::string()> source;
// Lets the usual case (no source set) skip the lock: a page import makes two identifiers per node.
std::atomic<bool> hasSource { false };

std::string uuidText()
{
    {
        std::lock_guard lock(sourceLock);
        if (source)
            return source();
    }
    return Platform::UUID::random().uuidString();
}

}

std::string newIdentifier() { return uuidText(); }

std::string newNodeIdentifier()
{
    if (hasSource.load(std::memory_order_acquire))
        return "tn" + TNZelvoExtensions::jsFriendly(uuidText());
    // "tn" and the random UUID's text with '_' for '-', written in one go: each byte's two digits from a table,
    // at its place between the separators (two identifiers per node made this a few per cent of a page import).
    static constexpr auto digitPairs = [] {
        constexpr char digits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> pairs {};
        for (std::size_t byte = 0; byte < pairs.size(); ++byte)
            pairs[byte] = { digits[byte >> 4], digits[byte & 0x0F] };
        return pairs;
    }();
    static constexpr std::uint8_t places[16] = { 2, 4, 6, 8, 11, 13, 16, 18, 21, 23, 26, 28, 30, 32, 34, 36 };
    const auto bytes = Platform::UUID::random().bytes();
    std::string text(38, '_');
    text[0] = 't';
    text[1] = 'n';
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::memcpy(text.data() + places[i], digitPairs[bytes[i]].data(), 2);
    return text;
}

void setIdentifierSource(std::function<std::string()> newSource)
{
    std::lock_guard lock(sourceLock);
    source = std::move(newSource);
    hasSource.store(static_cast<bool>(source), std::memory_order_release);
}

bool isSafeFileNameComponent(std::string_view identifier)
{
    if (identifier.empty() || identifier.size() > 128 || identifier == "." || identifier == "..")
        return false;
    for (unsigned char c : identifier) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

}
