#pragma once

#include "TNZelvoIL/Forward.h"

#include <Platform/AnyValue.h>
#include <Platform/JavaScriptValue.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform {
class JavaScriptContext;
}

namespace TNZelvoIL {

/// What an element hook script sees of a context. The script object has 13 read-only properties, each
/// computed afresh at every read (a script's changes to what it read never reach the context): true,
/// false, system, project, theme, collections, resources, pages, page, node, component, props and
/// responsiveProps; and 6 methods: resizeResource(resource, size), addAnchor(name),
/// setRootElement(dictionary), setProps(dictionary), getResource(resource, size) and
/// includeAssets(names). No member throws into the script: arguments of the wrong kind are ignored or
/// give null.
///
/// Script form of stored values: dictionaries and lists as objects and arrays, colours at the top level
/// as JSColor objects (nested ones as opaque colour objects), dates as Date objects, text, numbers and
/// booleans as themselves, rich text as its node list. Links, theme records and responsive values have
/// no script form of their own: they appear as plain objects (a record as its JSON form, a responsive
/// value as its breakpoint map) and come back from a script as dictionaries.
///
/// The members read and write the context without its lock, on the script's thread: whoever runs a hook
/// script orders it against other users of the context; setProps writes as quicklyUpdateValues does.
struct ContextScriptBridge {
    /// The script object of `context`. It keeps the context alive while the script context holds it.
    static Platform::JavaScriptValue scriptObject(const std::shared_ptr<Context>& context, Platform::JavaScriptContext& script);

    /// The members of the script object made once for a script context that runs many calls: making
    /// native functions and properties is most of the cost of a script object. They live on one frozen
    /// prototype (the 13 properties as enumerable accessors whose writes are ignored, the 6 methods as
    /// frozen functions) and act on the context of the call in progress (from begin to end); between
    /// calls the properties are undefined (true, false and system excepted), the actions do nothing and the
    /// resource methods give null. Each call gets a fresh object inheriting from the prototype: what a
    /// script writes to it stays with the call.
    class SharedHost {
    public:
        explicit SharedHost(Platform::JavaScriptContext& script);
        ~SharedHost();
        SharedHost(const SharedHost&) = delete;
        SharedHost& operator=(const SharedHost&) = delete;

        /// Starts a call on `context` and gives its fresh script object.
        Platform::JavaScriptValue begin(const std::shared_ptr<Context>& context, Platform::JavaScriptContext& script);
        /// Starts a call on `context` whose script object the caller makes, in script code: a plain object
        /// inheriting from prototype(), as Object.create makes it.
        void beginInScript(const std::shared_ptr<Context>& context);
        const Platform::JavaScriptValue& prototype() const { return prototype_; }
        /// Ends the call: the members no longer reach its context.
        void end();

    private:
        struct Slot;
        std::shared_ptr<Slot> slot_;
        Platform::JavaScriptValue prototype_;
    };

    // The members in native form; the script object calls these. Dictionaries hold JSColor objects
    // where the script sees colour objects.

    /// Entry by entry script form of stored values (above).
    static Platform::AnyValue::Dictionary scriptValues(const std::map<std::string, ContextValue>& values);
    /// The context's own values, never inherited ones (empty while its values are deferred).
    static Platform::AnyValue::Dictionary props(const Context& context);
    /// The script form of props(context), read from the values in place when each is text, a number or a
    /// boolean.
    static Platform::JavaScriptValue propsObject(const Context& context, Platform::JavaScriptContext& script);
    static Platform::AnyValue::Dictionary responsiveProps(const Context& context);
    /// The context's own data collections named in dataCollectionNames, under the name in lower case: a
    /// list of item dictionaries, each the item context's own values with "name" set to the item's name.
    /// A later collection with the same name replaces an earlier one; unnamed collections are left out.
    static Platform::AnyValue::Dictionary collections(const Context& context);
    /// renderResource of a dictionary with the size as maximum size, recording a resized image in the
    /// context's feedback; nothing for any other value or a resource that renders to nothing.
    static std::optional<std::string> getResource(Context& context, const Platform::AnyValue& resource, std::int64_t size);
    /// Appends a text to the feedback's anchors (duplicates kept); other values change nothing.
    static void addAnchor(Context& context, const Platform::AnyValue& anchor);
    /// Replaces the element wrapper map with the dictionary's entries converted (entries that fail are
    /// left out, an empty dictionary gives an empty map); other values change nothing. Publishes nothing.
    static void setRootElement(Context& context, const Platform::AnyValue& element);
    /// Writes a dictionary's entries as quicklyUpdateValues does; other values change nothing.
    static void setProps(Context& context, const Platform::AnyValue& values);
    /// Adds each text of an array to the assets of the node data's component in the feedback; other
    /// elements, other values and a context without node data change nothing.
    static void includeAssets(Context& context, const Platform::AnyValue& names);
};

}
