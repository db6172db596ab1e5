// A resource's run-time state: loading, content caches and derived answers.
#include "TNZelvoExtensions/TNResource.h"

#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/WebLinks.h"

#include <Platform/FileWrapper.h>
#include <Platform/Image.h>
#include <Platform/MainExecutor.h>
#include <Platform/Task.h>
#include <Platform/TaskHandle.h>
#include <Platform/URLLoader.h>
#include <Platform/UTType.h>
#include <Platform/WhenAll.h>

#include <atomic>

namespace TNZelvoExtensions {

namespace {

std::string uppercased(std::string text)
{
    // ASCII only: 'a' is 0x61, and clearing bit 0x20 gives 0x41, 'A'.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c & ~0x20);
    return text;
}

std::string lowercased(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
    return text;
}

// Every byte outside the unreserved set of RFC 3986 as %XX.
std::string percentEncoded(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Only web addresses, with a bounded body and a stall limit: publishedURL comes from stored JSON.
std::optional<Platform::Data> loadRemoteImage(const Platform::URL& url)
{
    if (url.scheme() != "http" && url.scheme() != "https")
        return std::nullopt;
    // A refused status and a thrown error both end as "no image", so callers need no error
    // handling. The load is not awaited: the calling thread waits for it.
    try {
        Platform::URLRequest request { url, TNResource::remoteImageTimeout, TNResource::remoteImageMaximumLength };
        auto response = Platform::URLLoader::load(request);
        if (!response.isSuccess())
            return std::nullopt;
        return std::move(response.data);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}

void TNResource::setIsLoading(bool isLoading)
{
    changeKey("isLoading", [&] { isLoading_.set(isLoading); });
}

void TNResource::setLoadError(std::exception_ptr error)
{
    changeKey("loadError", [&] { loadError_ = std::move(error); });
}

// The placeholder hides the name while loading, so this is for display and not for building file
// names or paths.
std::string TNResource::displayName() const
{
    return isLoading() ? "Loading\u2026" : name();
}

std::optional<std::string> TNResource::resourceKindDisplayName() const
{
    switch (kind) {
    case SiteResourceKind::folder:
        return "folder";
    case SiteResourceKind::unsplash:
        return "Unsplash";
    case SiteResourceKind::youtube:
        return "YouTube";
    case SiteResourceKind::vimeo:
        return "Vimeo";
    case SiteResourceKind::smartFolder:
        return std::string(TNZelvoExtensions::displayName(smartFolderKind));
    default:
        break;
    }
    // Kinds without a fixed label are named after their extension, "png" giving "PNG".
    if (auto extension = webSafeExt())
        return uppercased(*extension);
    return std::nullopt;
}

// The extension decides first, the type only when the extension settles nothing. An image type
// then gives PNG; a type that is no image, or is unknown, gives JPEG.
TNResource::ImageType TNResource::editorImageFormat() const
{
    auto extension = lowercased(webSafeExt().value_or(""));
    if (extension == "jpg" || extension == "jpeg")
        return ImageType::jpeg;
    if (alphaPreservingExtensions().contains(extension))
        return ImageType::png;
    auto type = Platform::UTType::fromIdentifier(typeIdentifier.value_or(""));
    if (!type)
        return ImageType::jpeg;
    return type->conforms(Platform::UTType::image()) ? ImageType::png : ImageType::jpeg;
}

// Besides returning the stored publishedURL, this opens the service's page when there is an id and
// a matching kind. The page built here is only opened, not returned.
std::optional<Platform::URL> TNResource::getPublishedURL() const
{
    if (resourceId) {
        auto bases = videoPageBases();
        // The id is outside data: encoded, it cannot add query parameters or path segments.
        auto id = percentEncoded(*resourceId);
        std::optional<std::string> page;
        // An id can belong to a playlist or to a single video, and the two have different pages,
        // so the playlist kinds are tested first.
        if (smartFolderKind == SiteResourceSmartFolderKind::youtubePlaylist)
            page = bases.youtube + "/playlist?list=" + id;
        else if (smartFolderKind == SiteResourceSmartFolderKind::vimeoPlaylist)
            page = bases.vimeo + "/showcase/" + id;
        else if (kind == SiteResourceKind::youtube)
            page = bases.youtube + "/watch?v=" + id;
        else if (kind == SiteResourceKind::vimeo)
            page = bases.vimeo + "/" + id;
        if (page)
            if (auto url = Platform::URL::parse(*page))
                openURL(*url);
    }
    return publishedURL;
}

std::shared_ptr<Platform::ImageSource> TNResource::cgImageSourceRef() const
{
    // Held during the load as well, so callers who arrive together wait for one load and share its
    // source. For a remote resource that wait can last as long as the request.
    std::lock_guard lock(imageSourceLock_);
    if (cgImageSource_)
        return cgImageSource_;
    std::optional<Platform::Data> bytes;
    if (kind == SiteResourceKind::remoteResource) {
        if (publishedURL)
            bytes = loadRemoteImage(*publishedURL);
    } else {
        std::exception_ptr ignored;
        bytes = wrapperFileContent(ignored);
    }
    // Without bytes nothing is stored, so the next call tries again.
    if (bytes)
        cgImageSource_ = Platform::ImageSource::create(std::move(*bytes));
    return cgImageSource_;
}

std::optional<Platform::Size> TNResource::cgImageSize() const
{
    return cgImageSizeQueue_.read([&] { return cgImageSize_; });
}

void TNResource::ensureImageSizeLoaded() const
{
    // A quick answer under the read side, which spares the write side once the size is known.
    if (cgImageSize())
        return;
    cgImageSizeQueue_.write([&] {
        // Tested again because another thread may have filled in the size between the read above
        // and this write.
        if (cgImageSize_)
            return;
        // Takes imageSourceLock_ while inside the size queue. Code that holds that lock must
        // therefore not wait for the queue.
        auto source = cgImageSourceRef();
        if (!source)
            return;
        if (auto properties = source->properties())
            cgImageSize_ = Platform::Size { double(properties->pixelWidth), double(properties->pixelHeight) };
    });
}

// The checksum is kept as long as the content's modification date stays the same. Without a
// readable date there is nothing to compare, so it is computed anew on each call.
std::optional<Platform::Data> TNResource::checksum()
{
    std::lock_guard lock(imageSourceLock_);
    if (!wrapper_)
        return std::nullopt;
    std::optional<Platform::Date> date;
    try {
        date = contentModificationDate(*wrapper_);
    } catch (const std::exception&) {
    }
    if (!date || date != checksumModifiedDate)
        checksumData.reset();
    if (!checksumData) {
        try {
            checksumData = contentChecksum(*wrapper_);
        } catch (const std::exception&) {
            // A failed computation leaves no value, so the next call tries again even if the date
            // is unchanged.
            checksumData.reset();
        }
        checksumModifiedDate = date;
    }
    return checksumData;
}

void TNResource::invalidateContentInfo()
{
    {
        // This lock is released before the size queue is entered. ensureImageSizeLoaded() takes
        // the two in the opposite order, and holding both here could leave each thread waiting for
        // the other.
        std::lock_guard lock(imageSourceLock_);
        cgImageSource_.reset();
    }
    cgImageSizeQueue_.write([&] { cgImageSize_.reset(); });
    std::lock_guard lock(fileByteCountLock_);
    cachedFileByteCount_.reset();
}

// Loading ----------------------------------------------------------------------------------------------

namespace {

// Suspends the awaiting task until the resource publishes "not loading", then resumes it on the main
// executor. The subscription delivers the current value first, so a load that ended meanwhile is seen.
struct LoadedAwaiter {
    std::shared_ptr<TNResource> resource;

    // Shared between the awaiter and the subscription's closure, so the closure can still read the
    // flag if it is called after the awaiter is gone.
    struct State {
        std::atomic<bool> fired = false;
        Platform::AnyCancellable subscription;
        std::mutex mutex;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    // Always suspends: whether loading has ended is learnt from the first value of the
    // subscription.
    bool await_ready() const noexcept { return false; }
    template<class Promise>
    void await_suspend(std::coroutine_handle<Promise> handle)
    {
        Platform::Executor* executor = &Platform::mainExecutor();
        auto shared = state;
        auto token = resource->isLoadingPublisher().sink([shared, handle, executor](bool loading) {
            // The order matters: a "loading" value returns before the flag is touched. The first
            // "not loading" sets it, and later ones find it set, since a coroutine handle must be
            // resumed only once per suspension.
            if (loading || shared->fired.exchange(true))
                return;
            executor->resume(handle);
        });
        // The closure may have run before the token arrives here, as the current value comes
        // during subscribing. The mutex keeps storing the token and cancelling it from
        // overlapping.
        std::lock_guard lock(state->mutex);
        state->subscription = std::move(token);
    }
    void await_resume()
    {
        std::lock_guard lock(state->mutex);
        state->subscription.cancel();
    }
};

}

Platform::Task<void> TNResource::waitUntilLoaded()
{
    auto self = shared_from_this();
    co_await Platform::resumeOn(Platform::mainExecutor());
    // Tested on the main executor, so a resource that is not loading returns without subscribing.
    if (!self->isLoading())
        co_return;
    // A named awaiter: g++ 12 destroys members of a temporary awaiter twice.
    LoadedAwaiter awaiter { self };
    co_await awaiter;
}

// Each resource's wait ends at its first "not loading". One that starts loading again while the
// others are still awaited is not waited for a second time.
Platform::Task<void> TNResource::waitUntilLoaded(Children resources)
{
    co_await Platform::resumeOn(Platform::mainExecutor());
    std::vector<Platform::Task<void>> waits;
    for (const auto& resource : resources)
        waits.push_back(resource->waitUntilLoaded());
    co_await Platform::whenAll(std::move(waits), Platform::mainExecutor());
}

void TNResource::waitUntilLoaded(std::function<void()> done)
{
    waitUntilLoaded(Children { shared_from_this() }, std::move(done));
}

void TNResource::waitUntilLoaded(Children resources, std::function<void()> done)
{
    // Without captures, for the coroutine outlives this lambda; the list and the callback travel
    // as parameters.
    auto body = [](Children resources, std::function<void()> done) -> Platform::Task<void> {
        co_await waitUntilLoaded(std::move(resources));
        co_await Platform::resumeOn(Platform::mainExecutor());
        // Called without a test, so done must hold a function. It runs on the main executor, also
        // when nothing was loading.
        done();
    };
    auto handle = Platform::spawn(body(std::move(resources), std::move(done)), Platform::mainExecutor());
    (void)handle;
}

}
