/*
 * Loads an element's data collections from disk and keeps them current. The outer folder object
 * makes one collection per admitted subfolder; each watches its three JSON files, decodes them on
 * change and passes a signal upwards. Content that fails to decode, or a file that disappears,
 * leaves the last good state in place. Getters copy state out under the mutex, and signals are
 * sent after it is released. Items are built on request by laying each item's own values over the
 * defaults of the property schema. Free-form values pass through a JSON variant on their way
 * there.
 */
#include "TNElement/DevCollections.h"

#include "DevFolderSupport.h"

#include "TNElement/DevProperties.h"
#include "TNElement/PropertyComputeCache.h"

#include <TNZelvoExtensions/DirectoryMonitor.h>
#include <TNZelvoExtensions/FileMonitor.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/DataCollection.h>

#include <Platform/AnyValue.h>
#include <Platform/JSONCoding.h>
#include <Platform/SerialExecutor.h>
#include <Platform/UUID.h>

namespace TNElement::Dev {

// JSONValue.

JSONValue JSONValue::decode(const Platform::Decoder& decoder)
{
    // Tried in this order, so a number that is integral reads as an integer and true never as one.
    try {
        return { decoder.decode<std::string>() };
    } catch (const Platform::DecodingError&) {
    }
    try {
        return { decoder.decode<std::int64_t>() };
    } catch (const Platform::DecodingError&) {
    }
    try {
        return { decoder.decode<double>() };
    } catch (const Platform::DecodingError&) {
    }
    try {
        return { decoder.decode<bool>() };
    } catch (const Platform::DecodingError&) {
    }
    // Containers are recognised by kind instead of by trial, so an error inside an element reaches
    // the caller as it is and is not swallowed as a wrong guess.
    if (decoder.json().is_array())
        return { decoder.decode<Array>() };
    if (decoder.json().is_object())
        return { decoder.decode<Dictionary>() };
    if (decoder.decodeNil())
        return { Null {} };
    throw Platform::DecodingError(Platform::DecodingError::Kind::typeMismatch, decoder.codingPath(), "Unknown JSON type");
}

void JSONValue::encode(Platform::Encoder& encoder) const
{
    std::visit([&](const auto& payload) {
        if constexpr (std::is_same_v<std::decay_t<decltype(payload)>, Null>)
            encoder.encodeNil();
        else
            encoder.encode(payload);
    },
        value);
}

// Converts recursively, so that no JSONValue is left inside the result. For {"a": [1, null]} this
// gives a dictionary whose "a" is an array holding the integer 1 and the null marker.
Platform::AnyValue JSONValue::anyValue() const
{
    return std::visit([](const auto& payload) -> Platform::AnyValue {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Null>) {
            return Platform::AnyValue(Platform::AnyValue::Null {});
        } else if constexpr (std::is_same_v<T, Array>) {
            Platform::AnyValue::Array array;
            array.reserve(payload.size());
            for (const auto& element : payload)
                array.push_back(element.anyValue());
            return array;
        } else if constexpr (std::is_same_v<T, Dictionary>) {
            Platform::AnyValue::Dictionary dictionary;
            for (const auto& [key, element] : payload)
                dictionary.emplace(key, element.anyValue());
            return dictionary;
        } else {
            return Platform::AnyValue(payload);
        }
    },
        value);
}

bool operator==(const JSONValue& a, const JSONValue& b) { return a.value == b.value; }

// The identifier is required: without it decoding throws, and CollectionFolder::read() keeps the
// previous info. The title may be missing.
DevCollectionInfo DevCollectionInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::string>("identifier"), c.decodeIfPresent<std::string>("title") };
}

void DevCollectionInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encodeIfPresent("title", title);
}

// Each entry of "items" maps names to values; CollectionFolder::items() lays these over the schema
// defaults.
DevCollectionDefaults DevCollectionDefaults::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::vector<std::map<std::string, JSONValue>>>("items") };
}

void DevCollectionDefaults::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("items", items);
}

// One collection folder.

namespace {

// The order must match the File enum, because positions are cast to File and back.
// "properties.json" at index 1, for instance, has to be File::properties.
constexpr const char* fileNames[] = { "info.json", "properties.json", "defaults.json" };

const char* fileName(int file)
{
    return fileNames[file];
}

}

// The random uuid_ stands in as the identifier until info.json has been read. It belongs to this
// object, so a folder that is removed and listed again gets a different one.
CollectionFolder::CollectionFolder(Platform::URL url, PackContext context)
    : uuid_(Platform::UUID::random().uuidString())
    , url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

CollectionFolder::~CollectionFolder() = default;

std::shared_ptr<CollectionFolder> CollectionFolder::make(Platform::URL url, PackContext context)
{
    auto collection = std::shared_ptr<CollectionFolder>(new CollectionFolder(std::move(url), std::move(context)));
    collection->startMonitoring();
    collection->changes_->created();
    return collection;
}

void CollectionFolder::startMonitoring()
{
    if (dirMonitor_)
        return;
    // Usually made for a folder its parent has just listed, so not looked up first: a missing folder or a
    // file leaves the monitor idle and nothing is read, as without a monitor.
    auto monitor = TNZelvoExtensions::listedDirectoryMonitor(url_, TNZelvoExtensions::DirectoryMonitor::Entries::all);
    if (!monitor)
        return;
    {
        // Stored before followFolder() connects the callbacks.
        std::lock_guard lock(mutex_);
        dirMonitor_ = monitor;
    }
    followFolder(*monitor, *this, *changes_, [](CollectionFolder& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

// Names other than the three known files are ignored. Removals go first, so a file in both lists
// loses its old monitor and watch() can give it a new one.
void CollectionFolder::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    auto fileOf = [](const Platform::URL& url) -> std::optional<File> {
        if (auto index = fileNamed(url.lastPathComponent(), fileNames))
            return File(*index);
        return std::nullopt;
    };
    std::vector<std::shared_ptr<TNZelvoExtensions::FileMonitor>> dropped; // released after the lock
    for (const auto& url : removed) {
        if (auto file = fileOf(url)) {
            // The last content read stays.
            std::lock_guard lock(mutex_);
            if (auto found = fileMonitors_.find(*file); found != fileMonitors_.end()) {
                dropped.push_back(std::move(found->second));
                fileMonitors_.erase(found);
            }
        }
    }
    for (const auto& url : inserted) {
        if (auto file = fileOf(url); file && context_.admits(url))
            watch(*file, url);
    }
}

// Keeps at most one monitor per file: if one is already held, a repeated insertion does nothing.
// The monitor is stored before it is followed, so that gone() can compare it with the one
// reporting.
void CollectionFolder::watch(File file, const Platform::URL& url)
{
    {
        std::lock_guard lock(mutex_);
        if (fileMonitors_.contains(file))
            return;
    }
    auto monitor = TNZelvoExtensions::listedFileMonitor(url); // found by the listing
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        fileMonitors_[file] = monitor;
    }
    followFile(
        monitor, *this, *changes_, [file](CollectionFolder& self, const Platform::Data& bytes) { self.read(file, bytes); },
        [file](CollectionFolder& self, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& reporter) { self.gone(file, reporter); });
}

void CollectionFolder::read(File file, const Platform::Data& bytes)
{
    // A file replaced by a link leading out of the pack is not read any further (the first read follows
    // the listing's own check).
    if (!changes_->isStartingHere() && !context_.admits(url_.appendingPathComponent(fileName(int(file)))))
        return;
    // Bytes that yield no JSON end the read quietly, with the earlier content kept and no signal
    // sent.
    auto json = TNZelvoExtensions::FileMonitor::decodableJSON(bytes);
    if (!json)
        return;
    try {
        switch (file) {
        case File::info: {
            // Decoded into a local before the lock is taken, as in the other cases: the mutex is
            // not held while parsing, and an exception leaves the stored value untouched.
            auto info = Platform::JSONDecoder().decode<DevCollectionInfo>(*json);
            std::lock_guard lock(mutex_);
            info_ = std::move(info);
            break;
        }
        case File::properties: {
            // If this throws, neither the cache nor the old schema has been touched. The result is
            // a pointer to const, so a reader holding the previous schema can go on using it after
            // the swap.
            auto properties = std::make_shared<const Properties>(Properties::read(*json));
            // Results computed with the old schema must not be served for the new one.
            PropertyCompute::Cache::removeAll();
            std::lock_guard lock(mutex_);
            properties_ = std::move(properties);
            break;
        }
        case File::defaults: {
            auto defaults = Platform::JSONDecoder().decode<DevCollectionDefaults>(*json);
            std::lock_guard lock(mutex_);
            defaults_ = std::move(defaults);
            break;
        }
        }
    } catch (const Platform::DecodingError&) {
        return; // the last good content stays
    }
    // Reached only after a successful decode, and with the mutex free, so a subscriber can call
    // the getters.
    collectionChanged_.send();
}

void CollectionFolder::gone(File file, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& monitor)
{
    // Declared before the lock so that the monitor is released after it.
    std::shared_ptr<TNZelvoExtensions::FileMonitor> dropped;
    std::lock_guard lock(mutex_);
    // Only the monitor that reported: a file listed again meanwhile has a new one.
    if (auto found = fileMonitors_.find(file); found != fileMonitors_.end() && found->second == monitor) {
        dropped = std::move(found->second);
        fileMonitors_.erase(found);
    }
}

std::optional<DevCollectionInfo> CollectionFolder::info() const
{
    std::lock_guard lock(mutex_);
    return info_;
}

std::shared_ptr<const Properties> CollectionFolder::properties() const
{
    std::lock_guard lock(mutex_);
    return properties_;
}

std::optional<DevCollectionDefaults> CollectionFolder::defaults() const
{
    std::lock_guard lock(mutex_);
    return defaults_;
}

// Can change during the object's life, from the random fallback to the identifier in info.json, so
// a caller should not assume that an early value lasts.
std::string CollectionFolder::identifier() const
{
    std::lock_guard lock(mutex_);
    return info_ ? info_->identifier : uuid_;
}

// "Untitled" covers two cases: no info read yet, and info without a title.
std::string CollectionFolder::title() const
{
    std::lock_guard lock(mutex_);
    return info_ && info_->title ? *info_->title : "Untitled";
}

// Empty while no schema has been read. The local pointer keeps the schema alive during the loop
// even if a new one is stored meanwhile.
std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> CollectionFolder::propertyGroups() const
{
    std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> groups;
    if (auto schema = properties()) {
        for (const auto& group : schema->groups)
            groups.push_back(std::make_shared<const PropertyGroup::Proxy>(group));
    }
    return groups;
}

// Builds new items on each call. With schema defaults size 10 and color "red", an item that gives
// only size 20 gets the context size 20, color "red". Without defaults.json content there are no
// items, whatever the schema says.
std::vector<std::shared_ptr<TNZelvoIL::DataItem>> CollectionFolder::items() const
{
    std::vector<std::shared_ptr<TNZelvoIL::DataItem>> items;
    // A copy, so the rest runs without the mutex and a reload does not disturb the loop.
    auto defaults = this->defaults();
    if (!defaults)
        return items;
    TNZelvoIL::Context::Values propertyDefaults;
    if (auto schema = properties()) {
        for (const auto& group : schema->groups)
            for (const auto& property : group.properties)
                for (auto& [name, value] : property.defaultValues())
                    propertyDefaults.insert_or_assign(name, std::move(value));
    }
    items.reserve(defaults->items.size());
    for (const auto& values : defaults->items) {
        auto item = TNZelvoIL::DataItem::make();
        // Each item starts from its own copy, so one item's values don't leak into the next.
        auto context = propertyDefaults;
        for (const auto& [key, value] : values) {
            // A value that can't be converted is skipped, which leaves the schema default for that
            // key, or no entry if there is none.
            if (auto converted = TNZelvoIL::ContextValue::converted(value.anyValue(), TNZelvoIL::ContextValue::Conversion::plain, key))
                context.insert_or_assign(key, std::move(*converted));
        }
        item->context = TNZelvoIL::Context::make(std::move(context));
        items.push_back(std::move(item));
    }
    return items;
}

// The collections folder.

CollectionsFolder::CollectionsFolder(Platform::URL url, PackContext context)
    : url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

CollectionsFolder::~CollectionsFolder() = default;

std::shared_ptr<CollectionsFolder> CollectionsFolder::make(Platform::URL url, PackContext context)
{
    // A shared pointer must own the object before monitoring starts, because folderChanged() calls
    // weak_from_this().
    auto collections = std::shared_ptr<CollectionsFolder>(new CollectionsFolder(std::move(url), std::move(context)));
    collections->startMonitoring();
    collections->changes_->created();
    return collections;
}

// Returns a snapshot: the collections are shared with the folder, but the list itself does not
// follow later changes.
std::vector<std::shared_ptr<CollectionFolder>> CollectionsFolder::collections() const
{
    std::vector<std::shared_ptr<CollectionFolder>> list;
    std::lock_guard lock(mutex_);
    for (const auto& [url, entry] : collections_)
        list.push_back(entry.collection);
    return list;
}

void CollectionsFolder::startMonitoring()
{
    if (dirMonitor_)
        return;
    // Usually made for a folder its parent has just listed, so not looked up first: a missing folder or a
    // file leaves the monitor idle and nothing is read, as without a monitor.
    auto monitor = TNZelvoExtensions::listedDirectoryMonitor(url_, TNZelvoExtensions::DirectoryMonitor::Entries::directoriesOnly);
    if (!monitor)
        return;
    dirMonitor_ = monitor;
    followFolder(*monitor, *this, *changes_, [](CollectionsFolder& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

// Sends at most one signal per listing. Three admitted subfolders arriving together give one
// event, while a listing with only refused or unknown URLs gives none.
void CollectionsFolder::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    std::vector<Entry> dropped; // released after the lock
    bool changed = false;
    for (const auto& url : removed) {
        std::lock_guard lock(mutex_);
        if (auto found = collections_.find(url); found != collections_.end()) {
            dropped.push_back(std::move(found->second));
            collections_.erase(found);
            changed = true;
        }
    }
    // Weak, because the subscription lives in this object's own entries and a strong pointer would
    // keep the folder alive through them.
    std::weak_ptr<CollectionsFolder> weak = weak_from_this();
    for (const auto& url : inserted) {
        if (!context_.admits(url))
            continue;
        // Read before it is subscribed: its first reads are announced by this listing's one event.
        auto collection = CollectionFolder::make(url, context_);
        auto subscription = collection->collectionChanged().sink([weak] {
            if (auto self = weak.lock())
                self->collectionsChanged_.send();
        });
        std::lock_guard lock(mutex_);
        auto& entry = collections_[url];
        // For a URL already present this saves the old collection and subscription from being
        // destroyed under the lock; for a new one it is just an empty entry.
        dropped.push_back(std::move(entry));
        // The subscription is kept beside its collection, so erasing the entry gives up both
        // together.
        entry = Entry { std::move(collection), std::move(subscription) };
        changed = true;
    }
    // A collection that came or went changes what the element offers.
    if (changed)
        collectionsChanged_.send();
}

}
