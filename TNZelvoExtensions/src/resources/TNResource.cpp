/*
 * Implements a library resource: creation through factories, change notices, content caches, file
 * naming and its JSON record. Changes made through changeKey reach the key observers, and a rename
 * is also sent through the publishers once decoding is over. Replacing the content wrapper drops
 * what was derived from the old content. The record names the parent by identifier and leaves out
 * children and content, so whoever loads a set of records has to link them with setParent and
 * setChildren and attach the wrappers.
 */
#include "TNZelvoExtensions/TNResource.h"

#include "TNZelvoExtensions/FileMonitor.h"
#include "TNZelvoExtensions/StringHelpers.h"
#include "TNZelvoExtensions/TNFontInfo.h"
#include "TNZelvoExtensions/VolatileFileURL.h"

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <Platform/UTType.h>
#include <Platform/UUID.h>

#include <cmath>
#include <filesystem>

namespace TNZelvoExtensions {

namespace {

// Eight upper-case hex digits that change a published URL. Random identifiers come from a per-thread block
// of kernel bytes, so a decoded library's thousands of resources cost no system call each.
std::string newCacheBustingString()
{
    // The first group of a UUID's text is eight digits long, so the cut ends just before the first
    // hyphen.
    return Platform::UUID::random().uuidString().substr(0, 8);
}

const char* resourceErrorText(TNResource::ResourceError::Kind kind)
{
    switch (kind) {
    case TNResource::ResourceError::Kind::InvalidResourceURL:
        return "invalid resource URL";
    case TNResource::ResourceError::Kind::UnableToCreateResource:
        return "unable to create the resource";
    case TNResource::ResourceError::Kind::BadImage:
        return "the content is no image";
    case TNResource::ResourceError::Kind::NoAccessToURL:
        return "no access to the URL";
    case TNResource::ResourceError::Kind::missingFileWrapper:
        return "the resource has no content";
    }
    return "resource error";
}

// Dates are seconds since 2001 as a JSON number; whole seconds are written without a fraction
// ("-63114076800", not "-63114076800.0"), as the library files have always held them.
Platform::JSON dateNumber(const Platform::Date& date)
{
    double seconds = date.timeIntervalSinceReferenceDate;
    // Below 2^53 a double holds every whole number exactly, so the cast to an integer loses
    // nothing. 12.5, larger values, infinities and NaN stay doubles.
    if (std::isfinite(seconds) && std::floor(seconds) == seconds && std::fabs(seconds) < 9007199254740992.0)
        return static_cast<std::int64_t>(seconds);
    return seconds;
}

// Finds "." and "..", which are steps in a path and not names, along with longer rows of dots.
// Empty text gives false, so callers test for it separately.
bool isOnlyDots(std::string_view text)
{
    return !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
}

}

TNResource::ResourceError::ResourceError(Kind kind)
    : std::runtime_error(resourceErrorText(kind))
    , kind_(kind)
{
}

// Checks a stored number before the cast, as casting alone would accept anything: 3 gives nullopt.
// A new kind must be listed here too, or records that hold it fail to decode.
std::optional<SiteResourceKind> siteResourceKindFromRawValue(std::int64_t value)
{
    switch (value) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 900:
        return SiteResourceKind(value);
    default:
        return std::nullopt;
    }
}

// Smart folders are refused, here as in allowsNewItems; only plain folders pass.
bool allowsDeletion(SiteResourceKind kind)
{
    return kind == SiteResourceKind::folder;
}

bool allowsNewItems(SiteResourceKind kind)
{
    return kind == SiteResourceKind::folder;
}

bool allowsRefresh(SiteResourceKind kind)
{
    return kind == SiteResourceKind::unsplash;
}

// Like siteResourceKindFromRawValue, lets only the listed numbers through to the cast.
std::optional<SiteResourceSmartFolderKind> siteResourceSmartFolderKindFromRawValue(std::int64_t value)
{
    if (value == 0 || value == 10 || value == 20)
        return SiteResourceSmartFolderKind(value);
    return std::nullopt;
}

// The kind none has no name to show and gives an empty text.
std::string_view displayName(SiteResourceSmartFolderKind kind)
{
    switch (kind) {
    case SiteResourceSmartFolderKind::youtubePlaylist:
        return "YouTube Playlist";
    case SiteResourceSmartFolderKind::vimeoPlaylist:
        return "Vimeo Playlist";
    case SiteResourceSmartFolderKind::none:
        break;
    }
    return "";
}

// Without a dot. The spelling matters: resizedImageData compares it with the resource's own
// extension to decide whether the original bytes can be used.
std::string_view ext(TNResource::ImageType type)
{
    switch (type) {
    case TNResource::ImageType::jpeg:
        return "jpg";
    case TNResource::ImageType::png:
        return "png";
    case TNResource::ImageType::ico:
        return "ico";
    case TNResource::ImageType::svg:
        return "svg";
    }
    return "";
}

// Accepts exactly the listed steps; 150 or 600 gives nullopt, which makes decode reject the
// record.
std::optional<TNResource::ImageSize> imageSizeFromRawValue(std::int64_t value)
{
    switch (value) {
    case 0:
    case 100:
    case 200:
    case 300:
    case 400:
    case 500:
        return TNResource::ImageSize(value);
    default:
        return std::nullopt;
    }
}

// Leaves the identifier empty for the factories to fill. The cache-busting string is drawn anew
// for each object and is not part of the record, so it differs after every load.
TNResource::TNResource(MadeByFactory)
    : cacheBustingString(newCacheBustingString())
{
}

// The observer registry is held by a bare atomic pointer, so it has to be deleted by hand; it is
// null if nobody ever asked for it.
TNResource::~TNResource()
{
    removeTemporaryFiles();
    delete keyObservers_.load();
}

// Creates the registry on first use, without a lock. Several threads may each build one, but only
// the first to store its pointer wins, and all of them return that same registry.
Platform::KeyObserverRegistry& TNResource::keyObservers() const
{
    if (auto* registry = keyObservers_.load(std::memory_order_acquire))
        return *registry;
    auto made = std::make_unique<Platform::KeyObserverRegistry>(
        std::map<std::string, std::set<std::string>, std::less<>> { { "preview", { "isLoading", "wrapper" } }, { "displayName", { "isLoading", "name" } } });
    Platform::KeyObserverRegistry* expected = nullptr;
    // On success the member takes over ownership, and the destructor frees the registry. On
    // failure expected has been set to the winner's pointer, and the local copy is freed on
    // return. The strong form is needed: a weak exchange may fail for no reason, leave expected
    // null and make the last line dereference it.
    if (keyObservers_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *expected;
}

std::shared_ptr<TNResource> TNResource::makeForDecoding()
{
    // The identifier comes from the record: no random one is drawn for it.
    return std::make_shared<TNResource>(MadeByFactory {});
}

// For new resources: the only difference from makeForDecoding is the random identifier.
std::shared_ptr<TNResource> TNResource::make()
{
    auto resource = std::make_shared<TNResource>(MadeByFactory {});
    resource->identifier = Platform::UUID::random().uuidString();
    return resource;
}

std::shared_ptr<TNResource> TNResource::folder(std::string folderName)
{
    auto resource = make();
    resource->kind = SiteResourceKind::folder;
    // Set directly and not through setName, as nobody can be observing the new object yet.
    resource->name_.set(std::move(folderName));
    return resource;
}

// Holds the same dependencies as the map in keyObservers; a change to one belongs in the other as
// well.
std::set<std::string> TNResource::keyPathsForValuesAffectingValue(std::string_view key)
{
    if (key == "preview")
        return { "isLoading", "wrapper" };
    if (key == "displayName")
        return { "isLoading", "name" };
    return {};
}

// Observers are told in any case, but resourceChanged is sent only outside decoding and when
// publishers are set. shared_from_this requires that a shared_ptr owns the resource, which the
// factories see to.
void TNResource::setName(std::string name)
{
    changeKey("name", [&] { name_.set(std::move(name)); });
    if (!isDecoding_ && publishers_)
        publishers_->resourceChanged->send(shared_from_this());
}

void TNResource::setOriginalName(std::optional<std::string> originalName)
{
    changeKey("originalName", [&] { originalName_ = std::move(originalName); });
}

// Replaces the list only: the children's parent and publishers are not touched, so callers set
// those themselves.
void TNResource::setChildren(Children children)
{
    Children old;
    changeKey("children", [&] {
        old = std::exchange(children_, std::move(children));
    });
    // Sent after the key change is complete, so subscribers already find the new list. Children
    // are compared as objects, not by identifier: going from [A, B] to [B, C] reports A removed
    // and C inserted, and a reloaded copy of B would count as a removal and an insertion.
    childrenChangedPublisher.send(Platform::CollectionDifference<ResourcePtr>::between(old, children_, [](const ResourcePtr& a, const ResourcePtr& b) { return a == b; }));
}

// Keeps the link and the stored identifier in step; a null parent clears both. Only the identifier
// reaches the record.
void TNResource::setParent(const ResourcePtr& parent)
{
    parent_ = parent;
    parentIdentifier = parent ? std::optional(parent->identifier) : std::nullopt;
}

// Passes the publishers on to the whole subtree as it is now. Children added later do not get them
// from setChildren.
void TNResource::setPublishers(std::optional<TNResourcePublishers> publishers)
{
    publishers_ = publishers;
    for (const auto& child : children_)
        child->setPublishers(publishers);
}

// Changes the content without telling observers; setWrapperAnnounced does the same with a notice.
// The caches are cleared after the assignment, since one refilled in between would hold the old
// content.
void TNResource::setWrapper(std::shared_ptr<Platform::FileWrapper> wrapper)
{
    wrapper_ = std::move(wrapper);
    clearContentCachesForNewWrapper();
}

// Observers of "preview" are concerned too, because that key depends on "wrapper".
void TNResource::setWrapperAnnounced(std::shared_ptr<Platform::FileWrapper> wrapper)
{
    changeKey("wrapper", [&] { setWrapper(std::move(wrapper)); });
}

void TNResource::clearContentCachesForNewWrapper()
{
    {
        std::lock_guard lock(fileByteCountLock_);
        cachedFileByteCount_.reset();
    }
    // Text and posters made from the old content would otherwise outlive it.
    cachedStringLockQueue_.write([&] { cachedStringContent_.reset(); });
    cachedPosterImageData.reset();
}

// Builds the name from the identifier and the best extension known: that of the original name,
// then of the name, then the one preferred for the type identifier, and at last "UNKNOWN". With
// the original name "Photo" and the name "beach.png", the file gets the extension "png". Renaming
// a resource can thus change its extension but not the base.
std::string TNResource::preferredFilename() const
{
    std::string extension;
    if (kind == SiteResourceKind::youtube || kind == SiteResourceKind::vimeo || kind == SiteResourceKind::smartFolder)
        extension = "jpg";
    else {
        if (originalName_)
            extension = TNZelvoExtensions::pathExtension(*originalName_);
        if (extension.empty())
            extension = TNZelvoExtensions::pathExtension(name());
        if (extension.empty() && typeIdentifier)
            if (auto type = Platform::UTType::fromIdentifier(*typeIdentifier))
                extension = type->preferredFilenameExtension().value_or("");
        if (extension.empty())
            extension = "UNKNOWN";
    }
    // The identifier comes from stored JSON: it must not name a path outside the resource folder.
    std::string base = identifier;
    // A usable identifier is taken over unchanged, so its file is found again under the same name.
    // Any other is cleaned and then tested once more, as the cleaned text may itself be empty or
    // nothing but dots.
    if (base.empty() || isOnlyDots(base) || base.find('/') != std::string::npos || base.find('\0') != std::string::npos) {
        base = safeFilename(base);
        if (base.empty() || isOnlyDots(base))
            base = "resource";
    }
    // An extension from a name may itself hold unsafe characters; only the identifier part is ours to fix.
    if (extension.find('/') != std::string::npos || extension.find('\0') != std::string::npos)
        extension = safeFilename(extension);
    return appendingPathExtension(base, extension, RefusedExtension::emptyText);
}

// Without a temporary file this does nothing, so it can be called repeatedly. Otherwise the
// monitor and the editing URL go together with the file they belong to.
void TNResource::removeTemporaryFiles()
{
    if (!temporaryWrapperContentURL_)
        return;
    // With an error code, remove reports a failure instead of throwing. The destructor calls this
    // method, and an exception leaving it would end the program.
    std::error_code ignored;
    std::filesystem::remove(temporaryWrapperContentURL_->fileSystemPath(), ignored);
    temporaryWrapperContentURL_.reset();
    fileMonitor.reset();
    editingFileURL.reset();
}

void TNResource::resetCacheBustingString()
{
    cacheBustingString = newCacheBustingString();
}

// JSON ----------------------------------------------------------------------------------------------------

std::shared_ptr<TNResource> TNResource::decode(const Platform::Decoder& decoder)
{
    auto resource = makeForDecoding();
    auto container = decoder.container();
    // Set before setName is called, so that loading a library does not announce every resource as
    // changed. If a later member throws, the resource is dropped, and the flag needs no reset.
    resource->isDecoding_ = true;
    resource->identifier = container.decode<std::string>("identifier");
    resource->parentIdentifier = container.decodeIfPresent<std::string>("parentIdentifier");
    auto rawKind = container.decode<std::int64_t>("kind");
    auto kind = siteResourceKindFromRawValue(rawKind);
    // An unknown kind fails the record; there is no default to fall back on. An unknown smart
    // folder kind does the same, but that member may be absent.
    if (!kind)
        throw container.dataCorrupted("kind", "Cannot initialize SiteResourceKind from invalid Int value " + std::to_string(rawKind));
    resource->kind = *kind;
    if (auto raw = container.decodeIfPresent<std::int64_t>("smartFolderKind")) {
        auto smartFolderKind = siteResourceSmartFolderKindFromRawValue(*raw);
        if (!smartFolderKind)
            throw container.dataCorrupted("smartFolderKind", "Cannot initialize SiteResourceSmartFolderKind from invalid Int value " + std::to_string(*raw));
        resource->smartFolderKind = *smartFolderKind;
    }
    resource->setName(container.decode<std::string>("name"));
    resource->setOriginalName(container.decodeIfPresent<std::string>("originalName"));
    resource->expanded_.set(container.decodeIfPresent<bool>("expanded"));
    resource->thumbnailURL = container.decodeIfPresent<Platform::URL>("thumbnailURL");
    resource->publishedURL = container.decodeIfPresent<Platform::URL>("publishedURL");
    resource->publishedDate = container.decodeIfPresent<Platform::Date>("publishedDate");
    // A resource of unknown age counts as very old, not as new.
    resource->timeStamp = container.decodeIfPresent<Platform::Date>("timeStamp").value_or(distantPast());
    resource->typeIdentifier = container.decodeIfPresent<std::string>("typeIdentifier");
    resource->checksumData = container.decodeIfPresent<Platform::Data>("checksumData");
    resource->checksumModifiedDate = container.decodeIfPresent<Platform::Date>("checksumModifiedDate");
    // An absent map reads as an empty one, which encode writes out, so the member is present after
    // the next save.
    resource->changedStatuses = container.decodeIfPresent<std::map<std::string, bool>>("changedStatuses").value_or(std::map<std::string, bool> {});
    resource->isSVG_ = container.decodeIfPresent<bool>("isSVG");
    // These objects are looked up by hand so that both an absent member and an explicit null leave
    // the pointer as it was.
    if (const auto* metadata = container.find("metadata"); metadata && !metadata->is_null())
        resource->metadata = container.decode<std::shared_ptr<TNResourceMetadata>>("metadata");
    if (const auto* fontInfo = container.find("fontInfo"); fontInfo && !fontInfo->is_null())
        resource->fontInfo = container.decode<std::shared_ptr<TNFontInfo>>("fontInfo");
    // The sizes and URLs alternate in one flat list, size first: 100, its URL, 300, its URL. The
    // loop therefore takes two elements per round.
    if (const auto* hosted = container.find("hostedImageURLs"); hosted && !hosted->is_null()) {
        auto list = container.nestedUnkeyedContainer("hostedImageURLs");
        std::map<ImageSize, Platform::URL> urls;
        while (!list.isAtEnd()) {
            auto raw = list.decode<std::int64_t>();
            auto size = imageSizeFromRawValue(raw);
            if (!size)
                throw list.dataCorrupted("Cannot initialize ImageSize from invalid Int value " + std::to_string(raw));
            // A list of odd length ends with a size that has no URL and is rejected.
            if (list.isAtEnd())
                throw list.dataCorrupted("Expected a URL after the size " + std::to_string(raw));
            // If a size occurs twice, the later URL replaces the earlier one.
            urls[*size] = list.decode<Platform::URL>();
        }
        resource->hostedImageURLs = std::move(urls);
    } else {
        resource->hostedImageURLs.reset();
    }
    resource->authorName = container.decodeIfPresent<std::string>("authorName");
    resource->imageWebpage = container.decodeIfPresent<Platform::URL>("imageWebpage");
    resource->authorWebpage = container.decodeIfPresent<Platform::URL>("authorWebpage");
    resource->comments = container.decodeIfPresent<std::string>("comments");
    resource->resourceId = container.decodeIfPresent<std::string>("resourceId");
    resource->keywords = container.decodeIfPresent<std::vector<std::string>>("keywords");
    // From here on a rename is announced, provided that publishers are set.
    resource->isDecoding_ = false;
    return resource;
}

// Writes what decode reads, under the same keys; a member added to one needs its counterpart in
// the other. Children, content, caches and the cache-busting string are left out.
void TNResource::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.reserve(16); // a file's record has ten or so members: no regrowing on the way
    container.encode("identifier", identifier);
    container.encodeIfPresent("parentIdentifier", parentIdentifier);
    // Stored as the bare number, which decode checks against the list of known kinds.
    container.encode("kind", static_cast<int>(kind));
    container.encode("smartFolderKind", static_cast<int>(smartFolderKind));
    container.encode("name", name());
    container.encodeIfPresent("originalName", originalName_);
    container.encodeIfPresent("expanded", expanded());
    container.encodeIfPresent("thumbnailURL", thumbnailURL);
    container.encodeIfPresent("publishedURL", publishedURL);
    // The dates pass through dateNumber to get their form without a fraction, so the optional ones
    // are tested here by hand.
    if (publishedDate)
        container.encode("publishedDate", dateNumber(*publishedDate));
    container.encode("timeStamp", dateNumber(timeStamp));
    container.encodeIfPresent("typeIdentifier", typeIdentifier);
    container.encodeIfPresent("checksumData", checksumData);
    if (checksumModifiedDate)
        container.encode("checksumModifiedDate", dateNumber(*checksumModifiedDate));
    container.encode("changedStatuses", changedStatuses);
    container.encodeIfPresent("isSVG", isSVG_);
    if (metadata)
        container.encode("metadata", metadata);
    if (fontInfo)
        container.encode("fontInfo", fontInfo);
    // Produces the alternating list that decode expects. The map is sorted by size, so the same
    // URLs give the same output each time. An empty map is written as an empty list and stays
    // distinct from an unset one.
    if (hostedImageURLs) {
        auto list = container.nestedUnkeyedContainer("hostedImageURLs");
        for (const auto& [size, url] : *hostedImageURLs) {
            list.encode(static_cast<int>(size));
            list.encode(url);
        }
    }
    container.encodeIfPresent("authorName", authorName);
    container.encodeIfPresent("imageWebpage", imageWebpage);
    container.encodeIfPresent("authorWebpage", authorWebpage);
    container.encodeIfPresent("comments", comments);
    container.encodeIfPresent("resourceId", resourceId);
    container.encodeIfPresent("keywords", keywords);
}

}
