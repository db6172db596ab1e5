/*
 * Pins down how a property document is read, given defaults, converted and written back. JSON goes
 * through `Properties::read` into groups and properties; defaults are then collected per property,
 * group and document, and `elementProperty` turns a property into the form that `validate`
 * accepts. Reading is strict about the outer shape, where a wrong type throws, and lenient inside
 * a property, where an unreadable part counts as absent. Saving has to return such parts
 * unchanged, so several tests read, write and read again. When a property carries several kinds,
 * the order in which they are considered decides the outcome, and that order differs between the
 * operations.
 */
#include "dev/DevSchemaFixture.h"

#include "TNElement/DevPropertyKindProxies.h"
#include "TNElement/MCPCuratedCatalogCompiler.h"
#include "TNElement/TNDevError.h"

#include <Platform/CodingError.h>
#include <TNZelvoIL/Context.h>

#include <gtest/gtest.h>

#include <set>

using namespace TNElementTests;
using TNElement::Dev::Properties;
using TNElement::Dev::Property;
using TNElement::Dev::PropertyGroup;

namespace {

/// Every value of `original` is in `written` at the same place (objects compared key by key, everything
/// else as a whole).
bool contains(const Platform::JSON& written, const Platform::JSON& original)
{
    // Arrays land here too and must match exactly. Extra keys are therefore tolerated in nested
    // objects, but not in an object that sits inside an array.
    if (!original.is_object())
        return written == original;
    // An object in the original that was written as something else counts as lost, even when that
    // object was empty.
    if (!written.is_object())
        return false;
    for (const auto& [key, value] : original.items()) {
        // Presence is tested first, so the lookup by key only happens for a key that exists.
        if (!written.contains(key) || !contains(written[key], value))
            return false;
    }
    return true;
}

}

TEST(DevPropertiesDocument, ReadingTable)
{
    struct Row {
        const char* description;
        const char* json;
        bool reads;
        // Only looked at for rows that read; for the others the exception ends the check.
        std::size_t groups;
    };
    // The list of groups is required and may be empty, but its entries must be objects. A group
    // itself needs no keys.
    const Row rows[] {
        { "groups missing", R"({})", false, 0 },
        { "groups empty", R"({"groups":[]})", true, 0 },
        { "groups an object", R"({"groups":{}})", false, 0 },
        { "a group that is no object", R"({"groups":[1]})", false, 0 },
        { "document no object", R"([])", false, 0 },
        { "one empty group", R"({"groups":[{}]})", true, 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        if (!row.reads) {
            EXPECT_THROW(Properties::read(std::string_view(row.json)), Platform::DecodingError);
            continue;
        }
        EXPECT_EQ(Properties::read(std::string_view(row.json)).groups.size(), row.groups);
    }
    // Text that is not JSON at all raises the same error type as JSON of the wrong shape, so a
    // caller has one type to catch.
    EXPECT_THROW(Properties::read(std::string_view("{")), Platform::DecodingError);
    // The brackets balance, so the nesting depth is what gets refused here. The depth sits under
    // "ai", where unreadable content otherwise just counts as absent, yet this must end in a
    // decoding error for the whole document.
    std::string deep = R"({"groups":[{"properties":[{"id":"p","ai":)" + std::string(100000, '[') + std::string(100000, ']') + "}]}]}";
    EXPECT_THROW(Properties::read(std::string_view(deep)), Platform::DecodingError);

    auto empty = Properties::read(std::string_view(R"({"groups":[{},{}]})"));
    // A group without a title receives eight uppercase hexadecimal characters, different for the
    // two groups, so untitled groups can be told apart.
    EXPECT_EQ(empty.groups[0].title.size(), 8u);
    EXPECT_NE(empty.groups[0].title, empty.groups[1].title);
    EXPECT_EQ(empty.groups[0].title.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(empty.groups[0].icon, "");
    EXPECT_TRUE(empty.groups[0].properties.empty());

    // One entry that is no object empties the property list of its own group, including the
    // readable "x" before it, while the next group keeps its property.
    auto withString = Properties::read(std::string_view(R"({"groups":[{"title":"a","properties":[{"id":"x","text":{}},"oops"]},{"title":"b","properties":[{"id":"y","text":{}}]}]})"));
    EXPECT_TRUE(withString.groups[0].properties.empty());
    EXPECT_EQ(withString.groups[1].properties.size(), 1u);
}

TEST(DevPropertiesDocument, PropertyKeys)
{
    // Names and responsiveness.
    EXPECT_EQ(devProperty(R"({"id":"a","property":"b"})").property, "a");
    // An id of the wrong type is passed over and the name falls back to "property"; when both are
    // strings, as above, "id" wins.
    EXPECT_EQ(devProperty(R"({"id":1,"property":"b"})").property, "b");
    struct Responsive {
        const char* json;
        bool responsive;
    };
    // Responsive is the starting value, and something other than a boolean, such as "yes", leaves
    // it in place. Kinds such as link, heading and date are not responsive, and an explicit true
    // does not change that for link or heading. The divider row shows that a bare true is enough
    // for the key to count.
    const Responsive responsiveRows[] {
        { R"({"select":{}})", true },
        { R"({"responsive":"yes","select":{}})", true },
        { R"({"responsive":false,"select":{}})", false },
        { R"({"responsive":true,"link":{}})", false },
        { R"({"date":{}})", false },
        { R"({"responsive":true,"heading":{}})", false },
        { R"({"divider":true})", false },
        { R"({"information":{}})", false },
        { R"({"resource":{}})", false },
        { R"({"collection":{}})", false },
        { R"({"themeColor":{}})", false },
        { R"({"responsive":true})", true },
    };
    for (const auto& row : responsiveRows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(devProperty(row.json).responsive, row.responsive);
    }

    // Alias precedence.
    auto switched = devProperty(R"({"id":"on","buttons":{"items":[{},{}]},"button":{"style":"checkbox"},"switch":{}})");
    ASSERT_EQ(switched.buttons->items->size(), 1u);
    EXPECT_EQ(switched.buttons->style, TNElement::TNElementPropertyButtonStyle::switch_);
    auto button = devProperty(R"({"id":"b","buttons":{"items":[{},{}]},"button":{"style":"checkbox"}})");
    EXPECT_EQ(button.buttons->items->size(), 1u);
    EXPECT_EQ(button.buttons->style, TNElement::TNElementPropertyButtonStyle::checkbox);
    // The same idea for the other pairs: "text" goes before "input", "resource" before "image" and
    // "textArea" before "multi".
    EXPECT_EQ(devProperty(R"({"text":{"subtitle":"t"},"input":{"subtitle":"i"}})").inputs->items->front().subtitle, "t");
    EXPECT_EQ(devProperty(R"({"resource":{"accepts":"r"},"image":{"accepts":"i"}})").resource->accepts, "r");
    EXPECT_EQ(devProperty(R"({"textArea":{"size":1},"multi":{"size":2}})").multi->size, 1);

    // Single items take the property's name as custom property; a single colour keeps its own.
    auto input = devProperty(R"({"id":"y","input":{"property":"own"}})");
    EXPECT_EQ(input.inputs->items->front().customProperty, "y");
    EXPECT_EQ(input.inputs->items->front().propertyName, "y");
    EXPECT_EQ(devProperty(R"({"id":"y","number":{"property":"own"}})").numbers->items->front().customProperty, "y");
    EXPECT_EQ(devProperty(R"({"id":"y","button":{"property":"own"}})").buttons->items->front().customProperty, "y");
    EXPECT_EQ(devProperty(R"({"id":"y","color":{"property":"own"}})").colors->items->front().customProperty, "own");

    // A failing kind object alone: no kind, still in its group.
    auto document = Properties::read(std::string_view(R"({"groups":[{"properties":[{"id":"p","themeSpacing":{"mode":1}}]}]})"));
    ASSERT_EQ(document.groups[0].properties.size(), 1u);
    const auto& failing = document.groups[0].properties[0];
    EXPECT_FALSE(failing.themeSpacing);
    // A property without a kind has no provider, so callers have to expect a null pointer here.
    EXPECT_EQ(failing.valuesProvider(), nullptr);
    EXPECT_EQ(failing.kindName(), "none");
    EXPECT_EQ(packaged(failing), "none");

    // Unreadable metadata and conditions count as absent.
    auto lenient = devProperty(R"({"id":"p","ai":{"exclude":"yes"},"enable":{"op":"??","property":"x"},"visible":"a == 1","title":3})");
    EXPECT_FALSE(lenient.ai);
    EXPECT_FALSE(lenient.enable);
    ASSERT_TRUE(lenient.visible);
    EXPECT_FALSE(lenient.title);
    // An empty object is readable and counts as present with nothing set, unlike the object above
    // whose field had the wrong type.
    auto metadata = devProperty(R"({"ai":{}})");
    ASSERT_TRUE(metadata.ai);
    EXPECT_FALSE(metadata.ai->name);
    TNElement::AIPropertyMetadata named;
    named.name = "n";
    // Only fields that were set are written; the unset ones do not appear as nulls.
    EXPECT_EQ(named.written().dump(), R"({"name":"n"})");
}

TEST(DevPropertiesDocument, AcceptanceCases)
{
    // Each item has its own indexed name, so three empty inputs produce three defaults, size[0] to
    // size[2], each an empty string stored for the base breakpoint.
    auto size = devProperty(R"({"id":"size","inputs":{"items":[{},{},{}]}})");
    EXPECT_EQ(persisted(size.defaultValues()),
        R"({"size[0]":{"R":{"responsiveValues":{"base":{"S":""}}}},"size[1]":{"R":{"responsiveValues":{"base":{"S":""}}}},"size[2]":{"R":{"responsiveValues":{"base":{"S":""}}}}})");

    auto pad = devProperty(R"({"id":"pad","themeSpacing":{}})");
    // Without a configured default the spacing flags are still written out as false, while the
    // individual sides are left out.
    EXPECT_EQ(persisted(pad.defaultValues()), R"({"pad":{"R":{"responsiveValues":{"base":{"TS":{"useCustomSpacing":false,"linkVertical":false,"linkHorizontal":false}}}}}})");
    auto spacing = Property::Proxy(pad).themeSpacing();
    EXPECT_EQ(spacing->mode(), "padding");
    EXPECT_FALSE(spacing->allowNegative());

    // The theme color overrides the requested responsiveness, and its default is stored directly
    // instead of inside a set of values per breakpoint.
    auto bg = devProperty(R"({"id":"bg","responsive":true,"themeColor":{"default":{"name":"primary","brightness":500}}})");
    EXPECT_FALSE(bg.responsive);
    EXPECT_EQ(persisted(bg.defaultValues()), R"({"bg":{"TWC":{"colorStripId":"primary","shade":500}}})");
    // A brightness of 550 is not rounded to a neighbouring step: the whole theme color becomes
    // absent.
    EXPECT_FALSE(devProperty(R"({"id":"bg","themeColor":{"default":{"name":"primary","brightness":550}}})").themeColor);

    auto on = devProperty(R"({"id":"on","switch":{}})");
    ASSERT_EQ(on.buttons->items->size(), 1u);
    auto answer = Property::Proxy(on).buttons();
    EXPECT_EQ(answer->style(), TNElement::TNElementPropertyButtonStyle::switch_);
    // `as<bool>()` gives a pointer, so a non-null answer shows that a switch with no configured
    // values holds real booleans and not texts.
    EXPECT_EQ(answer->buttons()[0]->trueValue().value->as<bool>() != nullptr, true);
    EXPECT_TRUE(*answer->buttons()[0]->trueValue().value->as<bool>());
    EXPECT_FALSE(*answer->buttons()[0]->falseValue().value->as<bool>());
    // The domain is inferred from the switch alone, as the schema names no type.
    EXPECT_EQ(TNElement::MCPCuratedCatalogCompiler::inferDomain(on)->name, "bool");
}

TEST(DevPropertiesDocument, SavingKeepsEveryOriginalValue)
{
    // Mixes settings the reader uses with keys and values it does not, at document, group,
    // property and item level. The last group contains a string among its properties, which leaves
    // it with no readable ones.
    const char* original = R"({
        "version": 3,
        "groups": [
            {"title": "Layout", "icon": "grid", "collapsed": true, "properties": [
                {"id": "pad", "title": "Padding", "hint": "kept", "themeSpacing": {"mode": "margin", "note": 1,
                    "default": {"base": {"value": "sm"}, "md": {"custom": true, "top": 4}}}},
                {"id": "cols", "select": {"items": [{"title": "One", "value": 1, "extra": "x"}], "default": {"base": 1, "md": 2}}},
                {"id": "odd", "themeShadow": 7, "slider": {"items": "bad"}, "inputs": {"items": [{}]}},
                {"property": "named", "text": {"subtitle": "Name"}, "switch": {"default": true}}
            ]},
            {"title": "Broken", "properties": [{"id": "a", "text": {}}, "a string"]}
        ]
    })";
    auto document = Properties::read(std::string_view(original));
    // This group is built in code and has no source JSON behind it, so writing has to combine kept
    // originals with newly produced output.
    PropertyGroup added;
    added.title = "Added";
    added.properties.push_back(devProperty(R"({"id":"extra","multi":{"size":2}})"));
    document.groups.push_back(added);

    auto bytes = document.prettyData();
    std::string text(bytes.begin(), bytes.end());
    // A line break followed by two spaces shows that the output is indented.
    EXPECT_NE(text.find("\n  "), std::string::npos);
    auto written = Platform::JSON::parse(text);
    auto originalJSON = Platform::JSON::parse(original);
    EXPECT_EQ(written["version"], 3);
    ASSERT_EQ(written["groups"].size(), 3u);
    // Only the first two groups have an original to compare with. Their "properties" arrays are
    // compared as a whole, so a single added or altered key inside a property fails. The "Broken"
    // group must come back with both entries although none of them was readable.
    for (std::size_t index = 0; index < 2; ++index)
        EXPECT_TRUE(contains(written["groups"][index], originalJSON["groups"][index])) << written["groups"][index].dump();
    EXPECT_EQ(written["groups"][2]["title"], "Added");

    auto again = Properties::read(written);
    ASSERT_EQ(again.groups.size(), 3u);
    // The text surviving is not enough; the re-read document must also yield the same defaults.
    EXPECT_EQ(persisted(again.defaultValues()->dangerouslyGetValues()), persisted(document.defaultValues()->dangerouslyGetValues()));
    EXPECT_EQ(again.groups[2].properties[0].multi->size, 2);
}

TEST(DevPropertiesDocument, AChangedPropertyKeepsWhatItDidNotUnderstand)
{
    auto property = devProperty(R"({"id":"p","hint":1,"themeShadow":"bad","switch":{"icon":"fa-home"},"select":{"items":[{"value":"a","x":2}]}})");
    // Changing a field in code means the stored source can no longer simply be returned, so this
    // exercises merging the change with what was kept.
    property.title = "New";
    auto written = property.written();
    EXPECT_EQ(written["hint"], 1);
    EXPECT_EQ(written["themeShadow"], "bad");
    EXPECT_EQ(written["title"], "New");
    // The single-item alias is not written back under its own key. The re-read below shows that
    // the switch itself survives, with its style and icon intact.
    EXPECT_FALSE(written.contains("switch"));
    // Unknown keys are kept inside list items too, not only at the top of the property.
    EXPECT_EQ(written["select"]["items"][0]["x"], 2);
    auto again = devProperty(written.dump());
    EXPECT_EQ(again.title, "New");
    EXPECT_EQ(again.buttons->style, TNElement::TNElementPropertyButtonStyle::switch_);
    EXPECT_EQ(again.buttons->items->front().icon, "fa-home");
}

TEST(DevPropertiesDocument, DefaultsOfGroupsAndDocument)
{
    // The name "x" appears three times, twice in the first group and once in the second, to show
    // that the later definition replaces the earlier one.
    auto document = Properties::read(std::string_view(R"({"groups":[
        {"title":"A","properties":[{"id":"x","select":{"default":"first"}},{"id":"x","select":{"default":"second"}},{"id":"c","colors":{"items":[{"default":"#000"}]}}]},
        {"title":"B","properties":[{"id":"x","multi":{"default":"third"}}]},
        {"title":"C"}]})"));
    PropertyGroup::Proxy first(document.groups[0]);
    auto groupDefaults = first.defaultValues();
    // Within the first group "second" replaces "first"; the document-wide defaults further down
    // continue in the same order and end with "third".
    EXPECT_EQ(persisted({ { "x", groupDefaults.at("x") } }), R"({"x":{"R":{"responsiveValues":{"base":{"S":"second"}}}}})");
    // Colors contribute a default to the group even though they compute no text.
    EXPECT_TRUE(groupDefaults.contains("c"));
    auto context = document.defaultValues();
    EXPECT_EQ(persisted({ { "x", context->dangerouslyGetValues().at("x") } }), R"({"x":{"R":{"responsiveValues":{"base":{"S":"third"}}}}})");

    PropertyGroup::Proxy empty(document.groups[2]);
    EXPECT_TRUE(empty.defaultValues().empty());
    // The name is built from the title, so renaming a group changes it.
    EXPECT_EQ(empty.groupPropertyName(), "group:C");
    EXPECT_EQ(first.properties().size(), 3u);
    // The proxies follow the order of the document, so index 2 is the colors property.
    EXPECT_TRUE(first.properties()[2]->colors());
}

// When several kinds are present, three questions are answered in three different orders: who
// provides the values, what the kind is called and what it converts to. A change to one order must
// not be carried over to the others.
TEST(DevPropertiesDocument, KindOrders)
{
    struct Row {
        const char* json;
        const char* provider;
        const char* kindName;
        const char* converted;
    };
    // With a resource and inputs together, the inputs provide the values while name and conversion
    // follow the resource. With a link and information, the information provides the values and is
    // converted, but the name stays "link".
    const Row rows[] {
        { R"({"id":"p","link":{},"resource":{}})", "link", "link", "resource" },
        { R"({"id":"p","resource":{},"inputs":{"items":[{}]}})", "inputs", "resource", "resource" },
        { R"({"id":"p","link":{},"information":{}})", "information", "link", "info" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        auto property = devProperty(row.json);
        // The provider points at a member of the property itself, so it is recognised by its
        // address and is only usable while the property lives.
        const auto* provider = property.valuesProvider();
        std::string providerName = provider == &*property.link ? "link"
            : property.inputs && provider == &*property.inputs    ? "inputs"
            : property.information && provider == &*property.information ? "information"
                                                                          : "other";
        EXPECT_EQ(providerName, row.provider);
        EXPECT_EQ(property.kindName(), row.kindName);
        EXPECT_EQ(TNElement::kindText(property.elementProperty()->kind), row.converted);
    }
    EXPECT_EQ(devProperty(R"({"collection":{}})").kindName(), "collection");
    // A heading has no kind name even though it does convert, so "none" does not mean that
    // conversion returns null.
    EXPECT_EQ(devProperty(R"({"heading":{}})").kindName(), "none");
}

TEST(DevPropertiesDocument, ConversionOrder)
{
    // Each row adds one kind in front of everything after it, so the first present kind decides.
    const char* kinds[][2] {
        { "buttons", R"("buttons":{})" },
        { "collection", R"("collection":{})" },
        { "colors", R"("colors":{})" },
        { "date", R"("date":{})" },
        { "divider", R"("divider":{})" },
        { "heading", R"("heading":{})" },
        { "resource", R"("resource":{})" },
        { "inputs", R"("inputs":{})" },
        { "info", R"("information":{})" },
        { "link", R"("link":{})" },
        { "multi", R"("multi":{})" },
        { "numbers", R"("numbers":{})" },
        { "segmented", R"("segmented":{})" },
        { "select", R"("select":{})" },
        { "slider", R"("slider":{})" },
        { "themeColor", R"("themeColor":{})" },
        { "themeFont", R"("themeFont":{})" },
        { "themeTextStyle", R"("themeTextStyle":{})" },
        { "themeTypography", R"("themeTypography":{})" },
        { "themeSpacing", R"("themeSpacing":{})" },
        { "themeShadow", R"("themeShadow":{})" },
        { "themeBorderWidth", R"("themeBorderWidth":{})" },
        { "themeBorderRadius", R"("themeBorderRadius":{})" },
    };
    constexpr std::size_t count = std::size(kinds);
    // The first pass holds all the kinds and expects "buttons"; the last but one holds only the
    // border width and border radius and expects "themeBorderWidth".
    for (std::size_t first = 0; first < count; ++first) {
        std::string json = R"({"id":"p")";
        for (std::size_t index = first; index < count; ++index)
            json += std::string(",") + kinds[index][1];
        json += "}";
        SCOPED_TRACE(json);
        auto converted = devProperty(json).elementProperty();
        ASSERT_TRUE(converted);
        EXPECT_EQ(TNElement::kindText(converted->kind), kinds[first][0]);
        // Validation rejects a property with two payloads, so this also shows that the kinds that
        // lost left nothing behind in the converted property.
        EXPECT_NO_THROW(TNElement::validate(*converted));
    }
    // Detail has no key in the document; set in code it comes between date and divider.
    auto detail = devProperty(R"({"id":"p","divider":{}})");
    detail.detail = TNElement::Dev::Detail();
    detail.detail->propertyName = "d";
    auto converted = detail.elementProperty();
    EXPECT_EQ(converted->kind, TNElement::Property::Kind::detail);
    EXPECT_EQ(converted->detail->propertyName, "d");
    // The divider that was read from the schema is dropped, not carried along beside the detail.
    EXPECT_FALSE(converted->divider);
    // With no kind there is nothing to convert, and the answer is a null pointer rather than an
    // error.
    EXPECT_EQ(devProperty(R"({"id":"p"})").elementProperty(), nullptr);
}

TEST(DevPropertiesDocument, ConversionDetails)
{
    auto multi = devProperty(R"({"id":"m","title":"T","format":"f","multi":{}})").elementProperty();
    // The schema gives no size, so 4 is the value conversion fills in.
    EXPECT_EQ(multi->multi->size, 4);
    EXPECT_EQ(multi->title, "T");
    EXPECT_EQ(multi->format, "f");
    // Items without any content are left out, so the payload is present while its list of buttons
    // is empty.
    EXPECT_TRUE(devProperty(R"({"buttons":{"items":[{},{}]}})").elementProperty()->buttons->buttons.empty());
    auto twice = devProperty(R"({"id":"s","select":{}})");
    // Each conversion makes a new identifier, so it cannot serve as a stable key for the same
    // property; the property name can.
    EXPECT_NE(twice.elementProperty()->identifier, twice.elementProperty()->identifier);
    auto enable = devProperty(R"({"id":"s","select":{},"enable":"a == 1"})");
    EXPECT_EQ(enable.elementProperty()->enable, enable.enable);

    // The middle property has no kind and is skipped without leaving a gap: three go in, two come
    // out, and "b" moves to index 1.
    std::vector<Property> list { devProperty(R"({"id":"a","select":{}})"), devProperty(R"({"id":"none"})"), devProperty(R"({"id":"b","multi":{}})") };
    auto converted = Property::elementProperties(list);
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_EQ(converted[1]->propertyName, "b");
}

TEST(DevPropertiesDocument, ValidateNamesTheProperty)
{
    // Checks both the kind of error and the name it carries. The name is optional because an
    // unnamed property has none to report.
    auto expectError = [](const TNElement::Property& property, TNElement::TNDevError::Kind kind, std::optional<std::string> name) {
        try {
            TNElement::validate(property);
            // Reached only when validation accepts the property; without it, a missing exception
            // would let the check pass silently.
            ADD_FAILURE() << "no error";
        } catch (const TNElement::TNDevError& error) {
            EXPECT_EQ(error.kind(), kind);
            EXPECT_EQ(error.propertyName(), name);
        }
    };
    auto unnamed = TNElement::Property::makeFromDev(TNElement::Property::Kind::multi, std::nullopt, std::nullopt, true, std::nullopt, nullptr, nullptr);
    // The name is cleared and a matching payload is set, so the missing name is the only thing
    // left to object to.
    unnamed->propertyName.reset();
    unnamed->multi = TNElement::Payload::Multi {};
    expectError(*unnamed, TNElement::TNDevError::Kind::missingPropertyName, std::nullopt);

    // Starts from a property that converted properly and adds one surplus payload. The case after
    // it does the reverse and removes the only one; both are reported as the same kind of error,
    // with the name attached.
    auto twoPayloads = devProperty(R"({"id":"p","multi":{}})").elementProperty();
    twoPayloads->select = TNElement::Payload::Select {};
    expectError(*twoPayloads, TNElement::TNDevError::Kind::invalidPropertyConfig, "p");
    auto noPayload = devProperty(R"({"id":"p","multi":{}})").elementProperty();
    noPayload->multi.reset();
    expectError(*noPayload, TNElement::TNDevError::Kind::invalidPropertyConfig, "p");

    auto badEnable = devProperty(R"({"id":"p","multi":{}})").elementProperty();
    // A default-constructed condition is not a valid one. It is placed on "visible", and the error
    // kind is still the one named after "enable".
    badEnable->visible = std::make_shared<const TNElement::Enable>();
    expectError(*badEnable, TNElement::TNDevError::Kind::invalidEnableConfig, "p");
}

TEST(DevPropertiesDocument, OddValuesReadLenientlyAndWriteBackAsTheyWere)
{
    // All of these keys appear together in one property, aliases included, so the rules of
    // precedence run on odd values as well.
    const char* keys[] { "title", "id", "property", "responsive", "default", "format", "enable", "visible", "ai", "button", "buttons", "color", "colors",
        "collection", "date", "divider", "heading", "information", "input", "inputs", "image", "link", "multi", "number", "numbers", "resource",
        "segmented", "select", "slider", "switch", "text", "textArea", "themeColor", "themeFont", "themeTextStyle", "themeTypography", "themeSpacing",
        "themeShadow", "themeBorderWidth", "themeBorderRadius" };
    const char* oddValues[] { "null", "7", "-1.5", "true", R"("text")", "[]", "[1,{}]", R"({"items":7,"default":[[]],"propertyName":false})",
        R"({"items":[{"default":{"a":1,"b":"x"}}],"style":[]})" };
    // Each pass gives the same odd value to all the keys, for example {"title":7,"id":7,...}. The
    // two discarded calls at the end of the pass only have to return: an exception from either
    // would fail the test.
    for (const char* value : oddValues) {
        std::string property = "{";
        for (std::size_t index = 0; index < std::size(keys); ++index)
            property += std::string(index ? "," : "") + "\"" + keys[index] + "\":" + value;
        property += "}";
        SCOPED_TRACE(property);
        std::string text = R"({"groups":[{"title":"t","icon":"i","properties":[)" + property + "]}]}";
        auto document = Properties::read(std::string_view(text));
        // Nothing in the property may be readable, but it is still an object, so it keeps its
        // place in the group.
        ASSERT_EQ(document.groups[0].properties.size(), 1u);
        auto written = document.written();
        // This is full equality, stricter than `contains`: writing may neither lose a value nor
        // add one, such as a default or a normalised alias.
        EXPECT_EQ(written, Platform::JSON::parse(text));
        // Reading the written JSON and writing it again must change nothing, so repeated saving
        // does not drift.
        auto again = Properties::read(written);
        EXPECT_EQ(again.written(), written);
        (void)document.groups[0].properties[0].defaultValues();
        (void)document.groups[0].properties[0].elementProperty();
    }
}
