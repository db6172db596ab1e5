/*
 * Keeps a site's resource records as a tree of folders and files and writes them out. Records are
 * built by the Resource factories and enter through add, which returns an already stored record
 * when the file bytes match and otherwise hands over to store. One map finds records by
 * identifier, an ordered list fixes the order of writing, child lists hold the tree, and a
 * checksum index of weak references proposes duplicates. The first three change together on
 * removal; the checksum index may keep stale entries, which add filters out.
 */
#include "TNProjectConverter/project/SiteResources.h"

#include "TNProjectConverter/project/Identifiers.h"

#include "TNZelvoExtensions/FileWrapperHelpers.h"

#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include <algorithm>
#include <cctype>

namespace TNProjectConverter::TNZProject {

// Checks the raw number before the cast, so that an unlisted value such as 3 gives nullopt rather
// than an enum value with no meaning.
std::optional<SiteResourceKind> siteResourceKind(std::int64_t raw)
{
    switch (raw) {
    case 0: case 1: case 2: case 4: case 5: return static_cast<SiteResourceKind>(raw);
    default: return std::nullopt;
    }
}

std::optional<ImageSize> imageSize(std::int64_t raw)
{
    // Accepts 0, 100, 200, 300, 400 and 500. The range test is needed beside the remainder test
    // because -100 % 100 is also 0; 250 fails on its remainder of 50.
    if (raw < 0 || raw > 500 || raw % 100 != 0)
        return std::nullopt;
    return static_cast<ImageSize>(raw);
}

namespace {

std::string pathExtension(std::string_view name)
{
    // Only the last path component counts: "a.b/readme" has no extension, although the folder has
    // a dot. "x.tar.gz" gives "gz", and a trailing dot gives an empty string.
    auto slash = name.find_last_of('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    auto dot = last.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string(last.substr(dot + 1));
}

}

// The hosted image list starts present but empty, so encode writes its key even when no address
// has been added.
Resource::Resource()
    : identifier(newIdentifier())
    , timeStamp(Platform::Date::now())
    , hostedImageURLs(std::vector<std::pair<ImageSize, Platform::URL>> {})
{
}

std::shared_ptr<Resource> Resource::folder(std::string name, std::optional<std::string> parentIdentifier)
{
    auto record = std::make_shared<Resource>();
    record->kind = SiteResourceKind::folder;
    record->name = std::move(name);
    record->parentIdentifier = std::move(parentIdentifier);
    return record;
}

std::shared_ptr<Resource> Resource::file(std::shared_ptr<Platform::FileWrapper> wrapper)
{
    auto record = std::make_shared<Resource>();
    record->kind = SiteResourceKind::internalResource;
    // Must be read before the wrapper is moved into the record below. A null wrapper is accepted
    // and gives a record named "Unknown".
    record->originalName = wrapper ? wrapper->preferredFilename() : std::nullopt;
    record->name = record->originalName.value_or("Unknown");
    record->wrapper = std::move(wrapper);
    return record;
}

std::shared_ptr<Resource> Resource::svg(std::string_view svgText, std::string name)
{
    auto wrapper = Platform::FileWrapper::regularFile(Platform::dataFromString(svgText));
    // The name is copied here before it is moved into the record.
    wrapper->setPreferredFilename(name);
    auto record = std::make_shared<Resource>();
    record->kind = SiteResourceKind::internalResource;
    record->name = std::move(name);
    record->isSVG = true;
    record->wrapper = std::move(wrapper);
    return record;
}

// Returns the cached digest while the file's modification date is unchanged and computes it anew
// otherwise. Gives nullopt without a wrapper or when computing the digest throws a standard
// exception.
std::optional<Platform::Data> Resource::checksum()
{
    if (!wrapper)
        return std::nullopt;
    std::optional<Platform::Date> modified;
    try {
        modified = TNZelvoExtensions::contentModificationDate(*wrapper);
    } catch (const std::exception&) {
    }
    // An unreadable date also drops the cache: two missing dates would compare equal and keep a
    // digest of unknown age.
    if (!modified || modified != checksumModifiedDate)
        checksumData.reset();
    if (!checksumData) {
        try {
            checksumData = TNZelvoExtensions::contentChecksum(*wrapper);
        } catch (const std::exception&) {
        }
        checksumModifiedDate = modified;
    }
    return checksumData;
}

// The first name present decides, even if it has no extension: a filename of "photo" gives an
// empty result although the original name is "photo.jpg".
std::string Resource::fileExtension() const
{
    if (filename)
        return pathExtension(*filename);
    if (originalName)
        return pathExtension(*originalName);
    if (wrapper && wrapper->preferredFilename())
        return pathExtension(*wrapper->preferredFilename());
    return pathExtension(name);
}

std::string Resource::packageFileName() const
{
    std::string extension = fileExtension();
    // Only short alphanumeric extensions reach the package name: identifier "A1" with "jpeg" gives
    // "A1.jpeg", with "a-b" just "A1". The unsigned char parameter matters because isalnum is
    // undefined for negative values.
    bool plain = !extension.empty() && extension.size() <= 16
        && std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c); });
    return plain ? identifier + "." + extension : identifier;
}

void Resource::Metadata::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("width", width);
    c.encodeIfPresent("height", height);
    c.encodeIfPresent("aspect", aspect);
    c.encodeIfPresent("aperture", aperture);
    c.encodeIfPresent("shutter", shutter);
    c.encodeIfPresent("iso", iso);
    c.encodeIfPresent("lens", lens);
    c.encodeIfPresent("focalLength", focalLength);
    c.encodeIfPresent("author", author);
    c.encodeIfPresent("caption", caption);
    c.encodeIfPresent("created", created);
    c.encodeIfPresent("linkURL", linkURL);
}

void Resource::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encodeIfPresent("parentIdentifier", parentIdentifier);
    c.encode("kind", static_cast<std::int64_t>(kind));
    c.encode("name", name);
    c.encodeIfPresent("originalName", originalName);
    c.encode("expanded", expanded);
    c.encodeIfPresent("metadata", metadata);
    c.encodeIfPresent("thumbnailURL", thumbnailURL);
    c.encodeIfPresent("publishedURL", publishedURL);
    c.encode("timeStamp", timeStamp);
    // Written as last cached; encoding does not compute a digest.
    c.encodeIfPresent("checksumData", checksumData);
    c.encodeIfPresent("checksumModifiedDate", checksumModifiedDate);
    c.encode("changedStatuses", changedStatuses);
    c.encodeIfPresent("isSVG", isSVG);
    if (hostedImageURLs) {
        // The size is no text key: the map is written as size, address, size, address...
        auto list = c.nestedUnkeyedContainer("hostedImageURLs");
        for (const auto& [size, url] : *hostedImageURLs) {
            list.encode(static_cast<std::int64_t>(size));
            list.encode(url);
        }
    }
    c.encodeIfPresent("comments", comments);
}

std::shared_ptr<Resource> SiteResources::resource(const std::string& identifier) const
{
    auto found = byIdentifier_.find(identifier);
    return found == byIdentifier_.end() ? nullptr : found->second;
}

void SiteResources::store(std::shared_ptr<Resource> record)
{
    auto found = byIdentifier_.find(record->identifier);
    if (found != byIdentifier_.end()) {
        // A record with a known identifier takes over the old one's place in the order. This must
        // precede the map update, which overwrites the pointer being searched for.
        std::replace(order_.begin(), order_.end(), found->second, record);
        found->second = record;
    } else {
        order_.push_back(record);
        byIdentifier_.emplace(record->identifier, record);
    }
    if (record->kind == SiteResourceKind::internalResource) {
        if (auto digest = record->checksum())
            byChecksum_[*digest].push_back(record);
    }
}

// Returns the record that callers must refer to from then on, which may not be the one passed in,
// or null when the parent or record is missing.
std::shared_ptr<Resource> SiteResources::add(std::shared_ptr<Resource> record, const std::optional<std::string>& parent)
{
    if (!parent || !record)
        return nullptr;
    if (record->kind == SiteResourceKind::internalResource) {
        // A digest exists only if the record has a wrapper, so the wrapper can be dereferenced
        // below.
        if (auto digest = record->checksum()) {
            // Equal digests are only candidates: the bytes decide, so two files that collide stay two.
            const Platform::Data* bytes = record->wrapper->regularFileContents();
            if (auto candidates = byChecksum_.find(*digest); candidates != byChecksum_.end()) {
                for (const auto& weak : candidates->second) {
                    auto candidate = weak.lock();
                    // Index entries outlive removal and replacement, so a candidate counts only if
                    // it is still the record stored under its identifier.
                    if (!candidate || resource(candidate->identifier) != candidate || !candidate->wrapper)
                        continue;
                    // The candidate's file may have changed since it was indexed.
                    if (candidate->checksum() != digest)
                        continue;
                    const Platform::Data* other = candidate->wrapper->regularFileContents();
                    // The existing record keeps its own parent, and the new one is not stored.
                    if (bytes && other && *bytes == *other)
                        return candidate;
                }
            }
        }
    }
    store(record);
    children[*parent].push_back(record->identifier);
    record->parentIdentifier = *parent;
    return record;
}

void SiteResources::remove(const std::string& identifier)
{
    if (auto record = resource(identifier); record && record->parentIdentifier) {
        auto& list = children[*record->parentIdentifier];
        list.erase(std::remove(list.begin(), list.end(), identifier), list.end());
    }
    children.erase(identifier);
    if (auto found = byIdentifier_.find(identifier); found != byIdentifier_.end()) {
        // The order list is searched by the pointer held in the map, so the map entry goes last.
        order_.erase(std::remove(order_.begin(), order_.end(), found->second), order_.end());
        byIdentifier_.erase(found);
    }
}

// Works in passes, since removing a folder can empty its parent. If A holds only the empty folder
// B, the first pass removes B, the second A, and the next finds nothing and ends. The root is kept
// even when empty, and without a root nothing happens.
void SiteResources::removeEmptyFolders()
{
    if (!root)
        return;
    while (true) {
        // Identifiers are collected first because remove changes the list being walked.
        std::vector<std::string> empty;
        for (const auto& record : order_) {
            if (record->kind != SiteResourceKind::folder || record->identifier == *root)
                continue;
            auto list = children.find(record->identifier);
            if (list == children.end() || list->second.empty())
                empty.push_back(record->identifier);
        }
        if (empty.empty())
            return;
        for (const auto& identifier : empty)
            remove(identifier);
    }
}

void SiteResources::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("children", children);
    {
        auto list = c.nestedContainer("resources");
        // Follows the order list, so resources are written in the order they were first stored.
        for (const auto& record : order_)
            list.encode(record->identifier, *record);
    }
    c.encodeIfPresent("root", root);
}

}
