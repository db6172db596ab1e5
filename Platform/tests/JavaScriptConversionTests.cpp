/*
 * Checks how values cross between scripts and C++: script results turned into AnyValue, AnyValue
 * data turned into script values and back, and objects whose properties are backed by native
 * getters and setters. The usual path is to build a value, publish it as a global, run small
 * scripts against it and compare their text, then look at the handler's list for errors nobody
 * expected. The later tests follow the lifetime of native objects: detaching them, sharing them
 * within a context group after their maker is gone, and detaching one from inside its own setter.
 */
#include <Platform/AnyValue.h>
#include <Platform/JavaScriptContext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// The list is declared before the context because members are built in order and destroyed in
// reverse, so it exists for as long as the handler can write to it. The handler captures this, so
// a fixture has to stay where it was constructed; a copy's context would go on reporting to the
// first fixture.
struct Fixture {
    std::vector<std::string> exceptions;
    JavaScriptContext context = [this] {
        JavaScriptContext made = *JavaScriptContext::create();
        made.setExceptionHandler([this](JavaScriptContext&, const JavaScriptValue& exception) {
            exceptions.push_back(exception.toString().value_or("?"));
        });
        return made;
    }();
};

// A C++ type that scripts have no counterpart for. The tag shows whether the very value that went
// in has come back out.
struct Opaque {
    int tag = 0;
    friend bool operator==(const Opaque&, const Opaque&) = default;
};

}

TEST(JavaScriptConversion, ScriptValuesBecomeDynamicValues)
{
    Fixture f;
    struct Row {
        const char* description;
        const char* script;
        AnyValue expected;
    };
    // Numbers are sorted by value: 42 has no fraction and becomes an integer, 0.5 does not, and 2
    // ** 70 exceeds what 64 bits hold, so it stays floating. Date counts seconds from the start of
    // 2001 UTC, so one minute past midnight is 60. The hole, undefined, null and the symbol all
    // become the empty AnyValue. The cycle is cut where an object meets itself among its own
    // ancestors, while an array that merely appears twice is converted twice.
    const Row rows[] = {
        { "true is a boolean number", "true", AnyValue::Number::boolean(true) },
        { "integral number", "42", AnyValue::Number::integer(42) },
        { "fraction", "0.5", AnyValue::Number::floating(0.5) },
        { "beyond 64 bits stays floating", "2 ** 70", AnyValue::Number::floating(std::pow(2.0, 70)) },
        { "string", "'caf\\u00e9'", "caf\xC3\xA9" },
        { "undefined", "undefined", AnyValue() },
        { "null", "null", AnyValue() },
        { "symbol", "Symbol('s')", AnyValue() },
        { "date", "new Date(Date.UTC(2001, 0, 1, 0, 1))", Date { 60 } },
        { "array with a hole", "[1, , 'x']", AnyValue::Array { AnyValue::Number::integer(1), AnyValue(), "x" } },
        { "nested object", "({ a: { b: [true] }, c: undefined })",
            AnyValue::Dictionary { { "a", AnyValue::Dictionary { { "b", AnyValue::Array { AnyValue::Number::boolean(true) } } } }, { "c", AnyValue() } } },
        { "function as its enumerable properties", "(() => { const f = function () {}; f.k = 1; return f })()",
            AnyValue::Dictionary { { "k", AnyValue::Number::integer(1) } } },
        { "cycle ends in null", "(() => { const o = { n: 1 }; o.self = o; return o })()",
            AnyValue::Dictionary { { "n", AnyValue::Number::integer(1) }, { "self", AnyValue() } } },
        { "shared, not cyclic, is copied", "(() => { const s = [1]; return [s, s] })()",
            AnyValue::Array { AnyValue::Array { AnyValue::Number::integer(1) }, AnyValue::Array { AnyValue::Number::integer(1) } } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(f.context.evaluate(row.script).toAnyValue(), row.expected) << row.description;
    // None of these conversions raises a script error, not even the symbol, which script code
    // cannot implicitly turn into a string.
    EXPECT_TRUE(f.exceptions.empty());
}

TEST(JavaScriptConversion, DeepNestingAndThrowingGettersGiveNull)
{
    Fixture f;
    // Every pass wraps the previous object in a new one, which gives 100000 levels, far more than
    // the conversion follows.
    AnyValue deep = f.context.evaluate("(() => { let o = {}; for (let i = 0; i < 100000; ++i) o = { o }; return o })()").toAnyValue();
    std::size_t depth = 0;
    // Walks down through the dictionaries. as() gives null at the first level that is not one, and
    // that ends the loop.
    for (const AnyValue* level = &deep; level->as<AnyValue::Dictionary>(); level = &level->as<AnyValue::Dictionary>()->at("o"))
        ++depth;
    // The outermost 512 dictionaries survive, and the value under the last of them is no longer a
    // dictionary. The conversion is cut off rather than failing as a whole.
    EXPECT_EQ(depth, 512u);

    // A throwing getter costs only its own entry: the key stays with an empty value, the
    // properties after it are still converted, and the error is reported to the handler.
    AnyValue value = f.context.evaluate("({ get bad() { throw new Error('no') }, good: 1 })").toAnyValue();
    EXPECT_EQ(value, (AnyValue::Dictionary { { "bad", AnyValue() }, { "good", AnyValue::Number::integer(1) } }));
    EXPECT_EQ(f.exceptions, std::vector<std::string> { "Error: no" });
}

TEST(JavaScriptConversion, DynamicValuesRoundTripThroughScripts)
{
    Fixture f;
    // Mixes kinds that scripts know (booleans, numbers, text, dates, arrays) with two they do not,
    // the colour and the wrapped C++ object. Both spellings of a boolean are included, the plain
    // bool and the boolean Number.
    AnyValue::Dictionary original {
        { "flag", true },
        { "boolNumber", AnyValue::Number::boolean(false) },
        { "count", 7 },
        { "ratio", 0.25 },
        { "text", "x" },
        { "when", Date { 3600.5 } },
        { "list", AnyValue::Array { 1, "two", AnyValue() } },
        { "colour", Color { 1, 0, 0, 1 } },
        { "opaque", AnyValue::object(Opaque { 9 }) },
    };
    JavaScriptValue script = f.context.value(original);
    f.context.setGlobal("v", script);

    struct Row {
        const char* description;
        const char* script;
        const char* text;
    };
    // The expected texts follow from the data: 7 * 2 + 0.25 is 14.25, and 3600.5 seconds after the
    // start of 2001 is one hour and half a second past midnight. Where a row uses &&, a failed
    // type check would yield the text false instead of the expected one.
    const Row rows[] = {
        { "bool is a script boolean", "typeof v.flag + ' ' + typeof v.boolNumber", "boolean boolean" },
        { "numbers", "v.count * 2 + v.ratio", "14.25" },
        { "date", "v.when instanceof Date && v.when.toISOString()", "2001-01-01T01:00:00.500Z" },
        { "array", "Array.isArray(v.list) && v.list.length + ' ' + v.list[2]", "3 null" },
        { "colour and object are opaque", "typeof v.colour + ' ' + Object.keys(v.opaque).length", "object 0" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(f.context.evaluate(row.script).toString(), row.text) << row.description;

    // Back: typed numbers arrive as generic ones, everything else as it went.
    auto back = *script.toAnyValue().as<AnyValue::Dictionary>();
    // A plain bool went in and a boolean Number comes back, just as the int 7 returns as an
    // integer Number. The comparisons therefore name the generic form.
    EXPECT_EQ(back.at("flag"), AnyValue::Number::boolean(true));
    EXPECT_EQ(back.at("count"), AnyValue::Number::integer(7));
    EXPECT_EQ(back.at("ratio"), AnyValue::Number::floating(0.25));
    EXPECT_EQ(back.at("when"), Date { 3600.5 });
    EXPECT_EQ(back.at("list"), (AnyValue::Array { AnyValue::Number::integer(1), "two", AnyValue() }));
    // Scripts saw only an object here, yet the colour comes back whole, and so does the tagged
    // value below. An opaque value is carried through the script, not rebuilt from properties.
    EXPECT_EQ(back.at("colour"), Color(1, 0, 0, 1));
    ASSERT_TRUE(back.at("opaque").as<Opaque>());
    EXPECT_EQ(back.at("opaque").as<Opaque>()->tag, 9);
    EXPECT_TRUE(f.exceptions.empty());
}

TEST(JavaScriptConversion, PlainDataKeepsEveryCharacterAndNumber)
{
    Fixture f;
    // Plain data is handed to the engine as one text: every character that text must escape, and numbers
    // at their edges, arrive as they are. A value with no such text (NaN) is built value by value.
    const std::string awkward = std::string("q\"b\\s/\n\t\x01") + '\0' + "caf\xC3\xA9 \xF0\x9F\x98\x80";
    // Each number sits at an edge. Negative zero equals zero under ===, so the script asks
    // Object.is. 9007199254740993 is 2 ** 53 + 1, which a double cannot hold, and it arrives as
    // 9007199254740992. 5e-324 is the smallest positive double.
    AnyValue::Dictionary plain {
        { awkward, awkward },
        { "negativeZero", -0.0 },
        { "big", std::int64_t(9007199254740993) },
        { "tiny", 5e-324 },
        { "nested", AnyValue::Array { AnyValue::Dictionary { { "k", AnyValue() } }, AnyValue::Array {}, AnyValue::Dictionary {} } },
    };
    // The first pass takes the route of one text, the second is forced off it by the NaN.
    // Identical checks in both passes hold the two routes to the same results.
    for (bool withNaN : { false, true }) {
        AnyValue::Dictionary value = plain;
        if (withNaN)
            value.emplace("nan", std::nan(""));
        f.context.setGlobal("v", f.context.value(value));
        // Finds the awkward key by its length: it has 17 UTF-16 units, and negativeZero, the
        // longest of the others, has exactly 12. As the entry's key and value are the same string,
        // they must still be equal after the crossing.
        EXPECT_EQ(f.context.evaluate("Object.keys(v).find(k => k.length > 12) === v[Object.keys(v).find(k => k.length > 12)]").toString(), "true");
        EXPECT_EQ(f.context.evaluate("[Object.is(v.negativeZero, -0), v.big === 2 ** 53, v.tiny === Number.MIN_VALUE, JSON.stringify(v.nested)].join()").toString(),
            "true,true,true,[{\"k\":null},[],{}]")
            << withNaN;
        auto back = *f.context.global("v").toAnyValue().as<AnyValue::Dictionary>();
        // The script above only showed that key and value agree with each other. This compares
        // both with the original bytes, NUL and emoji included.
        EXPECT_EQ(back.at(awkward), AnyValue(awkward));
        EXPECT_EQ(back.at("big"), AnyValue::Number::integer(9007199254740992));
        if (withNaN)
            EXPECT_TRUE(std::isnan(back.at("nan").as<AnyValue::Number>()->doubleValue()));
    }
    // Malformed UTF-8 arrives with each bad byte replaced, in one text or built value by value.
    for (bool withNaN : { false, true }) {
        // 0xFF occurs nowhere in valid UTF-8, and 0xC3 opens a two-byte sequence that the end of
        // the string cuts off. Each becomes one U+FFFD, and the letters around them stay.
        AnyValue::Dictionary value { { "broken", std::string("a\xFFz\xC3") } };
        if (withNaN)
            value.emplace("nan", std::nan(""));
        f.context.setGlobal("v", f.context.value(value));
        EXPECT_EQ(f.context.evaluate("v.broken === 'a\\uFFFDz\\uFFFD'").toString(), "true") << withNaN;
    }
    EXPECT_TRUE(f.exceptions.empty());
}

TEST(JavaScriptContext, ObjectsWithAPrototype)
{
    Fixture f;
    // The method reads this.name, which the prototype itself lacks. It has to come from the object
    // that inherits the method.
    JavaScriptValue base = f.context.evaluate("({ greet() { return 'hi ' + this.name } })");
    JavaScriptValue made = f.context.object(base);
    made.setProperty("name", f.context.string("x"));
    f.context.setGlobal("o", made);
    // Object.keys lists own properties only, so greet is reachable but not named.
    EXPECT_EQ(f.context.evaluate("o.greet() + ' ' + Object.keys(o)").toString(), "hi x name");
    // A null prototype is passed explicitly and yields an object that inherits nothing, not even
    // toString.
    f.context.setGlobal("bare", f.context.object(f.context.null()));
    EXPECT_EQ(f.context.evaluate("String(Object.getPrototypeOf(bare))").toString(), "null");
}

TEST(JavaScriptNativeObject, SettersReceiveEveryWrite)
{
    Fixture f;
    std::vector<std::string> written;
    std::string stored = "initial";
    // A property is given as a name, a getter and, if wanted, a setter. The accessors refer to
    // locals of this test, so those must live as long as scripts can reach the object.
    JavaScriptValue object = f.context.nativeObject({
        { "value", [&stored](JavaScriptContext& context) { return context.string(stored); },
            [&](JavaScriptContext&, const JavaScriptValue& value) {
                // Null is checked first because its text would be the same as that of the string
                // 'null'.
                stored = value.isNull() ? "(null)" : value.toString().value_or("?");
                written.push_back(stored);
            } },
        { "guarded", [](JavaScriptContext& context) { return context.null(); },
            [](JavaScriptContext&, const JavaScriptValue&) { throw std::runtime_error("refused"); } },
        { "readOnly", [](JavaScriptContext& context) { return context.number(1); } },
    });
    f.context.setGlobal("o", object);

    struct Row {
        const char* description;
        const char* script;
        const char* text;
    };
    // The rows share one object and run in order. They are not strict code, so a refused delete
    // yields false instead of throwing. In the guarded row the text no would appear if the
    // setter's failure did not reach the script.
    const Row rows[] = {
        { "a write reaches the setter, a read the getter", "o.value = 'css'; o.value", "css" },
        { "null is passed as it is", "o.value = null; o.value", "(null)" },
        { "a failing setter throws a script error", "try { o.guarded = 1; 'no' } catch (e) { String(e) }", "Error: refused" },
        { "a property without a setter ignores the write", "o.readOnly = 5; o.readOnly", "1" },
        { "the property cannot be deleted", "o.value = 'x'; delete o.value; o.value", "x" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(f.context.evaluate(row.script).toString(), row.text) << row.description;
    // Three writes reached this setter. The delete, the guarded property and the read-only one
    // added nothing.
    EXPECT_EQ(written, (std::vector<std::string> { "css", "(null)", "x" }));
    EXPECT_TRUE(f.exceptions.empty());
}

TEST(JavaScriptNativeObject, GettersRunAtEveryReadAndCannotBeReplaced)
{
    Fixture f;
    int reads = 0;
    // Two names are chosen to catch careless matching: coun is a prefix of count, and the third
    // contains letters beyond ASCII. That literal is split before its last letter because e is a
    // hex digit and would be read as part of the escape.
    JavaScriptValue object = f.context.nativeObject({
        { "count", [&reads](JavaScriptContext& context) { return context.number(++reads); } },
        { "fails", [](JavaScriptContext&) -> JavaScriptValue { throw std::runtime_error("native failure"); } },
        { "gr\xC3\xB6\xC3\x9F" "e", [](JavaScriptContext& context) { return context.string("wide"); } },
        { "coun", [](JavaScriptContext& context) { return context.string("prefix"); } },
    });
    // Added after creation like any script property, and so listed after the native names.
    object.setProperty("method", f.context.function("method", [](JavaScriptContext& context, auto) { return context.string("called"); }));
    f.context.setGlobal("o", object);

    struct Row {
        const char* description;
        const char* script;
        const char* text;
    };
    // The order matters, since reads is shared by the rows. The first reads count twice, 1 + 2 =
    // 3. The second ignores the 100 and its single read runs the getter a third time, which gives
    // 3 again.
    const Row rows[] = {
        { "each read runs the getter", "o.count + o.count", "3" },
        { "a write is ignored", "o.count = 100; o.count", "3" },
        { "a delete is ignored", "delete o.count; 'count' in o", "true" },
        { "names are listed", "Object.keys(o).join()", "count,fails,gr\xC3\xB6\xC3\x9F" "e,coun,method" },
        { "names are told apart whole, beyond ASCII too", "o['gr\\u00f6\\u00dfe'] + ' ' + o.coun + ' ' + o['gr\\u00f6\\u00df']", "wide prefix undefined" },
        { "methods are ordinary properties", "o.method()", "called" },
        { "a failing getter throws a script error", "try { o.fails } catch (e) { String(e) }", "Error: native failure" },
        { "unknown names fall through", "o.missing === undefined && typeof o.toString", "function" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(f.context.evaluate(row.script).toString(), row.text) << row.description;
    // No value was passed along when this object was made. It is still recognised as native, so it
    // is not copied property by property into a dictionary.
    EXPECT_TRUE(f.context.evaluate("o").toAnyValue().isNull()) << "a native object that stands for nothing converts to null";
    EXPECT_TRUE(f.exceptions.empty());
}

TEST(JavaScriptNativeObject, ADetachedObjectFreesWhatItHeldAtOnceAndKeepsItsNames)
{
    Fixture f;
    auto held = std::make_shared<std::string>("live");
    // Watches the string without owning it, so it expires when the last accessor that shares the
    // string is destroyed.
    std::weak_ptr<std::string> watch = held;
    JavaScriptValue object = f.context.nativeObject({
        { "value", [held](JavaScriptContext& context) { return context.string(*held); },
            [held](JavaScriptContext&, const JavaScriptValue& value) { *held = value.toString().value_or("?"); } },
        { "other", [](JavaScriptContext& context) { return context.number(1); } },
    }, AnyValue::object(Opaque { 7 }));
    // Gives up the test's own share. From here on only the getter and the setter keep the string
    // alive.
    held.reset();
    object.setProperty("plain", f.context.string("kept"));
    f.context.setGlobal("o", object);
    // Proves that the accessors work beforehand. Otherwise the undefined results further down
    // could have another cause.
    ASSERT_EQ(f.context.evaluate("o.value").toString(), "live");

    object.detachNative();
    EXPECT_TRUE(watch.expired()) << "freed at once, not at the next collection";
    object.detachNative(); // twice: nothing more

    struct Row {
        const char* description;
        const char* script;
        const char* text;
    };
    const Row rows[] = {
        { "a native property reads undefined", "String(o.value) + ' ' + String(o.other)", "undefined undefined" },
        { "a write to it is ignored", "o.value = 'late'; String(o.value)", "undefined" },
        { "it cannot be deleted", "delete o.value; 'value' in o", "true" },
        { "the names are still listed, ordinary properties too", "Object.keys(o).join()", "value,other,plain" },
        { "ordinary properties stay", "o.plain", "kept" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(f.context.evaluate(row.script).toString(), row.text) << row.description;
    // The object was made to stand for Opaque { 7 }; detaching drops that value along with the
    // accessors.
    EXPECT_TRUE(object.toAnyValue().isNull()) << "it no longer stands for its value";

    // Many lists of names, beyond those kept once and shared, and values that are not native objects.
    for (int index = 0; index < 100; ++index) {
        // A new name on every pass gives each object a list of names not used before in this loop.
        const std::string name = "name" + std::to_string(index);
        JavaScriptValue made = f.context.nativeObject({ { name, [](JavaScriptContext& context) { return context.number(2); } } });
        // Detached before the first read, so the getter's 2 must not show up while the name still
        // does.
        made.detachNative();
        f.context.setGlobal("m", made);
        EXPECT_EQ(f.context.evaluate("Object.keys(m).join() + ' ' + String(m." + name + ")").toString(), name + " undefined");
    }
    // A plain object, a number and an empty value have nothing native to release. The calls do
    // nothing and report no error, as the last check confirms.
    f.context.evaluate("({})").detachNative();
    f.context.number(1).detachNative();
    JavaScriptValue().detachNative();
    EXPECT_TRUE(f.exceptions.empty());
}

TEST(JavaScriptNativeObject, ObjectsAndFunctionsPassBetweenContextsOfAGroupAndOutliveTheirMaker)
{
    std::optional<JavaScriptContextGroup> group = JavaScriptContextGroup::create();
    ASSERT_TRUE(group);
    // Created outside the inner block so that it outlives the maker, whose objects it keeps as
    // globals.
    std::optional<JavaScriptContext> user = JavaScriptContext::create(*group);
    ASSERT_TRUE(user);
    {
        std::optional<JavaScriptContext> maker = JavaScriptContext::create(*group);
        ASSERT_TRUE(maker);
        user->setGlobal("o", maker->nativeObject({ { "name", [](JavaScriptContext& context) { return context.string("made"); } } },
                                 AnyValue::object(Opaque { 5 })));
        user->setGlobal("f", maker->function("f", [](JavaScriptContext& context, std::span<const JavaScriptValue>) { return context.number(3); }));
        user->setGlobal("d", maker->nativeObject({ { "x", [](JavaScriptContext& context) { return context.number(1); } } }));

        // Known as native in a context that did not make them: they stand for their value there too.
        ASSERT_TRUE(user->global("o").toAnyValue().as<Opaque>());
        EXPECT_EQ(user->global("o").toAnyValue().as<Opaque>()->tag, 5);
        // Recognition also works below the top level: the outer object becomes a dictionary, and
        // the native one inside it is still converted to the value it stands for.
        AnyValue nested = user->evaluate("({ inner: o })").toAnyValue();
        ASSERT_TRUE(nested.as<AnyValue::Dictionary>());
        EXPECT_TRUE(nested.as<AnyValue::Dictionary>()->at("inner").as<Opaque>());
        EXPECT_EQ(user->evaluate("o.name + ' ' + f()").toString(), "made 3");
        // Detaching works through a handle obtained from the other context too, and the name stays
        // listed there.
        user->global("d").detachNative();
        EXPECT_EQ(user->evaluate("Object.keys(d) + ' ' + String(d.x)").toString(), "x undefined");
    }
    // Their maker is gone: they read as undefined and can still be collected.
    EXPECT_EQ(user->evaluate("String(o.name) + ' ' + String(f())").toString(), "undefined undefined");
    // Clearing the globals removes the last script references, and the garbage that follows gives
    // the collector reason to run. Native objects are then freed after the context that made them,
    // and the next line shows that the remaining context still works.
    user->evaluate("o = f = d = undefined; for (let i = 0; i < 200000; i++) { ({ junk: new Array(16).fill(i) }) }");
    EXPECT_EQ(user->evaluate("'still here'").toString(), "still here");
}

TEST(JavaScriptNativeObject, AnAccessorMayDetachItsOwnObject)
{
    Fixture f;
    // Declared ahead of the object because the setter has to refer to it, and empty until
    // nativeObject() returns. The setter captures it by reference and so sees the value assigned
    // later.
    std::optional<JavaScriptValue> self;
    std::vector<std::string> log;
    auto written = std::make_shared<std::vector<std::string>>();
    std::weak_ptr<std::vector<std::string>> watch = written;
    self = f.context.nativeObject({
        { "value", [written](JavaScriptContext& context) { return context.number(double(written->size())); },
            [written, &self, &log](JavaScriptContext&, const JavaScriptValue& value) {
                // Detaching would normally destroy this very setter along with its captures, while
                // it is still running.
                self->detachNative();
                // What the setter holds stays whole until it returns.
                written->push_back(value.toString().value_or("?"));
                self->detachNative();
                // Copied out because the shared list is gone once the setter has returned and the
                // test has dropped its own share.
                log = *written;
            } },
    });
    written.reset();
    f.context.setGlobal("o", *self);
    // The first write runs the setter, which detaches the object. The second finds no setter any
    // more and is ignored, so the log holds first alone and the read gives undefined.
    EXPECT_EQ(f.context.evaluate("o.value = 'first'; o.value = 'second'; String(o.value)").toString(), "undefined");
    EXPECT_EQ(log, std::vector<std::string> { "first" });
    // The release was only put off until the setter returned, not left to a later collection.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(f.context.evaluate("Object.keys(o).join()").toString(), "value");
    EXPECT_TRUE(f.exceptions.empty());
}
