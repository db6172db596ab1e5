/*
 * Keeps a registry entry for a pack folder and opens the development pack found there on demand.
 * v1ElementDevPack resolves the folder, opens it through a PackCache and passes the pack to adopt,
 * on the main executor if there is one, which copies the pack's info into the published fields and
 * follows later changes. The entry's mutex covers the folder, the bookmark and the generation
 * number, while the published fields are set outside it.
 */
#include "TNElement/TNDevPack.h"

#include "TNElement/DevPack.h"
#include "TNElement/DevStarterElement.h"
#include "TNElement/TNDevError.h"

#include <TNZelvoExtensions/URLHelpers.h>

#include <Platform/Bookmark.h>
#include <Platform/Executor.h>
#include <Platform/JSONCoding.h>
#include <Platform/UUID.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>

namespace TNElement::TNDev {

// The first caller becomes the opener and the others wait on its shared future, so concurrent
// calls open the folder once. The URL counts just for the call that opens: until reset() or a
// failure, later calls get the same pack whatever URL they pass.
std::shared_ptr<Dev::Pack> PackCache::loadPack(const Platform::URL& url)
{
    std::optional<std::promise<std::shared_ptr<Dev::Pack>>> opener;
    std::shared_ptr<Opening> opening;
    {
        std::lock_guard lock(mutex_);
        if (!opening_) {
            opener.emplace();
            opening_ = std::make_shared<Opening>(opener->get_future().share());
        }
        opening = opening_;
    }
    // The opening runs outside the mutex, so a slow folder doesn't block reset() or callers that
    // merely need to pick up the future.
    if (opener) {
        try {
            opener->set_value(Dev::Pack::open(url));
        } catch (...) {
            opener->set_exception(std::current_exception());
            std::lock_guard lock(mutex_);
            // A reset() during the opening may have let another caller start a new one; comparing
            // the pointers keeps this failure from discarding it. Callers already waiting get the
            // exception, and the next call tries again.
            if (opening_ == opening)
                opening_.reset();
        }
    }
    return opening->get();
}

// Those already waiting hold their own reference to the opening and still get its result.
void PackCache::reset()
{
    std::lock_guard lock(mutex_);
    opening_.reset();
}

namespace {

// A folder that can't be bookmarked still makes an entry; it works through its URL while it is in
// memory, and is written with a null bookmark.
std::optional<Platform::Data> makeBookmark(const Platform::URL& url)
{
    try {
        return Platform::bookmarkData(url);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// "packVersion" and "packCategories" fall back instead of failing the entry.
std::int64_t lenientVersion(const Platform::KeyedDecodingContainer& c)
{
    const auto* value = c.find("packVersion");
    if (value && value->is_number_integer())
        return value->get<std::int64_t>();
    if (value && value->is_number_unsigned() && value->get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        return std::int64_t(value->get<std::uint64_t>());
    // Absent, textual and fractional values end here: "3" and 2.5 both give 1.
    return 1;
}

std::vector<std::string> lenientCategories(const Platform::KeyedDecodingContainer& c)
{
    const auto* value = c.find("packCategories");
    std::vector<std::string> categories;
    if (!value || !value->is_array())
        return categories;
    for (const auto& item : *value) {
        // One item of another type discards the whole list: ["a", 3] gives no categories, not "a"
        // alone.
        if (!item.is_string())
            return {};
        categories.push_back(item.get<std::string>());
    }
    return categories;
}

}

Pack::Pack(std::shared_ptr<Platform::Executor> mainExecutor)
    : mainExecutor_(std::move(mainExecutor))
{
}

Pack::~Pack() = default;

std::shared_ptr<Pack> Pack::make(const Platform::URL& url, std::shared_ptr<Platform::Executor> mainExecutor)
{
    std::shared_ptr<Pack> pack(new Pack(std::move(mainExecutor)));
    pack->identifier_ = Platform::UUID::random().uuidString();
    pack->url_ = url;
    pack->bookmark_ = makeBookmark(url);
    pack->packName = TNZelvoExtensions::basename(url);
    return pack;
}

// The entry starts without a URL; url() works it out from the bookmark when first asked. No folder
// is opened here, so the info fields show what was saved last until v1ElementDevPack has run.
std::shared_ptr<Pack> Pack::decode(const Platform::Decoder& decoder, std::shared_ptr<Platform::Executor> mainExecutor)
{
    std::shared_ptr<Pack> pack(new Pack(std::move(mainExecutor)));
    auto c = decoder.container();
    pack->identifier_ = c.decode<std::string>("identifier");
    // The key is required; null is an entry written without a bookmark, which still loads (and is missing).
    if (!c.decodeNil("bookmark"))
        pack->bookmark_ = c.decode<Platform::Data>("bookmark");
    pack->enabled_ = c.decode<bool>("enabled");
    pack->packId = c.decodeIfPresent<std::string>("packId");
    pack->packName = c.decodeIfPresent<std::string>("packName");
    pack->packAuthor = c.decodeIfPresent<std::string>("packAuthor");
    pack->packVersion = lenientVersion(c);
    pack->packCategories = lenientCategories(c);
    return pack;
}

// The URL itself is not written. The bookmark alone carries the folder's place over to the next
// decode.
void Pack::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier_);
    auto mark = bookmark();
    if (mark)
        c.encode("bookmark", *mark);
    else
        c.encodeNil("bookmark");
    c.encode("enabled", enabled_);
    c.encodeIfPresent("packId", packId.value());
    c.encodeIfPresent("packName", packName.value());
    c.encodeIfPresent("packAuthor", packAuthor.value());
    c.encode("packVersion", packVersion.value());
    c.encode("packCategories", packCategories.value());
}

// A resolved URL is kept and the bookmark isn't looked at again. A failed resolution is not
// remembered, so the next call makes another attempt.
std::optional<Platform::URL> Pack::url() const
{
    std::lock_guard lock(mutex_);
    if (url_)
        return url_;
    if (!bookmark_)
        return std::nullopt;
    auto resolved = Platform::resolveBookmark(*bookmark_);
    // A stale bookmark names another item now at the remembered path: not this pack's folder.
    if (!resolved || resolved->isStale)
        return std::nullopt;
    url_ = resolved->url;
    return url_;
}

std::optional<Platform::Data> Pack::bookmark() const
{
    std::lock_guard lock(mutex_);
    return bookmark_;
}

bool Pack::isMissing() const
{
    auto folder = url();
    std::error_code error;
    // With the error code argument exists() returns false instead of throwing when the path can't
    // be examined, so such a folder counts as missing.
    return !folder || !std::filesystem::exists(folder->fileSystemPath(), error);
}

Platform::AnyPublisher<void> Pack::infoDidChange() const
{
    auto self = shared_from_this();
    return Platform::AnyPublisher<void>([self](Platform::Subscriber<void> subscriber) {
        // The subscriber's function is moved into shared storage because several sinks call it;
        // each of them drops the field's value and sends an empty signal.
        auto receive = std::make_shared<std::function<void(const Platform::Void&)>>(std::move(subscriber.receiveValue));
        auto tokens = std::make_shared<std::vector<Platform::AnyCancellable>>();
        auto signal = [receive](const auto&) { (*receive)(Platform::Void {}); };
        tokens->push_back(self->packId.sink(signal));
        tokens->push_back(self->packName.sink(signal));
        tokens->push_back(self->packVersion.sink(signal));
        tokens->push_back(self->packCategories.sink(signal));
        return Platform::AnyCancellable(std::function<void()>([tokens] { tokens->clear(); }));
    });
}

// Folder, bookmark and generation change under one lock. An adoption still queued with the earlier
// generation finds the numbers unequal and leaves the entry as it is.
void Pack::relocate(const Platform::URL& url)
{
    {
        std::lock_guard lock(mutex_);
        url_ = url;
        bookmark_ = makeBookmark(url);
        ++generation_;
    }
    // The pack opened at the old place would otherwise be handed out (and followed) for good.
    packCache_->reset();
    infoSub_.cancel();
}

// Throws when the folder can't be resolved or opened, after setting the status to errored. With an
// executor the pack may be returned before adopt has run, so callers must read from the returned
// pack rather than expect the entry's fields to be up to date.
std::shared_ptr<Dev::Pack> Pack::v1ElementDevPack()
{
    auto folder = url();
    if (!folder) {
        status = Status::errored;
        throw TNDevError(TNDevError::Kind::noURL);
    }
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = generation_;
    }
    std::shared_ptr<Dev::Pack> pack;
    try {
        pack = packCache_->loadPack(*folder);
    } catch (...) {
        status = Status::errored;
        throw;
    }
    if (!mainExecutor_) {
        adopt(pack, generation);
    } else {
        // The queued task holds the entry weakly, so waiting work doesn't prolong its life.
        std::weak_ptr<Pack> weak = weak_from_this();
        mainExecutor_->execute([weak, pack, generation] {
            if (auto self = weak.lock())
                self->adopt(pack, generation);
        });
    }
    return pack;
}

void Pack::adopt(const std::shared_ptr<Dev::Pack>& pack, std::uint64_t generation)
{
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_)
            return; // relocated meanwhile: this pack is no longer the entry's
    }
    status = Status::loaded;
    copyInfo(*pack);
    // The entry owns the subscription, so a strong reference to the entry in here would form a
    // cycle and neither would be released.
    std::weak_ptr<Pack> weak = weak_from_this();
    std::weak_ptr<Dev::Pack> weakPack = pack;
    auto executor = mainExecutor_;
    auto changed = [weak, weakPack] {
        auto self = weak.lock();
        auto source = weakPack.lock();
        if (self && source)
            self->copyInfo(*source);
    };
    // The subscription keeps the pack alive, as the entry's cache does.
    auto token = pack->infoDidChange().sink([changed, executor, pack] {
        if (executor)
            executor->execute(changed);
        else
            changed();
    });
    std::lock_guard lock(mutex_);
    // Every successful v1ElementDevPack call adopts again; the new token takes the place of the
    // earlier one, so they don't pile up.
    infoSub_ = std::move(token);
}

// Without info the folder's name serves as both identifier and name: a folder "Cards" gives
// "Cards" twice, with version 1 and no categories.
void Pack::copyInfo(const Dev::Pack& pack)
{
    auto info = pack.info();
    auto basename = TNZelvoExtensions::basename(pack.packURL());
    packId = info ? info->identifier : basename;
    packName = info && info->name ? *info->name : basename;
    packAuthor = info && info->author ? *info->author : std::string("Unknown author");
    packVersion = info && info->version ? *info->version : 1;
    packCategories = info ? info->categories : std::vector<std::string>();
}

// Stricter than copyInfo: a pack without info throws here instead of being identified by its
// folder's name, and an absent version stays absent instead of becoming 1.
std::pair<std::string, std::optional<std::int64_t>> Pack::sealedInfoIdentity()
{
    auto pack = v1ElementDevPack();
    auto info = pack->info();
    if (!info)
        throw TNDevError(TNDevError::Kind::invalidDevPack);
    return { info->identifier, info->version };
}

void Pack::createComponent(const std::string& title, const std::string& identifier, const std::string& category)
{
    Dev::StarterElement::write(url(), title, identifier, category);
}

}
