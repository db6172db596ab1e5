/*
 * Exposes a context to JavaScript as an object with computed properties and methods. Most property
 * reads bring native data into a plain form, where records and responsive values become
 * dictionaries, and then pass it to toScript for the engine value; method arguments come back as
 * AnyValue. scriptObject ties a new object to one context, while SharedHost builds its members
 * once and points them at the context that currently fills its slot. Both take their members from
 * bridgeProperties and bridgeMethods, so a member added there appears in both.
 */
#include "TNZelvoIL/ContextScriptBridge.h"

#include "TNZelvoIL/ComponentRendering.h"
#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/DataCollection.h"
#include "TNZelvoIL/JSColor.h"
#include "TNZelvoIL/PageContextData.h"
#include "TNZelvoIL/ResponsiveContextValue.h"
#include "TNZelvoIL/ScriptBooleans.h"
#include "TNZelvoIL/TNTemplateFeedback.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>
#include <Platform/JavaScriptContext.h>
#include <Platform/TextCase.h>
#include <TNZelvoExtensions/TNLinkInfo.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

namespace TNZelvoIL {

using Platform::AnyValue;
using Platform::JavaScriptContext;
using Platform::JavaScriptValue;

namespace {

// Declared ahead because responsiveForm and scriptForm call each other.
AnyValue scriptForm(const ContextValue& value);

// A record's JSON form, the plain object scripts see for it.
template <typename Record>
AnyValue recordForm(const Record& record)
{
    try {
        // Going through JSON lets the record's own encode decide which fields scripts see and
        // under what names.
        Platform::JSON json;
        Platform::Encoder encoder(json);
        record.encode(encoder);
        return AnyValue::fromJSON(json);
    } catch (const Platform::EncodingError&) {
        return AnyValue(); // a record holding a number that is not finite has no JSON form
    }
}

// Gives one entry per prefix, each converted by itself; no prefix is chosen here.
AnyValue responsiveForm(const ResponsiveContextValue& value)
{
    AnyValue::Dictionary entries;
    for (const auto& [prefix, entry] : value.responsiveValues)
        entries.emplace(prefix, scriptForm(entry));
    return entries;
}

// Payloads of nested values: records and responsive values as plain objects, everything else as is.
AnyValue plainForm(AnyValue value)
{
    // Lists and dictionaries are rebuilt element by element, because a record may sit at any depth
    // inside them.
    if (auto array = value.as<AnyValue::Array>()) {
        AnyValue::Array elements;
        elements.reserve(array->size());
        for (const AnyValue& element : *array)
            elements.push_back(plainForm(element));
        return elements;
    }
    if (auto dictionary = value.as<AnyValue::Dictionary>()) {
        AnyValue::Dictionary entries;
        for (const auto& [key, entry] : *dictionary)
            entries.emplace(key, plainForm(entry));
        return entries;
    }
    // Text, numbers and the like end here, before the row of type tests that only objects can
    // pass.
    if (value.kind() != AnyValue::Kind::object)
        return value;
    if (auto link = value.as<TNZelvoExtensions::TNLinkInfo>())
        return recordForm(*link);
    if (auto color = value.as<TNZelvoExtensions::TNThemeColorValue>())
        return recordForm(*color);
    if (auto spacing = value.as<TNZelvoExtensions::TNThemeSpacingValue>())
        return recordForm(*spacing);
    if (auto shadow = value.as<TNZelvoExtensions::TNThemeShadowValue>())
        return recordForm(*shadow);
    if (auto width = value.as<TNZelvoExtensions::TNThemeBorderWidthValue>())
        return recordForm(*width);
    if (auto radius = value.as<TNZelvoExtensions::TNThemeBorderRadiusValue>())
        return recordForm(*radius);
    if (auto responsive = value.as<ResponsiveContextValue>())
        return responsiveForm(*responsive);
    // Wrapped values are unwrapped first and then sent through again, since their raw elements may
    // themselves be records.
    if (auto list = value.as<ContextValue::Array>())
        return plainForm(ContextValue::asRawArray(*list));
    if (auto entries = value.as<ContextValue::Dictionary>())
        return plainForm(ContextValue::rawDictionary(*entries));
    // An object of another type, such as a JSColor, passes through untouched for toScript to deal
    // with.
    return value;
}

// The payload pointers are dereferenced unchecked, which relies on kind() agreeing with the stored
// payload. A value without a raw form becomes an empty AnyValue.
AnyValue scriptForm(const ContextValue& value)
{
    switch (value.kind()) {
    case ContextValue::Kind::dict: return plainForm(ContextValue::rawDictionary(*value.payload<ContextValue::Dictionary>()));
    case ContextValue::Kind::array: return plainForm(ContextValue::asRawArray(*value.payload<ContextValue::Array>()));
    case ContextValue::Kind::responsive: return responsiveForm(*value.payload<ResponsiveContextValue>());
    default: return plainForm(value.rawValue<AnyValue>().value_or(AnyValue()));
    }
}

// Searches lists and dictionaries to any depth and stops at the first colour found.
bool holdsColorObject(const AnyValue& value)
{
    if (value.as<JSColor>())
        return true;
    if (auto array = value.as<AnyValue::Array>())
        return std::any_of(array->begin(), array->end(), holdsColorObject);
    if (auto dictionary = value.as<AnyValue::Dictionary>())
        return std::any_of(dictionary->begin(), dictionary->end(), [](const auto& entry) { return holdsColorObject(entry.second); });
    return false;
}

// The script value of a native member's result; JSColor objects become colour objects.
JavaScriptValue toScript(JavaScriptContext& script, const AnyValue& value)
{
    // Built by the engine in one go where nothing needs a colour object.
    if (!holdsColorObject(value))
        return script.value(value);
    // From here on the value is a colour or contains one, so containers are built piece by piece.
    // The recursion checks each element again, so in a list of 1 and a colour the 1 still takes
    // the short way above.
    if (auto color = value.as<JSColor>())
        return color->scriptObject(script);
    if (auto array = value.as<AnyValue::Array>()) {
        std::vector<JavaScriptValue> elements;
        elements.reserve(array->size());
        for (const AnyValue& element : *array)
            elements.push_back(toScript(script, element));
        return script.array(elements);
    }
    if (auto dictionary = value.as<AnyValue::Dictionary>()) {
        JavaScriptValue object = script.object();
        for (const auto& [key, entry] : *dictionary)
            object.setProperty(key, toScript(script, entry));
        return object;
    }
    return script.value(value);
}

// A script number as the signed 64-bit integer parameter of a method: cut toward zero, NaN and missing
// arguments 0, out-of-range values the nearest end.
std::int64_t integerArgument(std::span<const JavaScriptValue> arguments, std::size_t index)
{
    if (index >= arguments.size())
        return 0;
    double number = arguments[index].toNumber();
    if (std::isnan(number))
        return 0;
    // The bounds are tested before the cast, because casting a double outside the integer's range
    // is undefined. The largest integer rounds up to 2^63 as a double, so >= also catches that
    // first value that does not fit. Within the range, -2.7 becomes -2.
    if (number <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    if (number >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(number);
}

// A missing argument reads as an empty AnyValue, so the methods' type tests treat it like a value
// of the wrong type.
AnyValue argument(std::span<const JavaScriptValue> arguments, std::size_t index)
{
    return index < arguments.size() ? arguments[index].toAnyValue() : AnyValue();
}

TNTemplateFeedback& feedbackOf(Context& context)
{
    return *context.renderState.ensureFeedback();
}

}

namespace {

// A template because it serves two containers: scriptValues passes a std::map, props the context's
// own table.
template <typename Values>
AnyValue::Dictionary scriptValuesOf(const Values& values)
{
    AnyValue::Dictionary result;
    for (const auto& [key, value] : values) {
        // Only top-level colours are scriptable colour objects.
        if (auto color = value.template payload<Platform::Color>())
            result.emplace(key, AnyValue::object(JSColor(*color)));
        else
            result.emplace(key, scriptForm(value));
    }
    return result;
}

}

AnyValue::Dictionary ContextScriptBridge::scriptValues(const std::map<std::string, ContextValue>& values)
{
    return scriptValuesOf(values);
}

// values_ is read without accessQueue_, so no write to this context may run meanwhile. The same
// holds for propsObject.
AnyValue::Dictionary ContextScriptBridge::props(const Context& context)
{
    // Read in place as dangerouslyGetValues reads them, without copying them first.
    return scriptValuesOf(context.values_);
}

// Tries to write all values as one JSON text. A single entry that does not fit gives up the text
// and converts the whole context through props, so a result comes entirely from one way or the
// other.
JavaScriptValue ContextScriptBridge::propsObject(const Context& context, JavaScriptContext& script)
{
    // Text, numbers and booleans are written straight into the JSON text the engine reads; any other
    // value takes the general conversion.
    auto number = [](std::string& json, double value) {
        // JSON has no form for NaN or infinity; false sends the caller to the general conversion.
        if (!std::isfinite(value))
            return false;
        // The shortest text that reads back as the same double takes at most 24 characters, so 32
        // leave room.
        char buffer[32];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (error != std::errc())
            return false;
        json.append(buffer, end);
        return true;
    };
    std::string json;
    // Room for a few short entries at once, rather than growing through several sizes.
    json.reserve(32 + 32 * context.values_.size());
    json += '{';
    for (const auto& [key, value] : context.values_) {
        // Before the first entry the text is just the opening brace, so a length above 1 means
        // that a comma is due.
        if (json.size() > 1)
            json += ',';
        JavaScriptContext::appendJSONString(json, key);
        json += ':';
        bool written = true;
        switch (value.kind()) {
        case ContextValue::Kind::bool_: json += *value.payload<bool>() ? "true" : "false"; break;
        // Script numbers are doubles, so integers beyond 2^53 are rounded here: 9007199254740993
        // is written as 9007199254740992.
        case ContextValue::Kind::integer: written = number(json, double(*value.payload<std::int64_t>())); break;
        // Widening the float is exact but shows its real value: 0.1f is written as
        // 0.10000000149011612.
        case ContextValue::Kind::float_: written = number(json, *value.payload<float>()); break;
        case ContextValue::Kind::double_: written = number(json, *value.payload<double>()); break;
        case ContextValue::Kind::string: JavaScriptContext::appendJSONString(json, *value.payload<std::string>()); break;
        default: written = false;
        }
        // The text written so far is thrown away and every entry is converted again.
        if (!written)
            return toScript(script, props(context));
    }
    json += '}';
    // If the engine yields no object for the text, the general conversion still answers.
    if (JavaScriptValue object = script.parseJSON(json))
        return object;
    return toScript(script, props(context));
}

AnyValue::Dictionary ContextScriptBridge::responsiveProps(const Context& context)
{
    return scriptValues(context.responsiveValues());
}

// Maps the lower-cased collection name to a list of its items' props. A collection without an
// entry in dataCollectionNames is left out, and of two names that differ only in case the later
// one wins.
AnyValue::Dictionary ContextScriptBridge::collections(const Context& context)
{
    AnyValue::Dictionary result;
    for (const auto& collection : context.dataCollections()) {
        AnyValue::Array items;
        for (const auto& item : collection->children()) {
            AnyValue::Dictionary entries = item->context ? props(*item->context) : AnyValue::Dictionary();
            // Set after the props, so the item's own name replaces a value called "name" in its
            // context.
            entries.insert_or_assign("name", item->name.value());
            items.push_back(std::move(entries));
        }
        if (!context.dataCollectionNames)
            continue;
        auto name = context.dataCollectionNames->find(collection->identifier);
        if (name == context.dataCollectionNames->end())
            continue;
        result.insert_or_assign(Platform::lowercased(name->second), std::move(items));
    }
    return result;
}

// Only a dictionary can be rendered; anything else gives no path, which the script sees as null.
// The context's feedback is handed along to renderResource.
std::optional<std::string> ContextScriptBridge::getResource(Context& context, const AnyValue& resource, std::int64_t size)
{
    auto dictionary = resource.as<AnyValue::Dictionary>();
    if (!dictionary)
        return std::nullopt;
    return renderResource(*dictionary, size, feedbackOf(context));
}

void ContextScriptBridge::addAnchor(Context& context, const AnyValue& anchor)
{
    if (auto text = anchor.as<std::string>())
        feedbackOf(context).anchors.push_back(*text);
}

// Replaces the former root element as a whole and merges nothing. Entries that cannot be converted
// are skipped, and an argument that is not a dictionary leaves the old element in place.
void ContextScriptBridge::setRootElement(Context& context, const AnyValue& element)
{
    auto dictionary = element.as<AnyValue::Dictionary>();
    if (!dictionary)
        return;
    Context::Values converted;
    for (const auto& [key, value] : *dictionary) {
        if (auto contextValue = ContextValue::converted(value, ContextValue::Conversion::plain, key))
            converted.emplace(key, std::move(*contextValue));
    }
    context.rootElement_ = std::move(converted);
}

// Keys that the script does not name keep their values, and subscribers get no ValueChange, since
// quicklyUpdateValues sends none.
void ContextScriptBridge::setProps(Context& context, const AnyValue& values)
{
    if (auto dictionary = values.as<AnyValue::Dictionary>())
        context.quicklyUpdateValues(*dictionary);
}

// Assets are filed under the id of the current node's component, so without node data the call
// does nothing. Elements that are not text are skipped.
void ContextScriptBridge::includeAssets(Context& context, const AnyValue& names)
{
    auto array = names.as<AnyValue::Array>();
    if (!array || !context.renderState.nodeContextData)
        return;
    auto& assets = feedbackOf(context).assets[context.renderState.nodeContextData->component.id];
    for (const AnyValue& name : *array) {
        if (auto text = name.as<std::string>())
            assets.insert(*text);
    }
}

namespace {

// The 13 properties of the script object, computed at every read over the context `contextOf` gives (none:
// the context's properties are undefined).
template <typename ContextOf>
std::vector<JavaScriptContext::NativeProperty> bridgeProperties(ContextOf contextOf)
{
    using Property = JavaScriptContext::NativeProperty;
    // Runs `read` on the context; page and node data are read at every access: the host may attach them
    // after the object was made.
    auto over = [contextOf](auto read) {
        return [contextOf, read](JavaScriptContext& script) -> JavaScriptValue {
            // Asked anew at each read. Holding the shared pointer keeps the context alive until
            // the script value has been built.
            std::shared_ptr<Context> context = contextOf();
            if (!context)
                return {};
            return toScript(script, read(*context));
        };
    };
    // The member pointer picks the dictionary to show. Without page data the script gets an empty
    // object, not undefined, so reading a key of it does not throw.
    auto pageDictionary = [over](AnyValue::Dictionary PageContextData::*field) {
        return over([field](const Context& context) {
            return context.renderState.pageContextData ? (*context.renderState.pageContextData).*field : AnyValue::Dictionary();
        });
    };
    // "true", "false" and "system" ask for no context, so they can be read even when contextOf
    // gives none.
    return {
        { "true", [](JavaScriptContext& script) { return script.nativeObject({}, AnyValue::object(TrueValue())); } },
        { "false", [](JavaScriptContext& script) { return script.nativeObject({}, AnyValue::object(FalseValue())); } },
        { "system", [](JavaScriptContext& script) { return toScript(script, System::current().jsDict()); } },
        { "project", pageDictionary(&PageContextData::project) },
        { "theme",
            over([](const Context& context) {
                return context.renderState.pageContextData ? context.renderState.pageContextData->theme.jsDict() : AnyValue::Dictionary();
            }) },
        { "collections", over([](const Context& context) { return ContextScriptBridge::collections(context); }) },
        { "resources", pageDictionary(&PageContextData::resources) },
        { "pages",
            over([](const Context& context) {
                AnyValue::Array pages;
                if (context.renderState.pageContextData)
                    pages.assign(context.renderState.pageContextData->pages.begin(), context.renderState.pageContextData->pages.end());
                // Without page data this is an empty list, so scripts can loop over it
                // unconditionally.
                return pages;
            }) },
        { "page", pageDictionary(&PageContextData::page) },
        { "node",
            over([](const Context& context) {
                return context.renderState.nodeContextData ? context.renderState.nodeContextData->node.jsDict() : AnyValue::Dictionary();
            }) },
        { "component",
            over([](const Context& context) {
                return context.renderState.nodeContextData ? context.renderState.nodeContextData->component.jsDict() : AnyValue::Dictionary();
            }) },
        { "props",
            [contextOf](JavaScriptContext& script) -> JavaScriptValue {
                // Does not use over, because propsObject already returns a script value and needs
                // no toScript.
                std::shared_ptr<Context> context = contextOf();
                return context ? ContextScriptBridge::propsObject(*context, script) : JavaScriptValue();
            } },
        { "responsiveProps", over([](const Context& context) { return ContextScriptBridge::responsiveProps(context); }) },
    };
}

// The six methods, in their script order, over the context `contextOf` gives when one is called (none:
// the method does nothing).
template <typename ContextOf>
std::vector<std::pair<std::string_view, JavaScriptContext::NativeFunction>> bridgeMethods(ContextOf contextOf)
{
    // Serves both resizeResource and getResource, which therefore behave alike. The size is the
    // second argument and reads as 0 when missing.
    auto resource = [contextOf](JavaScriptContext& script, std::span<const JavaScriptValue> arguments) {
        std::shared_ptr<Context> context = contextOf();
        if (!context)
            return script.null();
        auto path = ContextScriptBridge::getResource(*context, argument(arguments, 0), integerArgument(arguments, 1));
        return path ? script.string(*path) : script.null();
    };
    // Wraps a member that takes one value and returns nothing: further arguments are ignored, and
    // the script gets undefined.
    auto action = [contextOf](void (*member)(Context&, const AnyValue&)) {
        return [contextOf, member](JavaScriptContext&, std::span<const JavaScriptValue> arguments) {
            if (std::shared_ptr<Context> context = contextOf())
                member(*context, argument(arguments, 0));
            return JavaScriptValue();
        };
    };
    return {
        { "resizeResource", resource },
        { "addAnchor", action(&ContextScriptBridge::addAnchor) },
        { "setRootElement", action(&ContextScriptBridge::setRootElement) },
        { "setProps", action(&ContextScriptBridge::setProps) },
        { "getResource", resource },
        { "includeAssets", action(&ContextScriptBridge::includeAssets) },
    };
}

}

// Each property and method captures the shared pointer, so the context lives at least as long as
// the engine keeps one of them. The object also carries the context as its native value.
JavaScriptValue ContextScriptBridge::scriptObject(const std::shared_ptr<Context>& context, JavaScriptContext& script)
{
    auto contextOf = [context] { return context; };
    JavaScriptValue object = script.nativeObject(bridgeProperties(contextOf), AnyValue::object(context));
    for (auto& [name, function] : bridgeMethods(contextOf))
        object.setProperty(name, script.function(name, std::move(function)));
    return object;
}

// The one place where the current context is swapped. It is a separate allocation so that the
// members can refer to it weakly.
struct ContextScriptBridge::SharedHost::Slot {
    std::shared_ptr<Context> context;
};

// Builds one prototype that the object of each later call inherits from, so the members are set up
// once and not per call. Freezing has to come last, since a frozen object accepts no new
// properties.
ContextScriptBridge::SharedHost::SharedHost(JavaScriptContext& script)
    : slot_(std::make_shared<Slot>())
{
    // The members keep the slot, never a context: between calls they reach nothing.
    std::weak_ptr<Slot> weak = slot_;
    auto contextOf = [weak]() -> std::shared_ptr<Context> {
        // Once the host is gone the lock fails, and the members act as they do between calls.
        auto slot = weak.lock();
        return slot ? slot->context : nullptr;
    };
    // The engine's own Object functions, taken before any hook code runs.
    JavaScriptValue objectFunctions = script.global("Object");
    JavaScriptValue defineProperty = objectFunctions.property("defineProperty");
    JavaScriptValue freeze = objectFunctions.property("freeze");
    prototype_ = script.object();
    std::vector<JavaScriptValue> functions;
    // A write to a property is ignored, as on the script object, in strict code too.
    functions.push_back(script.function("set", [](JavaScriptContext&, std::span<const JavaScriptValue>) { return JavaScriptValue(); }));
    // One setter function is shared by all the accessors.
    const JavaScriptValue ignoreWrite = functions.back();
    for (auto& property : bridgeProperties(contextOf)) {
        functions.push_back(script.function(property.name, [getter = std::move(property.getter)](JavaScriptContext& context, std::span<const JavaScriptValue>) {
            return getter(context);
        }));
        // A descriptor makes the property an accessor, where setProperty would store a fixed
        // value. Enumerable has to be stated because it defaults to false, which would hide the
        // property from loops over the object.
        JavaScriptValue descriptor = script.object();
        descriptor.setProperty("get", functions.back());
        descriptor.setProperty("set", ignoreWrite);
        descriptor.setProperty("enumerable", script.boolean(true));
        defineProperty.call({ prototype_, script.string(property.name), descriptor });
    }
    for (auto& [name, function] : bridgeMethods(contextOf)) {
        functions.push_back(script.function(name, std::move(function)));
        prototype_.setProperty(name, functions.back());
    }
    // Frozen, with its members: nothing a call hangs on them reaches the next call.
    for (const auto& function : functions)
        freeze.call({ function });
    freeze.call({ prototype_ });
}

ContextScriptBridge::SharedHost::~SharedHost() = default;

// The context has to be in the slot before the script touches the object, and end should follow
// the call, since until then the slot keeps the context alive and reachable. What a script adds to
// the returned object stays on that object and not on the prototype.
JavaScriptValue ContextScriptBridge::SharedHost::begin(const std::shared_ptr<Context>& context, JavaScriptContext& script)
{
    slot_->context = context;
    return script.object(prototype_);
}

// Fills the slot as begin does but creates no object.
void ContextScriptBridge::SharedHost::beginInScript(const std::shared_ptr<Context>& context) { slot_->context = context; }

// Drops the slot's share of the context. An object that a script kept from the call then finds no
// context: its context properties read as undefined and its methods do nothing.
void ContextScriptBridge::SharedHost::end() { slot_->context.reset(); }

}
