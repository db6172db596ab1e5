#pragma once

#include <Platform/Cancellable.h>
#include <Platform/Data.h>
#include <Platform/Forward.h>
#include <Platform/Publisher.h>
#include <Platform/Published.h>
#include <Platform/URL.h>

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TNElement::Dev {
class Pack;
}

namespace TNElement::TNDev {

/// Opens an entry's source pack once: concurrent first callers share one opening. A failed opening is
/// forgotten, so the next call tries again.
class PackCache {
public:
    /// The pack at `url`, opened by the first caller on its own thread; later callers wait for it. `url` is
    /// used only by the call that opens. Rethrows the opening's error to every caller that waited for it.
    std::shared_ptr<Dev::Pack> loadPack(const Platform::URL& url);
    /// Forgets the pack, so the next call opens again.
    void reset();

private:
    using Opening = std::shared_future<std::shared_ptr<Dev::Pack>>;
    std::mutex mutex_;
    std::shared_ptr<Opening> opening_;
};

/// The host's registry entry of one source pack folder: found again through a bookmark, its source pack
/// opened once and handed out, the pack's info mirrored into published fields. Equal by identifier.
///
/// Made with `make` or `decode` (it is always held by a shared pointer). The published fields may be set
/// from any thread; their subscribers hear a write on the writing thread.
class Pack : public std::enable_shared_from_this<Pack> {
public:
    enum class Status { loading, loaded, unloading, unloaded, errored };

    /// A new entry for a folder: a fresh identifier, the URL as is, a bookmark when one can be made,
    /// enabled, named after the folder without its extension, version 1. Never fails.
    /// `mainExecutor` runs what follows a successful opening (status, info, subscription); without one it
    /// runs on the opening caller's thread, before `v1ElementDevPack` returns (a host without a main loop).
    static std::shared_ptr<Pack> make(const Platform::URL& url, std::shared_ptr<Platform::Executor> mainExecutor = nullptr);
    /// The registry JSON of one entry. Throws Platform::DecodingError for a missing or mistyped
    /// "identifier" or "enabled", a missing "bookmark" key, or a mistyped "packId", "packName", "packAuthor";
    /// "bookmark": null is an entry without bookmark; a bad "packVersion" reads 1, bad "packCategories" [].
    static std::shared_ptr<Pack> decode(const Platform::Decoder& decoder, std::shared_ptr<Platform::Executor> mainExecutor = nullptr);
    void encode(Platform::Encoder& encoder) const;

    ~Pack();

    const std::string& identifier() const { return identifier_; }
    /// The folder: the URL given or resolved before, else the bookmark's folder (kept once found). Absent
    /// without bookmark, or when the bookmark's folder is gone or replaced by another.
    std::optional<Platform::URL> url() const;
    std::optional<Platform::Data> bookmark() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    Platform::Published<std::optional<std::string>> packId { std::nullopt };
    Platform::Published<std::optional<std::string>> packName { std::nullopt };
    Platform::Published<std::optional<std::string>> packAuthor { std::nullopt };
    Platform::Published<std::int64_t> packVersion { 1 };
    Platform::Published<std::vector<std::string>> packCategories { std::vector<std::string>() };
    Platform::Published<Status> status { Status::unloaded };

    bool isLoading() const { return status.value() == Status::loading; }
    /// No folder, or nothing at its path.
    bool isMissing() const;
    /// One event per write of packId, packName, packVersion or packCategories (four on subscribing).
    Platform::AnyPublisher<void> infoDidChange() const;

    /// Points the entry at a moved folder with a new bookmark, and forgets the pack opened at the old
    /// place and its info subscription, so the next `v1ElementDevPack` opens the new folder.
    void relocate(const Platform::URL& url);

    /// The source pack, opened on first use and shared. Sets `errored` and throws TNDevError (noURL)
    /// without folder, or the opening's error; on success sets `loaded`, mirrors the pack's info and
    /// follows its changes (on the main executor when there is one).
    std::shared_ptr<Dev::Pack> v1ElementDevPack();
    /// The pack info's identifier and version. Throws TNDevError (invalidDevPack) when the pack has no
    /// info, and the errors of v1ElementDevPack.
    std::pair<std::string, std::optional<std::int64_t>> sealedInfoIdentity();
    /// Writes the starter element "components/<identifier>" into the folder (see Dev::StarterElement).
    void createComponent(const std::string& title, const std::string& identifier, const std::string& category);

    friend bool operator==(const Pack& a, const Pack& b) { return a.identifier_ == b.identifier_; }

private:
    explicit Pack(std::shared_ptr<Platform::Executor> mainExecutor);
    void adopt(const std::shared_ptr<Dev::Pack>& pack, std::uint64_t generation);
    void copyInfo(const Dev::Pack& pack);

    const std::shared_ptr<Platform::Executor> mainExecutor_;
    std::string identifier_;
    bool enabled_ = true;
    mutable std::mutex mutex_;
    mutable std::optional<Platform::URL> url_;
    std::optional<Platform::Data> bookmark_;
    /// Counts relocations, so that a pack opened before one is not adopted after it.
    std::uint64_t generation_ = 0;
    std::shared_ptr<PackCache> packCache_ = std::make_shared<PackCache>();
    Platform::AnyCancellable infoSub_;
};

}
