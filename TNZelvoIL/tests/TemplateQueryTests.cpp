/*
 * Checks what a compiled template can answer about itself without its output: the containers it
 * declares, its dropzone ids, default values and source ranges. The tests build templates from
 * JSON segments with templateFrom and compare the answers with expected lists, where order and
 * duplicates count. Dropzone ids are asked for with a context, because the length of an each loop
 * comes from its data; the other queries read the template alone. The queries differ in which
 * nested blocks they enter: an each block yields dropzone ids but no containers, so a change to
 * one walk must not be carried over to another blindly.
 */
#include "RenderFixture.h"

#include "TNZelvoIL/ContainerMeta.h"

#include <gtest/gtest.h>

using namespace TNZelvoIL;
using namespace TNZelvoIL::testing;
using Platform::AnyValue;

// Pins the answers for a template with no segments: the list queries give empty lists, and
// rendering gives an empty string instead of failing.
TEST(TemplateQueries, EmptyTemplate)
{
    auto empty = templateFrom("[]");
    auto context = contextFrom("{}");
    // Zero segments do not count as text only, although a plain "every segment is text" test would
    // be true for an empty list.
    EXPECT_FALSE(empty.onlyContainsText());
    EXPECT_TRUE(empty.containers().empty());
    EXPECT_TRUE(empty.dropzoneIds(*context).empty());
    EXPECT_FALSE(empty.hasDynamicDropzones());
    EXPECT_TRUE(empty.defaultValues().empty());
    EXPECT_TRUE(empty.conditionRanges().empty());
    EXPECT_TRUE(empty.funcRanges().empty());
    EXPECT_TRUE(empty.varRanges().empty());
    EXPECT_TRUE(empty.componentRanges().empty());
    EXPECT_EQ(render(empty, *context).html, "");
}

// The answer is true for a single text segment. Two text segments side by side already make it
// false, so the query is about the template being one text, not about the absence of dynamic
// parts.
TEST(TemplateQueries, OnlyContainsText)
{
    EXPECT_TRUE(templateFrom(R"([{"text": "a"}])").onlyContainsText());
    EXPECT_FALSE(templateFrom(R"([{"text": "a"}, {"text": "b"}])").onlyContainsText());
    EXPECT_FALSE(templateFrom(R"([{"arg": "a"}])").onlyContainsText());
}

TEST(TemplateQueries, SourceRanges)
{
    // Entered: condition statements and branches, repeat blocks. Not entered: each, template and portal
    // blocks, calc operands, format values.
    auto compiled = templateFrom(R"([
        {"arg": "top", "s": {"o": 1, "l": 3}},
        {"each": {"name": "i", "in": "xs", "block": [{"arg": "inEach", "s": {"o": 90, "l": 1}}]}},
        {"template": {"name": "t", "block": [{"arg": "inTemplate", "s": {"o": 91, "l": 1}}]}},
        {"calc": [{"arg": "inCalc", "s": {"o": 92, "l": 1}}, "+", {"text": "1"}], "s": {"o": 10, "l": 5}},
        {"repeats": {"count": 2, "block": [{"arg": "inRepeat", "s": {"o": 20, "l": 2}}, {"calc": [{"text": "1"}, "+", {"text": "1"}]}]}},
        {"conditions": [{"statement": {"calc": [{"arg": "c"}, "==", {"text": "1"}], "s": {"o": 30, "l": 4}},
                         "thenBlock": [{"arg": "inThen"}, {"component": "text", "identifier": "x", "args": {}, "s": {"o": 40, "l": 6}}]}],
         "elseBlock": [{"component": "dropzone", "identifier": "y", "args": {}}],
         "s": [{"o": 50, "l": 2}, {"o": 60, "l": 3}]},
        {"conditions": [{"statement": {"arg": "z"}, "thenBlock": []}]},
        {"argRef": {"text": "r"}}])");
    using R = std::vector<NSRange>;
    // In order: "top", "inRepeat", "inThen" and the bare statement "z". The last two carry no "s"
    // and still get an entry, { 0, 0 }. "inRepeat" appears once although its count is 2, because
    // ranges describe the source and not the loop passes. "c" is missing as a calc operand, and
    // the argRef adds nothing.
    EXPECT_EQ(compiled.varRanges(), (R { { 1, 3 }, { 20, 2 }, { 0, 0 }, { 0, 0 } }));
    // The calc at 10, the calc without "s" inside the repeats, then the calc used as a condition
    // statement.
    EXPECT_EQ(compiled.funcRanges(), (R { { 10, 5 }, { 0, 0 }, { 30, 4 } }));
    // The text in the then branch comes before the dropzone in the else branch, which has no "s"
    // and so reports { 0, 0 }.
    EXPECT_EQ(compiled.componentRanges(), (R { { 40, 6 }, { 0, 0 } }));
    // Both ranges come from the "s" array of the first condition. The second condition has no "s"
    // and adds no entry, unlike variables, functions and components, which fall back to { 0, 0 }.
    EXPECT_EQ(compiled.conditionRanges(), (R { { 50, 2 }, { 60, 3 } }));
}

TEST(TemplateQueries, DefaultValues)
{
    auto compiled = templateFrom(R"([
        {"component": "html", "identifier": "h", "args": {"default": 5}},
        {"component": "richtext", "identifier": "r", "args": {"default": true}},
        {"component": "text", "identifier": "t", "args": {"default": "ignored"}},
        {"component": "markdown", "identifier": "m", "args": {}},
        {"conditions": [{"statement": {"arg": "c"}, "thenBlock": [{"component": "markdown", "identifier": "m2", "args": {"default": "# Hi"}}]}]},
        {"each": {"name": "i", "in": "xs", "block": [{"component": "html", "identifier": "hidden", "args": {"default": "x"}}]}}])");
    // One dictionary per component with a default, in template order. The number 5 becomes the
    // text "5", while true becomes an empty text but keeps its entry. The text component's default
    // is ignored, "m" has none and so is left out, "m2" is found in a then branch, and "hidden" is
    // skipped because each blocks are not entered.
    EXPECT_EQ(compiled.defaultValues(), (std::vector<AnyValue::Dictionary> {
                                            { { "h", AnyValue("5") } }, { { "r", AnyValue("") } }, { { "m2", AnyValue("# Hi") } } }));
}

TEST(TemplateQueries, Containers)
{
    struct Row {
        const char* description;
        const char* segments;
        // The ContainerMeta arguments are the component, identifier, init, accepts, horizontal
        // flag, title and, where given, the default value.
        std::vector<ContainerMeta> expected;
    };
    // Without a title argument the text kinds get a built-in one, such as "Rich Text" or "HTML",
    // while a dropzone gets an empty title. A fixed repeats count of 2 lists the same container
    // twice under the unchanged identifier "d"; no loop index is added here, unlike in
    // dropzoneIds.
    const Row rows[] {
        { "text without arguments", R"([{"component": "text", "identifier": "t", "args": {}}])",
            { ContainerMeta(Component::text, "t", std::nullopt, std::nullopt, false, "Text") } },
        { "titles and defaults of the text kinds", R"([{"component": "richtext", "identifier": "r", "args": {"default": "D"}},
                {"component": "markdown", "identifier": "m", "args": {"title": "Notes"}}, {"component": "html", "identifier": "h", "args": {}}])",
            { ContainerMeta(Component::richtext, "r", std::nullopt, std::nullopt, false, "Rich Text", "D"),
                ContainerMeta(Component::markdown, "m", std::nullopt, std::nullopt, false, "Notes"),
                ContainerMeta(Component::html, "h", std::nullopt, std::nullopt, false, "HTML") } },
        { "dropzone without arguments", R"([{"component": "dropzone", "identifier": "d", "args": {}}])",
            { ContainerMeta(Component::dropzone, "d", std::nullopt, std::nullopt, false, "") } },
        { "dropzone with init, accepts and horizontal", R"([{"component": "dropzone", "identifier": "d",
                "args": {"init": "2:card", "accepts": "card, text", "horizontal": 1, "title": "Cards"}}])",
            { ContainerMeta(Component::dropzone, "d", "2:card", "card, text", true, "Cards") } },
        { "horizontal \"true\" yes, \"yes\" and 0 no", R"([{"component": "dropzone", "identifier": "a", "args": {"horizontal": "true"}},
                {"component": "dropzone", "identifier": "b", "args": {"horizontal": "yes"}},
                {"component": "dropzone", "identifier": "c", "args": {"horizontal": 0}}])",
            { ContainerMeta(Component::dropzone, "a", std::nullopt, std::nullopt, true, ""),
                ContainerMeta(Component::dropzone, "b", std::nullopt, std::nullopt, false, ""),
                ContainerMeta(Component::dropzone, "c", std::nullopt, std::nullopt, false, "") } },
        { "images and anchors declare nothing", R"([{"component": "image", "identifier": "i", "args": {}}, {"component": "anchor", "identifier": "a", "args": {}}])",
            {} },
        { "inside an each: nothing", R"([{"each": {"name": "i", "in": "xs", "block": [{"component": "dropzone", "identifier": "d", "args": {}}]}}])", {} },
        { "inside a repeats with count 2: twice", R"([{"repeats": {"count": 2, "block": [{"component": "dropzone", "identifier": "d", "args": {}}]}}])",
            { ContainerMeta(Component::dropzone, "d", std::nullopt, std::nullopt, false, ""),
                ContainerMeta(Component::dropzone, "d", std::nullopt, std::nullopt, false, "") } },
        { "inside a repeats counted by a property: nothing",
            R"([{"repeats": {"arg": "n", "block": [{"component": "dropzone", "identifier": "d", "args": {}}]}}])", {} },
        { "conditions (all branches), inline templates and portals are entered",
            R"([{"conditions": [{"statement": {"text": ""}, "thenBlock": [{"component": "text", "identifier": "a", "args": {}}]}],
                 "elseBlock": [{"component": "text", "identifier": "b", "args": {}}]},
                {"template": {"name": "t", "block": [{"component": "text", "identifier": "c", "args": {}}]}},
                {"portal": {"name": "bodyEnd", "args": {}, "block": [{"component": "text", "identifier": "d", "args": {}}]}},
                {"format": [{"component": "text", "identifier": "never", "args": {}}, ["encodeHTML"]]}])",
            { ContainerMeta(Component::text, "a", std::nullopt, std::nullopt, false, "Text"),
                ContainerMeta(Component::text, "b", std::nullopt, std::nullopt, false, "Text"),
                ContainerMeta(Component::text, "c", std::nullopt, std::nullopt, false, "Text"),
                ContainerMeta(Component::text, "d", std::nullopt, std::nullopt, false, "Text") } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // containers() takes no context, so it cannot learn a count held in a property or the
        // length of an array. This is why those loops are expected to give nothing.
        EXPECT_EQ(templateFrom(row.segments).containers(), row.expected);
    }
}

TEST(TemplateQueries, Dropzones)
{
    struct Row {
        const char* description;
        const char* segments;
        std::vector<std::string> ids;
        // Whether a dropzone sits inside a loop. It does not depend on the data: the each over
        // "none" yields no ids and is still dynamic.
        bool dynamic;
    };
    // Ids inside loops get "__index__" followed by one index per enclosing loop, outermost first:
    // the second item of "two" and the first repeat give "d__index__1__0". A condition adds no
    // index, and a repeats with count 1 still adds "__0". A loop alone is not enough to be
    // dynamic: in the last row the repeats holds a dropzone only within a format value, so the
    // answer stays false.
    const Row rows[] {
        { "top level", R"([{"component": "dropzone", "identifier": "d", "args": {}}])", { "d" }, false },
        { "in a false condition it is still listed",
            R"([{"conditions": [{"statement": {"text": ""}, "thenBlock": [{"component": "dropzone", "identifier": "d", "args": {}}]}]}])", { "d" },
            false },
        { "each over two items", R"([{"each": {"name": "i", "in": "two", "block": [{"component": "dropzone", "identifier": "d", "args": {}}]}}])",
            { "d__index__0", "d__index__1" }, true },
        { "each over no array", R"([{"each": {"name": "i", "in": "none", "block": [{"component": "dropzone", "identifier": "d", "args": {}}]}}])", {},
            true },
        { "nested loops", R"([{"each": {"name": "i", "in": "two", "block": [{"repeats": {"count": 2, "block": [
                {"component": "dropzone", "identifier": "d", "args": {}}]}}]}}])",
            { "d__index__0__0", "d__index__0__1", "d__index__1__0", "d__index__1__1" }, true },
        { "a condition inside a repeats", R"([{"repeats": {"count": 1, "block": [{"conditions": [{"statement": {"text": "1"},
                "thenBlock": [{"component": "dropzone", "identifier": "d", "args": {}}]}]}]}}])",
            { "d__index__0" }, true },
        { "inside an inline template and a portal", R"([{"template": {"name": "t", "block": [{"component": "dropzone", "identifier": "a", "args": {}}]}},
                {"portal": {"name": "bodyEnd", "args": {}, "block": [{"component": "dropzone", "identifier": "b", "args": {}}]}}])",
            { "a", "b" }, false },
        { "never found inside a format value or an argRef",
            R"([{"format": [{"component": "dropzone", "identifier": "f", "args": {}}, ["encodeHTML"]]},
                {"argRef": {"component": "dropzone", "identifier": "r", "args": {}}},
                {"repeats": {"count": 1, "block": [{"format": [{"component": "dropzone", "identifier": "g", "args": {}}, ["encodeHTML"]]}]}}])",
            {}, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // "two" gives the each loops two items. "none" is deliberately absent, so looping over it
        // meets no array. Building the context anew for each row keeps state from one row out of
        // the next.
        auto context = contextFrom(R"({"two": {"ARRAY": [{"S": "a"}, {"S": "b"}]}})");
        auto compiled = templateFrom(row.segments);
        EXPECT_EQ(compiled.dropzoneIds(*context), row.ids);
        EXPECT_EQ(compiled.hasDynamicDropzones(), row.dynamic);
        // Must come after dropzoneIds: the lookup has to leave no loop index behind in the
        // context, even after nested loops, or ids worked out later with the same context would
        // carry stray indices.
        EXPECT_TRUE(context->renderState.loopIndexPath.empty());
    }
}
