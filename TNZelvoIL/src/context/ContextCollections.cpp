#include "TNZelvoIL/Context.h"

namespace TNZelvoIL {

namespace {

// Collections are the same when their identifiers are.
bool sameCollection(const std::shared_ptr<DataCollection>& a, const std::shared_ptr<DataCollection>& b)
{
    return a == b; // replaced by the identifier comparison once collections exist
}

Context::DataCollectionDifference difference(const Context::DataCollections& from, const Context::DataCollections& to)
{
    return Context::DataCollectionDifference::between(from, to, sameCollection);
}

}

Context::DataCollections Context::copiesOf(const DataCollections&)
{
    return {}; // collections are copied once they exist
}

template <typename F>
void Context::modifyDataCollections(F&& change)
{
    DataCollections old, changed;
    accessQueue_.write([&] {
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
    topLevelContext()->modifyDataCollections([&](DataCollections& list) { list.push_back(std::move(collection)); });
}

std::shared_ptr<DataCollection> Context::dataCollection(const std::string&)
{
    return nullptr; // found or made once collections exist
}

}
