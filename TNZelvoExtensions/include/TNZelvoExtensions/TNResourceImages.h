#pragma once

#include "TNZelvoExtensions/AsyncObjectPool.h"
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/Image.h>
#include <Platform/Task.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

// Pictures of resources for the host's views: the generator that turns any resource into a picture of
// bounded size, the caches that keep one picture per resource and size, and the pool that bounds how many
// are made at once (one per active processor).
namespace TNZelvoExtensions {

/// One generated picture.
struct TNResource::CachedImage {
    /// What to show; empty when nothing could be made.
    std::optional<Platform::Image> image;
    /// The bitmap behind `image` where the generator had one.
    std::optional<Platform::Image> imageRef;
    /// The bitmap's pixel size; otherwise the canvas side for SVG pictures, zero for most icons and failures.
    Platform::Size imageSize {};
    /// The editor's format for pictures of the content, png for icons, none for the warning picture.
    std::optional<ImageType> imageFormat;
};

/// Pictures of one size, one per resource identifier. Requests for a resource whose picture is being made
/// wait for that one generation and share its result. A result without a picture is not kept (the next
/// request generates again), nor is one whose entry was removed while it was being made. Thread-safe;
/// waiting does not hold the cache.
class TNResource::ImageCache : public std::enable_shared_from_this<ImageCache> {
    struct MadeByFactory {
        explicit MadeByFactory() = default;
    };

public:
    /// `size` is the longest side asked of the generator (0: the full-size picture).
    static std::shared_ptr<ImageCache> make(int size = 360);
    ImageCache(MadeByFactory, int size);

    int size() const { return size_; }

    /// The resource's picture of this size, generated when needed. Resumes the caller on its own executor.
    Platform::Task<CachedImage> image(ResourcePtr resource);
    Platform::Task<CachedImage> operator[](ResourcePtr resource) { return image(std::move(resource)); }
    /// Empties the cache.
    Platform::Task<void> reset();
    /// Removes the entries of these resources (by identifier); others stay.
    void removeAll(const Children& resources);

    enum class EntryState { none, inProgress, generated };
    EntryState entryState(const std::string& identifier) const;

private:
    class Generation;
    using Entry = std::variant<std::shared_ptr<Generation>, CachedImage>;
    static Platform::Task<void> generate(std::shared_ptr<ImageCache> cache, ResourcePtr resource, std::shared_ptr<Generation> generation);

    const int size_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> imageCache_;
};

/// A cache per size asked for, made on first request. "gif" resources and requests without a size use the
/// cache of size 0 (the full-size picture: the first frame of an animation).
class TNResource::DynamicSizeCache {
public:
    Platform::Task<std::optional<CachedImage>> image(ResourcePtr resource, std::optional<int> size);
    Platform::Task<void> removeAll(Children resources);
    /// The sizes of the caches made so far, ascending.
    std::vector<int> sizes() const;

private:
    std::shared_ptr<ImageCache> cache(int size);
    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<ImageCache>> dynamicSizeCache_;
};

/// A permit to run one generation.
class TNResource::ImageGenerator { };

/// The generators: as many as active processors, made on first use.
class TNResource::ImageGeneratorPool {
public:
    static ImageGeneratorPool& shared();
    AsyncObjectPool<std::shared_ptr<ImageGenerator>>& pool() { return pool_; }

private:
    ImageGeneratorPool();
    AsyncObjectPool<std::shared_ptr<ImageGenerator>> pool_;
};

}
