/*
 * Answers questions about an element by reading its stored records and reshaping them for the
 * caller. The template, container and dropzone answers walk the same templateList() and differ in
 * the scopes and file types they let through. Asset, library and collection answers copy an info
 * structure into lists typed by protocol. The default context joins two sources, default values
 * first and collection items second, and tolerates the failure of either.
 */
#include "TNElement/Element.h"

#include <TNZelvoExtensions/URLHelpers.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>
#include <TNZelvoIL/TNTemplate.h>

#include <Platform/Diagnostics.h>

namespace TNElement {

namespace {

using TemplateList = std::vector<std::shared_ptr<const TNElementTemplateProtocol>>;

// Keeps the list's order and shares the records instead of copying them, so a kept template lives
// at least as long as the returned list. Records are dereferenced unchecked and must not be null.
template <typename Keep>
TemplateList templatesWhere(const std::vector<std::shared_ptr<Template>>& records, Keep&& keep)
{
    TemplateList kept;
    for (const auto& record : records) {
        if (keep(*record))
            kept.push_back(record);
    }
    return kept;
}

// Both dropzoneIds() and eachTemplates() depend on this test, so a file type added here changes
// both answers together.
bool isRenderable(const Template& record)
{
    using Type = Template::FileType;
    auto type = record.type();
    return type == Type::html || type == Type::php || type == Type::scss || type == Type::css;
}

}

std::optional<MCPCuratedCatalog> TNElementProtocol::mcpCuratedCatalog() const
{
    return std::nullopt;
}

std::string Element::pageAssetsPath() const
{
    return url_ ? TNZelvoExtensions::assets(*url_).path() : std::string();
}

// Defaults and collections are read under separate handlers, so a failure in one does not lose the
// other. The result is never null.
std::shared_ptr<TNZelvoIL::Context> Element::defaultContext() const
{
    std::shared_ptr<TNZelvoIL::Context> context;
    try {
        // The context is changed further down, so a copy is taken and the element's own defaults
        // stay as they were.
        if (auto values = defaultValues())
            context = TNZelvoIL::Context::copy(*values);
    } catch (const std::exception&) {
        // An element without readable defaults starts empty.
    }
    // Reached both when there are no defaults and when reading them threw; the code below needs a
    // context to write to.
    if (!context)
        context = TNZelvoIL::Context::make();

    CollectionInfo info;
    try {
        info = collectionInfo();
    } catch (const std::exception&) {
        // The defaults gathered so far are still returned, with no data collections set on them.
        return context;
    }
    TNZelvoIL::Context::DataCollections collections;
    for (const auto& collection : info.collections) {
        // Each collection becomes one data collection under the same identifier, in list order;
        // equal identifiers are not merged here.
        auto data = TNZelvoIL::DataCollection::make(collection->identifier());
        data->setChildren(collection->items());
        collections.push_back(std::move(data));
    }
    context->setDataCollections(std::move(collections));
    return context;
}

std::vector<TNZelvoIL::ContainerMeta> Element::containers() const
{
    std::vector<TNZelvoIL::ContainerMeta> all;
    for (const auto& record : templateList()) {
        auto containers = record->containers();
        // The containers variable is a local value, so its entries can be moved out without
        // emptying anything the record holds.
        all.insert(all.end(), std::make_move_iterator(containers.begin()), std::make_move_iterator(containers.end()));
    }
    return all;
}

// Identifiers come back sorted and without repeats: two templates that both name "main" give one
// entry. The same context is handed to each template in turn, so a change made by one would be
// seen by the next.
std::set<std::string> Element::dropzoneIds(TNZelvoIL::Context& context) const
{
    std::set<std::string> identifiers;
    for (const auto& record : templateList()) {
        if (record->scope() != Template::FileScope::each || !isRenderable(*record))
            continue;
        for (auto& identifier : record->compiledTemplate()->dropzoneIds(context))
            identifiers.insert(std::move(identifier));
    }
    return identifiers;
}

// The test lets everything through; the call serves to turn the stored records into protocol
// pointers.
TemplateList Element::templates() const
{
    return templatesWhere(templateList(), [](const Template&) { return true; });
}

// Keyed by filename, and a later record replaces an earlier one of the same name. Element::make()
// refuses duplicate names, so elements built there lose nothing here.
std::map<std::string, std::shared_ptr<const TNElementTemplateProtocol>> Element::includes() const
{
    std::map<std::string, std::shared_ptr<const TNElementTemplateProtocol>> includes;
    for (const auto& record : templateList()) {
        if (record->scope() == Template::FileScope::include)
            includes.insert_or_assign(record->filename(), record);
    }
    return includes;
}

// Selects by scope alone, with no check of the file type, unlike eachTemplates(). A scope not
// listed in the switch is left out, so a new page-level scope has to be added here to be
// published.
TemplateList Element::pageTemplates() const
{
    using Scope = Template::FileScope;
    return templatesWhere(templateList(), [](const Template& record) {
        switch (record.scope()) {
        case Scope::headStart:
        case Scope::headEnd:
        case Scope::bodyStart:
        case Scope::bodyEnd:
        case Scope::site:
        case Scope::page:
        case Scope::pagePrefix:
            return true;
        default:
            return false;
        }
    });
}

TemplateList Element::eachTemplates() const
{
    return templatesWhere(templateList(), [](const Template& record) { return record.scope() == Template::FileScope::each && isRenderable(record); });
}

TemplateList Element::backendTemplates() const
{
    return templatesWhere(templateList(), [](const Template& record) { return record.scope() == Template::FileScope::backend; });
}

std::vector<std::shared_ptr<const TNElementAssetProtocol>> Element::assets() const
{
    // Held in a local so that begin and end below come from the same list; two separate calls
    // could give iterators into different objects.
    auto info = assetInfo();
    return { info.assets.begin(), info.assets.end() };
}

std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>> Element::standardLibraries() const
{
    auto info = libraryInfo();
    return { info.standard.begin(), info.standard.end() };
}

std::vector<std::shared_ptr<const TNElementCustomLibraryProtocol>> Element::customLibraries() const
{
    auto info = libraryInfo();
    return { info.custom.begin(), info.custom.end() };
}

std::vector<std::shared_ptr<const TNElementCollectionProtocol>> Element::collections() const
{
    auto info = collectionInfo();
    return { info.collections.begin(), info.collections.end() };
}

// Searches in list order and returns the first match, or null when no identifier is equal. An
// error from collectionInfo() reaches the caller, whereas defaultContext() absorbs it.
std::shared_ptr<const TNElementCollectionProtocol> Element::collection(const std::string& identifier) const
{
    for (const auto& collection : collectionInfo().collections) {
        if (collection->identifier() == identifier)
            return collection;
    }
    return nullptr;
}

void Element::printInfo() const
{
    Platform::printLine(url_ ? url_->absoluteString() : std::string("(no location)"));
    Platform::printLine("title " + info_->title);
    Platform::printLine("subTitle " + info_->subTitle.value_or(std::string()));
}

}
