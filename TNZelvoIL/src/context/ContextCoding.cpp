/*
 * Reads and writes whole contexts as JSON and reports how long their values took. Decoding may
 * skip the values and mark the context deferred; encode and appendJSON refuse it until
 * adoptMaterializedValues copies the values in from another context. The two writers produce the
 * same members by different routes: encode fills an Encoder's tree, while appendJSON lays text
 * straight into a string through JSONText, so a change to one needs the same change in the other.
 * Both take the lock-guarded members in one read, write the values during it, and write the rest
 * afterwards from copies.
 */
#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/DataCollection.h"
#include "TNZelvoIL/ResponsiveContextValue.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <Platform/SortedJSON.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>

namespace TNZelvoIL {

void ContextValueTable::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.reserve(entries_.size());
    for (const auto& [key, value] : entries_) // the keys are distinct: each is appended
        container.encode(key, value);
}

namespace {

std::uint64_t uptimeNanoseconds()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

bool decodingIsDeferred(const Platform::Decoder& decoder)
{
    const auto& userInfo = decoder.userInfo();
    auto entry = userInfo.find(Context::deferContextValues);
    // A missing, non-boolean or false entry means decoding in full; the type is checked first
    // because get<bool> throws on another type.
    return entry != userInfo.end() && entry->second.is_boolean() && entry->second.get<bool>();
}

// A missing key gives an empty set, and repeated names collapse into one.
std::set<std::string> decodeSet(const Platform::KeyedDecodingContainer& container, std::string_view key)
{
    auto names = container.decodeIfPresent<std::vector<std::string>>(key);
    return names ? std::set<std::string>(names->begin(), names->end()) : std::set<std::string> {};
}

}

// One pair of hooks serves all contexts; recordEncode is fed by both encode and appendJSON.
Context::CodingHook Context::recordEncode;
Context::CodingHook Context::recordDecode;

void Context::CodingHook::set(std::function<void(std::int64_t, std::uint64_t)> callback)
{
    std::lock_guard lock(mutex_);
    // The flag lets coding skip reading the clock when nobody listens. It may differ from
    // callback_ for a moment, so record() goes by the callback alone.
    isSet_.store(static_cast<bool>(callback), std::memory_order_release);
    callback_ = std::move(callback);
}

void Context::CodingHook::record(std::int64_t count, std::uint64_t nanoseconds) const
{
    std::function<void(std::int64_t, std::uint64_t)> callback;
    {
        std::lock_guard lock(mutex_);
        // Copied out and called after the lock is released, so that a callback may call set() on
        // this hook without deadlocking. A call already under way can therefore outlast its
        // replacement by set().
        callback = callback_;
    }
    if (callback)
        callback(count, nanoseconds);
}

// Decodes all members before making the context, so a decoding failure leaves no half-filled one
// behind.
std::shared_ptr<Context> Context::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    bool timed = recordDecode.isSet();
    std::uint64_t start = timed ? uptimeNanoseconds() : 0;
    const bool deferred = decodingIsDeferred(decoder);
    Values values;
    if (deferred) {
        // The values member is not even looked up here, and a count of 0 is reported to the hook.
        if (timed)
            recordDecode.record(0, uptimeNanoseconds() - start);
    } else {
        // Without deferral the values are required, while each member below may be missing and
        // then comes out null or empty.
        values = c.decode<Values>("values");
        if (timed)
            recordDecode.record(static_cast<std::int64_t>(values.size()), uptimeNanoseconds() - start);
    }
    std::shared_ptr<Attributes> attributes;
    if (auto decoded = c.decodeIfPresent<Attributes>("attributes"))
        attributes = std::make_shared<Attributes>(std::move(*decoded));
    auto propertyOverrides = decodeSet(c, "globalPropertyOverrides");
    auto containerOverrides = decodeSet(c, "globalContainerOverrides");
    auto collections = c.decodeIfPresent<DataCollections>("dataCollections").value_or(DataCollections {});

    auto context = makeBlank(std::move(attributes));
    context->valuesAreDeferred = deferred;
    context->values_ = std::move(values);
    context->globalPropertyOverrides_ = std::move(propertyOverrides);
    context->globalContainerOverrides_ = std::move(containerOverrides);
    context->dataCollections_ = std::move(collections);
    return context;
}

void Context::encode(Platform::Encoder& encoder) const
{
    // One consistent snapshot of the guarded members. The values are written under the read lock straight
    // into the output (copying them first cost more than writing them); the rest is copied and written
    // outside it, since data items' contexts take their own locks and no two contexts' locks are held together.
    std::set<std::string> propertyOverrides, containerOverrides;
    DataCollections collections;
    bool deferred = false;
    std::int64_t valueCount = 0;
    std::uint64_t valueNanoseconds = 0;
    bool timed = recordEncode.isSet();
    // Checked before anything is written: a context is deferred only from its making until it adopts
    // values, so the check under the lock below fails only if that rule is broken.
    if (valuesAreDeferred)
        throw encoder.invalidValue("Cannot encode deferred context values");
    auto c = encoder.container();
    c.reserve(5);
    accessQueue_.read([&] {
        deferred = valuesAreDeferred;
        if (deferred)
            return;
        std::uint64_t start = timed ? uptimeNanoseconds() : 0;
        c.encode("values", values_);
        if (timed)
            valueNanoseconds = uptimeNanoseconds() - start;
        valueCount = static_cast<std::int64_t>(values_.size());
        propertyOverrides = globalPropertyOverrides_;
        containerOverrides = globalContainerOverrides_;
        collections = dataCollections_;
    });
    if (deferred)
        throw encoder.invalidValue("Cannot encode deferred context values");
    // Called after the read lock is released, so that the callback may use this context.
    if (timed)
        recordEncode.record(valueCount, valueNanoseconds);
    if (attributes)
        c.encode("attributes", *attributes);
    // A std::set iterates in sorted order, so the same overrides give the same text whatever order
    // they were added in.
    c.encode("globalPropertyOverrides", std::vector<std::string>(propertyOverrides.begin(), propertyOverrides.end()));
    c.encode("globalContainerOverrides", std::vector<std::string>(containerOverrides.begin(), containerOverrides.end()));
    c.encode("dataCollections", collections);
}

namespace {

// Lays text out as Platform::appendJSON lays out an encoded tree (nlohmann's compact or pretty form).
struct JSONText {
    std::string& text;
    bool pretty;

    // Starts a member of an object whose members stand `indent` spaces in.
    void key(std::string_view name, bool& first, unsigned indent)
    {
        // The caller keeps one flag per object; the first key clears it, and later ones put the
        // comma before themselves.
        if (!first)
            text += ',';
        first = false;
        if (pretty) {
            text += '\n';
            text.append(indent, ' ');
        }
        Platform::appendJSONString(text, name);
        if (pretty)
            text.append(": ", 2);
        else
            text += ':';
    }

    // Ends an object or array opened on a line indented by `indent`.
    void close(char bracket, bool empty, unsigned indent)
    {
        // An empty object or array stays as {} or [] even when pretty; otherwise the bracket gets
        // its own line, at the indent of the line that opened it.
        if (pretty && !empty) {
            text += '\n';
            text.append(indent, ' ');
        }
        text += bracket;
    }

    // The longer way round, for kinds without a direct writer: builds a tree through the type's
    // own coding and prints it at the given indent. The path goes along so that an encoding error
    // can name where it arose.
    template <typename T>
    void encoded(const T& value, unsigned indent, const Platform::detail::PathLink* path)
    {
        Platform::JSON tree;
        Platform::Encoder encoder(tree, path);
        Platform::Coding<T>::encode(encoder, value);
        Platform::appendJSON(text, tree, pretty ? Platform::OutputFormatting::prettyPrinted : Platform::OutputFormatting::compact, indent);
    }

    void strings(const std::set<std::string>& names, unsigned indent)
    {
        // With indent 2 in pretty form, the names stand 4 spaces in and the closing bracket 2.
        text += '[';
        bool first = true;
        for (const std::string& name : names) {
            if (!first)
                text += ',';
            first = false;
            if (pretty) {
                text += '\n';
                text.append(indent + 2, ' ');
            }
            Platform::appendJSONString(text, name);
        }
        close(']', names.empty(), indent);
    }

    // The attributes as ContextAttributes::encode writes them (keep the two alike), without a tree between.
    void attributes(const ContextAttributes& attributes, unsigned indent)
    {
        // A visible, unlocked record without a title comes out compact as
        // {"locked":false,"displayMode":"visible","hidden":false}.
        const bool combined = attributes.displayMode == NodeDisplayMode::hiddenAndExcludedFromPublish;
        bool first = true;
        text += '{';
        if (attributes.userTitle) {
            key("userTitle", first, indent + 2);
            Platform::appendJSONString(text, *attributes.userTitle);
        }
        key("locked", first, indent + 2);
        text += attributes.locked ? "true" : "false";
        key("displayMode", first, indent + 2);
        Platform::appendJSONString(text, rawValue(combined ? NodeDisplayMode::excludedFromPublish : attributes.displayMode));
        if (combined) {
            key("hiddenWhileExcludedFromPublish", first, indent + 2);
            text += "true";
        }
        key("hidden", first, indent + 2);
        text += isHiddenInEditor(attributes.displayMode) ? "true" : "false";
        close('}', false, indent);
    }

    // Opens the object of a value of one tag (`quotedTag` is the tag in quotes, which need no escaping) up to
    // the tag's payload, in one growth of the text.
    void openTagged(std::string_view quotedTag, unsigned indent)
    {
        const std::size_t size = text.size();
        const std::size_t spaces = pretty ? indent + 2 : 0;
        // This must be the exact size, since the bytes are then written through a raw pointer. For
        // a tag of three characters with its quotes at indent 4, pretty takes 1 + (1 + 6) + 3 + 2
        // = 13 bytes; compact takes 1 + 3 + 1 = 5.
        text.resize(size + 1 + (pretty ? 1 + spaces : 0) + quotedTag.size() + (pretty ? 2 : 1));
        char* out = text.data() + size;
        *out++ = '{';
        if (pretty) {
            *out++ = '\n';
            std::memset(out, ' ', spaces);
            out += spaces;
        }
        std::memcpy(out, quotedTag.data(), quotedTag.size());
        out += quotedTag.size();
        *out++ = ':';
        if (pretty)
            *out = ' ';
    }

    // A value as ContextValue::encode writes it: the common plain kinds, slate texts and responsive values straight;
    // numbers that are not finite take the general path, which refuses them.
    void value(const ContextValue& value, unsigned indent, const Platform::detail::PathLink* path)
    {
        bool first = true;
        if (const auto* flag = value.payload<bool>()) {
            openTagged("\"B\"", indent);
            text += *flag ? "true" : "false";
        } else if (const auto* integer = value.payload<std::int64_t>()) {
            openTagged("\"I\"", indent);
            // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so to_chars
            // cannot run out of room.
            char digits[24];
            auto written = std::to_chars(digits, digits + sizeof digits, *integer);
            text.append(digits, written.ptr);
        } else if (const auto* string = value.payload<std::string>()) {
            openTagged("\"S\"", indent);
            Platform::appendJSONString(text, *string);
        } else if (const auto* real = value.payload<float>(); real && std::isfinite(*real)) {
            openTagged("\"F\"", indent);
            Platform::appendJSONNumber(text, *real);
        } else if (const auto* wide = value.payload<double>(); wide && std::isfinite(*wide)) {
            openTagged("\"D\"", indent);
            Platform::appendJSONNumber(text, *wide);
        } else if (const auto* slate = value.payload<TNSlate::SlateDocument>()) {
            // The document goes in as a JSON string that itself holds JSON, so its quotes are
            // escaped and it is not nested as an object.
            std::string serialized = Platform::serializeSortedJSON(*slate);
            text += '{';
            key("ST", first, indent + 2);
            text += '{';
            bool firstMember = true;
            key("value", firstMember, indent + 4);
            Platform::appendJSONString(text, serialized);
            key("hash", firstMember, indent + 4);
            // A value with a slate payload must have a hash, since the result is dereferenced
            // directly.
            Platform::appendJSONString(text, *value.slateHash());
            close('}', false, indent + 2);
        } else if (const auto* responsive = value.payload<ResponsiveContextValue>()) {
            // {"R": {"responsiveValues": {name: value}}}, as its coding writes it (a grid's columns, on every grid).
            text += '{';
            key("R", first, indent + 2);
            // The links form a chain of stack objects, each pointing at its parent, so they are
            // valid only during the calls below. An error in an entry called x is placed at R,
            // responsiveValues, x, below the given path.
            Platform::detail::PathLink responsiveLink { path, "R" };
            Platform::detail::PathLink valuesLink { &responsiveLink, "responsiveValues" };
            text += '{';
            bool firstMember = true;
            key("responsiveValues", firstMember, indent + 4);
            text += '{';
            bool firstEntry = true;
            for (const auto& [name, entry] : responsive->responsiveValues) {
                key(name, firstEntry, indent + 6);
                Platform::detail::PathLink entryLink { &valuesLink, name };
                // Recurses into the entry; this-> is needed because the parameter named value
                // hides the method.
                this->value(entry, indent + 6, &entryLink);
            }
            close('}', responsive->responsiveValues.empty(), indent + 4);
            close('}', false, indent + 2);
        } else {
            // Writes the whole object with both braces, hence the return that skips the shared
            // closing brace below.
            encoded(value, indent, path);
            return;
        }
        close('}', false, indent);
    }
};

}

// The indent is that of the line the object opens on: at 0 in pretty form, members stand 2 spaces
// in and single values 4. The path leads to this context and serves to name the place in errors.
void Context::appendJSON(std::string& text, bool pretty, unsigned indent, const Platform::detail::PathLink* path) const
{
    // As encode: one snapshot of the guarded members, the values written under the read lock.
    if (valuesAreDeferred)
        throw Platform::EncodingError(Platform::EncodingError::Kind::invalidValue, Platform::detail::codingPath(path), "Cannot encode deferred context values");
    const std::size_t start = text.size();
    JSONText out { text, pretty };
    std::set<std::string> propertyOverrides, containerOverrides;
    DataCollections collections;
    bool deferred = false;
    std::int64_t valueCount = 0;
    std::uint64_t valueNanoseconds = 0;
    bool timed = recordEncode.isSet();
    bool first = true;
    const unsigned inner = indent + 2;
    text += '{';
    try {
        accessQueue_.read([&] {
            deferred = valuesAreDeferred;
            if (deferred)
                return;
            std::uint64_t began = timed ? uptimeNanoseconds() : 0;
            out.key("values", first, inner);
            Platform::detail::PathLink valuesLink { path, "values" };
            text += '{';
            bool firstValue = true;
            for (const auto& [name, value] : values_) {
                out.key(name, firstValue, inner + 2);
                Platform::detail::PathLink valueLink { &valuesLink, name };
                out.value(value, inner + 2, &valueLink);
            }
            out.close('}', values_.empty(), inner);
            if (timed)
                valueNanoseconds = uptimeNanoseconds() - began;
            valueCount = static_cast<std::int64_t>(values_.size());
            propertyOverrides = globalPropertyOverrides_;
            containerOverrides = globalContainerOverrides_;
            collections = dataCollections_;
        });
        if (deferred)
            throw Platform::EncodingError(Platform::EncodingError::Kind::invalidValue, Platform::detail::codingPath(path), "Cannot encode deferred context values");
        if (timed)
            recordEncode.record(valueCount, valueNanoseconds);
        if (attributes) {
            out.key("attributes", first, inner);
            out.attributes(*attributes, inner);
        }
        out.key("globalPropertyOverrides", first, inner);
        out.strings(propertyOverrides, inner);
        out.key("globalContainerOverrides", first, inner);
        out.strings(containerOverrides, inner);
        out.key("dataCollections", first, inner);
        if (collections.empty()) {
            text += "[]";
        } else {
            Platform::detail::PathLink link { path, "dataCollections" };
            out.encoded(collections, inner, &link);
        }
        out.close('}', false, indent);
    } catch (...) {
        // Cuts the text back to its length on entry, so a failed context leaves no broken fragment
        // behind what the caller had already written.
        text.resize(start);
        throw;
    }
}

// Takes over the values of another context, for this one and, through matching collections and
// items, for the contexts below it. Attributes, overrides and the collection lists stay as they
// are.
void Context::adoptMaterializedValues(const Context& other)
{
    // The values are already this context's own, so only the flag needs clearing.
    if (&other == this) {
        accessQueue_.write([&] { valuesAreDeferred = false; });
        return;
    }
    // Taken before this context's lock, so no two contexts' locks are ever held together here.
    ContextValueTable values = other.accessQueue_.read([&] { return other.values_; });
    DataCollections theirs = other.accessQueue_.read([&] { return other.dataCollections_; });
    accessQueue_.write([&] {
        // Values, hashes and flag change under one write lock, so a reader holding the lock sees
        // either the old state or the complete new one; hashes kept from before would describe
        // values that are gone.
        values_ = std::move(values);
        dropValueHashes();
        valuesAreDeferred = false;
    });

    // Copied so that the recursion below runs with no lock held.
    DataCollections ours = accessQueue_.read([&] { return dataCollections_; });
    for (const auto& collection : ours) {
        auto counterpart = std::find_if(theirs.begin(), theirs.end(), [&](const auto& candidate) { return candidate->identifier == collection->identifier; });
        // A collection without a counterpart by identifier is passed over, so its items' contexts
        // keep the state they had, deferred or not; the same goes for an item without a twin.
        if (counterpart == theirs.end())
            continue;
        for (const auto& item : collection->children()) {
            if (auto twin = (*counterpart)->dataItem(item->identifier))
                item->context->adoptMaterializedValues(*twin->context);
        }
    }
}

void Context::debug() const
{
    auto show = [](const auto& value) {
        // A value that cannot be encoded prints as its error in angle brackets, and the remaining
        // members are still printed.
        try {
            return Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(value);
        } catch (const Platform::EncodingError& error) {
            return "<" + std::string(error.what()) + ">";
        }
    };
    Values values;
    std::set<std::string> propertyOverrides, containerOverrides;
    DataCollections collections;
    // Printed from copies after the lock is released, because encoding the collections takes the
    // locks of their items' contexts.
    accessQueue_.read([&] {
        values = values_.toMap();
        propertyOverrides = globalPropertyOverrides_;
        containerOverrides = globalContainerOverrides_;
        collections = dataCollections_;
    });
    Platform::printLine("values: " + show(values));
    Platform::printLine("attributes: " + (attributes ? show(*attributes) : std::string("nil")));
    Platform::printLine("globalPropertyOverrides: " + show(std::vector<std::string>(propertyOverrides.begin(), propertyOverrides.end())));
    Platform::printLine("globalContainerOverrides: " + show(std::vector<std::string>(containerOverrides.begin(), containerOverrides.end())));
    Platform::printLine("dataCollections: " + show(collections));
    Platform::printLine("dataCollectionNames: " + (dataCollectionNames ? show(*dataCollectionNames) : std::string("nil")));
}

}
