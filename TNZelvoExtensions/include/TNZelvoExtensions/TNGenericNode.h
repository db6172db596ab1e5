#pragma once

#include <Platform/CollectionDifference.h>
#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/Published.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoExtensions {

/// A pointer from a pack's outline to one thing it offers, by kind and identifier.
struct TNGenericItem {
    enum class Kind { resources, prefab, projects };

    /// A new UUID (upper case) when made in code; the identity by which a tree indexes its items.
    std::string id;
    std::string itemIdentifier;
    Kind kind = Kind::resources;

    TNGenericItem(std::string itemIdentifier, Kind kind);
    TNGenericItem(std::string id, std::string itemIdentifier, Kind kind);

    /// Throws Platform::DecodingError for a missing key or an unknown kind.
    static TNGenericItem decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
    bool operator==(const TNGenericItem&) const = default;
};

std::string_view rawValue(TNGenericItem::Kind kind);
std::optional<TNGenericItem::Kind> genericItemKindFromRawValue(std::string_view text);
/// The folder of the kind: "resources", "templates", "projects".
std::string_view path(TNGenericItem::Kind kind);

/// A node of a pack's outline: a folder, or a leaf carrying an item. Shared (held by std::shared_ptr),
/// holding its children strongly and its parent and document weakly; equal and hashed by identifier. No
/// lock: callers serialise access to one tree. Publishers deliver synchronously on the writing thread.
///
/// Attaching a node to itself or to one of its descendants is refused (nothing changes, one line is
/// printed); indices outside the child list are clamped to it, -1 meaning the end.
///
/// Item must have `std::string id`, `static Item decode(const Platform::Decoder&)` and
/// `void encode(Platform::Encoder&) const`; the JSON form is instantiated for TNGenericItem.
template<class Item>
class TNGenericNode : public std::enable_shared_from_this<TNGenericNode<Item>> {
    struct MadeByFactory {
        explicit MadeByFactory() = default;
    };

public:
    using NodePtr = std::shared_ptr<TNGenericNode>;
    using Nodes = std::vector<NodePtr>;
    /// `prefab` is only read: decoding makes it `item`.
    enum class Kind { folder, item, prefab };

    explicit TNGenericNode(MadeByFactory) { }

    static NodePtr folder(std::string folderName)
    {
        auto node = std::make_shared<TNGenericNode>(MadeByFactory {});
        node->title = std::move(folderName);
        return node;
    }
    static NodePtr makeItem(Item item, std::string title)
    {
        auto node = std::make_shared<TNGenericNode>(MadeByFactory {});
        node->title = std::move(title);
        node->kind = Kind::item;
        node->item = std::move(item);
        return node;
    }

    std::optional<Item> item;
    std::string identifier = newIdentifier();
    Kind kind = Kind::folder;
    Platform::Published<std::string> title { std::string("New Folder") };
    std::optional<bool> expanded;
    Platform::Published<bool> isLoading { false };
    Platform::PassthroughSubject<Platform::CollectionDifference<NodePtr>> childrenChangedPublisher;

    const std::optional<std::string>& parentIdentifier() const { return parentIdentifier_; }

    std::shared_ptr<void> document() const { return document_.lock(); }
    /// Reaches the whole subtree.
    void setDocument(const std::shared_ptr<void>& document)
    {
        document_ = document;
        for (const auto& child : children_)
            child->setDocument(document);
    }

    NodePtr parent() const { return parent_.lock(); }
    void setParent(const NodePtr& parent)
    {
        parent_ = parent;
        parentIdentifier_ = parent ? std::optional(parent->identifier) : std::nullopt;
    }

    const Nodes& children() const { return children_; }
    /// Sends the difference from the old list (by identifier) on every assignment, an empty one too.
    void setChildren(Nodes children)
    {
        Nodes old = std::exchange(children_, std::move(children));
        childrenChangedPublisher.send(Platform::CollectionDifference<NodePtr>::between(old, children_, [](const NodePtr& a, const NodePtr& b) { return *a == *b; }));
    }

    bool isRootNode() const { return parent_.expired(); }
    bool isFolder() const { return kind == Kind::folder; }
    bool allowsNewItems() const { return isFolder(); }

    /// Sets `parent` here and re-links every node below.
    void restoreParent(const NodePtr& parent)
    {
        setParent(parent);
        auto self = this->shared_from_this();
        for (const auto& child : children_)
            child->restoreParent(self);
    }

    void append(const NodePtr& node) { insert(node, -1); }
    void insert(const NodePtr& node, std::int64_t index) { insert(Nodes { node }, index); }
    void insert(const Nodes& nodes, std::int64_t index)
    {
        Nodes accepted;
        for (const auto& node : nodes) {
            if (isDescendedFrom(*node)) {
                refused(*node);
                continue;
            }
            node->setParent(this->shared_from_this());
            node->setDocument(document());
            accepted.push_back(node);
        }
        auto list = children_;
        std::size_t at = index < 0 || static_cast<std::uint64_t>(index) > list.size() ? list.size() : static_cast<std::size_t>(index);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), accepted.begin(), accepted.end());
        setChildren(std::move(list));
    }
    void appendSibling(const NodePtr& node) { appendSiblings(Nodes { node }); }
    void appendSiblings(const Nodes& nodes)
    {
        auto parent = this->parent();
        if (!parent)
            return;
        const auto& siblings = parent->children_;
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (*siblings[i] == *this) {
                parent->insert(nodes, static_cast<std::int64_t>(i + 1));
                return;
            }
    }
    /// Removes the first child equal to `node`; none: nothing happens, nothing is published.
    void remove(const NodePtr& node)
    {
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (*children_[i] == *node) {
                auto list = children_;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                setChildren(std::move(list));
                return;
            }
    }
    void removeFromParent()
    {
        if (auto parent = this->parent())
            parent->remove(this->shared_from_this());
    }

    /// From the root down to this node.
    Nodes nodeHierarchy() const
    {
        Nodes path;
        for (auto node = std::const_pointer_cast<TNGenericNode>(this->shared_from_this()); node; node = node->parent())
            path.insert(path.begin(), node);
        return path;
    }
    /// True for this node itself and its ancestors.
    bool isDescendedFrom(const TNGenericNode& node) const
    {
        for (auto current = std::const_pointer_cast<TNGenericNode>(this->shared_from_this()); current; current = current->parent())
            if (current.get() == &node)
                return true;
        return false;
    }
    /// This node, then each child's allNodes in order.
    Nodes allNodes() const
    {
        Nodes nodes;
        collect(nodes);
        return nodes;
    }
    /// Items by id over allNodes; a later item with the same id wins.
    std::map<std::string, Item> itemIndex() const
    {
        std::map<std::string, Item> index;
        for (const auto& node : allNodes())
            if (node->item)
                index.insert_or_assign(node->item->id, *node->item);
        return index;
    }
    std::optional<Item> itemFor(const std::string& id) const
    {
        auto index = itemIndex();
        auto found = index.find(id);
        return found == index.end() ? std::nullopt : std::optional<Item>(found->second);
    }

    bool operator==(const TNGenericNode& other) const { return identifier == other.identifier; }

    /// Throws Platform::DecodingError; a "kind" object with other than one key is a type mismatch
    /// "Invalid number of keys found, expected one.". Parent links are left to restoreParent.
    static NodePtr decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

private:
    static std::string newIdentifier();
    static void refused(const TNGenericNode& node);
    void collect(Nodes& into) const
    {
        into.push_back(std::const_pointer_cast<TNGenericNode>(this->shared_from_this()));
        for (const auto& child : children_)
            child->collect(into);
    }

    std::weak_ptr<void> document_;
    std::optional<std::string> parentIdentifier_;
    Nodes children_;
    std::weak_ptr<TNGenericNode> parent_;
};

extern template class TNGenericNode<TNGenericItem>;

}

template<class Item>
struct std::hash<TNZelvoExtensions::TNGenericNode<Item>> {
    std::size_t operator()(const TNZelvoExtensions::TNGenericNode<Item>& node) const { return std::hash<std::string> {}(node.identifier); }
};

template<>
struct Platform::Coding<TNZelvoExtensions::TNGenericItem::Kind> {
    static TNZelvoExtensions::TNGenericItem::Kind decode(const Decoder& decoder);
    static void encode(Encoder& encoder, TNZelvoExtensions::TNGenericItem::Kind value);
};
