/*
 * Keeps a context's list of data collections and tells observers what changed in it. Its edits go
 * through modifyDataCollections, which changes the list under the write lock and sends the
 * difference after releasing it. Reads hand out a copy of the list whose pointers still lead to
 * the shared collections.
 */
#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/DataCollection.h"

namespace TNZelvoIL {

namespace {

// Collections are the same when their identifiers are.
bool sameCollection(const std::shared_ptr<DataCollection>& a, const std::shared_ptr<DataCollection>& b)
{
    return a->identifier == b->identifier;
}

Context::DataCollectionDifference difference(const Context::DataCollections& from, const Context::DataCollections& to)
{
    return Context::DataCollectionDifference::between(from, to, sameCollection);
}

}

Context::DataCollections Context::copiesOf(const DataCollections& collections)
{
    DataCollections copies;
    copies.reserve(collections.size());
    for (const auto& collection : collections)
        copies.push_back(DataCollection::copy(*collection));
    return copies;
}

template <typename F>
void Context::modifyDataCollections(F&& change)
{
    DataCollections old, changed;
    accessQueue_.write([&] {
        // Both lists are copied under the lock, so the difference covers just this change; it is
        // sent outside, where subscribers may read the context.
        old = dataCollections_;
        change(dataCollections_);
        changed = dataCollections_;
    });
    dataCollectionsChanged.send(difference(old, changed));
    notePersistableChange();
}

Context::DataCollections Context::dataCollections() const
{
    return accessQueue_.read([&] { return dataCollections_; });
}

void Context::setDataCollections(DataCollections collections)
{
    modifyDataCollections([&](DataCollections& list) { list = std::move(collections); });
}

void Context::addDataCollection(std::shared_ptr<DataCollection> collection)
{
    // Adds to the top-level context's list, while setDataCollections replaces this context's own.
    topLevelContext()->modifyDataCollections([&](DataCollections& list) { list.push_back(std::move(collection)); });
}

// Finds or creates: an unknown identifier gets a new collection appended to the top-level list, so
// merely asking for it can notify observers.
std::shared_ptr<DataCollection> Context::dataCollection(const std::string& identifier)
{
    auto top = topLevelContext();
    auto collections = top->dataCollections();
    auto found = std::find_if(collections.begin(), collections.end(), [&](const auto& collection) { return collection->identifier == identifier; });
    if (found != collections.end())
        return *found;
    // Looked up again under the lock, so that two threads asking at once share one new collection.
    std::shared_ptr<DataCollection> collection;
    top->modifyDataCollections([&](DataCollections& list) {
        auto again = std::find_if(list.begin(), list.end(), [&](const auto& candidate) { return candidate->identifier == identifier; });
        if (again != list.end()) {
            collection = *again;
            return;
        }
        collection = DataCollection::make(identifier);
        list.push_back(collection);
    });
    return collection;
}

}
