/*
 * Gives generic items and the tree of nodes that carries them their JSON form. A node stores its
 * kind as an object with a single key, followed by its title, expanded flag, children and item;
 * the children are nodes again, so a whole tree is written and read from its root. Decoding also
 * accepts the key "prefab" for a node's kind and its item, but encoding writes "item" for both.
 */
#include "TNZelvoExtensions/TNGenericNode.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <Platform/UUID.h>

namespace TNZelvoExtensions {

namespace {

// Read in both directions, by rawValue and genericItemKindFromRawValue. These names are in stored
// records: renaming one makes the records that use it fail to decode.
constexpr std::pair<TNGenericItem::Kind, std::string_view> itemKinds[] {
    { TNGenericItem::Kind::resources, "resources" },
    { TNGenericItem::Kind::prefab, "prefab" },
    { TNGenericItem::Kind::projects, "projects" },
};

}

std::string_view rawValue(TNGenericItem::Kind kind)
{
    for (const auto& [value, name] : itemKinds)
        if (value == kind)
            return name;
    return "";
}

std::optional<TNGenericItem::Kind> genericItemKindFromRawValue(std::string_view text)
{
    for (const auto& [value, name] : itemKinds)
        if (name == text)
            return value;
    return std::nullopt;
}

// Not interchangeable with rawValue: prefab is stored as "prefab", but its path is "templates".
std::string_view path(TNGenericItem::Kind kind)
{
    switch (kind) {
    case TNGenericItem::Kind::resources:
        return "resources";
    case TNGenericItem::Kind::prefab:
        return "templates";
    case TNGenericItem::Kind::projects:
        return "projects";
    }
    return "";
}

// Draws a new random id, so two items made for the same itemIdentifier can still be told apart.
TNGenericItem::TNGenericItem(std::string itemIdentifier, Kind kind)
    : id(Platform::UUID::random().uuidString())
    , itemIdentifier(std::move(itemIdentifier))
    , kind(kind)
{
}

// Keeps the given id; decode uses it so that an item has the same id after saving and loading.
TNGenericItem::TNGenericItem(std::string id, std::string itemIdentifier, Kind kind)
    : id(std::move(id))
    , itemIdentifier(std::move(itemIdentifier))
    , kind(kind)
{
}

// All three members are required, and an unknown kind fails the whole item.
TNGenericItem TNGenericItem::decode(const Platform::Decoder& decoder)
{
    auto container = decoder.container();
    auto id = container.decode<std::string>("id");
    auto itemIdentifier = container.decode<std::string>("itemIdentifier");
    auto kind = container.decode<Kind>("kind");
    return TNGenericItem(std::move(id), std::move(itemIdentifier), kind);
}

void TNGenericItem::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("id", id);
    container.encode("itemIdentifier", itemIdentifier);
    container.encode("kind", kind);
}

template<class Item>
std::string TNGenericNode<Item>::newIdentifier()
{
    return Platform::UUID::random().uuidString();
}

// Only logs the refusal; it neither throws nor changes the node.
template<class Item>
void TNGenericNode<Item>::refused(const TNGenericNode& node)
{
    Platform::printLine("Refused to attach node " + node.identifier + " below itself");
}

// Builds the node member by member and throws at the first one that is missing or malformed, so a
// caller never gets a half-filled node.
template<class Item>
std::shared_ptr<TNGenericNode<Item>> TNGenericNode<Item>::decode(const Platform::Decoder& decoder)
{
    auto node = std::make_shared<TNGenericNode>(MadeByFactory {});
    auto container = decoder.container();
    node->identifier = container.decode<std::string>("identifier");
    {
        // The expected shape is {"folder": {}}: the key is the value, and the object behind it
        // carries nothing. No key or two keys are an error.
        auto kindObject = container.nestedContainer("kind");
        if (kindObject.count() != 1)
            throw Platform::DecodingError(Platform::DecodingError::Kind::typeMismatch, kindObject.codingPath(), "Invalid number of keys found, expected one.");
        auto key = kindObject.allKeys().front();
        if (key == "folder")
            node->kind = Kind::folder;
        else if (key == "item")
            node->kind = Kind::item;
        else if (key == "prefab")
            node->kind = Kind::prefab;
        else
            throw kindObject.dataCorrupted(key, "Unknown node kind " + key);
        kindObject.nestedContainer(key); // an empty object; anything else is a type mismatch
    }
    node->title = container.decode<std::string>("title");
    // A record without the flag opens expanded.
    node->expanded = container.decodeIfPresent<bool>("expanded").value_or(true);
    auto children = container.nestedUnkeyedContainer("children");
    Nodes list;
    while (!children.isAtEnd())
        list.push_back(children.decode<NodePtr>());
    node->children_ = std::move(list);
    // The item may stand under either key; "item" is tried first, and a node with neither has no
    // item.
    node->item = container.decodeIfPresent<Item>("item");
    if (!node->item)
        node->item = container.decodeIfPresent<Item>("prefab");
    // From here on only folder and item remain, which encode relies on: it writes everything that
    // is no folder as "item".
    if (node->kind == Kind::prefab)
        node->kind = Kind::item;
    return node;
}

template<class Item>
void TNGenericNode<Item>::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("identifier", identifier);
    {
        auto kindObject = container.nestedContainer("kind");
        // Opening the nested container is what writes the empty object that decode asks for.
        auto empty = kindObject.nestedContainer(kind == Kind::folder ? "folder" : "item");
    }
    container.encode("title", title.value());
    // An unset flag is written as an explicit null, so the key is present in every record; the
    // item below is treated alike.
    if (expanded)
        container.encode("expanded", *expanded);
    else
        container.encodeNil("expanded");
    {
        auto children = container.nestedUnkeyedContainer("children");
        for (const auto& child : children_)
            children.encode(child);
    }
    if (item)
        container.encode("item", *item);
    else
        container.encodeNil("item");
}

// The member templates are defined in this source file, so other files can link only against the
// instantiation made here. A node with another item type needs its own line.
template class TNGenericNode<TNGenericItem>;

}

// An unknown name is reported as corrupt data, which also fails the item and the node around it.
TNZelvoExtensions::TNGenericItem::Kind Platform::Coding<TNZelvoExtensions::TNGenericItem::Kind>::decode(const Decoder& decoder)
{
    auto text = decoder.decode<std::string>();
    auto kind = TNZelvoExtensions::genericItemKindFromRawValue(text);
    if (!kind)
        throw decoder.dataCorrupted("Cannot initialize Kind from invalid String value " + text);
    return *kind;
}

void Platform::Coding<TNZelvoExtensions::TNGenericItem::Kind>::encode(Encoder& encoder, TNZelvoExtensions::TNGenericItem::Kind value)
{
    encoder.encode(std::string(TNZelvoExtensions::rawValue(value)));
}
