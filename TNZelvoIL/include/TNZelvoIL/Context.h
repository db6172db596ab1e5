#pragma once

#include "TNZelvoIL/ContextAttributes.h"
#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/ContextValueTable.h"
#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/HeapOptional.h"
#include "TNZelvoIL/PageContextData.h"

#include <Platform/AnyValue.h>
#include <Platform/CollectionDifference.h>
#include <Platform/CurrentValueSubject.h>
#include <Platform/Forward.h>
#include <Platform/FunctionRef.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/ReaderWriterQueue.h>
#include <TNSlate/TNSlateResult.h>
#include <TNZelvoExtensions/TNLinkInfo.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>
#include <TNZelvoExtensions/TNValueMappings.h>

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Platform::detail {
struct PathLink;
}

namespace TNZelvoIL {

/// The types a context reads and writes by key (value<T>, setValue<T>, modifyValue<T>). The first six
/// look the key up as it is stored and convert what they find; the records and responsive values look
/// for a stored value of their own kind, so another kind does not hide an inherited one.
template <typename T>
concept ContextAccessible = std::same_as<T, std::optional<ContextValue>> || std::same_as<T, bool> || std::same_as<T, std::int64_t>
    || std::same_as<T, float> || std::same_as<T, std::string> || std::same_as<T, Platform::Date> || std::same_as<T, Platform::Color>
    || std::same_as<T, TNZelvoExtensions::TNLinkInfo> || std::same_as<T, TNZelvoExtensions::TNThemeColorValue>
    || std::same_as<T, TNZelvoExtensions::TNThemeSpacingValue> || std::same_as<T, TNZelvoExtensions::TNThemeShadowValue>
    || std::same_as<T, TNZelvoExtensions::TNThemeBorderWidthValue> || std::same_as<T, TNZelvoExtensions::TNThemeBorderRadiusValue>
    || std::same_as<T, ResponsiveContextValue> || std::same_as<T, std::optional<Platform::AnyValue>>;

/// The property and render context of one element instance: its typed property values under string
/// keys, values stored by name for responsive use, editor attributes, data collections, a weak link to a
/// parent context, the page and node data and prepared rich-text results of the render in progress, the
/// evaluator's loop position, and the subjects observers subscribe to.
///
/// Contexts are shared objects, made by the factories below. In a chain, reads fall back to the parent
/// and writes of keys that the context does not override go to the parent; the top-level context holds
/// the shared values, collections and attributes, and every child forwards its parent's value and
/// attribute changes to its own subscribers.
///
/// Thread safety: values, responsive values, the override sets and the parent link are guarded by a
/// reader-writer lock per context; keyed reads share it, writes hold it alone, and a read that falls back
/// takes the parent's lock while holding the child's (always child before parent). Events are sent after
/// the lock is released, on the writing thread, so a subscriber may read or write the context. The
/// `dangerously` operations take no lock; neither does `renderState`, which belongs to the one render
/// that uses the context at a time.
class Context : public std::enable_shared_from_this<Context> {
    struct Token {
        explicit Token() = default;
    };

public:
    using Values = std::map<std::string, ContextValue>;
    using Attributes = ::TNZelvoIL::ContextAttributes;
    using NodeDisplayMode = ::TNZelvoIL::NodeDisplayMode;
    using PageContextData = ::TNZelvoIL::PageContextData;
    using NodeContextData = ::TNZelvoIL::NodeContextData;
    using System = ::TNZelvoIL::System;
    using DataCollection = ::TNZelvoIL::DataCollection;
    using DataCollections = std::vector<std::shared_ptr<DataCollection>>;
    /// Collections compare by identifier.
    using DataCollectionDifference = Platform::CollectionDifference<std::shared_ptr<DataCollection>>;

    /// One value write: the key and the new value, or nothing when the key was removed.
    struct ValueChange {
        std::string key;
        std::optional<ContextValue> value;
        friend bool operator==(const ValueChange&, const ValueChange&) = default;
    };
    /// An override switched on or off for a property key.
    struct OverrideChange {
        std::string key;
        bool overridden = false;
        friend bool operator==(const OverrideChange&, const OverrideChange&) = default;
    };
    /// The HTML and anchor names of one rendered rich-text value.
    struct SlateHTML {
        std::string html;
        std::vector<std::string> anchors;
        friend bool operator==(const SlateHTML&, const SlateHTML&) = default;
    };

    /// A class-wide hook that receives durations in nanoseconds of the monotonic clock. Without a callback
    /// set no clock is read.
    class TimingHook {
    public:
        void set(std::function<void(std::uint64_t)> callback);
        bool isSet() const { return isSet_.load(std::memory_order_acquire); }
        void record(std::uint64_t nanoseconds) const;

    private:
        std::atomic<bool> isSet_ { false };
        mutable std::mutex mutex_;
        std::function<void(std::uint64_t)> callback_;
    };

    /// Times every guarded read (including the wait for the lock).
    static TimingHook recordAccessQueue;

    // Factories. Every context gets a new random id, its own lock and subjects, and no feedback until its
    // first render (renderState.ensureFeedback()).

    /// A context holding the given values (none: empty) and a default attributes record.
    static std::shared_ptr<Context> make(std::optional<Values> values = {}, std::optional<Values> responsiveValues = {});
    /// The same from values already in the context's own form (built in key order, they need no map).
    static std::shared_ptr<Context> makeWithValueTable(ContextValueTable values);
    /// A context whose values are converted from plain values, each written as setValue of any value does
    /// (an entry that cannot be converted is reported and left out).
    static std::shared_ptr<Context> fromDict(const Platform::AnyValue::Dictionary& dict);
    /// An independent copy: values, overrides, responsive values, page and node data, value mapping,
    /// collection names and deferral are taken over; attributes and collections are copied; the parent is
    /// shared without subscribing to it. Render state, feedback and the callback start fresh.
    static std::shared_ptr<Context> copy(const Context& source);
    /// A context without parent whose values are the effective values of `source` and its ancestors, with
    /// copies of the top-level context's collections.
    static std::shared_ptr<Context> mergingAllParents(const Context& source);

    Context(Token, std::shared_ptr<Attributes> attributes);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Plain fields, readable and writable by any holder.

    std::string id;
    /// When set, guarded reads run without the lock (and are not timed).
    std::atomic<bool> bypassAccessQueue { false };
    /// True after a deferred decoding until a fully decoded twin hands over its values.
    std::atomic<bool> valuesAreDeferred { false };
    /// The editor attributes; none while the context is linked to a parent.
    std::shared_ptr<Attributes> attributes;
    /// On the heap, as the render data below: few contexts hold one.
    HeapOptional<TNZelvoExtensions::TNValueMappings> valueMapping;
    /// Data-collection identifier to the name under which scripts see the collection.
    std::optional<std::map<std::string, std::string>> dataCollectionNames;

    /// What one render reads and leaves in the context besides its values. One render uses a context at
    /// a time: nothing here is locked, and its caller orders renders, script runs and the writes that
    /// prepare them.
    struct RenderState {
        /// The context's own feedback record (the script bridge appends anchors and assets to it); none
        /// until ensureFeedback() makes it: most contexts, a converted page's say, are never rendered.
        std::shared_ptr<TNTemplateFeedback> feedback;
        /// The feedback record, made empty when there is none.
        const std::shared_ptr<TNTemplateFeedback>& ensureFeedback();
        /// On the heap: together they were a third of every context's size, and only rendered ones hold them.
        HeapOptional<PageContextData> pageContextData;
        HeapOptional<NodeContextData> nodeContextData;
        /// Rich-text and Markdown results prepared by the caller before a render, by component
        /// identifier followed by the loop suffix.
        std::optional<std::map<std::string, TNSlate::TNSlateResult>> slateResults;
        std::optional<std::map<std::string, std::string>> markdownResults;
        /// The evaluator's loop position, outermost first.
        std::vector<std::int64_t> loopIndexPath;
    };
    RenderState renderState;

    /// Called by notePersistableChange(), on the changing thread.
    std::function<void()> onPersistableChange;

    // Subjects. Delivery is synchronous on the sending thread, never under the context's lock.

    /// Fires when a container override is set or cleared.
    Platform::PassthroughSubject<void> globalContainerOverrideChanged;
    /// (property key, overridden) on every property override operation.
    Platform::PassthroughSubject<OverrideChange> globalPropertyOverrideChanged;
    /// The difference of every assignment of the collection list.
    Platform::PassthroughSubject<DataCollectionDifference> dataCollectionsChanged;
    /// The attributes in force (the top-level context's in a chain), replayed to new subscribers.
    Platform::CurrentValueSubject<std::shared_ptr<Attributes>> currentAttributes { nullptr };

    // Guarded fields.

    std::set<std::string> globalPropertyOverrides() const;
    void setGlobalPropertyOverrides(std::set<std::string>);
    std::set<std::string> globalContainerOverrides() const;
    void setGlobalContainerOverrides(std::set<std::string>);
    Values responsiveValues() const;
    void setResponsiveValues(Values);
    /// Converts the value (plain conversion) and stores it under the name; a value that cannot be
    /// converted is dropped after the conversion's line. Publishes nothing.
    void setResponsiveValue(const Platform::AnyValue& value, const std::string& name);

    // The parent chain.

    /// The parent, or nothing when there is none or it has gone away.
    std::shared_ptr<Context> parentContext() const;
    /// Links (subscribing to the parent's attributes and value changes) or, with nothing, unlinks
    /// (cancelling both). A parent that would make the chain a cycle is refused with one line on standard
    /// output.
    void setParentContext(const std::shared_ptr<Context>& parent);
    /// The ids of all ancestors, outermost first.
    std::vector<std::string> allParentContextIds() const;
    /// The outermost context of the chain; the context itself without a parent.
    std::shared_ptr<Context> getTopMostParentContext() const;
    std::shared_ptr<Context> topLevelContext() const { return getTopMostParentContext(); }
    /// Drops the context's own values, attributes and collections and makes `context` its parent.
    void linkToContext(const std::shared_ptr<Context>& context);
    /// Makes the effective values, a copy of the attributes in force and copies of the top-level
    /// context's collections the context's own, clears the overrides and drops the parent.
    void unlinkFromParentContext();

    // Overrides. Without a parent, the override operations do nothing and the queries answer false;
    // clearOverriddenProperty works either way.

    bool canOverrideProperty() const;
    bool hasOverriddenProperty(const std::string& key) const;
    void toggleOverriddenProperty(const std::string& key);
    void overrideProperty(const std::string& key);
    void clearOverriddenProperty(const std::string& key);
    bool hasGlobalContainerOverride(const std::string& name) const;
    void overrideGlobalContainer(const std::string& name);
    void clearGlobalContainerOverride(const std::string& name);

    /// Value changes of this context and its ancestors for one key.
    Platform::AnyPublisher<ValueChange> valueChangedPublisher(const std::string& propertyName) const;
    /// Every value change of this context and its ancestors.
    Platform::AnyPublisher<ValueChange> changedValuePublisher() const;
    /// Override switches for one key.
    Platform::AnyPublisher<bool> globalPropertyOverrideChangedPublisher(const std::string& propertyName) const;

    // Data collections; in a chain they live on the top-level context.

    DataCollections dataCollections() const;
    /// Publishes the difference from the old list, then notes a persistable change.
    void setDataCollections(DataCollections collections);
    void addDataCollection(std::shared_ptr<DataCollection> collection);
    /// The top-level context's collection with the identifier, made and added when there is none.
    std::shared_ptr<DataCollection> dataCollection(const std::string& identifier);

    // Keyed access.

    /// Reads the key. The optional ContextValue, scalars, dates and plain values take the first value up
    /// the chain and convert it; colours, links, theme records and responsive values take the first value
    /// of their kind up the chain. Nothing found gives the type's default (false, 0, "", now, black, no
    /// link opening a new window, brand 500, the records' defaults, an empty responsive value, nothing).
    template <ContextAccessible T>
    T value(const std::string& key) const;
    /// Writes through updateValue. A plain value (T = std::optional<Platform::AnyValue>) that holds a
    /// ContextValue is written as it is, a TNElementValue as its wrapped value (or ""), anything else
    /// converted; a value that cannot be converted is reported and nothing is written.
    template <ContextAccessible T>
    void setValue(const std::string& key, T value);
    /// Reads with the full rule, lets `change` modify the value, and writes it back, also when `change`
    /// throws (the exception then passes on).
    template <ContextAccessible T, typename F>
    void modifyValue(const std::string& key, F&& change)
    {
        T current = value<T>(key);
        struct WriteBack {
            Context& context;
            const std::string& key;
            T& value;
            ~WriteBack() { context.setValue<T>(key, std::move(value)); }
        } writeBack { *this, key, current };
        change(current);
    }
    /// The write path of every keyed write. On a linked context a key that it does not override is written
    /// in the parent (and so on up). Otherwise the value is stored (nothing removes the key) when it
    /// differs from the stored one; then (key, value) is sent, also when nothing changed, and a change is
    /// noted as persistable.
    void updateValue(std::optional<ContextValue> value, const std::string& key);

    // Bulk and fast paths.

    /// Stores here, without the lock and without redirection; sends the pair, noting a change first.
    void dangerouslyUpdateValue(std::optional<ContextValue> value, const std::string& key);
    /// Replaces all values without the lock; sends nothing; notes a persistable change.
    void dangerouslyReplaceAllValues(Values values);
    /// The own values, read without the lock.
    Values dangerouslyGetValues() const;
    /// Converts and stores each entry here without comparing or sending; entries that cannot be converted
    /// are skipped. Notes one persistable change at the end.
    void quicklyUpdateValues(const Platform::AnyValue::Dictionary& values);
    /// On a context without parent, stores each default whose key it does not hold, sending (key, value)
    /// and noting a change per key. A context with a parent takes no defaults.
    Context& setDefaults(const Values& values);
    Context& setDefaults(const Context& context);
    /// A new context without parent holding these values and responsive values with `values` written
    /// over them as setValue of any value does.
    std::shared_ptr<Context> mergedWith(const Platform::AnyValue::Dictionary& values) const;
    /// Writes each entry as setValue of any value does.
    void mergeValues(const Platform::AnyValue::Dictionary& values);
    /// True when the key is overridden here or held here; the parent is not asked.
    bool hasValueFor(const std::string& key) const;
    /// The own values that are strings.
    Values stringValues() const;

    // Bulk readers of the own values.

    enum class KeyScope { own, includingParents };
    /// The own keys, followed with includingParents by every ancestor's (a key held at several levels is
    /// listed once per level).
    std::vector<std::string> allKeys(KeyScope scope) const;
    /// Key to the text form of each own value.
    Platform::AnyValue::Dictionary allKeyValues() const;
    std::vector<ContextValue> allContextValues() const;
    /// Key to the node list of every rich-text value of the chain, the nearest level winning; a key that
    /// a level overrides drops what the levels above gave.
    Platform::AnyValue::Dictionary allSlateTextValues() const;
    /// Renders the own rich-text value under the key on the calling thread; "" and no anchors for a
    /// missing key, another kind or a failed render.
    SlateHTML slateHTMLValueFor(const std::string& key, const std::optional<TNZelvoExtensions::TNValueMappings>& valueMapping) const;
    /// Writes the effective values of the chain into `values`: the outermost level first, each level
    /// dropping its overridden keys and writing its own values over them.
    void merge(Values& values) const;

    // Render data.

    void setPageContextData(std::optional<PageContextData> data);
    /// Also stores the node description under "node" (through setValue, so on a linked context it goes
    /// where writes of "node" go).
    void setNodeContextData(std::optional<NodeContextData> data);

    // Attributes; in a chain the top-level context's record wins, and writes go there and republish it.

    /// The node id of the node data; "" (and one line on standard output) without node data.
    std::string elementId() const;
    /// The project's "mode" text from the page data, else "edit".
    std::string tnMode() const;
    /// The element wrapper map set by scripts.
    std::optional<Values> tnElementWrapper() const;
    /// The breakpoint names of the page data's theme; nothing without page data.
    std::optional<std::vector<std::string>> getBreakpointNames() const;
    std::optional<std::string> userTitle() const;
    /// An empty title is stored as none.
    void setUserTitle(std::optional<std::string> title);
    bool hasUserTitle() const;
    bool locked() const;
    void setLocked(bool locked);
    NodeDisplayMode displayMode() const;
    void setDisplayMode(NodeDisplayMode mode);
    bool hidden() const;
    /// Keeps the excluded-from-publish flag.
    void setHidden(bool hidden);

    // Paths and loops.

    /// Resolves "name.sub.path": locally when the name is held or overridden here (through the stored
    /// value's valueForPath; a responsive result resolved for the prefixes when given, as a ContextValue
    /// object), else through the parent with the whole path. Nothing for a path without a name.
    std::optional<Platform::AnyValue> valueForPath(std::string_view path, const std::optional<std::vector<std::string>>& prefixes = {}) const;
    /// Calls `visit(value, storedHash)` for the value stored under `key` at each level of the chain that
    /// holds one, nearest first, under that level's read lock and without copying; `storedHash` is that
    /// level's stored value hash for the key, or null. `visit` must not call back into the chain.
    void visitValueChain(const std::string& key, Platform::FunctionRef<void(const ContextValue& value, const std::uint64_t* storedHash)> visit) const;

    // Value hashes: a table from own value name to a hash of that value's content, made by the compute
    // cache. Every write of an own value drops the stored hash of its name; a bulk replacement drops the
    // table, so a stored hash always describes the value stored beside it.

    /// Replaces the table with `hash` of every own value, computed under the write lock.
    void storeValueHashes(Platform::FunctionRef<std::uint64_t(const ContextValue& value)> hash);
    /// A copy of the table.
    std::map<std::string, std::uint64_t> valueHashes() const;
    /// A stamp of the chain's values: it changes with every write of an own value at any level and every
    /// relinking, so equal stamps before and after a computation mean that nothing it read changed meanwhile.
    std::uint64_t chainValuesGeneration() const;

    /// valueForPath without prefixes, for the evaluator's hot path: calls `visit(value)` once with the
    /// stored value the path names (a dictionary stands for itself; any other value answers every
    /// sub-path) or with null, under the read lock of the context that holds it, without copying.
    /// `visit` must not call back into this context chain.
    void visitValueForPath(std::string_view path, Platform::FunctionRef<void(const ContextValue*)> visit) const;
    void pushLoopIndex(std::int64_t index);
    /// Does nothing on an empty stack.
    void popLoopIndex();
    /// "" outside loops, else "__index__" and the indices joined by "__", outermost first.
    std::string currentLoopIndexSuffix() const;
    bool isInsideLoop() const { return !renderState.loopIndexPath.empty(); }
    /// Prints the id, the parent, the values and the overrides as a table, then the parent's with the
    /// title followed by " - Parent".
    void prettyPrint(const std::string& title) const;

    /// Calls onPersistableChange when set.
    void notePersistableChange() const;

    // JSON: {"values", "attributes", "globalPropertyOverrides", "globalContainerOverrides",
    // "dataCollections"}. Identity, parent link, responsive values and render state are not persisted.

    /// A class-wide hook that receives the number of values coded and the duration in nanoseconds of
    /// the monotonic clock. Without a callback set no clock is read.
    class CodingHook {
    public:
        void set(std::function<void(std::int64_t, std::uint64_t)> callback);
        bool isSet() const { return isSet_.load(std::memory_order_acquire); }
        void record(std::int64_t count, std::uint64_t nanoseconds) const;

    private:
        std::atomic<bool> isSet_ { false };
        mutable std::mutex mutex_;
        std::function<void(std::int64_t, std::uint64_t)> callback_;
    };

    /// Times the writing of each context's values.
    static CodingHook recordEncode;
    /// Times the reading of each context's values (count 0 for a deferred decoding).
    static CodingHook recordDecode;

    /// The decoder user-info key: when it maps to true, contexts, also those of data items, decode
    /// without reading "values" and stay deferred until adoptMaterializedValues.
    static constexpr std::string_view deferContextValues = "com.dizadivevazezor.TNDeferContextValues";

    /// Reads a context with a new id. "values" is required unless deferred; the other members are
    /// optional (missing or null: none, empty sets, no collections). Throws Platform::DecodingError naming
    /// the path of the first wrong member; nothing of a failed context survives.
    static std::shared_ptr<Context> decode(const Platform::Decoder& decoder);
    /// Writes "values", "attributes" (only when present), both override sets (sorted arrays, also when
    /// empty) and "dataCollections" (also when empty). Throws Platform::EncodingError invalidValue "Cannot
    /// encode deferred context values", writing nothing, while the values are deferred.
    void encode(Platform::Encoder& encoder) const;
    /// Appends the JSON text of what encode writes, compact or pretty-printed (OutputFormatting's only
    /// options it takes), as Platform::appendJSON would lay the encoded tree out at `indent`; plain values
    /// are written straight, others through their coding. `path` names the context in errors. Throws as
    /// encode does, and Platform::EncodingError for text that is no UTF-8.
    void appendJSON(std::string& text, bool pretty, unsigned indent, const Platform::detail::PathLink* path = nullptr) const;
    /// Takes the values of `other` (the same document decoded without deferral) and ends the deferral,
    /// then does the same for every item of every collection that has a counterpart in `other` (matched
    /// by identifiers). Publishes nothing and notes no change: the values are the persisted ones.
    void adoptMaterializedValues(const Context& other);
    /// Prints the persisted state (values, attributes, overrides, collections, collection names).
    void debug() const;

    /// Same id and equal values.
    friend bool operator==(const Context& a, const Context& b);

private:
    friend struct ContextCoding;
    friend struct ContextScriptBridge;

    template <typename F>
    auto runOnAccessQueue(F&& block) const;

    template <typename R, typename F>
    std::optional<R> lookUpKey(const std::string& key, F& convert) const;
    template <typename T>
    std::optional<T> lookUpTyped(const std::string& key) const;
    void writeAnyValue(const std::string& key, const std::optional<Platform::AnyValue>& value);
    void subscribeToParent(const std::shared_ptr<Context>& parent);
    // Every write of own values goes through these, under the write lock (the dangerous paths without).
    void dropValueHash(const std::string& key)
    {
        valueHashes_.erase(key);
        noteValuesChanged();
    }
    void dropValueHashes()
    {
        valueHashes_.clear();
        noteValuesChanged();
    }
    /// Gives the context a generation no context of the process had before.
    void noteValuesChanged();
    bool chainContains(const Context* context) const;
    std::optional<ContextValue> ownValue(const std::string& key) const;
    /// Changes the collection list under the lock, then publishes the difference and notes the change.
    template <typename F>
    void modifyDataCollections(F&& change);
    static DataCollections copiesOf(const DataCollections& collections);
    /// A context without values whose attributes, and current attributes, are the record given.
    static std::shared_ptr<Context> makeBlank(std::shared_ptr<Attributes> attributes);

    mutable Platform::ReaderWriterQueue accessQueue_ { "TNTemplate.Context.accessQueue" };

    // Guarded by accessQueue_.
    ContextValueTable values_;
    std::map<std::string, std::uint64_t> valueHashes_;
    std::atomic<std::uint64_t> valuesGeneration_ { 0 };
    Values responsiveValues_;
    std::set<std::string> globalPropertyOverrides_;
    std::set<std::string> globalContainerOverrides_;
    std::weak_ptr<Context> parentContext_;

    DataCollections dataCollections_;
    std::optional<Values> rootElement_;
    Platform::PassthroughSubject<ValueChange> changedValueSubject_;
    Platform::AnyCancellable parentCurrentAttributesSub_;
    Platform::AnyCancellable parentChangedValueSub_;
};

}
