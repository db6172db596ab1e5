#pragma once

#include "TNZelvoIL/Forward.h"

#include <Platform/CollectionDifference.h>
#include <Platform/CurrentValueSubject.h>
#include <Platform/Forward.h>
#include <Platform/ObservableObject.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/Published.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoIL {

/// One entry of repeating content: a name and a full context with the entry's property values. Items
/// are equal when their identifiers are.
class DataItem : public Platform::ObservableObject {
    struct Token {
        explicit Token() = default;
    };

public:
    using Difference = Platform::CollectionDifference<std::shared_ptr<DataItem>>;

    /// A new upper-case UUID text, named "Item", with an empty context.
    static std::shared_ptr<DataItem> make();
    /// Keeps the identifier and name; the context is a copy (Context::copy).
    static std::shared_ptr<DataItem> copy(const DataItem& other);
    /// {"identifier" (required), "name" (missing or null: "Item"), "context" (missing or null: an empty
    /// context)}. Throws Platform::DecodingError, also the context's.
    static std::shared_ptr<DataItem> decode(const Platform::Decoder& decoder);
    /// Writes all three keys. Throws Platform::EncodingError while the context's values are deferred.
    void encode(Platform::Encoder& encoder) const;

    explicit DataItem(Token);
    DataItem(const DataItem&) = delete;
    DataItem& operator=(const DataItem&) = delete;

    std::string identifier;
    Platform::Published<std::string> name { *this, "Item" };
    std::shared_ptr<Context> context;
    /// Only stored and published here.
    Platform::Published<bool> imageIsLoading { *this, false };
    /// Nothing in the engine sends on it.
    Platform::PassthroughSubject<Difference> childrenChanged;

    friend bool operator==(const DataItem& a, const DataItem& b) { return a.identifier == b.identifier; }
};

/// A list of data items with a current item (the one the inspector shows), publishing every change of
/// its items, its current index and its current item, synchronously on the changing thread.
///
/// Not locked: callers use a collection from one thread at a time. Collections are equal when their
/// identifiers are.
class DataCollection : public Platform::ObservableObject {
    struct Token {
        explicit Token() = default;
    };

public:
    using Items = std::vector<std::shared_ptr<DataItem>>;
    /// Items compare by identifier.
    using Difference = Platform::CollectionDifference<std::shared_ptr<DataItem>>;
    /// The current index (-1: none) and the number of children.
    struct IndexAndCount {
        std::int64_t index = -1;
        std::int64_t count = 0;
        friend bool operator==(const IndexAndCount&, const IndexAndCount&) = default;
    };

    /// An empty collection with index -1; publishes nothing.
    static std::shared_ptr<DataCollection> make(std::string identifier);
    /// The other's identifier and copies of its items (keeping their identifiers); the copy starts at its
    /// first item whatever the other's index.
    static std::shared_ptr<DataCollection> copy(const DataCollection& other);
    /// {"identifier", "children"}, both required; a collection with items starts at the first. Throws
    /// Platform::DecodingError.
    static std::shared_ptr<DataCollection> decode(const Platform::Decoder& decoder);
    /// Writes "identifier", then "children". Throws Platform::EncodingError while an item's context is
    /// deferred.
    void encode(Platform::Encoder& encoder) const;

    explicit DataCollection(Token, std::string identifier);
    DataCollection(const DataCollection&) = delete;
    DataCollection& operator=(const DataCollection&) = delete;

    std::string identifier;
    /// The difference of every change of the children, also an empty one.
    Platform::PassthroughSubject<Difference> childrenChanged;
    /// Sent on every assignment of the current index, before the current item.
    Platform::CurrentValueSubject<IndexAndCount> currentItemIndexPublisher { IndexAndCount {} };
    /// Sent on every assignment of the current item.
    Platform::PassthroughSubject<std::shared_ptr<DataItem>> currentItemPublisher;

    const Items& children() const { return children_; }
    /// Publishes the difference from the old list; makes the first item current when there was none.
    void setChildren(Items children);

    std::int64_t currentItemIndex() const { return currentItemIndex_.value(); }
    /// Publishes the index (announcing the change first), then the pair on currentItemIndexPublisher,
    /// then the child at the index (or none, outside the children) as the current item.
    void setCurrentItemIndex(std::int64_t index);
    /// The index on subscription, then every index assigned.
    Platform::AnyPublisher<std::int64_t> currentItemIndexValues() const { return currentItemIndex_.publisher(); }

    const std::shared_ptr<DataItem>& currentItem() const { return currentItem_; }
    void setCurrentItem(std::shared_ptr<DataItem> item);

    /// Removes every child with the identifier, in one change.
    void removeItem(const std::string& identifier);
    /// The first child with the identifier.
    std::shared_ptr<DataItem> dataItem(const std::string& identifier) const;
    std::optional<std::int64_t> indexOfCurrentItem() const { return indexOf(currentItem_); }
    /// The index of the first child with the item's identifier; none for no item.
    std::optional<std::int64_t> indexOf(const std::shared_ptr<DataItem>& item) const;

    /// Appends a new item and makes it current.
    void addItem();
    /// Inserts the item and makes it current. An index outside 0...count is clamped into it (below 0: at
    /// the start, past the end: appended).
    void insertItem(std::shared_ptr<DataItem> item, std::int64_t index);
    /// Removes the current item and returns it; the next one (or the new last one) becomes current. With
    /// no current index, or one that no longer names a child, nothing is removed and none is returned.
    std::shared_ptr<DataItem> removeItem();
    void nextItem();
    void previousItem();
    /// Moves the child one place towards the start (a removal, then an insertion) and makes it current;
    /// indices without a place to move to are ignored.
    void moveItemUp(std::int64_t index);
    void moveItemDown(std::int64_t index);

    friend bool operator==(const DataCollection& a, const DataCollection& b) { return a.identifier == b.identifier; }

private:
    template <typename F>
    void changeChildren(F&& change);

    Items children_;
    Platform::Published<std::int64_t> currentItemIndex_ { *this, -1 };
    std::shared_ptr<DataItem> currentItem_;
};

}
