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
    // "tn" and the random UUID's text with '_' for '-', written in place.
    std::string text(38, 't');
    text[1] = 'n';
    Platform::UUID::random().writeText(text.data() + 2, '_');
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
