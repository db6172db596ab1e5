// Making resources from files, folders, wrappers, web addresses, promised files, photo records and other
// resources.
#include "TNZelvoExtensions/TNResource.h"

#include "TNZelvoExtensions/FilePromise.h"
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/StringHelpers.h"
#include "TNZelvoExtensions/TNFontInfo.h"
#include "TNZelvoExtensions/TemporaryFolders.h"
#include "TNZelvoExtensions/URLHelpers.h"
#include "TNZelvoExtensions/VolatileFileURL.h"

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <Platform/MainExecutor.h>
#include <Platform/OperationQueue.h>
#include <Platform/TaskHandle.h>
#include <Platform/UTType.h>
#include <Platform/UUID.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace TNZelvoExtensions {

namespace {

// Left out of folder imports: the import by address throws for it, and the import by wrapper
// passes over it.
constexpr std::string_view finderMetadataName = ".DS_Store";

// Ignores case, so "Logo.SVG" counts too. The characters go through unsigned char because tolower
// is undefined for negative values.
bool isSVGName(std::string_view name)
{
    std::string extension = pathExtension(name);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "svg";
}

// The type of data an extension names; none without an extension.
std::optional<std::string> typeForExtension(std::string_view extension)
{
    if (extension.empty())
        return std::nullopt;
    if (auto type = Platform::UTType::fromFilenameExtension(extension))
        return type->identifier();
    return std::nullopt;
}

// Follows a dotted key path through nested objects; null when a step is missing.
const Platform::JSON* valueAt(const Platform::JSON& object, std::string_view path)
{
    const Platform::JSON* current = &object;
    while (true) {
        if (!current->is_object())
            return nullptr;
        // For "user.links.html" the rounds look up "user", then "links", then "html". In the last
        // round no dot is left, so substr takes the whole rest and the value found is returned.
        auto dot = path.find('.');
        auto found = current->find(std::string(path.substr(0, dot)));
        if (found == current->end())
            return nullptr;
        current = &*found;
        if (dot == std::string_view::npos)
            return current;
        path.remove_prefix(dot + 1);
    }
}

// A JSON null or a number at the path counts as no text, just like a missing key, so callers need
// no type checks of their own.
std::optional<std::string> textAt(const Platform::JSON& object, std::string_view path)
{
    const auto* value = valueAt(object, path);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<Platform::URL> urlAt(const Platform::JSON& object, std::string_view path)
{
    auto text = textAt(object, path);
    return text ? Platform::URL::parse(*text) : std::nullopt;
}

// The folder's own path with links resolved, to recognise it when a link leads back to it.
std::string canonicalFolder(const Platform::URL& url)
{
    // The error_code overload keeps an unresolvable path from throwing; the path as given then
    // stands in for the canonical one.
    std::error_code error;
    auto path = std::filesystem::canonical(url.fileSystemPath(), error);
    return error ? url.fileSystemPath().string() : path.string();
}

}

void TNResource::setNameQuietly(std::string name)
{
    changeKey("name", [&] { name_.set(std::move(name)); });
}

// The creating methods call this after the wrapper, name and type have been set, so keep it behind
// those steps.
void TNResource::deriveContentDescriptions()
{
    metadata = readImageMetadata();
    fontInfo = readFontInfo();
}

// Starts the recursion with an empty list, since no folder is being entered yet.
TNResource::ResourcePtr TNResource::fromResourceURL(const Platform::URL& url)
{
    std::vector<std::string> foldersOnPath;
    return fromResourceURL(url, foldersOnPath);
}

// foldersOnPath holds the canonical paths of the folders being entered right now, not of all
// folders seen. A folder reached through two sibling links is therefore imported twice, while a
// link back to an enclosing folder is refused.
TNResource::ResourcePtr TNResource::fromResourceURL(const Platform::URL& url, std::vector<std::string>& foldersOnPath)
{
    std::string component = url.lastPathComponent();
    // Inside a folder import the loop below catches this and drops the entry; for an address given
    // directly it reaches the caller.
    if (component == finderMetadataName)
        throw ResourceError(ResourceError::Kind::InvalidResourceURL);
    auto resource = make();
    resource->setNameQuietly(component);
    resource->setOriginalName(component);
    resource->kind = url.isFileURL() ? SiteResourceKind::internalResource : SiteResourceKind::remoteResource;
    resource->setIsSVG(isSVGName(component));

    if (url.isFileURL()) {
        // Only location follows the alias. The name was taken from url, so an alias "Photos" to a
        // folder "Pictures" yields a resource named "Photos".
        Platform::URL location = isAlias(url) ? resolvedURL(url) : url;
        // Links are followed, to folders too: the loop check below keeps that finite.
        if (isDirectoryURL(location)) {
            resource->kind = SiteResourceKind::folder;
            // A link inside the folder may lead back to a folder being imported: entering it again would
            // import the same tree without end.
            std::string own = canonicalFolder(location);
            if (std::find(foldersOnPath.begin(), foldersOnPath.end(), own) != foldersOnPath.end())
                throw ResourceError(ResourceError::Kind::InvalidResourceURL);
            // Files are appended ahead of folders, which sets the order of the children.
            std::vector<Platform::URL> entries = files(location);
            auto folders = directories(location);
            entries.insert(entries.end(), folders.begin(), folders.end());
            // Pushed only after both listings have succeeded, so a throw from them leaves the list
            // as it was. Failures inside the loop are swallowed there, which means the matching
            // pop is reached.
            foldersOnPath.push_back(own);
            for (const auto& entry : entries) {
                try {
                    resource->append(fromResourceURL(entry, foldersOnPath));
                } catch (...) {
                    // An entry that cannot become a resource is left out.
                }
            }
            foldersOnPath.pop_back();
        } else {
            // A wrapper keeps a link as a link; the resource needs the bytes it leads to.
            location = location.resolvingSymlinksInPath();
            resource->timeStamp = getFileModificationDate(location);
            // An extension that is missing or unknown falls back to the general data type, so a
            // file imported by address has a type.
            resource->typeIdentifier = typeForExtension(location.pathExtension()).value_or(Platform::UTType::data().identifier());
            auto wrapper = Platform::FileWrapper::read(location, Platform::FileWrapper::ReadingOptions::immediate);
            // The name has to be set on the resource before this, since the wrapper takes its file
            // name from it.
            wrapper->setPreferredFilename(resource->preferredFilename());
            resource->setWrapper(std::move(wrapper));
            resource->wrapperIsDirty = true;
        }
    } else {
        auto now = Platform::Date::now();
        // The tests run in order and the first match wins: an address that passes as a YouTube
        // video is not tested as a playlist.
        if (isYoutubeVideo(url)) {
            resource->kind = SiteResourceKind::youtube;
            resource->setIsLoading(true);
            resource->publishedURL = url;
            resource->timeStamp = now;
            resource->resourceId = youtubeVideoId(url);
            // Replaces the name taken from the address, which says little: a path ending in
            // "watch" would give "watch". The original name set above keeps that component.
            resource->setNameQuietly("YouTube video");
            // Called after kind, resourceId and the loading flag are set, so the update starts
            // from a resource that already knows which video it stands for.
            resource->updateYoutubeVideoData();
        } else if (TNZelvoExtensions::isYoutubePlaylist(url) || TNZelvoExtensions::isVimeoPlaylist(url)) {
            // Both playlist services share this branch; the flag then picks the kind, the
            // identifier, the name and the update.
            bool youtube = TNZelvoExtensions::isYoutubePlaylist(url);
            resource->kind = SiteResourceKind::smartFolder;
            resource->smartFolderKind = youtube ? SiteResourceSmartFolderKind::youtubePlaylist : SiteResourceSmartFolderKind::vimeoPlaylist;
            resource->setIsLoading(true);
            resource->setExpanded(true);
            resource->publishedURL = url;
            resource->timeStamp = now;
            resource->resourceId = youtube ? youtubePlaylistId(url) : vimeoPlaylistId(url);
            resource->setNameQuietly(youtube ? "YouTube playlist" : "Vimeo playlist");
            if (youtube)
                resource->updateYoutubePlaylistData();
            else
                resource->updateVimeoPlaylistData();
        } else if (isVimeoVideo(url)) {
            resource->kind = SiteResourceKind::vimeo;
            resource->setIsLoading(true);
            resource->publishedURL = url;
            resource->timeStamp = now;
            resource->resourceId = vimeoVideoId(url);
            resource->setNameQuietly("Vimeo video");
            resource->updateVimeoVideoData();
        } else {
            // For other web addresses the address itself serves as thumbnail, and the kind stays
            // remoteResource. No bytes are fetched here.
            resource->thumbnailURL = url;
            resource->publishedURL = url;
            resource->timeStamp = now;
        }
    }
    resource->deriveContentDescriptions();
    return resource;
}

// Takes its name from the argument and writes it back to the wrapper, which must not be null. A
// folder wrapper is not kept itself: its entries become child resources through
// createChildResources, which calls this method again for each one.
TNResource::ResourcePtr TNResource::fromWrapper(std::shared_ptr<Platform::FileWrapper> wrapper, std::string name)
{
    auto resource = make();
    resource->setNameQuietly(name);
    resource->setOriginalName(name);
    resource->setIsSVG(isSVGName(name));
    wrapper->setPreferredFilename(resource->preferredFilename());
    if (wrapper->isDirectory()) {
        resource->kind = SiteResourceKind::folder;
        resource->createChildResources(*wrapper);
    } else {
        resource->kind = SiteResourceKind::internalResource;
        // Must come before setWrapper, because the wrapper is moved away there.
        resource->timeStamp = contentModificationDate(*wrapper);
        resource->setWrapper(std::move(wrapper));
        resource->wrapperIsDirty = true;
        // Unlike the import by address, an unknown extension leaves the type empty here.
        resource->typeIdentifier = typeForExtension(TNZelvoExtensions::pathExtension(name));
    }
    resource->deriveContentDescriptions();
    return resource;
}

// Each child is named by its key in the folder's map. A throw while making a child is not caught
// here and ends the import of the whole folder.
void TNResource::createChildResources(const Platform::FileWrapper& directory)
{
    if (!directory.isDirectory())
        return;
    for (const auto& [childName, child] : directory.fileWrappers()) {
        if (childName == finderMetadataName)
            continue;
        append(fromWrapper(child, childName));
    }
}

// Returns at once with a resource that is still loading. Name, type and content follow in
// promisedFileArrived when the promise delivers its file. If no place for the file can be made,
// the resource comes back with a load error and no longer loading.
TNResource::ResourcePtr TNResource::fromFilePromise(std::shared_ptr<FilePromise> promise)
{
    auto resource = make();
    resource->setIsLoading(true);
    resource->kind = SiteResourceKind::internalResource;
    // A folder of its own: two files of one name dragged in at once must not meet.
    std::shared_ptr<VolatileFileURL> arrival;
    try {
        arrival = std::make_shared<VolatileFileURL>(std::string());
    } catch (...) {
        resource->setLoadError(std::current_exception());
        resource->setIsLoading(false);
        return resource;
    }
    // The callback and the task both hold arrival, which keeps it alive until promisedFileArrived
    // has read the file. The inner lambda is a coroutine and takes its values as parameters: those
    // are copied into the coroutine's frame, whereas captures would die with the temporary lambda
    // at the first suspension.
    promise->receivePromisedFile(arrival->tmpURL(), resource->filePromiseQueue(),
        [resource, arrival](std::optional<Platform::URL> file, std::exception_ptr error) {
            (void)Platform::spawn([](ResourcePtr resource, std::shared_ptr<VolatileFileURL> arrival, std::optional<Platform::URL> file, std::exception_ptr error) -> Platform::Task<void> {
                co_await resource->removeFromImageCaches();
                // The steps that change the resource and notify its listeners run on the main
                // executor, so the hop has to come before them.
                co_await Platform::resumeOn(Platform::mainExecutor());
                resource->promisedFileArrived(std::move(file), error);
            }(resource, arrival, std::move(file), error));
        });
    return resource;
}

// Finishes what fromFilePromise began. Every way out clears the loading flag, so a failed delivery
// does not leave the resource waiting.
void TNResource::promisedFileArrived(std::optional<Platform::URL> file, std::exception_ptr error)
{
    if (error || !file) {
        // A delivery with neither file nor error still counts as failed and gets an error of its
        // own.
        setLoadError(error ? error : std::make_exception_ptr(ResourceError(ResourceError::Kind::UnableToCreateResource)));
        setIsLoading(false);
        return;
    }
    std::string component = file->lastPathComponent();
    setNameQuietly(component);
    setOriginalName(component);
    setIsSVG(isSVGName(component));
    typeIdentifier = typeForExtension(file->pathExtension());
    try {
        auto wrapper = Platform::FileWrapper::read(*file, Platform::FileWrapper::ReadingOptions::immediate);
        wrapper->setPreferredFilename(preferredFilename());
        // The wrapper is shared and not moved, since its modification date is read two lines
        // further down.
        setWrapper(wrapper);
        wrapperIsDirty = true;
        timeStamp = contentModificationDate(*wrapper);
    } catch (...) {
        // The failure is recorded, and the method carries on: name and type stay set, loading ends
        // and listeners are told.
        setLoadError(std::current_exception());
    }
    resetCacheBustingString();
    setIsLoading(false);
    deriveContentDescriptions();
    // Sent last, so listeners find the final name, content and loading state.
    if (publishers_) {
        publishers_->resourceChanged->send(self());
        publishers_->resourceImageChanged->send(self());
    }
}

// Every field of the record is optional, and one that is missing or no text simply leaves its
// member alone. Only addresses and descriptions are stored; no picture is loaded.
TNResource::ResourcePtr TNResource::fromUnsplashImageDict(const Platform::JSON& photo)
{
    auto resource = make();
    if (auto text = textAt(photo, "description"))
        resource->comments = text;
    if (auto text = textAt(photo, "user.name"))
        resource->authorName = text;
    if (auto url = urlAt(photo, "user.links.html"))
        resource->authorWebpage = url;
    if (auto url = urlAt(photo, "links.html"))
        resource->imageWebpage = url;
    auto sizes = resource->hostedImageURLs.value_or(std::map<ImageSize, Platform::URL> {});
    if (auto url = urlAt(photo, "urls.thumb")) {
        resource->thumbnailURL = url;
        sizes[ImageSize::thumbnail] = *url;
    }
    if (auto url = urlAt(photo, "urls.small"))
        sizes[ImageSize::small] = *url;
    // The regular size does double duty: it is the published address and also the medium entry
    // among the sizes.
    if (auto url = urlAt(photo, "urls.regular")) {
        resource->publishedURL = url;
        sizes[ImageSize::medium] = *url;
    }
    if (auto url = urlAt(photo, "urls.full"))
        sizes[ImageSize::large] = *url;
    if (auto url = urlAt(photo, "urls.raw"))
        sizes[ImageSize::full] = *url;
    if (auto text = textAt(photo, "id"))
        resource->resourceId = text;
    resource->hostedImageURLs = std::move(sizes);
    // The description comes first, then the author's name, and with neither the name is empty.
    // This relies on comments and authorName having been filled in above.
    std::string name = resource->comments.value_or(resource->authorName.value_or(""));
    resource->setNameQuietly(name);
    resource->setOriginalName(name);
    resource->timeStamp = Platform::Date::now();
    resource->kind = SiteResourceKind::remoteResource;
    return resource;
}

// Keeps only the address of the photo, without reading its bytes; convertToSiteResource does that
// later.
TNResource::ResourcePtr TNResource::fromPhotosMediaObject(const PhotosMediaObject& object)
{
    auto resource = make();
    resource->resourceId = object.identifier;
    resource->url = object.url;
    resource->thumbnailURL = object.thumbnailURL;
    // An object without a name is called after the last part of its address, such as "IMG_1.jpg",
    // and "Unknown" if it has no address either.
    std::string name = object.name ? *object.name : object.url ? object.url->lastPathComponent() : "Unknown";
    resource->setNameQuietly(name);
    resource->setOriginalName(name);
    resource->timeStamp = object.modificationDate.value_or(Platform::Date::now());
    resource->kind = SiteResourceKind::photos;
    resource->keywords = object.keywords;
    resource->comments = object.comments;
    return resource;
}

// Turns a photo entry into a resource holding its own bytes. Other kinds are left as they are, so
// a second call does nothing.
void TNResource::convertToSiteResource()
{
    if (kind != SiteResourceKind::photos)
        return;
    if (url) {
        // Read before any member is changed: if this throws, the address, thumbnail and kind are
        // still in place and the call can be repeated.
        auto wrapper = Platform::FileWrapper::read(*url, Platform::FileWrapper::ReadingOptions::immediate);
        wrapper->setPreferredFilename(preferredFilename());
        setWrapper(std::move(wrapper));
        wrapperIsDirty = true;
    }
    url.reset();
    thumbnailURL.reset();
    kind = SiteResourceKind::internalResource;
}

// Copies the fields one by one and then the whole tree of children. A new member of the class is
// not carried over until it is added here.
TNResource::ResourcePtr TNResource::duplicating(const TNResource& source, bool retainingIdentifier)
{
    auto copy = make();
    copy->setIsLoading(source.isLoading());
    copy->kind = source.kind;
    copy->setNameQuietly(source.name());
    copy->publishedURL = source.publishedURL;
    copy->setOriginalName(source.originalName());
    copy->setIsSVG(source.isSVG());
    copy->timeStamp = source.timeStamp;
    copy->publishedDate = source.publishedDate;
    copy->thumbnailURL = source.thumbnailURL;
    copy->hostedImageURLs = source.hostedImageURLs;
    copy->authorName = source.authorName;
    copy->imageWebpage = source.imageWebpage;
    copy->authorWebpage = source.authorWebpage;
    copy->comments = source.comments;
    copy->resourceId = source.resourceId;
    copy->youtubeVideo = source.youtubeVideo;
    copy->vimeoVideo = source.vimeoVideo;
    copy->keywords = source.keywords;
    copy->typeIdentifier = source.typeIdentifier;
    copy->checksumData = source.checksumData;
    copy->checksumModifiedDate = source.checksumModifiedDate;
    // Without this the copy keeps the identifier it got from make, so the two can be told apart.
    // The same choice is passed down to all children.
    if (retainingIdentifier)
        copy->identifier = source.identifier;
    std::exception_ptr unreadable;
    // The bytes arrive already decrypted, which fits a copy that is given no encryptionKey here. A
    // source without readable content, such as a folder, yields a copy without a wrapper, and the
    // error is dropped.
    if (auto bytes = source.wrapperFileContent(unreadable)) {
        auto wrapper = Platform::FileWrapper::regularFile(std::move(*bytes));
        wrapper->setPreferredFilename(copy->preferredFilename());
        copy->setWrapper(std::move(wrapper));
        copy->wrapperIsDirty = true;
    }
    // Taken over from the source instead of being derived from the bytes again.
    if (source.metadata)
        copy->metadata = Metadata::duplicate(*source.metadata);
    if (source.fontInfo)
        copy->fontInfo = TNFontInfo::duplicate(*source.fontInfo);
    Children children;
    children.reserve(source.children_.size());
    for (const auto& child : source.children_) {
        auto childCopy = duplicating(*child, retainingIdentifier);
        // The children are put into children_ directly and not through append, so the parent has
        // to be set by hand.
        childCopy->setParent(copy);
        children.push_back(std::move(childCopy));
    }
    copy->children_ = std::move(children);
    return copy;
}

}
