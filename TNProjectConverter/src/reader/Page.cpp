/*
 * Reads a page folder and, through its "ChildPages" folder, the tree of pages beneath it.
 * Page::create runs createPage, which loads the plugin archive and the child pages at once, and
 * each child goes through createPage again. The page's own record, its attributes and its data
 * folder are loaded by separate calls that creation does not make; until loadSandwich has run, the
 * title and the plugin class name read "Unknown" and the plugin type is empty. The record loaders
 * assign members only after decoding has succeeded, so a failed call leaves the earlier values in
 * place.
 */
#include "TNProjectConverter/reader/Page.h"

#include "TNProjectConverter/reader/PackageEntries.h"
#include "TNProjectConverter/reader/ProjectError.h"
#include "TNProjectConverter/records/DocumentRecords.h"

#include "Platform/CanonicalText.h"
#include "Platform/FileWrapper.h"
#include "Platform/PropertyListCoding.h"
#include "Platform/UUID.h"

namespace TNProjectConverter::TN8Project {

namespace {

constexpr std::string_view contentsName = "Contents.plist";

Sandwich decodeRecord(const Platform::Data& bytes, const std::string& folderEntry)
{
    return Platform::PropertyListDecoder { entryPath(folderEntry, contentsName) }.decode<Sandwich>(bytes);
}

// Splits the coding path into the missing key, which is its last component, and the container
// before it. Components "a", index 2 and "b" give the key "b" and the container "a.2".
ReadError readError(const Platform::DecodingError& error, const Platform::FileWrapper& folder)
{
    const auto& path = error.codingPath();
    std::string key = path.empty() ? std::string() : path.back().stringValue;
    std::string container;
    // Written as index + 1 < size because size - 1 would wrap to a huge number for an empty path.
    for (std::size_t index = 0; index + 1 < path.size(); ++index) {
        if (index > 0)
            container += '.';
        container += path[index].intValue ? std::to_string(*path[index].intValue) : path[index].stringValue;
    }
    std::string pageName = folder.preferredFilename().value_or("Unknown");
    return ReadError("No value associated with key " + key + " in page " + pageName, "Path: " + container);
}

std::shared_ptr<Page> createPage(std::shared_ptr<Platform::FileWrapper> wrapper, std::string entry, std::size_t depth)
{
    // Checked before the page exists, so the recursion ends even if the folders go on. The root
    // has depth 0, so a page at exactly maximumDepth is still accepted and the next level throws.
    if (depth > PageNestingError::maximumDepth)
        throw PageNestingError(entry);
    auto page = std::make_shared<Page>(Page::MadeByCreate {}, std::move(wrapper), std::move(entry), depth);
    page->loadArchivedPluginData();
    page->loadChildPages();
    return page;
}

}

// The id is random for each object, so reading the same folder twice gives two pages that do not
// compare equal.
Page::Page(MadeByCreate, std::shared_ptr<Platform::FileWrapper> wrapper, std::string entry, std::size_t depth)
    : id(Platform::UUID::random().uuidString())
    , wrapper_(std::move(wrapper))
    , entry_(std::move(entry))
    , depth_(depth)
{
}

std::shared_ptr<Page> Page::create(std::shared_ptr<Platform::FileWrapper> wrapper, std::string entry)
{
    return createPage(std::move(wrapper), std::move(entry), 0);
}

void Page::loadArchivedPluginData()
{
    if (!wrapper_->isDirectory())
        throw ProjectError(ProjectError::Case::noFileWrappers, entry_);
    // A missing archive is no error: the member keeps the value it had.
    if (const auto* bytes = regularFileNamed(*wrapper_, "Data.archive"))
        archivedPluginData = *bytes;
}

void Page::loadChildPages()
{
    if (!wrapper_->isDirectory())
        throw ProjectError(ProjectError::Case::noFileWrappers, entry_);
    auto folder = childNamed(*wrapper_, "ChildPages");
    // A page without this folder, or without its record below, is a leaf: the call returns and
    // leaves the children as they were.
    if (!folder || !folder->isDirectory())
        return;
    const auto* bytes = regularFileNamed(*folder, contentsName);
    if (!bytes)
        return;
    std::string folderEntry = entryPath(entry_, "ChildPages");
    Sandwich record;
    try {
        record = decodeRecord(*bytes, folderEntry);
    } catch (const Platform::DecodingError& error) {
        // A missing key is reported for this page; a child page reports its own before its parent sees it.
        if (error.kind() == Platform::DecodingError::Kind::keyNotFound)
            throw readError(error, *wrapper_);
        throw;
    }
    std::vector<std::shared_ptr<Page>> pages;
    // The children keep the order of the record, and a listed name with no entry in the folder is
    // skipped. Creation stands outside the try block, so an error from a child passes up unchanged
    // and ends the reading of the whole tree.
    for (const std::string& name : record.subsandwichNames) {
        if (auto child = childNamed(*folder, name))
            pages.push_back(createPage(std::move(child), entryPath(folderEntry, name), depth_ + 1));
    }
    childPagesSandwich = std::move(record);
    children = std::move(pages);
}

void Page::loadSandwich()
{
    if (!wrapper_->isDirectory())
        throw ProjectError(ProjectError::Case::noFileWrappers, entry_);
    // The page's own record is required, unlike those of the child pages and the attributes.
    const auto* bytes = regularFileNamed(*wrapper_, contentsName);
    if (!bytes)
        throw ProjectError(ProjectError::Case::invalidContentsPlistFile, entryPath(entry_, contentsName));
    sandwich = decodeRecord(*bytes, entry_);
}

void Page::loadPageAttributesSandwich()
{
    if (!wrapper_->isDirectory())
        throw ProjectError(ProjectError::Case::noFileWrappers, entry_);
    auto folder = childNamed(*wrapper_, "PageAttributes");
    if (!folder)
        return;
    // If "PageAttributes" is a plain file, the lookup inside it gives null, so that case ends as
    // quietly as a missing folder.
    const auto* bytes = regularFileNamed(*folder, contentsName);
    if (!bytes)
        return;
    pageAttributesSandwich = decodeRecord(*bytes, entryPath(entry_, "PageAttributes"));
}

void Page::loadDataFolder()
{
    if (!wrapper_->isDirectory())
        throw ProjectError(ProjectError::Case::noFileWrappers, entry_);
    std::string dataEntry = entryPath(entry_, "Data");
    auto folder = childNamed(*wrapper_, "Data");
    // A missing "Data" folder and a missing record inside it raise the same error, with the
    // folder's path.
    const auto* bytes = folder ? regularFileNamed(*folder, contentsName) : nullptr;
    if (!bytes)
        throw ProjectError(ProjectError::Case::noFileWrappers, dataEntry);
    Sandwich record = decodeRecord(*bytes, dataEntry);
    Platform::FileWrapper::Children files;
    for (const std::string& name : record.files) {
        // Filed under the name the record uses, which may differ in Unicode form from the child's
        // own key, so later lookups by recorded name match exactly.
        if (auto child = childNamed(*folder, name))
            files.emplace(name, std::move(child));
    }
    auto collected = Platform::FileWrapper::directory(std::move(files));
    dataSandwich = std::move(record);
    filesWrapper = std::move(collected);
}

std::string Page::title() const
{
    if (sandwich && sandwich->pageDict && sandwich->pageDict->pageTitle)
        return *sandwich->pageDict->pageTitle;
    return "Unknown";
}

std::string Page::pluginClassName() const
{
    if (sandwich && sandwich->pageDict && sandwich->pageDict->pluginClassName)
        return *sandwich->pageDict->pluginClassName;
    return "Unknown";
}

// The kind in the data record wins unless it is "other"; then the class name is used. Without a
// page dictionary the result is empty, even when the data record has been loaded.
std::string Page::pluginType() const
{
    if (!sandwich || !sandwich->pageDict)
        return {};
    if (dataSandwich && dataSandwich->kind != Sandwich::Kind::other)
        return std::string(Sandwich::rawValue(dataSandwich->kind));
    return sandwich->pageDict->pluginClassName.value_or(std::string());
}

bool Page::operator==(const Page& other) const { return Platform::canonicallyEqual(id, other.id); }

// Orders by title while equality goes by id, so two pages with the same title are unequal yet
// neither is less. A std::set of pages would keep just one of them.
bool Page::operator<(const Page& other) const { return Platform::canonicalCompare(title(), other.title()) == std::strong_ordering::less; }

// Normalized first, because ids that compare canonically equal must give the same hash.
std::size_t Page::hashValue() const { return std::hash<std::string> {}(Platform::nfcNormalized(id)); }

}
