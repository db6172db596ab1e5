/*
 * Supplies tile pictures at a wanted pixel size, from a project's thumbnail or else from a web
 * preview, and keeps them in a cache that drops the least recently used entries. A load first asks
 * the cache, then decodes the thumbnail on the shared pool, and turns to the preview if there is
 * no thumbnail or it yields no picture. Downloads have their own threads, and requests for an
 * address already being downloaded join that transfer. Results are delivered on the main executor.
 * The jobs share ownership of the state, so it outlives the MarketplacePictures object for as long
 * as they run.
 */
#include "TNMarketplace/MarketplacePictures.h"

#include <Platform/Clock.h>
#include <Platform/Data.h>
#include <Platform/FileWrapper.h>
#include <Platform/Image.h>
#include <Platform/MainExecutor.h>
#include <Platform/ThreadPool.h>
#include <Platform/URL.h>
#include <Platform/URLError.h>
#include <Platform/URLLoader.h>

#include <atomic>
#include <cstdio>
#include <list>
#include <mutex>
#include <stop_token>
#include <unordered_map>
#include <vector>

namespace TNMarketplace {

namespace {

using Platform::Data;
using Platform::Image;

// An entry that records "no picture here" still costs its bookkeeping.
constexpr std::size_t markerCost = 64;

// Downloads block their thread: they get threads of their own, so decoding on the shared pool never waits
// behind the network. Never destroyed: joined at exit it would wait on transfers of threads already gone.
Platform::Executor& downloadThreads()
{
    static auto* pool = new Platform::ThreadPool(4);
    return *pool;
}

// fetch() dereferences the parsed address without a check of its own and relies on this test
// having passed.
bool isWebAddress(const std::string& text)
{
    auto url = Platform::URL::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https") && url->host() && !url->host()->empty();
}

// The wrapper's address stands for its content, and the size is part of the key because the same
// thumbnail is cached once per size. The prefixes "t", "p" and "d" keep the three kinds of entry
// apart in one map.
std::string thumbnailKey(const Platform::FileWrapper* wrapper, int size)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "t%d:%p", size, static_cast<const void*>(wrapper));
    return buffer;
}

std::string previewKey(const std::string& url, int size) { return "p" + std::to_string(size) + ":" + url; }
// No size here: one download serves previews of different sizes.
std::string bytesKey(const std::string& url) { return "d:" + url; }

// An empty image means that the bytes give no picture. Callers store that result too, so the same
// bytes are not decoded again while the entry lasts.
Image decode(const Data& bytes, int size)
{
    if (auto source = Platform::ImageSource::create(bytes))
        if (auto picture = source->thumbnail(size))
            return *picture;
    return {};
}

struct Request {
    // Set by the caller's token and also by the delivery itself, so the completion runs at most
    // once.
    std::atomic<bool> cancelled { false };
    MarketplacePictures::Completion completion;
};

}

// The cache and the downloads under way. `mutex` guards `cost`, `order`, `entries` and
// `downloading`; `downloads` is atomic and `stop` synchronises itself.
struct MarketplacePictures::State : std::enable_shared_from_this<State> {
    struct Entry {
        // A decoded picture (empty: the source gives none), or downloaded bytes (absent: the download failed
        // for good, as a status other than success).
        std::optional<Image> picture;
        std::optional<std::optional<Data>> bytes;
        std::size_t cost = markerCost;
        // Keeps a thumbnail's wrapper alive while its address is a key, so the address cannot name another.
        std::shared_ptr<Platform::FileWrapper> wrapper;
        // The entry's place in `order`. List iterators stay valid when find() splices the node to
        // the front, so it needs no update there.
        std::list<std::string>::iterator position;
    };

    explicit State(std::size_t capacity) : capacity(capacity) { }

    mutable std::mutex mutex;
    const std::size_t capacity;
    // The sum of the costs of `entries`; store() brings it back to `capacity` or less before it
    // returns.
    std::size_t cost = 0;
    std::list<std::string> order; // most recently used first
    std::unordered_map<std::string, Entry> entries;
    // An address is a key here while its download is under way; the value holds the callbacks
    // waiting for it.
    std::unordered_map<std::string, std::vector<std::function<void(const std::optional<Data>&)>>> downloading;
    std::atomic<std::size_t> downloads { 0 };
    std::stop_source stop;

    // Both under `mutex`.
    Entry* find(const std::string& key)
    {
        // A lookup counts as a use and moves the key to the front. The returned pointer holds only
        // while the mutex is held, since another thread's store() may evict the entry.
        auto found = entries.find(key);
        if (found == entries.end())
            return nullptr;
        order.splice(order.begin(), order, found->second.position);
        return &found->second;
    }
    void store(const std::string& key, Entry entry)
    {
        // An entry under the same key goes first, so its cost is not counted twice and its key
        // does not stand in `order` twice.
        if (auto found = entries.find(key); found != entries.end()) {
            cost -= found->second.cost;
            order.erase(found->second.position);
            entries.erase(found);
        }
        // An entry larger than the whole cache would push out everything else and then itself, so
        // it is not kept.
        if (entry.cost > capacity)
            return;
        order.push_front(key);
        entry.position = order.begin();
        cost += entry.cost;
        entries.emplace(key, std::move(entry));
        // With a capacity of 1000 and a cost of 900, a new entry of 300 makes 1200; dropping a
        // last entry of 400 leaves 800 and ends the loop. The new entry stands at the front and
        // fits alone, so it stays.
        while (cost > capacity) {
            auto last = entries.find(order.back());
            cost -= last->second.cost;
            entries.erase(last);
            order.pop_back();
        }
    }

    void storePicture(const std::string& key, const Image& picture, std::shared_ptr<Platform::FileWrapper> wrapper = nullptr)
    {
        Entry entry;
        entry.picture = picture;
        // At four bytes a pixel, a picture of 64 by 64 costs 64 + 16384 = 16448.
        entry.cost = markerCost + picture.rgba().size();
        entry.wrapper = std::move(wrapper);
        std::lock_guard lock(mutex);
        store(key, std::move(entry));
    }

    // The first check saves a pointless hop. The second, on the main executor, catches a
    // cancellation made while the call was queued, and its exchange marks the request as served.
    // Without an installed main executor the result is dropped.
    static void deliver(const std::shared_ptr<Request>& request, Image picture)
    {
        if (request->cancelled)
            return;
        auto main = Platform::installedMainExecutor();
        if (!main)
            return;
        main->execute([request, picture = std::move(picture)] {
            if (!request->cancelled.exchange(true))
                request->completion(picture);
        });
    }

    // The preview half of a load, on any thread.
    void loadPreview(std::optional<std::string> url, int size, std::shared_ptr<Request> request)
    {
        if (!url || !isWebAddress(*url))
            return deliver(request, {});
        std::string key = previewKey(*url, size);
        std::optional<std::optional<Data>> bytes;
        {
            std::lock_guard lock(mutex);
            if (Entry* entry = find(key); entry && entry->picture)
                return deliver(request, *entry->picture);
            // The bytes may be known from a load at another size; then decoding is enough.
            if (Entry* entry = find(bytesKey(*url)); entry && entry->bytes)
                bytes = entry->bytes;
        }
        auto self = shared_from_this();
        auto decodeAndDeliver = [self, key, size, request](const std::optional<Data>& bytes) {
            Image picture = bytes ? decode(*bytes, size) : Image {};
            self->storePicture(key, picture);
            deliver(request, std::move(picture));
        };
        if (bytes) {
            Platform::ThreadPool::shared().execute([bytes = std::move(*bytes), decodeAndDeliver] { decodeAndDeliver(bytes); });
            return;
        }
        fetch(*url, [request, decodeAndDeliver](const std::optional<Data>& bytes) {
            // A cancelled request skips its decoding, while the download it started still serves
            // the others that joined it.
            if (request->cancelled)
                return;
            Platform::ThreadPool::shared().execute([bytes, decodeAndDeliver] { decodeAndDeliver(bytes); });
        });
    }

    // Calls `done` with the address's bytes, or none when it gives none. Joins a download under way.
    void fetch(const std::string& url, std::function<void(const std::optional<Data>&)> done)
    {
        {
            std::lock_guard lock(mutex);
            auto& waiting = downloading[url];
            waiting.push_back(std::move(done));
            // The first callback for an address starts the download and later ones just wait:
            // three loads of one address make one transfer, and `downloads` grows by one.
            if (waiting.size() > 1)
                return;
        }
        ++downloads;
        downloadThreads().execute([self = shared_from_this(), url] {
            std::optional<Data> bytes;
            bool lasting = false; // a status other than success stays an answer; a failed transfer does not
            try {
                // Stopped by either the closing of the cache or the deadline. It is declared
                // before `closing`, which refers to it, so it is destroyed after that callback is
                // gone. The deadline holds a copy, which shares the same stop state.
                std::stop_source transfer;
                // If the stop was requested before this job began, the callback runs right here
                // and the transfer starts out stopped.
                std::stop_callback closing(self->stop.get_token(), [&transfer] { transfer.request_stop(); });
                Platform::AnyCancellable deadline = Platform::Clock::system()->schedule(previewTimeLimit, downloadThreads(),
                    [transfer]() mutable { transfer.request_stop(); });
                Platform::URLRequest request(*Platform::URL::parse(url), previewTimeLimit.count(), maximumPreviewLength);
                request.allowedSchemes = { "http", "https" };
                request.stopToken = transfer.get_token();
                Platform::URLResponse response = Platform::URLLoader::load(request);
                lasting = true;
                if (response.statusCode && *response.statusCode >= 200 && *response.statusCode < 300)
                    bytes = std::move(response.data);
            } catch (const std::exception&) {
                // A failed transfer shows the grey picture; a later load tries again.
            }
            std::vector<std::function<void(const std::optional<Data>&)>> waiting;
            {
                // The download's end and its stored answer fall under one lock, so no other thread
                // sees the transfer gone before its bytes have been entered.
                std::lock_guard lock(self->mutex);
                waiting = std::move(self->downloading[url]);
                self->downloading.erase(url);
                if (lasting) {
                    Entry entry;
                    entry.bytes = bytes;
                    entry.cost = markerCost + (bytes ? bytes->size() : 0);
                    self->store(bytesKey(url), std::move(entry));
                }
            }
            // Called without the lock, because the work these callbacks start takes the mutex
            // again.
            for (auto& done : waiting)
                done(bytes);
        });
    }
};

// A tile may have both sources; the thumbnail is tried first. An address that is no web address is
// left out here, so it counts as no preview.
TilePictureSource TilePictureSource::of(const Marketplace::Addon& tile)
{
    TilePictureSource source;
    if (tile.projectFile)
        source.thumbnail = tile.projectFile->thumbnailWrapper;
    if (tile.images && tile.images->preview && isWebAddress(*tile.images->preview))
        source.previewURL = tile.images->preview;
    return source;
}

std::shared_ptr<MarketplacePictures> MarketplacePictures::make(std::size_t capacity)
{
    return std::shared_ptr<MarketplacePictures>(new MarketplacePictures(capacity));
}

MarketplacePictures::MarketplacePictures(std::size_t capacity)
    : state_(std::make_shared<State>(capacity))
{
}

// Running transfers are told to stop, and queued ones stop as they begin. Their jobs hold the
// state themselves, so nothing here waits for them.
MarketplacePictures::~MarketplacePictures()
{
    state_->stop.request_stop();
}

// Tells three cases apart: no value means not known yet, so a load is needed; an empty image means
// known to have no picture; anything else is the picture. A thumbnail known to be empty passes the
// question on to the preview.
std::optional<Image> MarketplacePictures::cached(const TilePictureSource& source, int maxPixelSize) const
{
    std::lock_guard lock(state_->mutex);
    if (source.thumbnail) {
        State::Entry* entry = state_->find(thumbnailKey(source.thumbnail.get(), maxPixelSize));
        if (!entry)
            return std::nullopt;
        // `picture` is set here without a check, because thumbnail keys are stored by
        // storePicture() alone, which fills it.
        if (!entry->picture->isEmpty())
            return entry->picture;
    }
    if (!source.previewURL)
        return Image {};
    if (State::Entry* entry = state_->find(previewKey(*source.previewURL, maxPixelSize)); entry && entry->picture)
        return entry->picture;
    return std::nullopt;
}

// Cancelling the returned token suppresses the completion, but a decoding already queued may still
// finish and fill the cache.
Platform::AnyCancellable MarketplacePictures::load(const TilePictureSource& source, int maxPixelSize, Completion completion)
{
    auto request = std::make_shared<Request>();
    request->completion = std::move(completion);
    Platform::AnyCancellable token([request] { request->cancelled = true; });

    if (auto known = cached(source, maxPixelSize)) {
        State::deliver(request, std::move(*known));
        return token;
    }
    std::optional<Data> thumbnailBytes;
    if (source.thumbnail) {
        std::lock_guard lock(state_->mutex);
        // cached() gives no value both for an unknown thumbnail and for an empty one with an
        // unknown preview. This second look separates them: an unknown thumbnail is decoded, an
        // empty one leads straight to the preview.
        if (!state_->find(thumbnailKey(source.thumbnail.get(), maxPixelSize))) {
            const Data* contents = source.thumbnail->regularFileContents();
            // The bytes are copied on the calling thread, so the pool does not read the wrapper's
            // contents. A wrapper without contents gives empty data rather than no value, so it is
            // decoded to nothing once and recorded as such.
            thumbnailBytes = contents ? *contents : Data {};
        }
    }
    if (!thumbnailBytes) {
        state_->loadPreview(source.previewURL, maxPixelSize, request);
        return token;
    }
    Platform::ThreadPool::shared().execute([state = state_, wrapper = source.thumbnail, preview = source.previewURL,
                                               bytes = std::move(*thumbnailBytes), maxPixelSize, request] {
        Image picture = decode(bytes, maxPixelSize);
        state->storePicture(thumbnailKey(wrapper.get(), maxPixelSize), picture, wrapper);
        if (!picture.isEmpty())
            return State::deliver(request, std::move(picture));
        state->loadPreview(preview, maxPixelSize, request);
    });
    return token;
}

std::size_t MarketplacePictures::downloadCount() const
{
    return state_->downloads;
}

std::size_t MarketplacePictures::cost() const
{
    std::lock_guard lock(state_->mutex);
    return state_->cost;
}

}
