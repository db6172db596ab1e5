/*
 * Checks how property documents decode, encode and answer through the group and property adapters,
 * how computed results are cached, and the markup of the error box. JSON comes from literals or
 * from a Python script that pythonDocument runs, whose output has to survive a decode and encode
 * unchanged. Adapters are built on the decoded objects and queried through the protocol interface.
 * The compute cache is shared by the whole process, so the test that uses it empties it before and
 * after.
 */
#include "TNElement/PropertyComputeCache.h"
#include "TNElement/PropertyGroup.h"

#include "CodingOutcome.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

using namespace TNElement;
using TNElementTests::codingOutcome;
using TNZelvoIL::Context;
using TNZelvoIL::ContextValue;

namespace {

using SharedInfo = std::shared_ptr<const PropertyInfo>;
using SharedGroup = std::shared_ptr<const PropertyGroup>;

// Runs the script through the shell and returns its standard output without trailing line feeds,
// which the exact comparison with re-encoded JSON would otherwise see. The result is empty if the
// pipe cannot be opened or the script prints nothing, so callers check for that first.
std::string pythonDocument(const std::string& arguments = "")
{
    // ZELVO_SOURCE_DIR must be a macro for a string literal, since it is joined to its neighbours
    // by literal concatenation.
    std::string command = "python3 " ZELVO_SOURCE_DIR "/TNElement/tests/property/write_property_info.py " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    std::array<char, 4096> buffer {};
    // Reads in blocks of up to 4096 bytes; fread returns 0 at the end of the output, which ends
    // the loop. Only the bytes read are appended, because the buffer is not terminated.
    while (std::size_t read = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), read);
    pclose(pipe);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// The pointer is to a const Property, the form that Property::Proxy is given in the tests below.
std::shared_ptr<const Property> decodedProperty(std::string_view json)
{
    return Platform::JSONDecoder().decode<std::shared_ptr<const Property>>(json);
}

}

// The outcome is the re-encoded JSON on success, or the kind of error and the path where it arose.
// Unknown keys such as x vanish on encoding, and a group is written as title, icon, properties
// whatever order it was read in. The icon key is required even when a title is present.
TEST(PropertyInfo, GroupAndDocumentKeys)
{
    EXPECT_EQ(codingOutcome<SharedInfo>(R"({"groups":[],"x":1})"), R"({"groups":[]})");
    EXPECT_EQ(codingOutcome<SharedInfo>("{}"), "keyNotFound at groups");
    EXPECT_EQ(codingOutcome<SharedInfo>(R"({"groups":{}})"), "typeMismatch at groups");
    EXPECT_EQ(codingOutcome<SharedGroup>(R"({"properties":[],"icon":"i","title":"T"})"), R"({"title":"T","icon":"i","properties":[]})");
    EXPECT_EQ(codingOutcome<SharedGroup>(R"({"title":"T","properties":[]})"), "keyNotFound at icon");
    EXPECT_EQ(codingOutcome<SharedGroup>(R"({"title":"T","icon":"i"})"), "keyNotFound at properties");
}

TEST(PropertyInfo, ADocumentOfEveryKindFromAnIndependentWriterRoundTrips)
{
    std::string document = pythonDocument();
    ASSERT_FALSE(document.empty());
    // The comparison is byte for byte, so the script's key order, spacing and number format have
    // to match the encoder's. A change in either writer shows up here.
    EXPECT_EQ(codingOutcome<SharedInfo>(document), document);

    // The argument makes the script write "information" as a kind text where the decoder knows
    // "info". The path in the error points to the sixth property of the first group, so moving
    // that entry in the script changes the expected text.
    std::string broken = pythonDocument("--kind-text information");
    ASSERT_FALSE(broken.empty());
    EXPECT_EQ(codingOutcome<SharedInfo>(broken), "dataCorrupted at groups[0].properties[5].kind");
}

// The group's property name is "group:" followed by its title, so "Layout" gives "group:Layout"
// and an untitled group gives just "group:".
TEST(PropertyGroupProtocol, AnswersFromTheGroup)
{
    auto group = Platform::JSONDecoder().decode<SharedGroup>(std::string_view(
        R"({"title":"Layout","icon":"square","properties":[{"identifier":"P","responsive":false,"kind":"divider","divider":{}}]})"));
    PropertyGroup::Proxy proxy(group);
    EXPECT_EQ(proxy.title(), "Layout");
    EXPECT_EQ(proxy.icon(), "square");
    EXPECT_EQ(proxy.groupPropertyName(), "group:Layout");
    EXPECT_TRUE(proxy.defaultValues().empty());
    // Both lists stay alive, so different addresses in them prove that separate adapters were
    // made.
    auto first = proxy.properties();
    auto second = proxy.properties();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].get(), second[0].get()) << "new adapters at every call";
    // Though the adapters differ, they point to the same decoded property, so asking again copies
    // no property. The static_cast is unchecked and relies on the group handing out
    // Property::Proxy objects.
    EXPECT_EQ(static_cast<const Property::Proxy&>(*first[0]).property, static_cast<const Property::Proxy&>(*second[0]).property);

    auto untitled = std::make_shared<PropertyGroup>();
    EXPECT_EQ(PropertyGroup::Proxy(untitled).groupPropertyName(), "group:");
    EXPECT_TRUE(PropertyGroup::Proxy(untitled).properties().empty());
}

// An accessor answers when its payload is present, whatever the kind field says. The first part
// expects exactly one answer for each property in the script's document; the second gives one
// property two payloads.
TEST(PropertyProtocol, KindAccessorsAnswerByPayloadPresence)
{
    std::string document = pythonDocument();
    auto info = Platform::JSONDecoder().decode<SharedInfo>(document);
    // Which accessors answer, for each property of the independent document, in requirement order.
    auto answering = [](const TNElementPropertyProtocol& p) {
        // Names are collected in the fixed order of the calls below, not in the order of the JSON.
        // An accessor added to the protocol needs a line here, or its answer goes unnoticed.
        std::vector<std::string> names;
        auto note = [&](const char* name, bool present) {
            if (present)
                names.emplace_back(name);
        };
        note("buttons", p.buttons() != nullptr);
        note("colors", p.colors() != nullptr);
        note("collection", p.collection() != nullptr);
        note("date", p.date() != nullptr);
        note("detail", p.detail() != nullptr);
        note("divider", p.divider() != nullptr);
        note("heading", p.heading() != nullptr);
        note("resource", p.resource() != nullptr);
        note("information", p.information() != nullptr);
        note("inputs", p.inputs() != nullptr);
        note("link", p.link() != nullptr);
        note("multi", p.multi() != nullptr);
        note("numbers", p.numbers() != nullptr);
        note("slider", p.slider() != nullptr);
        note("segmented", p.segmented() != nullptr);
        note("select", p.select() != nullptr);
        note("themeColor", p.themeColor() != nullptr);
        note("themeFont", p.themeFont() != nullptr);
        note("themeTextStyle", p.themeTextStyle() != nullptr);
        note("themeTypography", p.themeTypography() != nullptr);
        note("themeSpacing", p.themeSpacing() != nullptr);
        note("themeShadow", p.themeShadow() != nullptr);
        note("themeBorderWidth", p.themeBorderWidth() != nullptr);
        note("themeBorderRadius", p.themeBorderRadius() != nullptr);
        return names;
    };
    for (const auto& group : info->groups) {
        for (const auto& adapter : PropertyGroup::Proxy(group).properties()) {
            const auto& property = *static_cast<const Property::Proxy&>(*adapter).property;
            // The kind's text and the accessor's name agree except for "info", whose accessor is
            // called information.
            std::string expected(kindText(property.kind) == "info" ? "information" : kindText(property.kind));
            // Comparing the whole list also catches a second accessor that answers when it should
            // not.
            EXPECT_EQ(answering(*adapter), std::vector<std::string> { expected }) << property.identifier;
        }
    }

    // The kind is select, yet buttons answers as well because its payload is there. The expected
    // list starts with buttons since that accessor is asked first.
    auto both = decodedProperty(R"({"identifier":"P","responsive":false,"kind":"select","select":{"propertyName":"s","items":[]},"buttons":{"propertyName":"b","buttons":[],"radio":false,"style":"button"}})");
    Property::Proxy proxy(both);
    EXPECT_EQ(answering(proxy), (std::vector<std::string> { "buttons", "select" }));
    // Both temporaries live until the comparison is finished, so the second adapter cannot take
    // over the address of the first.
    EXPECT_NE(proxy.select().get(), proxy.select().get());
}

TEST(PropertyProtocol, SharedFieldsAndConditions)
{
    // The conditions in the rows are evaluated against these two values, mode "plain" and layout
    // "grid".
    auto context = Context::make(Context::Values { { "mode", ContextValue::string("plain") }, { "layout", ContextValue::string("grid") } });
    struct Row {
        const char* description;
        std::string json;
        std::optional<std::string> title;
        std::optional<std::string> name;
        bool responsive;
        std::vector<std::string> enableNames;
        bool enabled;
        std::vector<std::string> visibleNames;
        bool visible;
    };
    // A condition may be an object or an expression in text, and both forms report the property
    // names they depend on. With mode "plain", the object with op != fails and disables the
    // property; layout == 'stack' fails against "grid" and hides it. An object without op compares
    // for equality. Without conditions the property is enabled and visible and depends on no
    // names.
    const Row rows[] {
        { "no conditions", R"({"identifier":"P","responsive":false,"kind":"divider"})", std::nullopt, std::nullopt, false, {}, true, {}, true },
        { "conditions that fail", R"({"identifier":"P","title":"T","propertyName":"n","responsive":true,"enable":{"property":"mode","op":"!=","value":"plain"},"visible":"layout == 'stack'","kind":"date"})",
            "T", "n", true, { "mode" }, false, { "layout" }, false },
        { "conditions that hold", R"({"identifier":"P","responsive":false,"enable":"mode == 'plain'","visible":{"property":"layout","value":"grid"},"kind":"date"})",
            std::nullopt, std::nullopt, false, { "mode" }, true, { "layout" }, true },
    };
    for (const auto& row : rows) {
        Property::Proxy proxy(decodedProperty(row.json));
        EXPECT_EQ(proxy.title(), row.title) << row.description;
        EXPECT_EQ(proxy.propertyName(), row.name) << row.description;
        EXPECT_EQ(proxy.responsive(), row.responsive) << row.description;
        EXPECT_EQ(proxy.enablePropertyNames(), row.enableNames) << row.description;
        EXPECT_EQ(proxy.isEnabled(*context, std::nullopt), row.enabled) << row.description;
        EXPECT_EQ(proxy.visiblePropertyNames(), row.visibleNames) << row.description;
        EXPECT_EQ(proxy.isVisible(*context, std::nullopt), row.visible) << row.description;
    }
}

// Follows a result from computeAsync into the cache and back through cachedComputeResult, then
// covers the two cases that leave nothing there: the cache turned off, and a date property.
TEST(PropertyProtocol, ComputeThroughTheAdapter)
{
    // Entries and counters belong to the process, so leftovers of an earlier test would upset the
    // exact counts below.
    PropertyCompute::Cache::removeAll();
    auto context = Context::make(Context::Values {
        { "size", ContextValue::responsive(TNZelvoIL::ResponsiveContextValue(std::map<std::string, ContextValue> { { "base", ContextValue::string("a") } })) } });
    // Supplies no value for any computed context value. The return type is spelled out so that the
    // lambda gives an empty optional of the right type.
    PropertyCompute::ValueFor none = [](const ComputedContextValue&) { return std::optional<Platform::AnyValue>(); };
    Property::Proxy select(decodedProperty(R"({"identifier":"S","responsive":false,"kind":"select","select":{"propertyName":"size","items":[]}})"));
    // Calls go through the interface, as a user of the protocol would make them, and not through
    // the concrete adapter.
    const TNElementPropertyProtocol& protocol = select;
    EXPECT_EQ(protocol.cachedComputeResult(*context, std::nullopt), nullptr);
    EXPECT_EQ(PropertyCompute::Cache::stats(), (PropertyCompute::CacheStats { 0, 0, 0 })) << "a miss of requirement 32 counts nothing";
    auto first = protocol.computeAsync(*context, std::nullopt, TNZelvoExtensions::TNExportMode::edit, none);
    // The context holds size as a responsive value with only a base, "a", and the result carries
    // that base as plain text.
    EXPECT_EQ(first->result.at("size").stringValue(), "a");
    auto second = protocol.computeAsync(*context, std::nullopt, TNZelvoExtensions::TNExportMode::edit, none);
    EXPECT_EQ(PropertyCompute::Cache::stats(), (PropertyCompute::CacheStats { 1, 1, 1 }));
    // This compares pointers: the cache hands back the very result of the first computation, not
    // an equal copy.
    EXPECT_EQ(protocol.cachedComputeResult(*context, std::nullopt), first);

    PropertyCompute::Cache::removeAll();
    // With CacheUse::off the result is computed but not stored, so the emptied cache still has 0
    // entries afterwards.
    protocol.computeAsync(*context, std::nullopt, TNZelvoExtensions::TNExportMode::edit, none, PropertyCompute::CacheUse::off);
    EXPECT_EQ(PropertyCompute::Cache::stats().entries, 0);

    Property::Proxy date(decodedProperty(R"({"identifier":"D","responsive":false,"kind":"date","date":{"propertyName":"when"}})"));
    // This call leaves the cache use at its default, the same as the select calls above, yet no
    // cached result can be found for the date property afterwards.
    date.computeAsync(*context, std::nullopt, TNZelvoExtensions::TNExportMode::edit, none);
    EXPECT_EQ(date.cachedComputeResult(*context, std::nullopt), nullptr);
    // Leaves an empty cache for whichever test runs next.
    PropertyCompute::Cache::removeAll();
}

// The expected box is always open, title, middle, error, close, so the rows give only the two
// variable parts. The error is trimmed at both ends, escaped, and its inner line feeds become <br
// />: "\n\n  line one\nline two\n" gives "line one<br />line two". The title is escaped too but
// keeps its line feeds.
TEST(TNRenderError, Box)
{
    const std::string open = "<div class=\"TNZelvoError prose\" style=\"max-width: 100%\">\n    <div class=\"TNZelvoErrorTitle\">";
    const std::string middle = "</div>\n    <div class=\"TNZelvoErrorDescription\">\n        <pre>";
    const std::string close = "</pre>\n    </div>\n</div>";
    struct Row {
        const char* description;
        std::string title;
        std::string error;
        std::string titleHTML;
        std::string errorHTML;
    };
    const Row rows[] {
        { "two lines between blank lines", "Render", "\n\n  line one\nline two\n", "Render", "line one<br />line two" },
        { "empty title and error", "", "", "", "" },
        { "a line feed in the title stays", "A\nB", "x", "A\nB", "x" },
        { "markup escaped in both", "<b>T</b>", "<script>alert(\"x\")</script> & more", "&lt;b&gt;T&lt;/b&gt;",
            "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; more" },
        { "Unicode spaces trimmed", "T", "\xE2\x80\xA8\xC2\xA0 error \xE3\x80\x80\r\n", "T", "error" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(TNRenderError::html(row.title, row.error), open + row.titleHTML + middle + row.errorHTML + close) << row.description;
    // A prepared error is taken as finished HTML: its tags and its &amp; go in without a second
    // escaping, though the trailing line feed is still trimmed. Escaping is therefore up to the
    // caller.
    EXPECT_EQ(TNRenderError::htmlWithPreparedError("T", "<details><summary>a &amp; b</summary></details>\n"),
        open + "T" + middle + "<details><summary>a &amp; b</summary></details>" + close);
}

TEST(TNRenderError, EditorCSS)
{
    // The whole style sheet is compared as text, so a change of spacing counts as a difference.
    // The error title is hidden by this sheet, and there is no line feed after the last brace.
    EXPECT_EQ(TNRenderError::editorCSS,
        ".TNZelvoError {\n}\n.TNZelvoErrorTitle {\n    display: none;\n    color: rgb(224, 56, 56);\n    font-weight: bold;\n    padding-bottom: 10px;\n}\n"
        ".TNZelvoErrorDescription {\n    font-family: Courier New;\n}\n.TNZelvoErrorDescription>pre {\n    padding-top: 30px;\n    border-radius: 8px;\n"
        "    border: 3px solid rgb(134, 10, 10);\n}");
}
