#include "TNProjectConverter/project/Identifiers.h"

#include "TNZelvoExtensions/StringHelpers.h"

#include "Platform/UUID.h"

#include <mutex>

namespace TNProjectConverter {

namespace {

std::mutex sourceLock;
std::function<std::string()> source;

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

std::string newNodeIdentifier() { return "tn" + TNZelvoExtensions::jsFriendly(uuidText()); }

void setIdentifierSource(std::function<std::string()> newSource)
{
    std::lock_guard lock(sourceLock);
    source = std::move(newSource);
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
