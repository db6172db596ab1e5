#pragma once

#include "TNMarketplace/Marketplace.h"

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {
class Image;
}

namespace TNMarketplace {

/// Where a tile's picture comes from: a pack project's thumbnail file, else the add-on's preview address.
struct TilePictureSource {
    std::shared_ptr<Platform::FileWrapper> thumbnail;
    /// Only an http or https address is kept: a preview of another scheme is no source at all.
    std::optional<std::string> previewURL;

    /// The tile's thumbnail wrapper (when it has a project file) and its `images.preview` address.
    static TilePictureSource of(const Marketplace::Addon& tile);

    bool isEmpty() const { return !thumbnail && !previewURL; }
    bool operator==(const TilePictureSource&) const = default;
};

/// The tiles' pictures for one window: thumbnails and downloaded previews, decoded off the main thread and
/// reduced to the size asked, kept in a memory cache bounded by `capacity` bytes for the object's life (the
/// least recently used go first), so a rebuild or a reload of the grid downloads nothing again. One download
/// per address at a time: tiles asking for an address being fetched wait for that download.
///
/// Previews come only over http and https, at most `maximumPreviewLength` bytes and `previewTimeLimit` per
/// download. Destroying the object stops its downloads; completions not yet run are dropped.
class MarketplacePictures : public std::enable_shared_from_this<MarketplacePictures> {
public:
    static constexpr std::size_t defaultCapacity = 64 * 1024 * 1024;
    static constexpr std::size_t maximumPreviewLength = 10 * 1024 * 1024;
    static constexpr std::chrono::seconds previewTimeLimit { 30 };

    static std::shared_ptr<MarketplacePictures> make(std::size_t capacity = defaultCapacity);
    ~MarketplacePictures();
    MarketplacePictures(const MarketplacePictures&) = delete;
    MarketplacePictures& operator=(const MarketplacePictures&) = delete;

    /// The outcome already known for `source` at `maxPixelSize`: an empty optional when none is known yet,
    /// an empty picture (Platform::Image::isEmpty) when the source gives none. Never blocks on work.
    std::optional<Platform::Image> cached(const TilePictureSource& source, int maxPixelSize) const;

    using Completion = std::function<void(const Platform::Image&)>;
    /// Gets the picture fitted within `maxPixelSize` × `maxPixelSize` pixels: the thumbnail's regular-file
    /// bytes when they make a picture, else the preview. `completion` runs once on the main executor with the
    /// picture, or with an empty picture when there is none (no source, unreadable bytes, a failed download);
    /// nothing is reported otherwise. Cancelling the token drops a completion that has not run.
    /// Call on the main thread (the thumbnail's bytes are read there: file wrappers are not synchronised).
    Platform::AnyCancellable load(const TilePictureSource& source, int maxPixelSize, Completion completion);

    /// Downloads started so far (for tests: a rebuild or reload of cached previews starts none).
    std::size_t downloadCount() const;
    /// Bytes held by the cache now.
    std::size_t cost() const;

    struct State;

private:
    explicit MarketplacePictures(std::size_t capacity);
    std::shared_ptr<State> state_;
};

}
