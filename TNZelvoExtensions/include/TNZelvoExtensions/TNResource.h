#pragma once

#include "TNZelvoExtensions/EncryptionKey.h"
#include "TNZelvoExtensions/TNResourceMetadata.h"
#include "TNZelvoExtensions/TNResourcePublishers.h"
#include "TNZelvoExtensions/TNVimeo.h"
#include "TNZelvoExtensions/TNYoutube.h"

#include <Platform/CollectionDifference.h>
#include <Platform/Date.h>
#include <Platform/Forward.h>
#include <Platform/Geometry.h>
#include <Platform/Image.h>
#include <Platform/KeyObserverRegistry.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/Published.h>
#include <Platform/ReaderWriterQueue.h>
#include <Platform/URL.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class ImageSource;
class OperationQueue;
class Pasteboard;
}

namespace TNZelvoExtensions {

class FileMonitor;
class FilePromise;
class TNFontInfo;
class TNResourcePreview;
class VolatileFileURL;

/// What a resource is. The integer is its stored value; 3 and every other value are invalid.
enum class SiteResourceKind : int {
    folder = 0,
    internalResource = 1,
    remoteResource = 2,
    photos = 4,
    unsplash = 5,
    youtube = 6,
    vimeo = 7,
    smartFolder = 900,
};

std::optional<SiteResourceKind> siteResourceKindFromRawValue(std::int64_t value);
/// True for folders only.
bool allowsDeletion(SiteResourceKind kind);
/// True for folders only.
bool allowsNewItems(SiteResourceKind kind);
/// True for Unsplash photos only.
bool allowsRefresh(SiteResourceKind kind);

/// The playlist service a smart folder mirrors.
enum class SiteResourceSmartFolderKind : int {
    none = 0,
    youtubePlaylist = 10,
    vimeoPlaylist = 20,
};

std::optional<SiteResourceSmartFolderKind> siteResourceSmartFolderKindFromRawValue(std::int64_t value);
/// "" for none, "YouTube Playlist", "Vimeo Playlist".
std::string_view displayName(SiteResourceSmartFolderKind kind);

/// One node of a site's resource library: a folder, a file whose bytes the library holds, a remote resource,
/// a Photos media object, an online video or a smart folder mirroring a playlist. Shared (always held by
/// std::shared_ptr), equal by identity, holding its parent weakly and its children strongly.
///
/// Threads: the tree, the names and the stored fields are changed from one thread at a time (the main
/// executor in the host). The content caches may be read from any thread: the text cache and the picture
/// size behind reader-writer queues, the byte count behind a mutex, the image source and checksum behind
/// another mutex. Announcements are delivered synchronously on the writing thread.
///
/// Observation: the keys "children", "name", "originalName", "isLoading" and "loadError" are announced to
/// `keyObservers()` before and after every write, equal or not; "preview" derives from "isLoading" and
/// "wrapper", "displayName" from "isLoading" and "name". `name`, `expanded` and `isLoading` also publish
/// each written value before it is stored.
class TNResource : public std::enable_shared_from_this<TNResource>, public Platform::ObservableObject {
    struct MadeByFactory {
        explicit MadeByFactory() = default;
    };

public:
    using Metadata = TNResourceMetadata;
    using ResourcePtr = std::shared_ptr<TNResource>;
    using Children = std::vector<ResourcePtr>;

    /// An image encoding for previews, thumbnails and exports.
    enum class ImageType { jpeg, png, ico, svg };
    /// Sizes of remote pictures; the integer is the stored value.
    enum class ImageSize : int { none = 0, thumbnail = 100, small = 200, medium = 300, large = 400, full = 500 };

    class ResourceError : public std::runtime_error {
    public:
        enum class Kind { InvalidResourceURL, UnableToCreateResource, BadImage, NoAccessToURL, missingFileWrapper };
        explicit ResourceError(Kind kind);
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    explicit TNResource(MadeByFactory);
    /// Runs removeTemporaryFiles().
    ~TNResource();
    TNResource(const TNResource&) = delete;
    TNResource& operator=(const TNResource&) = delete;

    /// A record with every field at its initial value: a folder named "Untitled" with a new identifier.
    static ResourcePtr make();
    /// A folder with the given name (the library's root is made so).
    static ResourcePtr folder(std::string folderName);

    // Record --------------------------------------------------------------------------------------------

    std::string identifier;
    std::optional<std::string> parentIdentifier;
    SiteResourceKind kind = SiteResourceKind::folder;
    SiteResourceSmartFolderKind smartFolderKind = SiteResourceSmartFolderKind::none;
    /// Location of a `photos` resource's media file before it is copied in.
    std::optional<Platform::URL> url;
    std::shared_ptr<Metadata> metadata;
    std::shared_ptr<TNFontInfo> fontInfo;
    std::optional<EncryptionKey> encryptionKey;
    bool wrapperIsDirty = false;
    std::optional<Platform::URL> thumbnailURL;
    /// Present and empty by default; a decoded record without the key has none.
    std::optional<std::map<ImageSize, Platform::URL>> hostedImageURLs = std::map<ImageSize, Platform::URL> {};
    std::optional<std::string> authorName;
    std::optional<Platform::URL> imageWebpage;
    std::optional<Platform::URL> authorWebpage;
    std::optional<std::string> comments;
    std::optional<std::string> resourceId;
    std::optional<std::vector<std::string>> keywords;
    std::optional<Platform::URL> publishedURL;
    std::optional<Platform::Date> publishedDate;
    /// Modification date of the content; the distant past by default.
    Platform::Date timeStamp = distantPast();
    std::optional<std::string> typeIdentifier;
    std::optional<Platform::Data> checksumData;
    std::optional<Platform::Date> checksumModifiedDate;
    std::map<std::string, bool> changedStatuses;
    /// Changes whenever the content changes: the first 8 characters of a new UUID.
    std::string cacheBustingString;
    /// Poster frame of a video.
    std::optional<Platform::Data> cachedPosterImageData;
    /// Icon the host keeps for its outline row.
    std::optional<Platform::Image> outlineViewCachedIcon;
    /// Watches the temporary copy while it is edited in another application.
    std::shared_ptr<FileMonitor> fileMonitor;
    /// The location handed to another application for editing.
    std::shared_ptr<VolatileFileURL> editingFileURL;

    /// Jan 1 of year 1 (Julian) 00:00 UTC: -63114076800 seconds from the reference date.
    static Platform::Date distantPast() { return Platform::Date { -63114076800.0 }; }

    std::string name() const { return name_.value(); }
    /// Announces "name", stores, then sends this resource on `resourceChanged` unless it is being decoded
    /// or belongs to no library.
    void setName(std::string name);
    /// The current name, then each written name before it is stored.
    Platform::AnyPublisher<std::string> namePublisher() const { return name_.publisher(); }

    const std::optional<std::string>& originalName() const { return originalName_; }
    void setOriginalName(std::optional<std::string> originalName);

    std::optional<bool> expanded() const { return expanded_.value(); }
    void setExpanded(std::optional<bool> expanded) { expanded_.set(expanded); }
    Platform::AnyPublisher<std::optional<bool>> expandedPublisher() const { return expanded_.publisher(); }

    /// False while absent.
    bool isSVG() const { return isSVG_.value_or(false); }
    void setIsSVG(bool isSVG) { isSVG_ = isSVG; }

    // Tree ----------------------------------------------------------------------------------------------

    const Children& children() const { return children_; }
    /// Announces "children", stores, and sends the difference from the old list (by identity) on
    /// `childrenChangedPublisher`, also when it is empty.
    void setChildren(Children children);
    Platform::PassthroughSubject<Platform::CollectionDifference<ResourcePtr>> childrenChangedPublisher;

    ResourcePtr parent() const { return parent_.lock(); }
    /// Stores the weak reference and sets `parentIdentifier` to the parent's identifier (none for none).
    void setParent(const ResourcePtr& parent);

    const std::optional<TNResourcePublishers>& publishers() const { return publishers_; }
    /// Stores the value and hands it to every descendant, depth first, in child order.
    void setPublishers(std::optional<TNResourcePublishers> publishers);

    // Tree operations -----------------------------------------------------------------------------------
    //
    // Attaching a resource detaches it from its previous parent first (with that parent's notifications),
    // so a resource is never in two folders. Attaching a resource below itself (to itself or to one of its
    // descendants) is refused: nothing changes and one line is printed. Indices outside the list are
    // clamped to it; -1 means the end. Notifications go out only for resources that were really attached
    // or detached, and only when this resource carries a library's publishers.

    enum class SortDirection { ascending, descending };
    enum class IncludeFolders { no, yes };
    /// The index `mergeResource` takes for "append".
    static constexpr std::int64_t notFound = INT64_MAX;

    bool isRootNode() const { return parent_.expired(); }
    /// False for a direct child of a smart folder (refreshes replace those).
    bool allowsReordering() const;
    void sortOldestFirst();
    void sortNewestFirst();
    /// By lower-cased name in Unicode scalar order after canonical normalisation; stable.
    void sortAlphabetically(SortDirection direction = SortDirection::ascending);
    void append(const ResourcePtr& resource);
    void appendSibling(const ResourcePtr& resource);
    void appendSiblings(const Children& resources);
    void insert(const ResourcePtr& resource, std::int64_t index);
    void insert(const Children& items, std::int64_t index);
    void removeFromParent();
    /// Takes the child out; a resource that is no child changes nothing and sends nothing. The removed
    /// resource keeps its parent, parentIdentifier and publishers.
    void remove(const ResourcePtr& resource);

    Children resourceHierarchy() const;
    Children allParents() const;
    std::vector<std::string> allParentIds() const;
    /// True when none of `identifiers` is an ancestor's identifier and they are distinct.
    bool parentIdsExistWithin(const std::vector<std::string>& identifiers) const;
    /// True for this resource itself and its ancestors.
    bool isDescendedFrom(const ResourcePtr& resource) const;
    ResourcePtr childFolderNamed(std::string_view name) const;
    ResourcePtr folderNamed(std::string_view name) const { return childFolderNamed(name); }
    ResourcePtr resource(std::string_view identifier, IncludeFolders includeFolders) const;
    Children allDirectDescendants() const { return children_; }
    Children allChildFolders() const;
    /// The non-folder children, then this resource when it is an internal resource, then the
    /// `allResources` of each folder-like child.
    Children allResources() const;
    Children allDescendants() const;
    std::map<std::string, ResourcePtr> allDescendantsIndex() const;
    /// Merges `resource` into this folder: a folder into its namesake (recursively, files at the front),
    /// anything else inserted at `index` (appended for `notFound`). Does nothing unless this is a folder.
    void mergeResource(const ResourcePtr& resource, std::int64_t index);
    /// Resources of this tree paired with the resource of `other`'s tree holding the same content
    /// (by checksum; a resource without a checksum pairs with nothing).
    std::map<ResourcePtr, ResourcePtr> duplicateResources(const ResourcePtr& other);

    // Observation ---------------------------------------------------------------------------------------

    /// Made on first use: most resources are never observed by key.
    Platform::KeyObserverRegistry& keyObservers() const;
    /// The keys whose writes also change `key`: {"isLoading", "wrapper"} for "preview", {"isLoading",
    /// "name"} for "displayName", none otherwise.
    static std::set<std::string> keyPathsForValuesAffectingValue(std::string_view key);

    // Content -------------------------------------------------------------------------------------------

    const std::shared_ptr<Platform::FileWrapper>& wrapper() const { return wrapper_; }
    /// An ordinary assignment: empties the cached byte count and text, notifies no observer.
    void setWrapper(std::shared_ptr<Platform::FileWrapper> wrapper);
    /// The assignment through the observation interface: as setWrapper, announced under "wrapper" (so
    /// observers of "preview" hear it).
    void setWrapperAnnounced(std::shared_ptr<Platform::FileWrapper> wrapper);

    /// The content file's name: the identifier with an extension (see the source for the order tried).
    /// An identifier that is no single safe file-name component takes its safe form here.
    std::string preferredFilename() const;

    /// Deletes the temporary copy of the content, if one was made (a failure to delete is ignored), and
    /// forgets it, the file monitor and the editing location.
    void removeTemporaryFiles();

    /// The content bytes, decrypted when `encryptionKey` is set. Throws Platform::URLError (badURL) without
    /// a wrapper or without regular-file contents, and the cipher's error when decryption fails.
    Platform::Data wrapperFileContent() const;
    std::optional<Platform::Data> wrapperFileContent(std::exception_ptr& error) const;
    /// The content as UTF-8 text, decrypted like wrapperFileContent; cached until the wrapper is replaced.
    /// Throws URLError (badURL) when there is no content or it is not UTF-8, the cipher's error otherwise.
    std::string stringContents() const;
    std::optional<std::string> stringContents(std::exception_ptr& error) const;
    /// The content decoded as a picture. Throws wrapperFileContent's errors, ResourceError (BadImage) when
    /// the bytes are no picture.
    Platform::Image image() const;
    std::optional<Platform::Image> image(std::exception_ptr& error) const;
    /// The number of content bytes (the plaintext length when encrypted); cached until the wrapper changes.
    /// Throws wrapperFileContent's errors.
    std::int64_t fileByteCount() const;

    /// A read-only copy of the content in the application's temporary folder, written once (mode 0600)
    /// on first read. None without content, without a web-safe extension, or when writing fails.
    std::optional<Platform::URL> temporaryWrapperContentURL();

    /// "png", "webp", "avif", "gif", "tif", "tiff", "ico".
    static const std::set<std::string, std::less<>>& alphaPreservingExtensions();

    // Kind tests ----------------------------------------------------------------------------------------

    bool isSmartItem() const;
    bool isFolder() const;
    bool isSmartFolder() const { return kind == SiteResourceKind::smartFolder; }
    bool isInternalResource() const { return kind == SiteResourceKind::internalResource; }
    bool isRemoteResource() const { return kind == SiteResourceKind::remoteResource; }
    /// `typeIdentifier` names a known type conforming to public.image.
    bool isImage() const;
    bool isGif() const;
    bool isYoutube() const { return kind == SiteResourceKind::youtube; }
    bool isYoutubePlaylist() const;
    bool isVimeo() const { return kind == SiteResourceKind::vimeo; }
    bool isVimeoPlaylist() const;
    bool isFont() const;
    bool isVideo() const;
    bool isAudio() const;

    // Names, paths and publishing forms (computed on every read) ---------------------------------------

    std::optional<std::string> format() const;
    std::string siteResourcesPath() const;
    std::string slug() const;
    std::optional<std::string> posterSlug() const;
    std::string cmsResourcePath() const;
    std::optional<std::string> macro() const;
    std::optional<std::string> webSafeExt() const;
    /// Always one safe path component (never empty, never dots only).
    std::string safeBasename() const;
    /// safeBasename + "." + webSafeExt; safeBasename alone when there is no extension.
    std::string webSafeName() const;
    std::string webSafePath() const;
    std::optional<std::string> thumbnailImageExt() const;
    std::string path() const;
    std::string pathExtension() const;

    // Media readers ------------------------------------------------------------------------------------

    /// The CSS format of the font file by the name's extension, exact case: "truetype" for anything else.
    std::string cssFontFormat() const;
    /// The first face's style, weight, width and variability of a font file (extension exactly "ttf",
    /// "woff", "woff2", "otf" or "eot"); none for other resources, unreadable content or no face.
    std::shared_ptr<TNFontInfo> readFontInfo() const;
    /// Size, camera settings, author, caption and capture date from an internal file's picture; none for
    /// other kinds, without an image source, or when the picture has no properties.
    std::shared_ptr<Metadata> readImageMetadata() const;

    // Export and resized image data --------------------------------------------------------------------

    /// Encoded picture bytes and their format.
    struct ImageData {
        std::optional<Platform::Data> data;
        ImageType type = ImageType::jpeg;
    };

    /// The picture bounded by `size` (pixels; never enlarged; bounded by both sides), encoded as PNG when
    /// `format` is png and as JPEG (quality 0.7) otherwise; with `forceExactSize`, centred on a transparent
    /// canvas of exactly `size`. A picture already of that size whose own extension is the format's
    /// extension (exact case) is returned unchanged. Content that is no picture gives its type's icon (by the
    /// type identifier, else the original file) drawn at `size`, as PNG; none without an icon. Throws only
    /// when that unchanged content cannot be read.
    static std::optional<ImageData> resizedImageData(const TNResource& resource, Platform::Size size, ImageType format, bool forceExactSize);
    /// Always none.
    std::optional<Platform::Image> resize(Platform::Size size) const;
    /// Writes `to`/`path`/`safeBasename`@`maxSize`.`ext` for the resource (a folder exports its first
    /// non-folder child; nothing for a folder of folders), through a temporary sibling renamed into place.
    /// Throws the encoding or writing failure (std::filesystem::filesystem_error, ResourceError BadImage when
    /// the content is no picture).
    static void exportResource(const TNResource& resource, int maxSize, const Platform::URL& to);

    // Observable state, caches and loading --------------------------------------------------------------

    bool isLoading() const { return isLoading_.value(); }
    /// Announces "isLoading" (and so "preview" and "displayName"); `$isLoading` subscribers get the value
    /// before it is stored.
    void setIsLoading(bool isLoading);
    Platform::AnyPublisher<bool> isLoadingPublisher() const { return isLoading_.publisher(); }

    std::exception_ptr loadError() const { return loadError_; }
    void setLoadError(std::exception_ptr error);

    void resetCacheBustingString();

    /// "Loading…" while loading, otherwise the name.
    std::string displayName() const;
    std::optional<std::string> resourceKindDisplayName() const;
    ImageType editorImageFormat() const;
    /// Opens the page of an online video or playlist through the installed URL opener (see
    /// VideoPageBases), then gives `publishedURL`.
    std::optional<Platform::URL> getPublishedURL() const;

    /// The image source of the content, made on first use and kept. For a remote resource it is loaded
    /// from `publishedURL` (http and https only, at most `remoteImageMaximumLength` bytes, a stalled
    /// transfer fails after `remoteImageTimeout` seconds); none when that fails (tried again next time).
    std::shared_ptr<Platform::ImageSource> cgImageSourceRef() const;
    static constexpr std::size_t remoteImageMaximumLength = 32 * 1024 * 1024;
    static constexpr double remoteImageTimeout = 15;
    /// The pixel size of picture 0 once loaded; never loads.
    std::optional<Platform::Size> cgImageSize() const;
    /// Reads the size from the image source's header when it is not known yet.
    void ensureImageSizeLoaded() const;
    /// The MD5 digest of the content, renewed when the wrapper's modification date changes (or cannot be
    /// read); none without a wrapper.
    std::optional<Platform::Data> checksum();
    /// Empties the image source, the picture size and the byte count.
    void invalidateContentInfo();

    /// Resumes on the main executor and returns once `isLoading` is false. No time limit.
    Platform::Task<void> waitUntilLoaded();
    static Platform::Task<void> waitUntilLoaded(Children resources);
    /// As above, for callers outside tasks: `done` runs on the main executor.
    void waitUntilLoaded(std::function<void()> done);
    static void waitUntilLoaded(Children resources, std::function<void()> done);

    // Previews, thumbnails and poster frames ------------------------------------------------------------
    //
    // The caches and the generator are declared in TNResourceImages.h, the preview in TNResourcePreview.h.

    struct CachedImage;
    class ImageCache;
    class DynamicSizeCache;
    class ImageGenerator;
    class ImageGeneratorPool;

    /// The shared caches of 80, 360 and 1200 pixels, made on first use and kept for the process.
    static ImageCache& iconCache();
    static ImageCache& thumbnailCache();
    static ImageCache& largeThumbnailCache();
    /// One cache per size asked for.
    static DynamicSizeCache& dynamicSizeCache();
    /// Empties `outlineViewCachedIcon`, then removes this resource from the three shared caches and every
    /// cache of dynamicSizeCache(), in this order. A generation running for it is not stopped, but its
    /// result is not kept.
    Platform::Task<void> clearCachedImages();
    /// As above for callers outside tasks: `completion` runs on a pool thread when done.
    void clearCachedImages(std::function<void()> completion);
    /// The picture of this resource bounded by `size` pixels (at most 4096; 0 for the full-size picture).
    /// Blocks while it reads, decodes or loads; never fails (see TNResourceImages.h for what it gives).
    CachedImage generateCachedImage(int size);
    CachedImage generateFullSizeCachedImage();
    /// True when the server of `url` answers range requests: a HEAD answered with "Accept-Ranges: bytes",
    /// else a GET of "Range: bytes=0-1" answered 206 or with a Content-Range field. http and https only;
    /// each request gives up when the transfer stands still for `timeout` seconds. Blocks.
    static bool remoteURLAcceptsRanges(const Platform::URL& url, double timeout);
    /// The icon of a file type (an extension without dot; "" for any item), fitted into 0.8 x min(c, 300)
    /// points centred on a transparent canvas of c x c, c = min(size, 4096); drawn at c pixels.
    static Platform::Image fileTypeIconImage(std::string_view extension, int size);

    /// The preview of this resource, made on first read and kept (any thread).
    std::shared_ptr<TNResourcePreview> preview();
    void setPreview(std::shared_ptr<TNResourcePreview> preview);

    /// The poster of a video resource (extension mp4, m4v, webm, mov or avi): the PNG of its first frame,
    /// else the PNG of its file type's 256-pixel icon; kept in `cachedPosterImageData`, which a new wrapper
    /// empties. None for other resources. Blocks; never fails.
    std::optional<Platform::Data> generatePosterImageData();

    // Online videos and smart folders -------------------------------------------------------------------
    //
    // Video resources (kinds youtube, vimeo) and playlist smart folders refresh themselves from the catalogue
    // clients. A refresh sets isLoading, fetches on the shared pool, and stores on the main executor: the
    // name, the new children and the poster become visible together, and a failed fetch changes nothing but
    // isLoading (the folder keeps its children, the video its record, name and content). Refreshes are not
    // de-duplicated: the later store wins.

    /// The catalogue record of a video resource; not part of the JSON form (a refresh fetches it again).
    std::optional<TNYoutube::Video> youtubeVideo;
    std::optional<TNVimeo::Video> vimeoVideo;

    /// A youtube resource for a catalogue record: its video id, watch address, title and thumbnail (as
    /// dirty content; none when the download fails). Never fails.
    static Platform::Task<ResourcePtr> makeYoutubeVideo(TNYoutube::Video video);
    /// A vimeo resource for a catalogue record: the last component of its uri as id, page address, name and
    /// widest picture. Never fails.
    static Platform::Task<ResourcePtr> makeVimeoVideo(TNVimeo::Video video);

    /// Starters: nothing without resourceId; else isLoading and a job on the shared pool. They return at once.
    void updateYoutubePlaylistData();
    void updateVimeoPlaylistData();
    void updateYoutubeVideoData();
    void updateVimeoVideoData();
    /// The storing steps, on the main executor. Without a list (a failed fetch) only isLoading is cleared;
    /// else the current children are replaced by `children` and present poster bytes become the content.
    void updateYoutubePlaylist(std::optional<Children> children, std::optional<Platform::Data> thumbnailData);
    void updateVimeoPlaylist(std::optional<Children> children, std::optional<Platform::Data> thumbnailData);
    /// A present record replaces the stored one (and its title or name the resource's name).
    void updateYoutubeVideo(std::optional<TNYoutube::Video> video, std::optional<Platform::Data> thumbnailData);
    void updateVimeoVideo(std::optional<TNVimeo::Video> video, std::optional<Platform::Data> thumbnailData);
    /// Starts the refresh that fits the kind: youtube video, YouTube playlist, vimeo video, Vimeo playlist;
    /// nothing for other resources.
    void resyncFromSource();
    /// On the main executor: thumbnailURL and publishedURL become `url`, the name its last path component
    /// (kept when absent), the cached images are cleared, loading ends, then resourceChanged and
    /// resourceImageChanged are sent.
    Platform::Task<void> updateRemoteResourceURL(std::optional<Platform::URL> url);
    /// As above for callers outside tasks: `completion` runs when done.
    void updateRemoteResourceURL(std::optional<Platform::URL> url, std::function<void()> completion);

    // Creation -------------------------------------------------------------------------------------------
    //
    // No factory publishes while it runs: a new resource holds no library publishers until it is attached.

    /// A resource for a location. A file becomes an internal resource holding the file's bytes; a folder a
    /// folder of resources for its files, then its sub-folders (entries that fail are skipped, and a folder
    /// already on the path being imported, reached again through a link, is not entered); a web address a
    /// YouTube or Vimeo video or playlist smart folder (each starts its refresh) or else a remote resource.
    /// Throws ResourceError (InvalidResourceURL) for ".DS_Store", and the file system's error when the item
    /// cannot be listed or read.
    static ResourcePtr fromResourceURL(const Platform::URL& url);
    /// A resource for a wrapper named `name`: a folder of resources for a directory (see
    /// createChildResources), else an internal resource holding the wrapper itself (its preferred file name
    /// is changed). Throws the error of the wrapper's modification date, which a wrapper made in memory lacks.
    static ResourcePtr fromWrapper(std::shared_ptr<Platform::FileWrapper> wrapper, std::string name);
    /// An internal resource whose file arrives later from `promise` (received into a private folder of the
    /// application's temporary folder on filePromiseQueue, applied on the main executor, which must be
    /// installed). Loading until then; a failure is kept in `loadError`. On arrival sends resourceChanged,
    /// then resourceImageChanged.
    static ResourcePtr fromFilePromise(std::shared_ptr<FilePromise> promise);
    /// A remote photo from the photo service's description (JSON as the service sends it); a value that is
    /// missing, not text, or not a URL where one is expected leaves its field as it was.
    static ResourcePtr fromUnsplashImageDict(const Platform::JSON& photo);

    /// A media object of the host's photo library, as the host reads it.
    struct PhotosMediaObject {
        std::optional<std::string> identifier;
        std::optional<Platform::URL> url;
        std::optional<Platform::URL> thumbnailURL;
        std::optional<std::string> name;
        std::optional<Platform::Date> modificationDate;
        std::optional<std::vector<std::string>> keywords;
        std::optional<std::string> comments;
    };
    /// A `photos` resource pointing at the media object's file; its name falls back to the file's name,
    /// then "Unknown". The content stays outside until convertToSiteResource().
    static ResourcePtr fromPhotosMediaObject(const PhotosMediaObject& object);
    /// A deep copy: content (decrypted; none when unreadable), records and children copied, each copy with a
    /// new identifier unless `retainingIdentifier`. Never fails.
    static ResourcePtr duplicating(const TNResource& source, bool retainingIdentifier);
    /// For a `photos` resource: reads `url` into the content (a failure is thrown, nothing changes), clears
    /// `url` and `thumbnailURL` and becomes an internal resource. Nothing for other kinds.
    void convertToSiteResource();
    /// Appends a resource per child of a directory wrapper, in name order, ".DS_Store" left out. Throws the
    /// first child's failure; the children attached before it stay.
    void createChildResources(const Platform::FileWrapper& directory);

    // Drag and drop -------------------------------------------------------------------------------------

    class PromiseProvider;
    /// What a drag of this resource puts on a pasteboard: its identifier and name at once, and the promise
    /// of a file (JPEG type announced for every kind) written only when a receiver asks. A new one each read.
    std::shared_ptr<PromiseProvider> pasteboardWriter();
    /// The queue promised files are written and received on; made on first use (user-initiated).
    std::shared_ptr<Platform::OperationQueue> filePromiseQueue();
    void setFilePromiseQueue(std::shared_ptr<Platform::OperationQueue> queue);
    /// The name of the promised file: `name` as one path component ("/" and NUL become "-"). Throws
    /// std::filesystem::filesystem_error (invalid argument) for an empty name, "." or "..".
    std::string promisedFileName() const;
    /// Writes the resource to `to`: a file its content's wrapper (ResourceError missingFileWrapper without
    /// one); a folder or smart folder a new directory (the parent must exist, the directory must not)
    /// holding its children under their promisedFileName, in order. Throws the first failure.
    void write(const Platform::URL& to) const;

    // External editing and content replacement ----------------------------------------------------------

    /// Starts external editing: writes the content into `editingFileURL` (a private folder, the file named
    /// after the resource with its web-safe extension, mode 0644) and watches it. Each saved change replaces
    /// the content, applied in the order saved, so the content ends as the last bytes saved; deleting the
    /// file ends editing. Nothing happens while editing, without content or web-safe extension, or when the
    /// copy cannot be written. Saves are applied on the main executor.
    void monitorForExternalEditing();
    /// On the main executor: removes the resource's cached pictures, then updateResourceWrapperData.
    Platform::Task<void> replaceContent(Platform::Data bytes);
    /// As above for callers outside tasks: `completion` runs on the main executor when done.
    void replaceContent(Platform::Data bytes, std::function<void()> completion);
    /// Replaces the content with exactly these bytes (dirty, new cacheBustingString, metadata and font
    /// information read again, the outline icon dropped), sends resourceChanged then resourceImageChanged,
    /// and ends loading. Runs on the caller's thread; never fails.
    void updateResourceWrapperData(Platform::Data bytes);

    // JSON ----------------------------------------------------------------------------------------------

    /// Throws Platform::DecodingError for a missing required key, a wrong type, an invalid kind or URL.
    static ResourcePtr decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

private:
    friend class TNResources;
    void clearContentCachesForNewWrapper();
    ResourcePtr self() const { return std::const_pointer_cast<TNResource>(shared_from_this()); }
    bool refusesAttaching(const ResourcePtr& resource) const;
    void attached(const Children& resources);
    void collectDescendants(Children& into) const;
    void collectResources(Children& into) const;
    void collectChildFolders(Children& into) const;

    // Announces `key` around `write` when anyone observes this resource by key; otherwise just writes.
    template<class Write>
    void changeKey(std::string_view key, Write&& write)
    {
        if (auto* registry = keyObservers_.load(std::memory_order_acquire))
            registry->change(key, std::forward<Write>(write));
        else
            write();
    }
    static ResourcePtr makeForDecoding();
    static ResourcePtr fromResourceURL(const Platform::URL& url, std::vector<std::string>& foldersOnPath);
    void setNameQuietly(std::string name);
    void deriveContentDescriptions();
    void promisedFileArrived(std::optional<Platform::URL> file, std::exception_ptr error);
    Platform::Task<void> removeFromImageCaches();
    void applyEdit(Platform::Data bytes, std::uint64_t number);

    mutable std::atomic<Platform::KeyObserverRegistry*> keyObservers_ { nullptr };
    Platform::Published<std::string> name_ { *this, "Untitled" };
    Platform::Published<std::optional<bool>> expanded_ { *this, true };
    Platform::Published<bool> isLoading_ { *this, false };
    std::optional<std::string> originalName_;
    std::exception_ptr loadError_;
    std::optional<bool> isSVG_;
    bool isDecoding_ = false;

    Children children_;
    std::weak_ptr<TNResource> parent_;
    std::optional<TNResourcePublishers> publishers_;
    std::shared_ptr<Platform::FileWrapper> wrapper_;

    Platform::ReaderWriterQueue cachedStringLockQueue_ { "com.ostrand.tavrin.tnResource.cachedStringLockQueue" };
    mutable std::optional<std::string> cachedStringContent_;
    Platform::ReaderWriterQueue cgImageSizeQueue_ { "com.ostrand.cgImageSize" };
    mutable std::optional<Platform::Size> cgImageSize_;
    mutable std::mutex fileByteCountLock_;
    mutable std::optional<std::int64_t> cachedFileByteCount_;
    mutable std::mutex imageSourceLock_;
    mutable std::shared_ptr<Platform::ImageSource> cgImageSource_;
    std::optional<Platform::URL> temporaryWrapperContentURL_;
    std::mutex previewLock_;
    std::shared_ptr<TNResourcePreview> preview_;
    std::mutex filePromiseQueueLock_;
    std::shared_ptr<Platform::OperationQueue> filePromiseQueue_;
    // Saves of the editable copy, numbered as the watcher delivers them; the highest applied so far (main
    // executor only).
    std::uint64_t appliedEdit_ = 0;
};

std::string_view ext(TNResource::ImageType type);
std::optional<TNResource::ImageSize> imageSizeFromRawValue(std::int64_t value);

}

template<>
struct Platform::Coding<std::shared_ptr<TNZelvoExtensions::TNResource>> {
    static std::shared_ptr<TNZelvoExtensions::TNResource> decode(const Decoder& decoder) { return TNZelvoExtensions::TNResource::decode(decoder); }
    static void encode(Encoder& encoder, const std::shared_ptr<TNZelvoExtensions::TNResource>& value) { value->encode(encoder); }
};
