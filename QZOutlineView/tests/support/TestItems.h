/*
 * Gives the tests small model items and an outline that writes down what it is told. A leaf holds
 * just an identifier and a title; a folder holds children and sends out the difference when they
 * are replaced through change(), which insert() also goes through. The recording outline turns the
 * messages it receives into short lines of text, naming nodes through nameOf(), so that a test can
 * compare them with plain strings.
 */
#pragma once

#include "QZOutlineView/ItemNode.h"
#include "QZOutlineView/OutlineSink.h"

#include "Platform/CurrentValueSubject.h"
#include "Platform/PassthroughSubject.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace QZOutlineView::testing {

/// A leaf with only what is required: an identifier and a title.
class Leaf : public ItemProtocol {
public:
    // An empty title falls back to the identifier. It is read from identifier_ and not from the
    // parameter, which has been moved from by then, so identifier_ must stay declared before
    // title_.
    explicit Leaf(std::string identifier, std::string title = {})
        : identifier_(std::move(identifier))
        , title_(title.empty() ? identifier_ : std::move(title))
    {
    }
    std::string outlineViewItemIdentifier() const override { return identifier_; }
    std::string outlineViewItemTitle() const override { return title_; }
    void setOutlineViewItemTitle(const std::string& title) override { title_ = title; }

private:
    std::string identifier_;
    std::string title_;
};

/// A folder that owns its children and publishes each change of them, as a host model does.
class Folder : public ItemChildrenProtocol {
public:
    explicit Folder(std::string identifier, std::optional<bool> expanded = std::nullopt)
        : identifier_(std::move(identifier))
        , expanded_(expanded)
        , expandedSubject_(expanded)
    {
    }
    std::string outlineViewItemIdentifier() const override { return identifier_; }
    std::string outlineViewItemTitle() const override { return identifier_; }
    void setOutlineViewItemTitle(const std::string&) override { }
    bool outlineViewItemIsFolder() const override { return true; }
    std::optional<Platform::AnyPublisher<ChildrenDifference>> outlineViewChildrenChanged() override
    {
        return changes.eraseToAnyPublisher();
    }
    std::vector<std::shared_ptr<ItemProtocol>> outlineViewCurrentChildren() override { return children; }
    // Records the request and leaves the children alone; a folder that should really move items
    // has to override this.
    void outlineViewInsertItem(const std::shared_ptr<ItemProtocol>& item, int index) override { inserted.push_back({ item, index }); }
    std::optional<bool> outlineViewItemIsExpanded() const override { return expanded_; }
    // Changes only the stored state and publishes nothing. publishExpanded() does the reverse, so
    // the two can differ.
    void setOutlineViewItemIsExpanded(std::optional<bool> expanded) override { expanded_ = expanded; }
    std::optional<Platform::AnyPublisher<std::optional<bool>>> outlineViewItemIsExpandedPublisher() override
    {
        return expandedSubject_.eraseToAnyPublisher();
    }

    /// Changes the children and publishes the difference.
    void change(std::vector<std::shared_ptr<ItemProtocol>> after)
    {
        // Items are compared by pointer, so a new item with the same identifier counts as another
        // one. The difference has to be taken before the children are replaced.
        auto difference = ChildrenDifference::between(children, after, [](const auto& a, const auto& b) { return a == b; });
        // Stored before sending, so that a subscriber asking for the current children gets the new
        // list.
        children = std::move(after);
        changes.send(difference);
    }
    // The position may be at most the number of children, which appends; B at 1 in A, C gives A,
    // B, C.
    void insert(std::shared_ptr<ItemProtocol> item, std::size_t at)
    {
        auto after = children;
        after.insert(after.begin() + long(at), std::move(item));
        change(std::move(after));
    }
    void publishExpanded(std::optional<bool> expanded) { expandedSubject_.send(expanded); }

    std::vector<std::shared_ptr<ItemProtocol>> children;
    Platform::PassthroughSubject<ChildrenDifference> changes;
    std::vector<std::pair<std::shared_ptr<ItemProtocol>, int>> inserted;

private:
    std::string identifier_;
    std::optional<bool> expanded_;
    Platform::CurrentValueSubject<std::optional<bool>> expandedSubject_;
};

inline std::string nameOf(const TreeNode& node)
{
    // A node can be left without its item, so that case gets a fixed text that still reads well in
    // a failed comparison.
    auto item = node.representedObject()->item();
    return item ? item->outlineViewItemIdentifier() : "(gone)";
}

/// An outline that records the messages it receives, the outline's own apart from the structural notices.
class RecordingSink : public OutlineSink {
public:
    std::vector<std::string> messages;
    std::vector<std::string> notices;
    std::set<std::string> expanded; // by tree node id
    // The answer row() gives for every node alike.
    int rowAnswer = 0;
    std::function<void(const std::string& message)> onMessage;

    bool isItemExpanded(const TreeNode& node) override { return expanded.contains(node.id()); }
    void beginUpdates() override { say("begin"); }
    void endUpdates() override { say("end"); }
    void removeItem(int index, const TreeNode& parent) override { say("remove " + std::to_string(index) + " in " + nameOf(parent)); }
    void insertItem(int index, const TreeNode& parent) override { say("insert " + std::to_string(index) + " in " + nameOf(parent)); }
    void expandItem(const TreeNode& node) override
    {
        // Updated before the message goes out, so an onMessage callback that asks isItemExpanded()
        // sees the new state; collapseItem() keeps the same order.
        expanded.insert(node.id());
        say("expand " + nameOf(node));
    }
    void collapseItem(const TreeNode& node) override
    {
        expanded.erase(node.id());
        say("collapse " + nameOf(node));
    }
    void reloadItem(const TreeNode& node, bool children) override { say("reload " + nameOf(node) + (children ? " with children" : "")); }
    int row(const TreeNode&) override { return rowAnswer; }
    void childrenWillInsert(const TreeNode& parent, int first, int last) override
    {
        notices.push_back("will insert " + std::to_string(first) + "-" + std::to_string(last) + " in " + nameOf(parent));
    }
    void childrenDidInsert(const TreeNode&) override { notices.push_back("did insert"); }
    void childrenWillRemove(const TreeNode& parent, int first, int last) override
    {
        notices.push_back("will remove " + std::to_string(first) + "-" + std::to_string(last) + " in " + nameOf(parent));
    }
    void childrenDidRemove(const TreeNode&) override { notices.push_back("did remove"); }

private:
    void say(std::string message)
    {
        // Recorded before the callback runs. The callback gets the local string and not the stored
        // element, so it may clear the messages.
        messages.push_back(message);
        if (onMessage)
            onMessage(message);
    }
};

// Makes new objects on each call, so leaves of two calls are different items to Folder::change()
// even under the same names.
inline std::vector<std::shared_ptr<ItemProtocol>> leaves(std::initializer_list<const char*> names)
{
    std::vector<std::shared_ptr<ItemProtocol>> result;
    for (const char* name : names)
        result.push_back(std::make_shared<Leaf>(name));
    return result;
}

// A missing list and an empty one both give an empty result, so a comparison cannot tell them
// apart.
inline std::vector<std::string> identifiers(const std::optional<ItemNode::Children>& nodes)
{
    std::vector<std::string> result;
    if (nodes)
        for (auto* node : *nodes)
            result.push_back(nameOf(node->treeNode()));
    return result;
}

inline std::vector<std::string> identifiers(const std::vector<std::shared_ptr<ItemProtocol>>& items)
{
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item->outlineViewItemIdentifier());
    return result;
}

}
