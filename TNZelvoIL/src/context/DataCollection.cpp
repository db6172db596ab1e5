/*
 * Keeps an ordered list of items, each with its own context, together with a current position, and
 * publishes changes to both. List edits go through changeChildren, which sends the difference
 * between the old and new lists; selection goes through setCurrentItemIndex, which sends index and
 * count and then the item. Edits by position change the list first and select afterwards, so a
 * listener to childrenChanged can still see the former index. copy and decode fill the list
 * directly, as nobody can be listening to the new collection yet.
 */
#include "TNZelvoIL/DataCollection.h"

#include "TNZelvoIL/Context.h"

#include <Platform/JSONCoding.h>
#include <Platform/UUID.h>

#include <algorithm>

namespace TNZelvoIL {

DataItem::DataItem(Token)
    : identifier(Platform::UUID::random().uuidString())
    , context(Context::make())
{
}

std::shared_ptr<DataItem> DataItem::make()
{
    return std::make_shared<DataItem>(Token {});
}

// The copy keeps the identifier, so it counts as the same item wherever items are compared by
// identifier. The random identifier and new context from make are replaced.
std::shared_ptr<DataItem> DataItem::copy(const DataItem& other)
{
    auto item = make();
    item->identifier = other.identifier;
    item->name = other.name.value();
    item->context = Context::copy(*other.context);
    return item;
}

std::shared_ptr<DataItem> DataItem::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto item = make();
    item->identifier = c.decode<std::string>("identifier");
    // A missing name becomes "Item", and a missing context leaves the new one that make created.
    item->name = c.decodeIfPresent<std::string>("name").value_or("Item");
    if (auto context = c.decodeIfPresent<std::shared_ptr<Context>>("context"))
        item->context = std::move(*context);
    return item;
}

void DataItem::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encode("name", name.value());
    c.encode("context", context);
}

DataCollection::DataCollection(Token, std::string identifier)
    : identifier(std::move(identifier))
{
}

std::shared_ptr<DataCollection> DataCollection::make(std::string identifier)
{
    return std::make_shared<DataCollection>(Token {}, std::move(identifier));
}

std::shared_ptr<DataCollection> DataCollection::copy(const DataCollection& other)
{
    auto collection = make(other.identifier);
    collection->children_.reserve(other.children_.size());
    for (const auto& item : other.children_)
        collection->children_.push_back(DataItem::copy(*item));
    // The other collection's position is not carried over: a filled copy starts at its first item.
    if (!collection->children_.empty())
        collection->setCurrentItemIndex(0);
    return collection;
}

std::shared_ptr<DataCollection> DataCollection::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto collection = make(c.decode<std::string>("identifier"));
    collection->children_ = c.decode<Items>("children");
    if (!collection->children_.empty())
        collection->setCurrentItemIndex(0);
    return collection;
}

void DataCollection::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encode("children", children_);
}

// The change edits children_ in place, and the copied list of pointers is what the difference is
// taken from. Items match by identifier, so another object with the same identifier counts as the
// same element.
template <typename F>
void DataCollection::changeChildren(F&& change)
{
    Items old = children_;
    change(children_);
    childrenChanged.send(Difference::between(old, children_, [](const auto& a, const auto& b) { return a->identifier == b->identifier; }));
    // Index -1 means that nothing is selected, and then a filled list selects its first item.
    // Another index stays as it is even if different items now lie under it, so the edits by
    // position set it themselves.
    if (currentItemIndex() == -1 && !children_.empty())
        setCurrentItemIndex(0);
}

void DataCollection::setChildren(Items children)
{
    changeChildren([&](Items& list) { list = std::move(children); });
}

// An index outside the list is stored and published as given, with a null current item: with 3
// children, index 3 sends { 3, 3 } and then null. While the index is being published, currentItem_
// is still the former item.
void DataCollection::setCurrentItemIndex(std::int64_t index)
{
    currentItemIndex_ = index;
    auto count = static_cast<std::int64_t>(children_.size());
    currentItemIndexPublisher.send({ index, count });
    setCurrentItem(index >= 0 && index < count ? children_[static_cast<std::size_t>(index)] : nullptr);
}

void DataCollection::setCurrentItem(std::shared_ptr<DataItem> item)
{
    currentItem_ = std::move(item);
    currentItemPublisher.send(currentItem_);
}

// Removes each item with this identifier. A selection already made is not moved, so its index may
// go stale; removeItem() without an argument allows for that.
void DataCollection::removeItem(const std::string& identifier)
{
    changeChildren([&](Items& list) { std::erase_if(list, [&](const auto& item) { return item->identifier == identifier; }); });
}

std::shared_ptr<DataItem> DataCollection::dataItem(const std::string& identifier) const
{
    auto found = std::find_if(children_.begin(), children_.end(), [&](const auto& item) { return item->identifier == identifier; });
    return found == children_.end() ? nullptr : *found;
}

// Compared by identifier and not by pointer, so a copy of an item finds the position of its
// original.
std::optional<std::int64_t> DataCollection::indexOf(const std::shared_ptr<DataItem>& item) const
{
    if (!item)
        return std::nullopt;
    auto found = std::find_if(children_.begin(), children_.end(), [&](const auto& child) { return child->identifier == item->identifier; });
    if (found == children_.end())
        return std::nullopt;
    return found - children_.begin();
}

void DataCollection::addItem()
{
    changeChildren([](Items& list) { list.push_back(DataItem::make()); });
    // If nothing was selected before, changeChildren has already selected the first item, and this
    // call then moves on to the new one.
    setCurrentItemIndex(static_cast<std::int64_t>(children_.size()) - 1);
}

void DataCollection::insertItem(std::shared_ptr<DataItem> item, std::int64_t index)
{
    // With 3 children, 9 becomes 3 and appends, while -5 becomes 0 and inserts at the front. The
    // item must not be null, because comparisons dereference every child.
    index = std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(children_.size()));
    changeChildren([&](Items& list) { list.insert(list.begin() + index, std::move(item)); });
    setCurrentItemIndex(index);
}

std::shared_ptr<DataItem> DataCollection::removeItem()
{
    std::int64_t index = currentItemIndex();
    // A stale index (after removals by identifier or a new list) names no child: remove nothing rather
    // than a neighbour the user did not pick.
    if (index < 0 || index >= static_cast<std::int64_t>(children_.size()))
        return nullptr;
    std::shared_ptr<DataItem> removed;
    changeChildren([&](Items& list) {
        // Moved out for the caller first; the emptied slot is erased before the difference is
        // computed, which would dereference it.
        removed = std::move(list[static_cast<std::size_t>(index)]);
        list.erase(list.begin() + index);
    });
    auto count = static_cast<std::int64_t>(children_.size());
    // The same index now names the item that followed. Removing index 2 of 3 selects 1, and
    // removing the sole item gives -1, no selection.
    setCurrentItemIndex(index < count ? index : count - 1);
    return removed;
}

void DataCollection::nextItem()
{
    std::int64_t index = currentItemIndex();
    // Stops at the last item without wrapping round, and does nothing when no item is selected.
    if (index >= 0 && index + 1 < static_cast<std::int64_t>(children_.size()))
        setCurrentItemIndex(index + 1);
}

void DataCollection::previousItem()
{
    std::int64_t index = currentItemIndex();
    if (index > 0)
        setCurrentItemIndex(index - 1);
}

void DataCollection::moveItemUp(std::int64_t index)
{
    if (index < 1 || index >= static_cast<std::int64_t>(children_.size()))
        return;
    // The item leaves and returns in two changes, so listeners get a removal and then an
    // insertion. Moving index 2 of a, b, c gives a, b and then a, c, b, with index 1 selected.
    std::shared_ptr<DataItem> moved;
    changeChildren([&](Items& list) {
        moved = std::move(list[static_cast<std::size_t>(index)]);
        list.erase(list.begin() + index);
    });
    changeChildren([&](Items& list) { list.insert(list.begin() + (index - 1), std::move(moved)); });
    setCurrentItemIndex(index - 1);
}

void DataCollection::moveItemDown(std::int64_t index)
{
    if (index < 0 || index >= static_cast<std::int64_t>(children_.size()) - 1)
        return;
    std::shared_ptr<DataItem> moved;
    changeChildren([&](Items& list) {
        moved = std::move(list[static_cast<std::size_t>(index)]);
        list.erase(list.begin() + index);
    });
    // After the removal the follower sits at index, so index + 1 is the place right behind it:
    // moving index 0 of a, b, c gives b, c and then b, a, c. The check above keeps this position
    // within the shortened list or at its end.
    changeChildren([&](Items& list) { list.insert(list.begin() + (index + 1), std::move(moved)); });
    setCurrentItemIndex(index + 1);
}

}
