#include "TNProjectConverter/project/Identifiers.h"

#include "TNZelvoExtensions/StringHelpers.h"

#include "Platform/UUID.h"

#include <atomic>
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
    // "tn" and the random UUID's text with '_' for '-', written in one go.
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto bytes = Platform::UUID::random().bytes();
    std::string text(38, '_');
    text[0] = 't';
    text[1] = 'n';
    std::size_t at = 2;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            ++at;
        text[at++] = digits[bytes[i] >> 4];
        text[at++] = digits[bytes[i] & 0x0F];
    }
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
