#pragma once

#include "TNElement/Collection.h"
#include "TNElement/DevPackContext.h"

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/URL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Platform {
class AnyValue;
class Decoder;
class Encoder;
}
namespace TNZelvoExtensions {
class DirectoryMonitor;
class FileMonitor;
}

namespace TNElement::Dev {

class ChangeQueue;
class Properties;

/// Any JSON value of a collection's default items. Reads as the first of string, integer, double,
/// boolean, array, object and null that fits (3 is an integer, 3.5 a double, "3" a string).
struct JSONValue {
    struct Null {
        friend bool operator==(Null, Null) { return true; }
    };
    using Array = std::vector<JSONValue>;
    using Dictionary = std::map<std::string, JSONValue>;
    using Value = std::variant<std::string, std::int64_t, double, bool, Array, Dictionary, Null>;

    Value value;

    /// Throws Platform::DecodingError (typeMismatch, "Unknown JSON type") for a value that fits none.
    static JSONValue decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
    /// The plain value: arrays and dictionaries of plain values, null as the null object.
    Platform::AnyValue anyValue() const;

    friend bool operator==(const JSONValue&, const JSONValue&);
};

/// "info.json" of a collection folder: "identifier" (required) and "title".
struct DevCollectionInfo {
    std::string identifier;
    std::optional<std::string> title;

    static DevCollectionInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// "defaults.json" of a collection folder: "items" (required), one object of property values per item.
struct DevCollectionDefaults {
    std::vector<std::map<std::string, JSONValue>> items;

    static DevCollectionDefaults decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

/// One live collection folder of a source element: its "info.json", "properties.json" and
/// "defaults.json", each read again whenever it changes. A file that does not decode (JSON or a property
/// list), or is removed, leaves the last good content in place. Answers read snapshots from any thread.
class CollectionFolder : public TNElementCollectionProtocol, public std::enable_shared_from_this<CollectionFolder> {
public:
    /// Reads the three files before returning (nothing when the folder is missing).
    static std::shared_ptr<CollectionFolder> make(Platform::URL url, PackContext context = {});
    ~CollectionFolder() override;

    const Platform::URL& url() const { return url_; }
    /// Sent after every successful read of one of the three files; a new "properties.json" resets the
    /// property computation caches before it is sent.
    const Platform::PassthroughSubject<void>& collectionChanged() const { return collectionChanged_; }

    std::optional<DevCollectionInfo> info() const;
    std::shared_ptr<const Properties> properties() const;
    std::optional<DevCollectionDefaults> defaults() const;

    /// The info's identifier, else a UUID made with the object.
    std::string identifier() const override;
    /// The info's title, else "Untitled".
    std::string title() const override;
    std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> propertyGroups() const override;
    /// One item per default item: the schema's default values, overridden by the item's own values (a
    /// value the context cannot take is left out).
    std::vector<std::shared_ptr<TNZelvoIL::DataItem>> items() const override;

private:
    enum class File { info, properties, defaults };

    CollectionFolder(Platform::URL url, PackContext context);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);
    void watch(File file, const Platform::URL& url);
    void read(File file, const Platform::Data& bytes);
    void gone(File file, const std::shared_ptr<TNZelvoExtensions::FileMonitor>& monitor);

    const std::string uuid_;
    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::map<File, std::shared_ptr<TNZelvoExtensions::FileMonitor>> fileMonitors_;
    std::optional<DevCollectionInfo> info_;
    std::shared_ptr<const Properties> properties_;
    std::optional<DevCollectionDefaults> defaults_;
    Platform::PassthroughSubject<void> collectionChanged_;
};

/// The live "collections" folder of a source element: one collection per sub-folder, listed in URL order.
class CollectionsFolder : public std::enable_shared_from_this<CollectionsFolder> {
public:
    /// Reads every collection before returning (nothing when the folder is missing).
    static std::shared_ptr<CollectionsFolder> make(Platform::URL url, PackContext context = {});
    ~CollectionsFolder();

    const Platform::URL& url() const { return url_; }
    std::vector<std::shared_ptr<CollectionFolder>> collections() const;
    /// Sent when a file of a collection was read again, and after a listing that added or removed a
    /// collection.
    const Platform::PassthroughSubject<void>& collectionsChanged() const { return collectionsChanged_; }

private:
    struct Entry {
        std::shared_ptr<CollectionFolder> collection;
        Platform::AnyCancellable subscription;
    };

    CollectionsFolder(Platform::URL url, PackContext context);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);

    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::map<Platform::URL, Entry> collections_;
    Platform::PassthroughSubject<void> collectionsChanged_;
};

}
