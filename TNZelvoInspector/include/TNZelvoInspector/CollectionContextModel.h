#pragma once

#include "TNZelvoInspector/ItemContextModel.h"

#include <memory>
#include <string>

namespace TNZelvoIL {
class DataCollection;
}

namespace TNZelvoInspector {

/// The row of a collection property: which entry of the element's data collection is current, steps through
/// the entries, and structural edits handed to the host as collection operations (the host applies them).
class CollectionContextModel : public ItemContextModel {
public:
    std::string itemIdentifier() const override { return "CollectionVC"; }
    double height(double) const override { return 20; }

    /// The property's title, "Unknown" without one.
    std::string title() const;
    /// False with two or more nodes selected and without a context; otherwise the property's enable rule.
    bool enabled() const override;
    /// The bound context's collection of the kind's identifier (made there when missing); none without a context.
    std::shared_ptr<TNZelvoIL::DataCollection> collection() const;

    /// "Add New Item": an insert at the end, with a new item.
    void addNewItem();
    /// "Remove Item" and "Move Item" at the current index; nothing while no entry is current.
    void removeCurrentItem();
    void moveCurrentItemUp();
    void moveCurrentItemDown();
    /// Steps the current entry locally; nothing goes through the page.
    void nextItem();
    void previousItem();

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
};

}
