// Video resources and playlist smart folders refreshed from the YouTube and Vimeo catalogues.
#include "TNZelvoExtensions/TNResource.h"

#include "TNZelvoExtensions/WebLinks.h"

#include <Platform/FileWrapper.h>
#include <Platform/MainExecutor.h>
#include <Platform/TaskHandle.h>
#include <Platform/ThreadPool.h>

namespace TNZelvoExtensions {

namespace {

// Query values and path segments: everything but the unreserved characters encoded.
std::string encodeComponent(std::string_view text)
{
    // Each encoded byte becomes a percent sign and two hex digits: a space, 0x20, gives "%20", and
    // 0xC3 gives "%C3". The loop reads unsigned chars because a negative value would index outside
    // this table.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '~' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Takes off every trailing slash, so that the slash added by the callers is the only one.
std::string trimmedBase(std::string base)
{
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// Poster bytes as the resource's own content, to be saved with the library.
void storePoster(TNResource& resource, Platform::Data bytes)
{
    auto wrapper = Platform::FileWrapper::regularFile(std::move(bytes));
    wrapper->setPreferredFilename(resource.preferredFilename());
    resource.setWrapper(std::move(wrapper));
    resource.wrapperIsDirty = true;
}

// The service lists entries it no longer shows under these placeholder texts.
bool isUnavailableEntry(const TNYoutube::Video& entry)
{
    // Title and description must both match, so a real video that merely has the title "Private
    // video" stays in the list.
    return (entry.title == "Private video" && entry.description == "This video is private.")
        || (entry.title == "Deleted video" && entry.description == "This video is unavailable.");
}

// Turns a throw into an empty result, so that a job always reaches its last step, where the
// loading state is ended.
template<class T>
Platform::Task<std::optional<T>> orNothing(Platform::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Poster tasks already return an optional, and orNothing() would wrap it in a second one. Here a
// failed download and a missing poster look the same to the caller.
Platform::Task<std::optional<Platform::Data>> posterOrNothing(Platform::Task<std::optional<Platform::Data>> task)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

Platform::Task<void> youtubePlaylistJob(std::string playlistId, TNResource::ResourcePtr folder)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    // Spawned so that the entries load while the playlist's own record is fetched, instead of
    // after it.
    auto entriesFetch = Platform::spawn(orNothing(TNYoutube::playlistItems(playlistId)));
    auto record = co_await orNothing(TNYoutube::playlist(playlistId));
    // Awaited before either result is tested, so the job does not leave this fetch running when
    // the record has failed.
    auto entries = co_await std::move(entriesFetch);
    if (!record || !entries) {
        co_await Platform::resumeOn(Platform::mainExecutor());
        // No children means a failed fetch: the folder keeps its list and poster, and only the
        // loading state ends.
        folder->updateYoutubePlaylist(std::nullopt, std::nullopt);
        co_return;
    }
    // The folder's poster loads while the children are being made below.
    auto poster = Platform::spawn(posterOrNothing(record->thumbnailData()));
    TNResource::Children children;
    for (auto& entry : *entries) {
        // The videos are made one after another, each waiting for its own poster, which keeps them
        // in the playlist's order.
        if (!isUnavailableEntry(entry))
            children.push_back(co_await TNResource::makeYoutubeVideo(std::move(entry)));
    }
    // Old images must be out of the caches before the new poster is stored, or they could still be
    // shown for it.
    co_await folder->clearCachedImages();
    auto bytes = co_await std::move(poster);
    // The folder is changed only on the main executor, and the awaits above may have resumed
    // elsewhere.
    co_await Platform::resumeOn(Platform::mainExecutor());
    if (record->title)
        folder->setName(*record->title);
    folder->updateYoutubePlaylist(std::move(children), std::move(bytes));
}

Platform::Task<void> vimeoPlaylistJob(std::string albumId, TNResource::ResourcePtr folder)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    auto videosFetch = Platform::spawn(orNothing(TNVimeo::albumVideos(albumId)));
    auto record = co_await orNothing(TNVimeo::albumInfo(albumId));
    auto videos = co_await std::move(videosFetch);
    if (!record || !videos) {
        co_await Platform::resumeOn(Platform::mainExecutor());
        folder->updateVimeoPlaylist(std::nullopt, std::nullopt);
        co_return;
    }
    // Stays empty when the album has no pictures or their download fails; the folder then keeps
    // the poster it has.
    std::optional<Platform::Data> bytes;
    if (record->pictures)
        bytes = co_await posterOrNothing(record->pictures->thumbnailData());
    TNResource::Children children;
    for (auto& video : *videos)
        children.push_back(co_await TNResource::makeVimeoVideo(std::move(video)));
    co_await folder->clearCachedImages();
    co_await Platform::resumeOn(Platform::mainExecutor());
    if (record->name)
        folder->setName(*record->name);
    folder->updateVimeoPlaylist(std::move(children), std::move(bytes));
}

Platform::Task<void> youtubeVideoJob(std::string videoId, TNResource::ResourcePtr resource)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    auto record = co_await orNothing(TNYoutube::video(videoId));
    std::optional<Platform::Data> bytes;
    if (record)
        bytes = co_await posterOrNothing(record->thumbnailData());
    // The caches are cleared even if the fetch failed; the update then keeps the old record and
    // poster and ends the loading state.
    co_await resource->clearCachedImages();
    co_await Platform::resumeOn(Platform::mainExecutor());
    resource->updateYoutubeVideo(std::move(record), std::move(bytes));
}

Platform::Task<void> vimeoVideoJob(std::string videoId, TNResource::ResourcePtr resource)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    auto record = co_await orNothing(TNVimeo::video(videoId));
    std::optional<Platform::Data> bytes;
    if (record && record->pictures)
        bytes = co_await posterOrNothing(record->pictures->thumbnailData());
    co_await resource->clearCachedImages();
    co_await Platform::resumeOn(Platform::mainExecutor());
    resource->updateVimeoVideo(std::move(record), std::move(bytes));
}

// Replaces the children and the poster of a smart folder from a finished fetch.
void storePlaylist(TNResource& folder, std::optional<TNResource::Children> children, std::optional<Platform::Data> bytes)
{
    folder.setIsLoading(false);
    // A missing list is a failed fetch and changes nothing. An empty list is a real answer and
    // does empty the folder.
    if (!children)
        return;
    // Loops over a copy, because remove() takes entries out of the folder's own list meanwhile.
    for (const auto& child : TNResource::Children(folder.children()))
        folder.remove(child);
    for (const auto& child : *children)
        folder.append(child);
    if (bytes)
        storePoster(folder, std::move(*bytes));
    folder.setIsLoading(false);
}

}

// Makes a resource from a catalogue entry. An entry without an id gets no published URL, and a
// poster that cannot be loaded is no error: the resource is returned without content.
Platform::Task<TNResource::ResourcePtr> TNResource::makeYoutubeVideo(TNYoutube::Video video)
{
    auto resource = make();
    resource->kind = SiteResourceKind::youtube;
    if (video.resourceId && video.resourceId->videoId) {
        resource->resourceId = video.resourceId->videoId;
        // The id is encoded because it comes from outside: a "&" in it becomes "%26" and cannot
        // start another query parameter.
        resource->publishedURL = Platform::URL::parse(trimmedBase(videoPageBases().youtube) + "/watch?v=" + encodeComponent(*resource->resourceId));
    }
    if (video.title)
        resource->setName(*video.title);
    // Copied, not moved, as the poster is still fetched through video below.
    resource->youtubeVideo = video;
    if (auto bytes = co_await posterOrNothing(video.thumbnailData())) {
        storePoster(*resource, std::move(*bytes));
        resource->setIsLoading(false);
    }
    co_return resource;
}

Platform::Task<TNResource::ResourcePtr> TNResource::makeVimeoVideo(TNVimeo::Video video)
{
    auto resource = make();
    resource->kind = SiteResourceKind::vimeo;
    if (video.uri) {
        std::string_view uri = *video.uri;
        // The id is the last path segment: "/videos/123/" loses its trailing slash and gives
        // "123". A uri without a slash is taken whole, and one of slashes only leaves nothing, so
        // no id is set.
        while (!uri.empty() && uri.back() == '/')
            uri.remove_suffix(1);
        auto slash = uri.rfind('/');
        std::string id(slash == std::string_view::npos ? uri : uri.substr(slash + 1));
        if (!id.empty()) {
            resource->resourceId = id;
            resource->publishedURL = Platform::URL::parse(trimmedBase(videoPageBases().vimeo) + "/" + encodeComponent(id));
        }
    }
    if (video.name)
        resource->setName(*video.name);
    resource->vimeoVideo = video;
    if (video.pictures) {
        if (auto bytes = co_await posterOrNothing(video.pictures->thumbnailData())) {
            storePoster(*resource, std::move(*bytes));
            resource->setIsLoading(false);
        }
    }
    co_return resource;
}

// Without an id there is nothing to ask for, and the loading state is left alone. The job takes
// the id and the resource by value, since it goes on after this call has returned.
void TNResource::updateYoutubePlaylistData()
{
    if (!resourceId)
        return;
    setIsLoading(true);
    // The current children stay until the new list has arrived: a failed fetch must not empty the folder.
    (void)Platform::spawn(youtubePlaylistJob(*resourceId, shared_from_this()));
}

void TNResource::updateVimeoPlaylistData()
{
    if (!resourceId)
        return;
    // Set before the job starts, so the resource shows as loading at once; the job's update call
    // ends that state whether the fetch worked or not.
    setIsLoading(true);
    (void)Platform::spawn(vimeoPlaylistJob(*resourceId, shared_from_this()));
}

void TNResource::updateYoutubeVideoData()
{
    if (!resourceId)
        return;
    setIsLoading(true);
    (void)Platform::spawn(youtubeVideoJob(*resourceId, shared_from_this()));
}

void TNResource::updateVimeoVideoData()
{
    if (!resourceId)
        return;
    setIsLoading(true);
    (void)Platform::spawn(vimeoVideoJob(*resourceId, shared_from_this()));
}

void TNResource::updateYoutubePlaylist(std::optional<Children> children, std::optional<Platform::Data> thumbnailData)
{
    storePlaylist(*this, std::move(children), std::move(thumbnailData));
}

void TNResource::updateVimeoPlaylist(std::optional<Children> children, std::optional<Platform::Data> thumbnailData)
{
    storePlaylist(*this, std::move(children), std::move(thumbnailData));
}

// Record and poster are independent: either may be missing, and what the resource already has then
// stays. The loading state ends in every case.
void TNResource::updateYoutubeVideo(std::optional<TNYoutube::Video> video, std::optional<Platform::Data> thumbnailData)
{
    if (video) {
        youtubeVideo = std::move(video);
        // Read from the member, because the parameter has just been moved from.
        if (youtubeVideo->title)
            setName(*youtubeVideo->title);
    }
    if (thumbnailData)
        storePoster(*this, std::move(*thumbnailData));
    setIsLoading(false);
}

void TNResource::updateVimeoVideo(std::optional<TNVimeo::Video> video, std::optional<Platform::Data> thumbnailData)
{
    if (video) {
        vimeoVideo = std::move(video);
        if (vimeoVideo->name)
            setName(*vimeoVideo->name);
    }
    if (thumbnailData)
        storePoster(*this, std::move(*thumbnailData));
    setIsLoading(false);
}

// Picks the fetch by kind, with playlists needing both the smart folder kind and its service.
// Resources of other kinds have no catalogue to refresh from, so nothing happens.
void TNResource::resyncFromSource()
{
    if (kind == SiteResourceKind::youtube)
        updateYoutubeVideoData();
    else if (isYoutubePlaylist())
        updateYoutubePlaylistData();
    else if (kind == SiteResourceKind::vimeo)
        updateVimeoVideoData();
    else if (isVimeoPlaylist())
        updateVimeoPlaylistData();
}

Platform::Task<void> TNResource::updateRemoteResourceURL(std::optional<Platform::URL> url)
{
    // Keeps the resource alive across the awaits, as the coroutine itself holds only a plain this
    // pointer.
    auto self = shared_from_this();
    co_await Platform::resumeOn(Platform::mainExecutor());
    self->thumbnailURL = url;
    self->publishedURL = url;
    // The name follows the last part of the address, as in "photo.jpg"; without an address the old
    // name stays.
    self->setName(url ? url->lastPathComponent() : self->name());
    co_await self->clearCachedImages();
    // Clearing the caches may resume elsewhere, while the loading state and the notices belong on
    // the main executor.
    co_await Platform::resumeOn(Platform::mainExecutor());
    self->setIsLoading(false);
    if (self->publishers_) {
        self->publishers_->resourceChanged->send(self);
        self->publishers_->resourceImageChanged->send(self);
    }
}

void TNResource::updateRemoteResourceURL(std::optional<Platform::URL> url, std::function<void()> completion)
{
    // The lambda captures nothing and takes all it needs as parameters. Those live in the
    // coroutine, whereas captures would be gone once this function returns and destroys the
    // lambda.
    auto run = [](ResourcePtr self, std::optional<Platform::URL> url, std::function<void()> completion) -> Platform::Task<void> {
        co_await self->updateRemoteResourceURL(std::move(url));
        if (completion)
            completion();
    };
    (void)Platform::spawn(run(shared_from_this(), std::move(url), std::move(completion)));
}

}
