/*
 * Builds contexts, sets of named values that may fall back on a parent, and reads them out in
 * bulk. The factories fill a new context's members directly, without locks or change events,
 * because no one else holds it yet; fromDict alone goes through the normal write path. Once a
 * context is shared, its values, overrides and responsive values are read and written under
 * accessQueue_. Bulk reads that include parents recurse without holding this context's lock. The
 * parent is held weakly, so it has to be locked before use and may be gone.
 */
#include "TNZelvoIL/Context.h"

#include "TNZelvoIL/TNTemplateFeedback.h"

#include <Platform/UUID.h>
#include <TNSlate/TNSlate.h>

namespace TNZelvoIL {

using Platform::AnyValue;

// Both attribute pointers start on the same record, so a change made through one shows in the
// other until one is replaced. The second initialiser moves the pointer away, so the class must
// declare attributes before currentAttributes: members initialise in declaration order.
Context::Context(Token, std::shared_ptr<Attributes> record)
    : id(Platform::UUID::random().uuidString())
    , attributes(record)
    , currentAttributes(std::move(record))
{
    // A generation of its own, so a context made where another was freed never shares its stamp.
    noteValuesChanged();
}

Context::~Context() = default;

// The feedback is made on first request and kept, so later calls return the same object. The
// result refers to the member itself.
const std::shared_ptr<TNTemplateFeedback>& Context::RenderState::ensureFeedback()
{
    if (!feedback)
        feedback = TNTemplateFeedback::create();
    return feedback;
}

// The attributes are given at construction, not sent afterwards: sending would make the subject's core, which
// most contexts never need.
std::shared_ptr<Context> Context::makeBlank(std::shared_ptr<Attributes> attributes)
{
    return std::make_shared<Context>(Token {}, std::move(attributes));
}

// An absent table counts as an empty one. The values are stored as given, without conversion.
std::shared_ptr<Context> Context::make(std::optional<Values> values, std::optional<Values> responsiveValues)
{
    auto context = makeBlank(std::make_shared<Attributes>());
    context->values_ = std::move(values).value_or(Values {});
    context->responsiveValues_ = std::move(responsiveValues).value_or(Values {});
    return context;
}

std::shared_ptr<Context> Context::makeWithValueTable(ContextValueTable values)
{
    auto context = makeBlank(std::make_shared<Attributes>());
    context->values_ = std::move(values);
    return context;
}

// Each entry is converted by writeAnyValue. One that cannot be converted is printed and left out,
// and the rest are still written. The new context has no parent, so nothing is redirected away
// from it.
std::shared_ptr<Context> Context::fromDict(const AnyValue::Dictionary& dict)
{
    auto context = makeBlank(std::make_shared<Attributes>());
    for (const auto& [key, value] : dict)
        context->writeAnyValue(key, value);
    return context;
}

// The copy gets a new id and an attribute record of its own, so later changes to either side's
// record stay there. Stored value hashes, the render's feedback and onPersistableChange are not
// carried over.
std::shared_ptr<Context> Context::copy(const Context& source)
{
    auto context = makeBlank(std::make_shared<Attributes>(source.attributes ? *source.attributes : Attributes()));
    source.accessQueue_.read([&] {
        context->values_ = source.values_;
        context->globalPropertyOverrides_ = source.globalPropertyOverrides_;
        context->globalContainerOverrides_ = source.globalContainerOverrides_;
        context->responsiveValues_ = source.responsiveValues_;
        // Shares the parent without subscribing to it.
        context->parentContext_ = source.parentContext_;
    });
    context->renderState.pageContextData = source.renderState.pageContextData;
    context->renderState.nodeContextData = source.renderState.nodeContextData;
    context->valueMapping = source.valueMapping;
    context->dataCollections_ = copiesOf(source.dataCollections());
    context->dataCollectionNames = source.dataCollectionNames;
    context->valuesAreDeferred = source.valuesAreDeferred.load();
    return context;
}

// Flattens the chain: the result holds the merged values of the source and its parents and has no
// parent link itself. Overrides and responsive values come from the source alone, data collections
// from the topmost context.
std::shared_ptr<Context> Context::mergingAllParents(const Context& source)
{
    auto context = makeBlank(std::make_shared<Attributes>(source.attributes ? *source.attributes : Attributes()));
    source.accessQueue_.read([&] {
        context->globalPropertyOverrides_ = source.globalPropertyOverrides_;
        context->globalContainerOverrides_ = source.globalContainerOverrides_;
        context->responsiveValues_ = source.responsiveValues_;
    });
    context->renderState.pageContextData = source.renderState.pageContextData;
    context->renderState.nodeContextData = source.renderState.nodeContextData;
    context->valueMapping = source.valueMapping;
    auto top = source.getTopMostParentContext();
    context->dataCollections_ = copiesOf(top->dataCollections());
    context->dataCollectionNames = top->dataCollectionNames;
    Values merged;
    // Called outside the read above, since merge takes the locks it needs level by level.
    source.merge(merged);
    context->values_ = std::move(merged); // not shared yet
    return context;
}

std::set<std::string> Context::globalPropertyOverrides() const
{
    return accessQueue_.read([&] { return globalPropertyOverrides_; });
}

void Context::setGlobalPropertyOverrides(std::set<std::string> overrides)
{
    accessQueue_.write([&] { globalPropertyOverrides_ = std::move(overrides); });
}

std::set<std::string> Context::globalContainerOverrides() const
{
    return accessQueue_.read([&] { return globalContainerOverrides_; });
}

void Context::setGlobalContainerOverrides(std::set<std::string> overrides)
{
    accessQueue_.write([&] { globalContainerOverrides_ = std::move(overrides); });
}

Context::Values Context::responsiveValues() const
{
    return accessQueue_.read([&] { return responsiveValues_; });
}

void Context::setResponsiveValues(Values values)
{
    accessQueue_.write([&] { responsiveValues_ = std::move(values); });
}

// Converted before the lock is taken. A value that cannot be converted leaves an earlier one under
// this name in place.
void Context::setResponsiveValue(const AnyValue& value, const std::string& name)
{
    auto converted = ContextValue::converted(value, ContextValue::Conversion::plain, name);
    if (!converted)
        return;
    accessQueue_.write([&] { responsiveValues_.insert_or_assign(name, std::move(*converted)); });
}

// Own keys come first, then the parents'. A key held at several levels is repeated: a child with a
// and b under a parent with b and c gives a, b, b, c.
std::vector<std::string> Context::allKeys(KeyScope scope) const
{
    std::vector<std::string> keys;
    std::shared_ptr<Context> parent;
    accessQueue_.read([&] {
        keys.reserve(values_.size());
        for (const auto& entry : values_)
            keys.push_back(entry.first);
        // Taken as a strong pointer so that the parent outlives this read and can be asked after
        // the lock is released.
        parent = parentContext_.lock();
    });
    if (scope == KeyScope::includingParents && parent) {
        auto parentKeys = parent->allKeys(KeyScope::includingParents);
        keys.insert(keys.end(), parentKeys.begin(), parentKeys.end());
    }
    return keys;
}

// Covers this context's own values only, each in its text form.
AnyValue::Dictionary Context::allKeyValues() const
{
    AnyValue::Dictionary result;
    accessQueue_.read([&] {
        for (const auto& [key, value] : values_)
            result.emplace(key, AnyValue(value.stringValue()));
    });
    return result;
}

std::vector<ContextValue> Context::allContextValues() const
{
    std::vector<ContextValue> result;
    accessQueue_.read([&] {
        result.reserve(values_.size());
        for (const auto& entry : values_)
            result.push_back(entry.second);
    });
    return result;
}

// Starts from the parent's result, drops the keys overridden here, then lays this context's own
// slate texts over it.
AnyValue::Dictionary Context::allSlateTextValues() const
{
    auto parent = parentContext();
    AnyValue::Dictionary result = parent ? parent->allSlateTextValues() : AnyValue::Dictionary {};
    accessQueue_.read([&] {
        for (const auto& key : globalPropertyOverrides_)
            result.erase(key);
        for (const auto& [key, value] : values_) {
            if (value.kind() == ContextValue::Kind::slateText)
                result.insert_or_assign(key, *value.rawValue<AnyValue>());
        }
    });
    return result;
}

// Looks at this context's own values only. A missing key or a value of another kind gives empty
// HTML and no anchors. The document is copied out under the lock so that rendering does not hold
// up writers.
Context::SlateHTML Context::slateHTMLValueFor(const std::string& key, const std::optional<TNZelvoExtensions::TNValueMappings>& valueMapping) const
{
    auto document = accessQueue_.read([&]() -> std::optional<TNSlate::SlateDocument> {
        auto found = values_.find(key);
        if (found == values_.end())
            return std::nullopt;
        if (const auto* nodes = found->second.payload<TNSlate::SlateDocument>())
            return *nodes;
        return std::nullopt;
    });
    if (!document)
        return {};
    // Rendered on this thread rather than queued: a caller running on the transpile queue's workers
    // would otherwise wait for a slot it occupies itself.
    TNSlate::TNSlateResult result = TNSlate::TNSlate::render(*document, valueMapping);
    return { result.html.value_or(std::string()), result.anchors.value_or(std::vector<std::string> {}) };
}

// Parents write first, so the nearest value wins. With a=1 and b=2 in the parent, and an override
// of a and b=3 here, the result is b=3 alone.
void Context::merge(Values& values) const
{
    if (auto parent = parentContext())
        parent->merge(values);
    accessQueue_.read([&] {
        for (const auto& key : globalPropertyOverrides_)
            values.erase(key);
        for (const auto& [key, value] : values_)
            values.insert_or_assign(key, value);
    });
}

void Context::setPageContextData(std::optional<PageContextData> data)
{
    renderState.pageContextData = std::move(data);
}

// Besides storing the data, publishes the node's properties as a dictionary under the key "node".
// That write follows the usual redirection, so it may land in a parent. Without data the method
// returns before touching that value.
void Context::setNodeContextData(std::optional<NodeContextData> data)
{
    renderState.nodeContextData = std::move(data);
    if (!renderState.nodeContextData)
        return;
    ContextValue::Dictionary node;
    // Entries that already are context values pass unchanged; others are converted, and those that
    // cannot be are left out.
    for (const auto& [key, value] : renderState.nodeContextData->node.jsDict()) {
        if (const auto* contextValue = value.as<ContextValue>())
            node.emplace(key, *contextValue);
        else if (auto converted = ContextValue::converted(value, ContextValue::Conversion::plain, key))
            node.emplace(key, std::move(*converted));
    }
    setValue<std::optional<ContextValue>>("node", ContextValue::dict(std::move(node)));
}

// updateValue calls this after releasing its lock, so the callback may read or write this context.
void Context::notePersistableChange() const
{
    if (onPersistableChange)
        onPersistableChange();
}

// Equal values are not enough, the ids must match too. A fresh copy has a new random id and so
// differs from its source.
bool operator==(const Context& a, const Context& b)
{
    if (&a == &b)
        return true;
    if (a.id != b.id)
        return false;
    return a.dangerouslyGetValues() == b.dangerouslyGetValues();
}

}
