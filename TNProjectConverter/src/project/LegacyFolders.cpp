/*
 * Turns the folder tree of a legacy site into a flat list of resource records for the new project.
 * A tree comes from a keyed archive through decode, or loadChildren fills a folder from a legacy
 * source list. Neither way sets parent identifiers or file wrappers, so assignParentIdentifiers
 * and attachWrappers have to run on the finished tree before flattenedResources, which copies both
 * into the records. The wrapper's bytes also supply a missing file extension, so a record built
 * without its wrapper gains none.
 */
#include "TNProjectConverter/project/LegacyFolders.h"

#include "TNProjectConverter/archives/CoderHelpers.h"
#include "TNProjectConverter/archives/TNLegacySourceListNode.h"
#include "TNProjectConverter/project/Identifiers.h"

#include "Platform/FileWrapper.h"
#include "Platform/UTType.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace TNProjectConverter {

namespace {

// Identifiers from archives name package files later: anything that is not one safe component is replaced.
std::string identifierFrom(std::optional<std::string> text)
{
    if (text && isSafeFileNameComponent(*text))
        return *text;
    return newIdentifier();
}

// All or nothing: a missing key, a value that is no array, a decoding error or a single element of
// another type gives nullopt, not a shortened list. An empty array is still a valid, empty result.
template <typename T>
std::optional<std::vector<std::shared_ptr<T>>> listOf(Platform::KeyedDecoder& coder, std::string_view key)
{
    try {
        auto value = coder.decodeObject(key);
        const auto* array = value ? value->as<Platform::AnyValue::Array>() : nullptr;
        if (!array)
            return std::nullopt;
        std::vector<std::shared_ptr<T>> result;
        for (const auto& element : *array) {
            auto instance = Platform::instanceOf<T>(element);
            if (!instance)
                return std::nullopt;
            result.push_back(std::move(instance));
        }
        return result;
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

// Looks only at the part after the last slash, so "a.b/c" has no extension. "x.tar.gz" gives "gz",
// while a leading dot does not count: ".profile" gives an empty string.
std::string pathExtension(std::string_view name)
{
    auto slash = name.find_last_of('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    auto dot = last.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string(last.substr(dot + 1));
}

// One pattern of leading bytes. The first match in the table wins, and a type with several headers
// has one row for each.
struct Signature {
    const char* identifier;
    const char* extension;
    std::size_t offset;
    // Patterns that contain a zero byte need an explicit length: built from the bare literal, the
    // view would end at the zero, and the four-byte TIFF header would match on three bytes.
    std::string_view bytes;
};

// Image types recognised from their first bytes, with the extension each prefers.
const Signature signatures[] {
    { "public.png", "png", 0, std::string_view("\x89PNG\r\n\x1a\n", 8) },
    { "public.jpeg", "jpeg", 0, std::string_view("\xFF\xD8\xFF", 3) },
    { "com.compuserve.gif", "gif", 0, "GIF87a" },
    { "com.compuserve.gif", "gif", 0, "GIF89a" },
    { "public.tiff", "tiff", 0, std::string_view("II*\0", 4) },
    { "public.tiff", "tiff", 0, std::string_view("MM\0*", 4) },
    { "com.microsoft.bmp", "bmp", 0, "BM" },
    { "org.webmproject.webp", "webp", 8, "WEBP" },
    { "public.heic", "heic", 4, "ftypheic" },
    { "public.heic", "heic", 4, "ftypheix" },
    { "com.microsoft.ico", "ico", 0, std::string_view("\0\0\1\0", 4) },
};

}

TNSiteFolder::TNSiteFolder()
    : identifier(newIdentifier())
    , items()
{
}

// Replaces the constructor's identifier and both lists. Unreadable lists become empty ones, so
// children is always set after decoding, whereas a folder that was only constructed may have none.
void TNSiteFolder::decode(Platform::KeyedDecoder& coder)
{
    identifier = identifierFrom(decodeIfPresent<std::string>(coder, "identifier"));
    name = decodeIfPresent<std::string>(coder, "Name").value_or("Untitled Folder");
    children = listOf<TNSiteFolder>(coder, "children").value_or(std::vector<std::shared_ptr<TNSiteFolder>> {});
    items = listOf<TNSiteResource>(coder, "items").value_or(std::vector<std::shared_ptr<TNSiteResource>> {});
    parentIdentifier.reset();
}

// The keys differ in case from those of the folder ("Identifier" here, "identifier" there) and
// have to stay as the archives spell them.
void TNSiteResource::decode(Platform::KeyedDecoder& coder)
{
    identifier = identifierFrom(decodeIfPresent<std::string>(coder, "Identifier"));
    name = decodeIfPresent<std::string>(coder, "Name");
    fileToken = decodeIfPresent<std::string>(coder, "FileToken");
    publishedURL = decodeIfPresent<Platform::URL>(coder, "PublishedURL");
    publishedDate = decodeIfPresent<Platform::Date>(coder, "PublishedDate");
    timeStamp = decodeIfPresent<Platform::Date>(coder, "TimeStamp");
    fullPath = decodeIfPresent<std::string>(coder, "fullPath");
    originalURL = decodeIfPresent<Platform::URL>(coder, "OriginalURL");
    isRemoteResource = decodeIfPresent<bool>(coder, "RemoteResource").value_or(false);
    // The archive carries neither of these; attachWrappers and assignParentIdentifiers fill them
    // in later.
    wrapper.reset();
    parentIdentifier.reset();
}

namespace {

// Fills the folder from the node's children, going down only through nodes that represent folders.
// The path grows with each level, as in "root.Children[0].Children[2]", and serves only to name
// the place in a LegacyTreeError.
void load(TNSiteFolder& folder, const TNLegacySourceListNode& node, const std::string& path, std::set<const void*>& seen)
{
    std::vector<std::shared_ptr<TNSiteFolder>> folders;
    std::vector<std::shared_ptr<TNSiteResource>> files;
    const auto& nodes = node.children();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::string childPath = path + ".Children[" + std::to_string(i) + "]";
        // A node met twice, through a cycle or as a shared child, ends the load. Without this
        // check a cycle would recurse without end.
        if (!seen.insert(nodes[i].get()).second)
            throw LegacyTreeError(childPath);
        const auto& represented = nodes[i]->representedObject();
        // A node that represents nothing is dropped together with everything below it.
        if (!represented)
            continue;
        if (auto child = Platform::instanceOf<TNSiteFolder>(*represented)) {
            // Two different nodes may represent the same folder object. Loading it again would
            // overwrite its lists and place it in the tree twice, so this is an error too.
            if (!seen.insert(child.get()).second)
                throw LegacyTreeError(childPath + ".Represented Object");
            load(*child, *nodes[i], childPath, seen);
            folders.push_back(std::move(child));
        }
    }
    // Files are collected in a second pass, in node order. They are not checked against seen, so
    // one resource represented by two nodes is listed twice.
    for (const auto& child : nodes) {
        if (!child->representedObject())
            continue;
        if (auto file = Platform::instanceOf<TNSiteResource>(*child->representedObject()))
            files.push_back(std::move(file));
    }
    // Assigned only after the whole level has loaded, so an exception leaves this folder's own
    // lists as they were. Subfolders that had already finished keep their new contents.
    folder.children = std::move(folders);
    folder.items = std::move(files);
}

}

// Starts the set with this folder and the given node, so a descendant that leads back to either
// one throws. Existing children and items are replaced, not extended.
TNSiteFolder& TNSiteFolder::loadChildren(const TNLegacySourceListNode& node)
{
    std::set<const void*> seen { this, &node };
    load(*this, node, "root", seen);
    return *this;
}

// Works downwards from this folder, whose own parentIdentifier is left alone. It has to run again
// after the lists or an identifier change, since the links are copies of the identifier text.
void TNSiteFolder::assignParentIdentifiers()
{
    if (children) {
        for (const auto& child : *children) {
            child->parentIdentifier = identifier;
            child->assignParentIdentifiers();
        }
    }
    for (const auto& item : items)
        item->parentIdentifier = identifier;
}

// Matches files to wrappers by fileToken through the whole subtree. Items with the same token
// share one wrapper.
void TNSiteFolder::attachWrappers(const std::map<std::string, std::shared_ptr<Platform::FileWrapper>>& wrappers)
{
    if (children) {
        for (const auto& child : *children)
            child->attachWrappers(wrappers);
    }
    for (const auto& item : items) {
        if (!item->fileToken)
            continue;
        auto found = wrappers.find(*item->fileToken);
        // A token that is not in the map clears a wrapper attached earlier, whereas an item
        // without a token keeps what it has.
        item->wrapper = found == wrappers.end() ? nullptr : found->second;
    }
}

// The order is this folder, then each subfolder with all its contents, then this folder's own
// files. A parent's record therefore comes before those of its children.
std::vector<std::shared_ptr<TNZProject::Resource>> TNSiteFolder::flattenedResources() const
{
    std::vector<std::shared_ptr<TNZProject::Resource>> result { TNZProject::resourceFromLegacyFolder(*this) };
    if (children) {
        for (const auto& child : *children) {
            auto below = child->flattenedResources();
            result.insert(result.end(), below.begin(), below.end());
        }
    }
    for (const auto& item : items)
        result.push_back(TNZProject::resourceFromLegacyResource(*item));
    return result;
}

// Parents come before their subfolders, with this folder first. The pointers are not owning and
// hold only while the tree lives and keeps its folders.
std::vector<const TNSiteFolder*> TNSiteFolder::allFolders() const
{
    std::vector<const TNSiteFolder*> result { this };
    if (children) {
        for (const auto& child : *children) {
            auto below = child->allFolders();
            result.insert(result.end(), below.begin(), below.end());
        }
    }
    return result;
}

std::shared_ptr<TNZProject::Resource> TNZProject::resourceFromLegacyFolder(const TNSiteFolder& folder)
{
    auto record = Resource::folder(folder.name, folder.parentIdentifier);
    // The legacy identifier has to be carried over, because the records of the folder's contents
    // name it as their parent.
    record->identifier = folder.identifier;
    return record;
}

std::shared_ptr<TNZProject::Resource> TNZProject::resourceFromLegacyResource(const TNSiteResource& legacy)
{
    auto record = std::make_shared<Resource>();
    record->identifier = legacy.identifier;
    record->parentIdentifier = legacy.parentIdentifier;
    record->kind = SiteResourceKind::internalResource;
    record->name = legacy.name.value_or("Unknown");
    record->originalName = record->name;
    // The remote flag alone is not enough: without a published URL there is nothing to point at,
    // and the record stays an internal resource.
    if (legacy.isRemoteResource.value_or(false) && legacy.publishedURL) {
        record->hostedImageURLs = std::vector<std::pair<ImageSize, Platform::URL>> { { ImageSize::medium, *legacy.publishedURL } };
        record->publishedURL = legacy.publishedURL;
        record->thumbnailURL = legacy.publishedURL;
        record->kind = SiteResourceKind::remoteResource;
    }
    record->wrapper = legacy.wrapper;
    // A name without an extension gets one from the contents: "photo" holding PNG bytes becomes
    // "photo.png". With no wrapper or unrecognised bytes the name stays as it is.
    if (record->fileExtension().empty()) {
        if (auto extension = contentFileExtension(record->wrapper.get())) {
            record->name += "." + *extension;
            // originalName was copied before the suffix was added, so it needs its own.
            if (pathExtension(*record->originalName).empty())
                *record->originalName += "." + *extension;
        }
    }
    std::string extension = record->fileExtension();
    // Lowercased so that an extension written "SVG" counts as well.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    record->isSVG = extension == "svg";
    return record;
}

// Tries the binary signatures first, then text formats. Null, a wrapper without regular contents
// and empty contents all give nullopt.
std::optional<std::string> contentFileExtension(const Platform::FileWrapper* wrapper)
{
    const Platform::Data* contents = wrapper ? wrapper->regularFileContents() : nullptr;
    if (!contents || contents->empty())
        return std::nullopt;
    std::string_view bytes(reinterpret_cast<const char*>(contents->data()), contents->size());
    for (const Signature& signature : signatures) {
        // The size test comes first because substr throws when the offset lies past the end. WebP,
        // with 4 bytes at offset 8, needs at least 12 bytes.
        if (bytes.size() >= signature.offset + signature.bytes.size() && bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes) {
            // The platform's preferred extension wins; the table's own is the fallback when the
            // type is unknown or has none.
            if (auto type = Platform::UTType::fromIdentifier(signature.identifier)) {
                if (auto preferred = type->preferredFilenameExtension())
                    return preferred;
            }
            return std::string(signature.extension);
        }
    }
    std::string head(bytes.substr(0, 512));
    // UTF-8 check of the head (a sequence cut at the 512th byte still counts as text).
    auto isUTF8 = [](std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 0x6, so 2
            // bytes. A stray continuation byte such as 0x80 fits no case and gives 0, which means
            // not text.
            std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
            if (length == 0)
                return false;
            for (std::size_t k = 1; k < length; ++k) {
                if (i + k >= text.size())
                    return true;
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                    return false;
            }
            i += length;
        }
        return true;
    };
    if (isUTF8(head)) {
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Both the tag and the namespace have to appear in the lowercased head, so HTML that
        // merely mentions one of them is not taken for SVG.
        if (head.find("<svg") != std::string::npos && head.find("http://www.w3.org/2000/svg") != std::string::npos)
            return "svg";
        if (head.find("%pdf-") != std::string::npos)
            return "pdf";
        return std::nullopt;
    }
    // A PDF with binary bytes near its start fails the UTF-8 check and is caught here, where the
    // marker must be at the very beginning.
    if (bytes.substr(0, 5) == "%PDF-")
        return "pdf";
    return std::nullopt;
}

}
