/*
 * Looks up the children of a package folder by name and joins names into the paths that errors
 * report. An exact match comes first; when it misses, the NFC forms are compared, so "é" stored as
 * one code point or as "e" with an accent finds the same child. Other lookups build on childNamed,
 * and the index for the second step is shared by all threads through the folder itself.
 */
#include "TNProjectConverter/reader/PackageEntries.h"

#include "Platform/CanonicalText.h"
#include "Platform/FileWrapper.h"

#include <map>
#include <mutex>

namespace TNProjectConverter::TN8Project {

namespace {

// The NFC form of each child's name, built once per folder on the first lookup that misses, kept with the
// folder. Its children's names, in byte order, per form: the least comes first.
using CanonicalIndex = std::multimap<std::string, std::string>;
// Its address is the key of the stored index, and the value plays no part.
const int canonicalIndexKey = 0;
std::mutex canonicalIndexMutex;

// Refuses "..", "a/b" and the empty name, so a lookup stays among the folder's direct children.
bool isOneComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}

std::shared_ptr<Platform::FileWrapper> childNamed(const Platform::FileWrapper& folder, std::string_view name)
{
    if (!folder.isDirectory() || !isOneComponent(name))
        return nullptr;
    const auto& children = folder.fileWrappers();
    if (auto exact = children.find(name); exact != children.end())
        return exact->second;

    std::string wanted = Platform::nfcNormalized(name);
    std::string key;
    {
        // One lock covers both building and searching, because two threads may miss in the same
        // folder at once.
        std::lock_guard lock(canonicalIndexMutex);
        auto& owner = const_cast<Platform::FileWrapper&>(folder);
        std::any* stored = owner.associatedObject(&canonicalIndexKey);
        if (!stored) {
            CanonicalIndex index;
            for (const auto& [childName, child] : children)
                index.emplace(Platform::nfcNormalized(childName), childName);
            owner.setAssociatedObject(&canonicalIndexKey, std::make_shared<const CanonicalIndex>(std::move(index)));
            stored = owner.associatedObject(&canonicalIndexKey);
        }
        const auto& index = *std::any_cast<std::shared_ptr<const CanonicalIndex>&>(*stored);
        auto found = index.find(wanted);
        if (found == index.end())
            return nullptr;
        key = found->second;
    }
    // The index is not rebuilt when children change, so an indexed name may be gone by now and
    // yields null.
    auto child = children.find(key);
    return child == children.end() ? nullptr : child->second;
}

const Platform::Data* regularFileNamed(const Platform::FileWrapper& folder, std::string_view name)
{
    // The local child pointer ends on return, so the folder must keep that child while the bytes
    // are in use.
    auto child = childNamed(folder, name);
    return child ? child->regularFileContents() : nullptr;
}

std::string entryPath(std::string_view parent, std::string_view name)
{
    if (parent.empty())
        return std::string(name);
    return std::string(parent) + "/" + std::string(name);
}

}
