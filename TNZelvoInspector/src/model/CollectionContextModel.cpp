/*
 * Edits and browses the data collection that a property names in the context. Adding, removing and
 * moving items are sent to the page as an operation holding the collection's identifier and an
 * index, along with the selected nodes. Stepping to the next or previous item calls the collection
 * directly and needs no page.
 */
#include "TNZelvoInspector/CollectionContextModel.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/UpdateCollectionOperation.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>

namespace TNZelvoInspector {

namespace {

using Operation = TNZelvoExtensions::UpdateCollectionOperation;

}

std::string CollectionContextModel::title() const { return property->title().value_or("Unknown"); }

bool CollectionContextModel::enabled() const
{
    // Two or more selected nodes disable the row. The context test also guards the dereference
    // below.
    if (nodes.size() >= 2 || !context)
        return false;
    return property->isEnabled(*context, currentScreenPrefixes);
}

std::shared_ptr<TNZelvoIL::DataCollection> CollectionContextModel::collection() const
{
    // Looked up by identifier on each call, so the result follows the context the model is bound
    // to at that moment.
    auto kind = property->collection();
    if (!context || !kind)
        return nullptr;
    return context->dataCollection(kind->identifier());
}

void CollectionContextModel::addNewItem()
{
    auto target = collection();
    if (!target || !page)
        return;
    // The child count as index means append: with three items the new one goes in at index 3.
    Operation operation { Operation::Insert { target->identifier, std::int64_t(target->children().size()), TNZelvoIL::DataItem::make() } };
    page->updateCollection(operation, "Add New Item", nodes);
}

namespace {

/// The operation at the current index; none while no entry is current (an index below 0 would reach the host
/// through a stale row or a shortcut that bypassed the disabled buttons).
template <class Case>
void sendAtCurrentIndex(const CollectionContextModel& model, const char* actionName)
{
    auto target = model.collection();
    if (!target || !model.page)
        return;
    const std::int64_t index = target->currentItemIndex();
    if (index < 0)
        return;
    // Case selects the operation, so any type used here must be constructible from an identifier
    // and an index, in that order.
    model.page->updateCollection(Operation { Case { target->identifier, index } }, actionName, model.nodes);
}

}

void CollectionContextModel::removeCurrentItem() { sendAtCurrentIndex<Operation::Remove>(*this, "Remove Item"); }
void CollectionContextModel::moveCurrentItemUp() { sendAtCurrentIndex<Operation::MoveUp>(*this, "Move Item"); }
void CollectionContextModel::moveCurrentItemDown() { sendAtCurrentIndex<Operation::MoveDown>(*this, "Move Item"); }

void CollectionContextModel::nextItem()
{
    if (auto target = collection())
        target->nextItem();
}

void CollectionContextModel::previousItem()
{
    if (auto target = collection())
        target->previousItem();
}

}
