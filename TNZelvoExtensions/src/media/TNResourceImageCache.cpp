/*
 * Produces resource thumbnails asynchronously and keeps them by resource identifier, with a
 * separate cache for each size. A request finds a finished picture, joins a generation already
 * under way, or starts one. The generation waits for a generator from the shared pool, runs on a
 * queue of blocking threads, settles the cache entry and then wakes its waiters. Fixed caches for
 * sizes 80, 360 and 1200 stand beside a table of caches made on demand. Each cache guards its
 * entries with its own mutex, which is not held while a picture is made.
 */
#include "TNZelvoExtensions/TNResourceImages.h"

#include "TNZelvoExtensions/OperationQueueSettings.h"
#include "TNZelvoExtensions/StringHelpers.h"

#include <Platform/Diagnostics.h>

#include <Platform/OperationQueue.h>
#include <Platform/ProcessInfo.h>
#include <Platform/TaskHandle.h>
#include <Platform/ThreadPool.h>

#include <algorithm>
#include <coroutine>
#include <vector>

namespace TNZelvoExtensions {

namespace {

// Generations block on decoding, files and the network: they run on a queue's threads, not the pool's.
// The generator pool already bounds them to one per processor.
Platform::OperationQueue& generationQueue()
{
    static Platform::OperationQueue* queue = [] {
        auto* made = new Platform::OperationQueue;
        return &maxOperationsForMachine(qos(*made, Platform::QualityOfService::utility));
    }();
    return *queue;
}

}

// The result of one generation, shared by every request that waits for it.
class TNResource::ImageCache::Generation {
public:
    // Stores the result and takes the waiters out under one lock, so an awaiting coroutine either
    // sees the result or is on the list woken here. Waking happens after the lock is released,
    // because a resumed coroutine locks the same mutex in await_resume().
    void finish(CachedImage result)
    {
        std::vector<Waiter> waiters;
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(result);
            waiters.swap(waiters_);
        }
        for (const auto& waiter : waiters)
            waiter.executor->resume(waiter.handle);
    }

    struct Awaiter {
        Generation& generation;
        // Readiness is tested in await_suspend() instead, where the test and the joining of the
        // list share one lock.
        bool await_ready() noexcept { return false; }
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting)
        {
            std::lock_guard lock(generation.mutex_);
            // Returning false resumes the coroutine at once: the result came before it could wait.
            if (generation.result_)
                return false;
            // The executor is noted so that finish() hands the coroutine back to it instead of
            // resuming it directly on the generating thread.
            generation.waiters_.push_back({ awaiting, Platform::contextOf(awaiting).executor });
            return true;
        }
        CachedImage await_resume()
        {
            std::lock_guard lock(generation.mutex_);
            // Copied, not moved, as several waiters may read the same result. It is set on both
            // ways here: found in await_suspend() or stored before the wake-up.
            return *generation.result_;
        }
    };
    Awaiter operator co_await() noexcept { return Awaiter { *this }; }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        Platform::Executor* executor;
    };
    std::mutex mutex_;
    std::optional<CachedImage> result_;
    std::vector<Waiter> waiters_;
};

std::shared_ptr<TNResource::ImageCache> TNResource::ImageCache::make(int size)
{
    return std::make_shared<ImageCache>(MadeByFactory {}, size);
}

TNResource::ImageCache::ImageCache(MadeByFactory, int size)
    : size_(size)
{
}

Platform::Task<TNResource::CachedImage> TNResource::ImageCache::image(ResourcePtr resource)
{
    std::shared_ptr<Generation> generation;
    {
        // Lookup and insertion share one lock, so requests arriving together start a single
        // generation: three requests for one identifier during its run all receive that run's
        // result.
        std::lock_guard lock(mutex_);
        auto found = imageCache_.find(resource->identifier);
        if (found != imageCache_.end()) {
            if (auto* generated = std::get_if<CachedImage>(&found->second))
                co_return *generated;
            generation = std::get<std::shared_ptr<Generation>>(found->second);
        } else {
            generation = std::make_shared<Generation>();
            imageCache_.emplace(resource->identifier, generation);
            (void)Platform::spawn(generate(shared_from_this(), resource, generation));
        }
    }
    // The lock's block has ended by now; a coroutine may resume on another thread, and a mutex
    // must be unlocked by the thread that locked it. The local pointer keeps the generation alive
    // even when its entry is removed meanwhile.
    co_return co_await *generation;
}

// The pointers are taken by value, so the coroutine's frame keeps cache, resource and generation
// alive after the request that started it has moved on.
Platform::Task<void> TNResource::ImageCache::generate(std::shared_ptr<ImageCache> cache, ResourcePtr resource, std::shared_ptr<Generation> generation)
{
    auto& pool = ImageGeneratorPool::shared().pool();
    // Serves as a permit held for the length of the run. Waiting for it before moving to the queue
    // keeps waiting generations from occupying the queue's threads.
    auto generator = co_await pool.acquire();
    co_await Platform::resumeOn(generationQueue());
    CachedImage result;
    try {
        result = resource->generateCachedImage(cache->size_);
    } catch (const std::exception& error) {
        // The generator reports no failures; anything escaping it is a fault of its own, shown here.
        Platform::printLine(std::string("Thumbnail generation failed: ") + error.what());
    }
    // Reached after a caught exception too, so a failed run gives its generator back.
    pool.release(std::move(generator));
    {
        std::lock_guard lock(cache->mutex_);
        auto found = cache->imageCache_.find(resource->identifier);
        // Kept only while the entry is still this generation's: a removal during the run must not bring
        // the old picture back.
        const bool stillOurs = found != cache->imageCache_.end() && std::holds_alternative<std::shared_ptr<Generation>>(found->second)
            && std::get<std::shared_ptr<Generation>>(found->second) == generation;
        if (stillOurs) {
            // A run without a picture leaves no entry, so the next request tries again; those
            // already waiting receive the empty result.
            if (result.image)
                found->second = result;
            else
                cache->imageCache_.erase(found);
        }
    }
    // Comes after the entry is settled, so a woken waiter that asks again does not find this
    // generation still listed.
    generation->finish(std::move(result));
}

// Generations under way go on and still answer their waiters, but they find their entry gone and
// store nothing.
Platform::Task<void> TNResource::ImageCache::reset()
{
    std::lock_guard lock(mutex_);
    imageCache_.clear();
    co_return;
}

void TNResource::ImageCache::removeAll(const Children& resources)
{
    std::lock_guard lock(mutex_);
    for (const auto& resource : resources)
        if (resource)
            imageCache_.erase(resource->identifier);
}

TNResource::ImageCache::EntryState TNResource::ImageCache::entryState(const std::string& identifier) const
{
    std::lock_guard lock(mutex_);
    auto found = imageCache_.find(identifier);
    if (found == imageCache_.end())
        return EntryState::none;
    return std::holds_alternative<CachedImage>(found->second) ? EntryState::generated : EntryState::inProgress;
}

std::shared_ptr<TNResource::ImageCache> TNResource::DynamicSizeCache::cache(int size)
{
    std::lock_guard lock(mutex_);
    // A new size adds a null pointer, filled before the lock is released, so equal sizes share one
    // cache.
    auto& cache = dynamicSizeCache_[size];
    if (!cache)
        cache = ImageCache::make(size);
    return cache;
}

Platform::Task<std::optional<TNResource::CachedImage>> TNResource::DynamicSizeCache::image(ResourcePtr resource, std::optional<int> size)
{
    // These kinds count as "jpg" whatever their name, so a smart folder called "a.gif" is not
    // treated as a GIF.
    const bool namedByKind = resource->kind == SiteResourceKind::youtube || resource->kind == SiteResourceKind::vimeo
        || resource->kind == SiteResourceKind::smartFolder;
    const std::string extension = namedByKind ? "jpg" : TNZelvoExtensions::pathExtension(resource->name());
    // Key 0 is the cache for requests without a size, and GIFs share it: a GIF asked for at 200
    // uses key 0, a PNG at 200 uses key 200.
    const int key = extension == "gif" || !size ? 0 : *size;
    auto sized = cache(key);
    co_return co_await sized->image(std::move(resource));
}

Platform::Task<void> TNResource::DynamicSizeCache::removeAll(Children resources)
{
    // The pointers are copied out first, so the table stays unlocked while each cache takes its
    // own lock.
    std::vector<std::shared_ptr<ImageCache>> caches;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [size, cache] : dynamicSizeCache_)
            caches.push_back(cache);
    }
    for (const auto& cache : caches)
        cache->removeAll(resources);
    co_return;
}

std::vector<int> TNResource::DynamicSizeCache::sizes() const
{
    std::lock_guard lock(mutex_);
    std::vector<int> sizes;
    for (const auto& [size, cache] : dynamicSizeCache_)
        sizes.push_back(size);
    return sizes;
}

TNResource::ImageGeneratorPool::ImageGeneratorPool()
    : pool_([] {
        std::vector<std::shared_ptr<ImageGenerator>> generators;
        // At least one generator is made even for a processor count of 0, as an empty pool would
        // have none to lend.
        for (int i = 0; i < std::max(1, Platform::activeProcessorCount()); ++i)
            generators.push_back(std::make_shared<ImageGenerator>());
        return generators;
    }())
{
}

TNResource::ImageGeneratorPool& TNResource::ImageGeneratorPool::shared()
{
    // Never destroyed, so a generation still running while the process exits finds its pool alive.
    static auto* pool = new ImageGeneratorPool;
    return *pool;
}

TNResource::ImageCache& TNResource::iconCache()
{
    // Must be owned by a shared pointer, because image() calls shared_from_this() for the
    // generation it starts.
    static auto* cache = new std::shared_ptr<ImageCache>(ImageCache::make(80));
    return **cache;
}

TNResource::ImageCache& TNResource::thumbnailCache()
{
    static auto* cache = new std::shared_ptr<ImageCache>(ImageCache::make(360));
    return **cache;
}

TNResource::ImageCache& TNResource::largeThumbnailCache()
{
    static auto* cache = new std::shared_ptr<ImageCache>(ImageCache::make(1200));
    return **cache;
}

TNResource::DynamicSizeCache& TNResource::dynamicSizeCache()
{
    static auto* cache = new DynamicSizeCache;
    return *cache;
}

Platform::Task<void> TNResource::clearCachedImages()
{
    outlineViewCachedIcon.reset();
    const Children removed { self() };
    iconCache().removeAll(removed);
    thumbnailCache().removeAll(removed);
    largeThumbnailCache().removeAll(removed);
    co_await dynamicSizeCache().removeAll(removed);
}

// Starts the clearing and returns without waiting. The lambda captures nothing and takes its
// values as parameters: parameters are moved into the coroutine's frame, while captures would be
// destroyed with the lambda object at the end of the statement.
void TNResource::clearCachedImages(std::function<void()> completion)
{
    (void)Platform::spawn([](ResourcePtr resource, std::function<void()> done) -> Platform::Task<void> {
        co_await resource->clearCachedImages();
        if (done)
            done();
    }(self(), std::move(completion)));
}

}
