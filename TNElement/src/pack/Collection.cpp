/*
 * Stores a collection's property groups and default items, and converts them on request into the
 * forms that other code works with. Default items are kept as encoded bytes for each name and are
 * decoded only in items(), so a bad value does not stop the collection itself from loading.
 * CollectionInfo is the record that wraps the list of collections.
 */
#include "TNElement/Collection.h"

#include "TNElement/PropertyGroup.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/DataCollection.h>

#include <Platform/JSONCoding.h>

namespace TNElement {

Collection::Collection(std::string identifier, std::string title, std::vector<std::shared_ptr<const PropertyGroup>> groups, std::optional<std::vector<DefaultItem>> defaultItems)
    : identifier_(std::move(identifier))
    , title_(std::move(title))
    , groups_(std::move(groups))
    , defaultItems_(std::move(defaultItems))
{
}

std::shared_ptr<Collection> Collection::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto identifier = c.decode<std::string>("_identifier");
    auto title = c.decode<std::string>("_title");
    auto groups = c.decode<std::vector<std::shared_ptr<const PropertyGroup>>>("_groups");
    // Absent default items stay distinct from an empty list, so encode leaves the key out again.
    auto defaultItems = c.decodeIfPresent<std::vector<DefaultItem>>("_defaultItems");
    return std::make_shared<Collection>(std::move(identifier), std::move(title), std::move(groups), std::move(defaultItems));
}

void Collection::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("_identifier", identifier_);
    c.encode("_title", title_);
    c.encode("_groups", groups_);
    c.encodeIfPresent("_defaultItems", defaultItems_);
}

// Builds new adapters on each call. Each shares ownership of its group, so it stays usable after
// the collection is gone.
std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> Collection::propertyGroups() const
{
    std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> adapters;
    adapters.reserve(groups_.size());
    for (const auto& group : groups_)
        adapters.push_back(std::make_shared<PropertyGroup::Proxy>(group));
    return adapters;
}

// Makes new data items on each call, one for each default item and in the same order. An item
// whose values all fail to decode still appears, with an empty context, so positions match the
// stored list.
std::vector<std::shared_ptr<TNZelvoIL::DataItem>> Collection::items() const
{
    std::vector<std::shared_ptr<TNZelvoIL::DataItem>> items;
    if (!defaultItems_)
        return items;
    items.reserve(defaultItems_->size());
    for (const auto& defaultItem : *defaultItems_) {
        auto item = TNZelvoIL::DataItem::make();
        TNZelvoIL::Context::Values values;
        for (const auto& [name, bytes] : defaultItem) {
            try {
                values.insert_or_assign(name, Platform::JSONDecoder().decode<TNZelvoIL::ContextValue>(bytes));
            } catch (const std::exception&) {
                // An undecodable value is left out; the rest of the item stays.
            }
        }
        // The context is made only after the loop, because it takes over the finished set of
        // values.
        item->context = TNZelvoIL::Context::make(std::move(values));
        items.push_back(std::move(item));
    }
    return items;
}

CollectionInfo CollectionInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::vector<std::shared_ptr<Collection>>>("collections") };
}

void CollectionInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("collections", collections);
}

}
