/*
 * Reads the package's resource library, then the tree of site folders whose files it supplies. The
 * list from readResources goes into readResourceDatabase, which unarchives the tree from the root
 * record, collects file wrappers by identifier from that list and from permitted outside files,
 * and attaches them to the tree. Damage is contained where it can be: a resource or a database
 * that does not decode is left out, and a file reference that cannot be followed is skipped. A
 * library folder whose own record is missing or does not decode still throws.
 */
#include "TNProjectConverter/reader/Resources.h"

#include "TNProjectConverter/archives/TNLegacySourceListNode.h"
#include "TNProjectConverter/project/LegacyFolders.h"
#include "TNProjectConverter/reader/PackageEntries.h"
#include "TNProjectConverter/reader/ProjectError.h"
#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/PageDataRecords.h"

#include "Platform/Bookmark.h"
#include "Platform/CanonicalText.h"
#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/PropertyListCoding.h"
#include "Platform/UUID.h"

#include <algorithm>
#include <map>

namespace TNProjectConverter::TN8Project {

namespace {

constexpr std::string_view contentsName = "Contents.plist";

// The contents of a folder's "Contents.plist", or the errors the reading of a folder throws.
const Platform::Data& contentsOf(const Platform::FileWrapper& folder, const std::string& entry)
{
    if (!folder.isDirectory())
        throw ProjectError(ProjectError::Case::noFileWrappers, entry);
    const auto* bytes = regularFileNamed(folder, contentsName);
    if (!bytes)
        throw ProjectError(ProjectError::Case::invalidContentsPlistFile, entryPath(entry, contentsName));
    return *bytes;
}

Sandwich decodeRecord(const Platform::Data& bytes, const std::string& entry)
{
    // The decoder is given the path of the file so that its errors can name it.
    return Platform::PropertyListDecoder { entryPath(entry, contentsName) }.decode<Sandwich>(bytes);
}

// True when `path` lies inside `folder` (both already canonical).
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // Compares whole components, not characters: "/a/bc" is not inside "/a/b", because "bc"
    // differs from "b". The folder itself counts as inside.
    auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// The canonical path of a referenced file the access rules allow: a regular file, no link, inside an
// allowed folder.
std::optional<std::filesystem::path> allowedFile(const std::filesystem::path& path, const std::vector<std::filesystem::path>& folders)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link as the last component is refused even
    // when it leads to a regular file. A missing path is refused here too.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) || error)
        return std::nullopt;
    // Links among the parent folders are resolved here, so the test below compares the place where
    // the file really lies.
    auto real = std::filesystem::canonical(path, error);
    if (error)
        return std::nullopt;
    for (const auto& folder : folders) {
        // An allowed folder that cannot be resolved is passed over, and the others still count.
        // Each call resets the error code, so one failure does not carry over to the next folder.
        auto base = std::filesystem::canonical(folder, error);
        if (!error && isInside(real, base))
            return real;
    }
    return std::nullopt;
}

// The class names the unarchiver is told to accept. A further archived type of this program needs
// its name here as well as a setClass call in databaseRoot.
const std::vector<std::string>& databaseClasses()
{
    static const std::vector<std::string> classes {
        TNLegacySourceListNode::archivedName, TNLegacyResourceDatabase::archivedName, TNSiteResource::archivedName, TNSiteFolder::archivedName,
        "NSDictionary", "NSArray", "NSSet", "NSString", "NSNumber", "NSData", "NSDate", "NSURL", "NSNull",
    };
    return classes;
}

// The root the database's "node" makes, or null for any other shape. Throws DecodingError and LegacyTreeError.
std::shared_ptr<TNSiteFolder> databaseRoot(const Platform::Data& bytes)
{
    Platform::KeyedUnarchiver unarchiver(bytes, "Site Resources");
    unarchiver.setClass<TNLegacySourceListNode>(TNLegacySourceListNode::archivedName);
    unarchiver.setClass<TNLegacyResourceDatabase>(TNLegacyResourceDatabase::archivedName);
    unarchiver.setClass<TNSiteResource>(TNSiteResource::archivedName);
    unarchiver.setClass<TNSiteFolder>(TNSiteFolder::archivedName);
    // A node's refused children (a cycle) would silently cut the tree: the whole database is refused instead.
    TNLegacySourceListNode::RefusedChildren refused;
    // The unarchiver gets a pointer to this local, which must therefore live until decoding has
    // ended. Its first error is checked before the decoded object is used.
    unarchiver.setContext(&refused);
    auto top = unarchiver.decodeTopLevelObject("root", databaseClasses());
    if (refused.firstError)
        throw Platform::DecodingError(Platform::DecodingError::Kind::dataCorrupted, {}, *refused.firstError);
    const auto* dictionary = top ? top->as<Platform::AnyValue::Dictionary>() : nullptr;
    if (!dictionary)
        return nullptr;
    auto node = dictionary->find("node");
    if (node == dictionary->end())
        return nullptr;
    // The node comes in two shapes: an outline node, whose children are loaded into a new folder,
    // or a ready site folder. An outline node that represents an object of its own is not taken as
    // a root.
    if (auto outline = Platform::instanceOf<TNLegacySourceListNode>(node->second)) {
        if (outline->representedObject())
            return nullptr;
        auto folder = std::make_shared<TNSiteFolder>();
        folder->loadChildren(*outline);
        return folder;
    }
    return Platform::instanceOf<TNSiteFolder>(node->second);
}

}

Resource Resource::read(std::shared_ptr<Platform::FileWrapper> folder, std::string entry)
{
    Resource resource;
    // The folder's file name is the identifier under which readResourceDatabase offers the file to
    // the tree. The random id gives an unnamed folder an identity of its own.
    resource.id = folder->preferredFilename().value_or(Platform::UUID::random().uuidString());
    const Platform::Data& bytes = contentsOf(*folder, entry);
    // A record that does not decode throws the decoder's error, naming the file.
    resource.sandwich = decodeRecord(bytes, entry);
    // The first listed name is the resource's file and later names are not looked at. Reading
    // succeeds only if that child exists, so a resource that was read has a non-null
    // resourceWrapper.
    if (resource.sandwich.files.empty())
        throw ProjectError(ProjectError::Case::invalidProjectFile, entry);
    resource.resourceWrapper = childNamed(*folder, resource.sandwich.files.front());
    if (!resource.resourceWrapper)
        throw ProjectError(ProjectError::Case::invalidProjectFile, entryPath(entry, resource.sandwich.files.front()));
    // Moved last, because the lookups above still use the folder.
    resource.wrapper = std::move(folder);
    return resource;
}

std::string Resource::title() const
{
    // Needs a non-null resourceWrapper, which Resource::read ensures; a default-made Resource has
    // no such promise.
    return resourceWrapper->preferredFilename().value_or("NO FILENAME");
}

std::optional<Platform::Image> Resource::image() const
{
    const Platform::Data* bytes = resourceWrapper ? resourceWrapper->regularFileContents() : nullptr;
    if (!bytes)
        return std::nullopt;
    // The header first: a picture too large to decode is no picture here.
    auto source = Platform::ImageSource::create(*bytes);
    if (!source)
        return std::nullopt;
    auto properties = source->properties();
    // Widened to 64 bits before multiplying: 65536 by 65536 is 4294967296 pixels, which a 32-bit
    // integer cannot hold. A picture whose size is unknown is refused as well.
    if (!properties || std::int64_t(properties->pixelWidth) * properties->pixelHeight > maximumImagePixels)
        return std::nullopt;
    return source->image();
}

bool Resource::operator==(const Resource& other) const { return Platform::canonicallyEqual(id, other.id); }

// Order goes by title and equality by id, so neither of two resources with one title is less,
// although they are unequal.
bool Resource::operator<(const Resource& other) const { return Platform::canonicalCompare(title(), other.title()) == std::strong_ordering::less; }

// Hashes the NFC form to agree with operator==, which takes canonically equal ids as the same.
std::size_t Resource::hashValue() const { return std::hash<std::string> {}(Platform::nfcNormalized(id)); }

Resources Resources::read(std::shared_ptr<Platform::FileWrapper> folder, std::string entry)
{
    Resources library;
    library.sandwich = decodeRecord(contentsOf(*folder, entry), entry);
    std::vector<Resource> list;
    for (const std::string& name : library.sandwich.subsandwichNames) {
        auto child = childNamed(*folder, name);
        if (!child)
            continue;
        // A failure here costs one resource and the loop goes on with the next name. Exceptions of
        // other types still leave the function.
        try {
            list.push_back(Resource::read(std::move(child), entryPath(entry, name)));
        } catch (const ProjectError&) {
        } catch (const Platform::DecodingError&) {
        }
    }
    library.wrapper = std::move(folder);
    library.resources = std::move(list);
    return library;
}

std::vector<Resource> readResources(const Platform::FileWrapper& package)
{
    // Exact names: the older application wrote one of the two.
    const auto& children = package.fileWrappers();
    // "Resources" wins if both spellings are present.
    auto found = children.find("Resources");
    if (found == children.end())
        found = children.find("resources");
    if (found == children.end())
        return {};
    // Passes the spelling that was found, so errors name the folder as it stands in the package.
    auto library = Resources::read(found->second, found->first);
    return library.resources.value_or(std::vector<Resource> {});
}

std::shared_ptr<TNSiteFolder> readResourceDatabase(const Sandwich& root, const std::vector<Resource>& resources, const Platform::URL& documentURL,
    const ReferenceAccess& access)
{
    // Starts with an empty root, which stays when there is no database, when its shape is not
    // recognized or when decoding fails; the result is therefore never null.
    auto folder = std::make_shared<TNSiteFolder>();
    const auto& document = root.documentDict;
    if (document && document->siteResourcesData) {
        try {
            if (auto decoded = databaseRoot(*document->siteResourcesData))
                folder = std::move(decoded);
        } catch (const Platform::DecodingError& error) {
            // The site's folders would vanish without a word: say so, and go on with the empty root.
            Platform::printLine(std::string("Legacy import: the resource database (Site Resources) was not read: ") + error.what());
        } catch (const LegacyTreeError& error) {
            Platform::printLine(std::string("Legacy import: the resource database (Site Resources) was not read: ") + error.what());
        }
    }
    // Applies to whichever root was chosen, so a decoded root loses its archived name.
    folder->name = "Resources";
    folder->assignParentIdentifiers();

    // Resources go in first and references after them, and insert_or_assign lets the later one
    // win: a referenced file replaces a resource with the same identifier.
    std::map<std::string, std::shared_ptr<Platform::FileWrapper>> wrappers;
    for (const Resource& resource : resources)
        wrappers.insert_or_assign(resource.id, resource.resourceWrapper);

    if (document && document->fileReferences && document->fileReferences->fileReferences) {
        std::vector<std::filesystem::path> folders = access.allowedFolders;
        // The document's own path is allowed too, so references to files inside the package pass
        // the check.
        if (documentURL.isFileURL())
            folders.push_back(documentURL.fileSystemPath());
        for (const auto& [key, reference] : *document->fileReferences->fileReferences) {
            // Of the stored bookmarks, this is the one that gets resolved; a reference without it
            // is skipped.
            if (!reference.documentScopedBookmark)
                continue;
            auto resolved = Platform::resolveBookmark(*reference.documentScopedBookmark);
            if (!resolved || !resolved->url.isFileURL())
                continue;
            auto path = allowedFile(resolved->url.fileSystemPath(), folders);
            if (!path)
                continue;
            try {
                // Reads the canonical path that was checked, not the one the bookmark gave, and
                // files it under the reference's own identifier rather than the table's key. The
                // file may vanish after the check, hence the catch.
                wrappers.insert_or_assign(reference.identifier, Platform::FileWrapper::read(*path, Platform::FileWrapper::ReadingOptions::immediate));
            } catch (const std::filesystem::filesystem_error&) {
            }
        }
    }
    folder->attachWrappers(wrappers);
    return folder;
}

}
