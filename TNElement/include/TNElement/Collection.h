#pragma once

#include <Platform/Data.h>
#include <Platform/Forward.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoIL {
class DataItem;
}

namespace TNElement {

namespace Dev {
struct CollectionSource;
}

class PropertyGroup;
class TNElementPropertyGroupProtocol;

/// Repeating content of an element as the inspector and the host read it, packaged or dev. Read from any
/// thread.
class TNElementCollectionProtocol {
public:
    virtual ~TNElementCollectionProtocol() = default;

    virtual std::string identifier() const = 0;
    virtual std::string title() const = 0;
    /// Ignored: a collection's title does not change.
    virtual void setTitle(const std::string&) { }
    /// New adapters on every call, in display order.
    virtual std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> propertyGroups() const = 0;
    /// The default items as new data items (new identifiers, own contexts) on every call.
    virtual std::vector<std::shared_ptr<TNZelvoIL::DataItem>> items() const = 0;
};

/// One collection of a packaged element: its identifier, title, the property groups of each item and its
/// default items. Not changed after it is decoded or built.
///
/// JSON keeps the leading underscores: "_identifier", "_title", "_groups" (required, always written),
/// "_defaultItems" (absent or null: none; written only when present), an array of objects mapping a
/// property name to the Base64 text of the value's persisted JSON. Other keys are ignored.
class Collection final : public TNElementCollectionProtocol {
public:
    /// A property name to the bytes of one persisted value.
    using DefaultItem = std::map<std::string, Platform::Data>;

    Collection(std::string identifier, std::string title, std::vector<std::shared_ptr<const PropertyGroup>> groups, std::optional<std::vector<DefaultItem>> defaultItems);

    /// The packaged form of a dev collection: identifier and title from its information (its UUID and
    /// "Untitled" without one; "Untitled" without a title), groups from its schema, default items with each
    /// field's value persisted (fields that do not convert, and items left empty, are dropped). Throws
    /// TNDevError (missingCollectionProperties) without a schema, and the group conversion's errors.
    static std::shared_ptr<Collection> make(const Dev::CollectionSource& devCollection);

    /// Throws Platform::DecodingError naming the path of the first wrong key.
    static std::shared_ptr<Collection> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    const std::vector<std::shared_ptr<const PropertyGroup>>& groups() const { return groups_; }
    const std::optional<std::vector<DefaultItem>>& defaultItems() const { return defaultItems_; }

    std::string identifier() const override { return identifier_; }
    std::string title() const override { return title_; }
    std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> propertyGroups() const override;
    /// One data item named "Item" per default item; a value that does not decode is left out of its item.
    /// Never fails.
    std::vector<std::shared_ptr<TNZelvoIL::DataItem>> items() const override;

private:
    std::string identifier_;
    std::string title_;
    std::vector<std::shared_ptr<const PropertyGroup>> groups_;
    std::optional<std::vector<DefaultItem>> defaultItems_;
};

/// The collections of a packaged element, in order. JSON: {"collections": [...]}, required.
struct CollectionInfo {
    std::vector<std::shared_ptr<Collection>> collections;

    static CollectionInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
