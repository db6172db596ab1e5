/*
 * Runs short scripts in a JavaScript engine against the object the bridge builds for a context,
 * then checks what the scripts read and what their calls left behind. Most tests use Hook, which
 * ties one context to one engine and collects exceptions, and expectRows, which evaluates a table
 * of scripts in order and then requires that none threw. Reads hand out new script objects, while
 * calls such as setProps, addAnchor or setRootElement write to the context, where the tests look
 * from the C++ side. The last test uses SharedHost instead, where begin and end must enclose each
 * call.
 */
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextScriptBridge.h>
#include <TNZelvoIL/DataCollection.h>
#include <TNZelvoIL/PageContextData.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <Platform/JSONCoding.h>
#include <Platform/JavaScriptContext.h>
#include <TNZelvoExtensions/TNLinkInfo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TNZelvoIL;
using Platform::AnyValue;
using Platform::Color;

namespace {

// A hook script's view of one context, in a real engine.
struct Hook {
    std::shared_ptr<Context> context;
    std::vector<std::string> exceptions;
    // Declared last and so destroyed first, while the exception list its handler writes to still
    // exists.
    Platform::JavaScriptContext script = *Platform::JavaScriptContext::create();

    explicit Hook(std::shared_ptr<Context> subject)
        : context(std::move(subject))
    {
        // The handler captures this, so a Hook has to stay where it was built: a moved or copied
        // one would still report to the old object's list.
        script.setExceptionHandler([this](Platform::JavaScriptContext&, const Platform::JavaScriptValue& exception) {
            exceptions.push_back(exception.toString().value_or("?"));
        });
        script.setGlobal("context", ContextScriptBridge::scriptObject(context, script));
    }

    // Gives the value of the script's last expression as text, so expected results are written as
    // strings even for numbers and booleans: 2 is "2", true is "true". A thrown exception shows up
    // in the exceptions list, not in a C++ exception here.
    std::string run(std::string_view code)
    {
        return script.evaluate(code).toString().value_or("<no value>");
    }
};

struct Row {
    const char* description;
    const char* script;
    const char* result;
};

// The rows share one engine, so a row sees what earlier ones changed, and a name declared with
// const in one row cannot be declared again in a later one. The closing check covers exceptions
// from earlier run calls on the same hook too.
void expectRows(Hook& hook, std::initializer_list<Row> rows)
{
    for (const Row& row : rows)
        EXPECT_EQ(hook.run(row.script), row.result) << row.description;
    EXPECT_EQ(hook.exceptions, std::vector<std::string>());
}

Context::Values values(std::initializer_list<std::pair<const std::string, ContextValue>> entries) { return Context::Values(entries); }

NodeContextData nodeData()
{
    // Fields are filled by position. Later tests rely on "n1" as the node's id, "body" as its
    // parent's container, "com.example.hero" as the component's id and 3 as its version.
    return NodeContextData {
        { "n1", "Hero", "/home", { "root", "body" } },
        { "com.example.hero", "Heroes", "Hero", 3, 41, "assets/hero", "site/hero", "shared/pack" },
    };
}

}

TEST(ContextScriptBridge, ScriptBooleansStoreIntegersAndTheContextMarkersStoreBooleans)
{
    Hook hook(Context::make());
    int persistableChanges = 0;
    hook.context->onPersistableChange = [&] { ++persistableChanges; };
    hook.run("context.setProps({ yes: true, no: false, marked: context.true, unmarked: context.false, count: 2.5 })");
    EXPECT_EQ(persistableChanges, 1) << "one change for the whole dictionary";

    struct Expected {
        const char* key;
        ContextValue value;
    };
    // Equality here tells kinds apart, so integer 1 and a stored true would not match. 2.5 has an
    // exact float form, which lets the script's number compare equal to 2.5f.
    const Expected expected[] = {
        { "yes", ContextValue::integer(1) },
        { "no", ContextValue::integer(0) },
        { "marked", ContextValue::bool_(true) },
        { "unmarked", ContextValue::bool_(false) },
        { "count", ContextValue::float_(2.5f) },
    };
    auto stored = hook.context->dangerouslyGetValues();
    for (const auto& [key, value] : expected) {
        // Stops the test here, since at() on a missing key would throw.
        ASSERT_TRUE(stored.contains(key)) << key;
        EXPECT_EQ(stored.at(key), value) << key;
    }
    // The 5 in the last row is the five keys set above: setProps with a text, or with no argument
    // at all, neither adds nor clears anything.
    expectRows(hook, {
        { "a stored boolean reads back as a script boolean", "context.props.marked === true && context.props.unmarked === false", "true" },
        { "the markers are objects, new at every read", "typeof context.true + ' ' + (context.true === context.true)", "object false" },
        { "a non-dictionary changes nothing", "context.setProps('x'); context.setProps(); Object.keys(context.props).length", "5" },
    });
}

TEST(ContextScriptBridge, PropsListOnlyTheContextsOwnValues)
{
    auto parent = Context::make(values({ { "inherited", ContextValue::string("parent") }, { "shared", ContextValue::string("parent") } }));
    auto child = Context::make(values({ { "shared", ContextValue::string("child") }, { "own", ContextValue::integer(7) } }));
    child->setParentContext(parent);
    // Shows first that the chain works, so that "inherited" missing from the props below is down
    // to the bridge and not to an unlinked parent.
    ASSERT_EQ(child->value<std::string>("inherited"), "parent") << "the child reads through to its parent";

    Hook hook(child);
    expectRows(hook, {
        { "own keys only", "Object.keys(context.props).sort().join()", "own,shared" },
        { "the child's own value wins", "context.props.shared", "child" },
        { "no named values: an empty responsiveProps", "JSON.stringify(context.responsiveProps)", "{}" },
    });

    Platform::JSONDecoder decoder;
    // With this entry present, decoding puts the values off: the JSON has a "title", but the props
    // read as an empty object without an error.
    decoder.userInfo.emplace(std::string(Context::deferContextValues), true);
    auto deferred = decoder.decode<std::shared_ptr<Context>>(R"({"values": {"title": {"S": "Hello"}}})");
    ASSERT_TRUE(deferred->valuesAreDeferred);
    Hook deferredHook(deferred);
    expectRows(deferredHook, { { "deferred values are not there yet", "JSON.stringify(context.props)", "{}" } });
}

TEST(ContextScriptBridge, EveryReadBuildsNewObjectsAndScriptChangesStayInTheScript)
{
    PageContextData page;
    page.project = { { "mode", "preview" } };
    auto context = Context::make(values({ { "title", ContextValue::string("Hello") } }));
    context->renderState.pageContextData = page;
    Hook hook(context);
    // Comparing a property with itself by === tests identity, so "false" means that two reads
    // built two objects. Writes to p and q therefore land in copies. Assigning to context.props
    // itself must be ignored quietly, because expectRows accepts no exception.
    expectRows(hook, {
        { "props", "context.props === context.props", "false" },
        { "project", "context.project === context.project", "false" },
        { "collections", "context.collections === context.collections", "false" },
        { "a change to what was read", "const p = context.props; p.title = 'changed'; p.extra = 1; context.props.title", "Hello" },
        { "no new key either", "'extra' in context.props", "false" },
        { "a change to a nested dictionary", "const q = context.project; q.mode = 'edit'; context.project.mode", "preview" },
        { "the properties cannot be replaced", "context.props = {}; context.props.title", "Hello" },
    });
    // The same check from the C++ side: neither the stored title nor the project's mode took on
    // the script's changes.
    EXPECT_EQ(context->value<std::string>("title"), "Hello");
    EXPECT_EQ(context->tnMode(), "preview");
}

TEST(ContextScriptBridge, ValuesReachScriptsInTheirScriptForm)
{
    ResponsiveContextValue responsive;
    responsive.setString("base", "small");
    responsive.setInt("md", 3);
    // Colour components run from 0 to 1 here and from 0 to 255 in scripts, so { 1, 0, 0, 1 } reads
    // as [255,0,0,255]. A date of 0 is the start of 2001 in UTC, as the expected ISO text shows,
    // not 1970.
    auto context = Context::make(values({
        { "color", ContextValue::color(Color { 1, 0, 0, 1 }) },
        { "when", ContextValue::date(Platform::Date { 0 }) },
        { "flag", ContextValue::bool_(true) },
        { "ratio", ContextValue::float_(0.5f) },
        { "list", ContextValue::array({ ContextValue::integer(1), ContextValue::color(Color { 0, 0, 1, 1 }) }) },
        { "dict", ContextValue::dict({ { "inner", ContextValue::dict({ { "n", ContextValue::integer(2) } }) } }) },
        { "link", ContextValue::link(TNZelvoExtensions::TNLinkInfo { TNZelvoExtensions::TNLinkInfo::LinkType::page("p1", std::nullopt), false, {} }) },
        { "sizes", ContextValue::responsive(responsive) },
    }));
    Hook hook(context);
    // Colour methods exist on a colour that is itself a property; one inside a list has no rgbHex.
    // The ratio 0.5 is exact as a float, so it prints without a rounding tail.
    expectRows(hook, {
        { "colour rgbHex", "context.props.color.rgbHex()", "#ff0000" },
        { "colour rgbaHex", "context.props.color.rgbaHex()", "#ff0000ff" },
        { "colour rgba", "JSON.stringify(context.props.color.rgba())", "[255,0,0,255]" },
        { "colour rgb", "JSON.stringify(context.props.color.rgb())", "[255,0,0]" },
        { "a nested colour is no scriptable colour", "typeof context.props.list[1].rgbHex", "undefined" },
        { "date", "context.props.when.toISOString()", "2001-01-01T00:00:00.000Z" },
        { "boolean and number", "typeof context.props.flag + ' ' + context.props.ratio", "boolean 0.5" },
        { "nested dictionary", "context.props.dict.inner.n", "2" },
        { "a link as its JSON form", "JSON.stringify(context.props.link)",
            R"({"attributes":{},"linkType":{"page":{"pageId":"p1"}},"opensNewWindow":false})" },
        { "a responsive value as its breakpoint map", "JSON.stringify(context.props.sizes)", R"({"base":"small","md":3})" },
    });

    // A colour handed back keeps its kind; a script object comes back as a dictionary.
    hook.run("context.setProps({ again: context.props.list[1], copy: context.props.dict })");
    // The colour passed back is the one from the list, which had no colour methods in the script
    // and is still stored as a colour, not as a text or dictionary.
    auto stored = context->dangerouslyGetValues();
    EXPECT_EQ(stored.at("again"), ContextValue::color(Color { 0, 0, 1, 1 }));
    EXPECT_EQ(stored.at("copy"), ContextValue::dict({ { "inner", ContextValue::dict({ { "n", ContextValue::integer(2) } }) } }));
}

TEST(ContextScriptBridge, PropsOfTextNumbersAndBooleansAreWrittenAsTheGeneralConversionWritesThem)
{
    // Contexts whose values are all text, numbers or booleans are read in place; one other value (or a
    // number without a JSON form) takes the general conversion. Both give the same objects.
    const std::string awkward = std::string("q\"b\\s\n\x01") + '\0' + "caf\xC3\xA9 \xF0\x9F\x98\x80 \xFF";
    // Each row brings its own values, because the mix of kinds in a context decides which of the
    // two conversions is used.
    struct Row {
        const char* description;
        Context::Values values;
        const char* script;
        const char* result;
    };
    // The integer is 2^53 + 1, which a script number cannot hold, so it reads as 9007199254740992.
    // 0.1f widened to a double prints as 0.10000000149011612. Negative zero needs Object.is, since
    // === treats it as equal to 0. In the awkward text the zero byte must not cut the string
    // short, and the lone \xFF, which is not valid UTF-8, arrives as U+FFFD.
    const Row rows[] = {
        { "scalars", values({ { "b", ContextValue::bool_(false) }, { "i", ContextValue::integer(9007199254740993) }, { "f", ContextValue::float_(0.1f) },
                          { "d", ContextValue::double_(-0.0) }, { "t", ContextValue::string(awkward) } }),
            "[JSON.stringify([context.props.b, context.props.i, context.props.f]), Object.is(context.props.d, -0), "
            "context.props.t === 'q\"b\\\\s\\n\\x01\\0caf\\u00e9 \\u{1F600} \\uFFFD', Object.keys(context.props).join()].join(' ')",
            "[false,9007199254740992,0.10000000149011612] true true b,d,f,i,t" },
        { "a date among them", values({ { "t", ContextValue::string("x") }, { "when", ContextValue::date(Platform::Date { 0 }) } }),
            "context.props.t + ' ' + context.props.when.toISOString()", "x 2001-01-01T00:00:00.000Z" },
        { "a number without a JSON form", values({ { "t", ContextValue::string("x") }, { "n", ContextValue::double_(std::nan("")) } }),
            "context.props.t + ' ' + Number.isNaN(context.props.n)", "x true" },
        { "none", values({}), "JSON.stringify(context.props)", "{}" },
    };
    for (const Row& row : rows) {
        // A new context and engine for each row, so the scripts cannot affect one another.
        Hook hook(Context::make(row.values));
        EXPECT_EQ(hook.run(row.script), row.result) << row.description;
        EXPECT_EQ(hook.exceptions, std::vector<std::string>()) << row.description;
    }
}

TEST(ContextScriptBridge, CollectionsAreListedUnderTheirLowerCaseNames)
{
    // The item's name is kept on the item and its other values in a context of its own, which is
    // how "First" can meet a property that is also called "name".
    auto makeCollection = [](std::string identifier, std::vector<std::pair<std::string, Context::Values>> items) {
        auto collection = DataCollection::make(std::move(identifier));
        DataCollection::Items children;
        for (auto& [name, itemValues] : items) {
            auto item = DataItem::make();
            item->name = name;
            item->context = Context::make(itemValues);
            children.push_back(item);
        }
        collection->setChildren(children);
        return collection;
    };
    auto context = Context::make();
    // The order matters: c4 comes after c3, and the two get names that differ just in case.
    context->setDataCollections({
        makeCollection("c1", { { "First", values({ { "name", ContextValue::string("property") }, { "n", ContextValue::integer(1) } }) },
                                  { "Second", {} } }),
        makeCollection("c2", { { "Hidden", {} } }),
        makeCollection("c3", { { "Replaced", {} } }),
        makeCollection("c4", { { "Replacing", {} } }),
    });
    Hook hook(context);
    expectRows(hook, { { "no names: nothing is listed", "JSON.stringify(context.collections)", "{}" } });

    // c2 is left out of the names on purpose. "team" and "TEAM" fall together in lower case, so
    // c4's item is the one listed. The script object made earlier shows the names set now, so they
    // are looked up on reading and not fixed when the object was built.
    context->dataCollectionNames = std::map<std::string, std::string> { { "c1", "Blog Posts" }, { "c3", "team" }, { "c4", "TEAM" } };
    expectRows(hook, {
        { "named collections in lower case; one without a name left out", "Object.keys(context.collections).sort().join()", "blog posts,team" },
        { "items in order, \"name\" replacing a property of that name", "JSON.stringify(context.collections['blog posts'])",
            R"([{"n":1,"name":"First"},{"name":"Second"}])" },
        { "a later collection replaces one of the same name", "context.collections.team[0].name", "Replacing" },
    });
}

TEST(ContextScriptBridge, AnchorsAndAssetsGoToTheContextsFeedback)
{
    auto context = Context::make();
    Hook hook(context);
    hook.run("context.addAnchor(5); context.addAnchor({}); context.addAnchor()");
    EXPECT_TRUE(context->renderState.ensureFeedback()->anchors.empty()) << "only text is an anchor";
    // Anchors form a list that keeps duplicates and order, whereas assets below are gathered in a
    // set.
    hook.run("context.addAnchor('top'); context.addAnchor('top')");
    EXPECT_EQ(context->renderState.ensureFeedback()->anchors, (std::vector<std::string> { "top", "top" }));

    // Assets are filed under the component's id, and that comes with the node data, so there is no
    // key to file them under yet.
    hook.run("context.includeAssets(['a.css'])");
    EXPECT_TRUE(context->renderState.ensureFeedback()->assets.empty()) << "without node data nothing is recorded";

    context->setNodeContextData(nodeData());
    // Entries that are not text are skipped while their neighbours are kept, a repeated 'a.css' is
    // stored once, and a bare text in place of a list is ignored. That leaves a.css and b.js, with
    // no exception raised.
    hook.run("context.includeAssets(['a.css', 'b.js']); context.includeAssets(['a.css', 7, null]); context.includeAssets('c.css')");
    EXPECT_EQ(context->renderState.ensureFeedback()->assets, (std::map<std::string, std::set<std::string>> { { "com.example.hero", { "a.css", "b.js" } } }));
    EXPECT_EQ(hook.exceptions, std::vector<std::string>());
}

TEST(ContextScriptBridge, ResourcesRenderOnlyFromDictionaries)
{
    auto context = Context::make();
    Hook hook(context);
    const char* internal = "({ resourceId: 'r1', image: 'photos/cat.jpg', format: 'jpg', isInternalResource: true })";
    expectRows(hook, {
        { "getResource with text", "context.getResource('photos/cat.jpg', 100)", "null" },
        { "resizeResource with text", "context.resizeResource('photos/cat.jpg', 100)", "null" },
        { "without arguments", "context.getResource()", "null" },
        { "a dictionary that describes no resource", "context.getResource({ image: 'x.png' }, 10)", "null" },
        { "an outside resource", "context.getResource({ resourceId: 'r0', image: 'x', isInternalResource: false, path: 'https://x/y.png' }, 9)",
            "https://x/y.png" },
        { "resized", (std::string("context.resizeResource(") + internal + ", 800)").c_str(), "photos/cat@800.jpg" },
    });
    // One image from six calls: the null results and the outside resource record nothing, and the
    // resized one is noted with its id and the requested 800.
    EXPECT_EQ(context->renderState.ensureFeedback()->images, (std::vector<TNTemplateFeedback::Image> { { "r1", 800 } }));
}

TEST(ContextScriptBridge, SetRootElementReplacesTheWrapperMap)
{
    auto context = Context::make();
    Hook hook(context);
    // A text leaves the wrapper unset, which differs from the empty map that an empty dictionary
    // gives next.
    hook.run("context.setRootElement('not a dictionary')");
    EXPECT_FALSE(context->tnElementWrapper());
    hook.run("context.setRootElement({})");
    ASSERT_TRUE(context->tnElementWrapper()) << "an empty dictionary gives an empty map, not none";
    EXPECT_TRUE(context->tnElementWrapper()->empty());

    // Counting starts here and covers the two calls that follow. The wrapper map is kept apart
    // from the context's values, so neither call counts as a persistable change or adds a value.
    int persistableChanges = 0;
    context->onPersistableChange = [&] { ++persistableChanges; };
    // NaN has no storable form and drops out alone; "tag" and "wide" still get through.
    // context.true gives a stored boolean here just as it does in setProps.
    hook.run("context.setRootElement({ tag: 'section', wide: context.true, broken: NaN })");
    EXPECT_EQ(context->tnElementWrapper(),
        (Context::Values { { "tag", ContextValue::string("section") }, { "wide", ContextValue::bool_(true) } }))
        << "the entry that cannot be stored is left out";
    hook.run("context.setRootElement({ only: 1 })");
    EXPECT_EQ(context->tnElementWrapper(), (Context::Values { { "only", ContextValue::integer(1) } })) << "replaced as a whole";
    EXPECT_EQ(persistableChanges, 0);
    EXPECT_TRUE(context->dangerouslyGetValues().empty());
}

TEST(ContextScriptBridge, PageNodeAndSystemData)
{
    auto context = Context::make();
    Hook hook(context);
    // Without data the properties still exist: pages is an empty list and the others are empty
    // dictionaries, so a script can map or read them without testing first.
    expectRows(hook, {
        { "no page data", "JSON.stringify([context.project, context.theme, context.resources, context.pages, context.page])", "[{},{},{},[],{}]" },
        { "no node data", "JSON.stringify([context.node, context.component])", "[{},{}]" },
        { "system", "Object.keys(context.system).join() + ' ' + typeof context.system.version", "build,version string" },
    });

    // Supplies the "edit" mode and the breakpoints read below. The page itself is not set, so
    // context.page stays an empty object even with page data present.
    PageContextData page = PageContextData::forDropzoneCalculation();
    page.pages = { { { "title", "Home" } }, { { "title", "About" } } };
    page.resources = { { "logo", AnyValue::Dictionary { { "path", "logo.png" } } } };
    // Set after the hook was made; the same script object must show the new data at its next read.
    context->setPageContextData(page);
    context->setNodeContextData(nodeData());
    expectRows(hook, {
        { "project", "context.project.mode", "edit" },
        { "theme", "JSON.stringify(context.theme.breakpoints.names) + ' ' + context.theme.breakpoints.screens.lg", R"(["sm","md","lg","xl","2xl"] 1024)" },
        { "pages", "context.pages.map(p => p.title).join()", "Home,About" },
        { "resources", "context.resources.logo.path", "logo.png" },
        { "page", "JSON.stringify(context.page)", "{}" },
        { "node", "context.node.id + ' ' + context.node.parent.container", "n1 body" },
        { "component", "context.component.id + ' ' + (context.component.version + 1)", "com.example.hero 4" },
    });
}

TEST(ContextScriptBridge, SharedHostReachesOnlyTheCallInProgress)
{
    auto first = Context::fromDict({ { "title", AnyValue("one") } });
    auto second = Context::fromDict({ { "title", AnyValue("two") } });
    auto script = *Platform::JavaScriptContext::create();
    // One host serves both calls in the same engine, unlike the tests above, where each hook gets
    // a script object of its own.
    ContextScriptBridge::SharedHost host(script);
    auto run = [&](std::string_view code) { return script.evaluate(code).toString().value_or("<no value>"); };

    script.setGlobal("tn", host.begin(first, script));
    EXPECT_EQ(run("tn.props.title"), "one");
    // kept and keptObject are assigned without a declaration, which makes them globals that
    // outlive the call. The writes try three things: marking a shared member, adding a property to
    // the call's object, and replacing members.
    run("kept = tn.addAnchor; keptObject = tn; tn.addAnchor('one'); tn.addAnchor.mark = 1; tn.extra = 1; tn.props = 5; tn.setProps = 7");
    EXPECT_EQ(run("[tn.extra, typeof tn.props, typeof tn.setProps].join()"), "1,object,function") << "writes to members are ignored";
    host.end();
    // Between calls a kept member reaches no context.
    EXPECT_EQ(run("kept('between'); [String(tn.getResource({ path: 'a.png' }, 1)), String(tn.props), typeof tn.system].join()"), "null,undefined,object");

    script.setGlobal("tn", host.begin(second, script));
    // kept is the very function the second object offers, and the mark written in the first call
    // never stuck. extra was stored on the first call's object, so it is gone from the new one.
    EXPECT_EQ(run("[tn.addAnchor === kept, String(tn.addAnchor.mark), String(tn.extra), Object.isFrozen(tn.setProps), tn.props.title].join()"),
        "true,undefined,undefined,true,two")
        << "the members are shared and frozen, the object is the call's own";
    // An error in strict code would end the script before its last expression, so getting "true"
    // also shows that the three writes before it passed quietly.
    EXPECT_EQ(run("'use strict'; tn.props = 1; delete tn.extra; Object.getPrototypeOf(tn).props = 2; String(Object.isFrozen(Object.getPrototypeOf(tn)))"), "true")
        << "strict code may write to a property without an error";
    run("tn.addAnchor('two'); tn.setProps({ a: 1 })");
    host.end();

    // 'one' and 'two' each went to the context of their own call, and 'between', sent after end,
    // is in neither. The props set in the second call did not leak back to the first.
    EXPECT_EQ(first->renderState.ensureFeedback()->anchors, std::vector<std::string> { "one" });
    EXPECT_EQ(second->renderState.ensureFeedback()->anchors, std::vector<std::string> { "two" });
    EXPECT_EQ(first->dangerouslyGetValues().count("a"), 0u);
    EXPECT_EQ(second->dangerouslyGetValues().count("a"), 1u);
}
