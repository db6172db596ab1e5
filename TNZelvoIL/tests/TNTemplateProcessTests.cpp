/*
 * Renders small templates against contexts and checks the HTML, the feedback and what a render
 * leaves behind in the context. Segments and property values are written as JSON text, which
 * templateFrom and contextFrom turn into objects for render. Tests about includes, linked parents,
 * prepared results or repeated renders build these objects themselves and look at them afterwards.
 * Loop variables stay in the context after their loop and inline templates stay in the includes
 * map, so the order of segments, and of renders sharing a context, matters. The limit tests also
 * capture the printed lines.
 */
#include "RenderFixture.h"

#include "TNZelvoIL/Calculation.h"
#include "TNZelvoIL/Evaluation.h"
#include "TNZelvoIL/TNElementValue.h"

#include <TestSupport/Files.h>
#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace TNZelvoIL;
using namespace TNZelvoIL::testing;

namespace {

// One render without includes. In values each property is wrapped in an object whose single key
// names its type, as in {"n": {"I": 7}}, because the type decides how the property renders.
struct Row {
    const char* description;
    const char* segments;
    const char* values;
    const char* expected;
};

// Each row is rendered from its own JSON text, so no loop variable or property passes from one row
// to the next. Rows that need an includes map do not fit here and have their own tables.
void expectRows(std::initializer_list<Row> rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(render(row.segments, row.values).html, row.expected);
    }
}

}

TEST(TNTemplateProcess, RendersPropertyReferences)
{
    // An absent property and one without a segment value are told apart only by the inverse: the
    // inverse of a missing property is "true", while a double stays empty either way. For an index
    // the key "list[1]" is tried first and the plain name "list" after it, so index 4 on the text
    // "title" still gives "T".
    expectRows({
        { "text", R"([{"text": "a"}, {"text": "b"}])", "{}", "ab" },
        { "a missing property is empty", R"([{"arg": "nope"}])", "{}", "" },
        { "its inverse is the inverted empty text", R"([{"arg": "nope", "inverse": true}])", "{}", "true" },
        { "integer", R"([{"arg": "n"}])", R"({"n": {"I": 7}})", "7" },
        { "integral float", R"([{"arg": "f"}])", R"({"f": {"F": 2.0}})", "2" },
        { "float", R"([{"arg": "f"}])", R"({"f": {"F": 2.5}})", "2.5" },
        { "a double is no segment value", R"([{"arg": "d"}])", R"({"d": {"D": 2.5}})", "" },
        { "bool and its inverse", R"([{"arg": "b"}, {"arg": "b", "inverse": true}])", R"({"b": {"B": true}})", "truefalse" },
        { "inverse of a double is still empty", R"([{"arg": "d", "inverse": true}])", R"({"d": {"D": 2.5}})", "" },
        { "indexed key", R"([{"arg": "list", "index": 1}])", R"({"list[1]": {"S": "second"}})", "second" },
        { "indexed key falls back to the whole array, which renders empty", R"([{"arg": "list", "index": 1}])",
            R"({"list": {"ARRAY": [{"S": "a"}, {"S": "b"}]}})", "" },
        { "indexed key falls back to the name", R"([{"arg": "title", "index": 4}])", R"({"title": {"S": "T"}})", "T" },
        { "dotted path into a dictionary", R"([{"arg": "card.title"}])", R"({"card": {"DICT": {"title": {"S": "Hi"}}}})", "Hi" },
        { "dotted path into a text answers the text", R"([{"arg": "t.x"}])", R"({"t": {"S": "plain"}})", "plain" },
        { "argRef names the property by its rendered inner segment", R"([{"argRef": {"text": "na"}, "inverse": false}])",
            R"({"na": {"S": "by ref"}})", "by ref" },
        { "format encodes HTML", R"([{"format": [{"arg": "t"}, ["encodeHTML"]]}])", R"({"t": {"S": "a<b & \"c\""}})",
            "a&lt;b &amp; &quot;c&quot;" },
    });
}

TEST(TNTemplateProcess, RendersConditionsCalculationsAndModes)
{
    // A calc operand made of a single arg keeps its type, so 3 * 2 is 6, while an operand of
    // several segments is joined to text first: "a" and 3 become "a3". The inverted row computes 3
    // > 5, which is false, and prints "true". In the mode row "publish" matches and "edit" does
    // not, so the render helper uses publish unless told otherwise.
    expectRows({
        { "second statement true: second branch, third never evaluated",
            R"([{"conditions": [{"statement": {"arg": "no"}, "thenBlock": [{"text": "1"}]},
                                {"statement": {"arg": "yes"}, "thenBlock": [{"text": "2"}]},
                                {"statement": {"arg": "yes"}, "thenBlock": [{"text": "3"}]}]}])",
            R"({"yes": {"B": true}, "no": {"B": false}})", "2" },
        { "nothing true and no else", R"([{"conditions": [{"statement": {"arg": "no"}, "thenBlock": [{"text": "1"}]}]}])", "{}", "" },
        { "else branch", R"([{"conditions": [{"statement": {"arg": "no"}, "thenBlock": [{"text": "1"}]}], "elseBlock": [{"text": "E"}]}])",
            "{}", "E" },
        { "the text 0 is true", R"([{"conditions": [{"statement": {"arg": "z"}, "thenBlock": [{"text": "yes"}]}]}])",
            R"({"z": {"S": "0"}})", "yes" },
        { "one arg operand keeps its type: 3 * 2", R"([{"calc": [{"arg": "n"}, "*", {"text": "2"}]}])", R"({"n": {"I": 3}})", "6" },
        { "two operand segments compare as joined text", R"([{"calc": [[{"text": "a"}, {"arg": "n"}], "==", {"text": "a3"}]}])",
            R"({"n": {"I": 3}})", "true" },
        { "inverted calculation", R"([{"calc": [{"arg": "n"}, ">", {"text": "5"}], "inverse": true}])", R"({"n": {"I": 3}})", "true" },
        { "mode matches the project's mode exactly", R"([{"mode": "publish"}, {"mode": "edit"}, {"mode": "edit", "inverse": true}])", "{}",
            "truefalsetrue" },
    });
}

TEST(TNTemplateProcess, ModeSegmentIsFalseWithoutProjectMode)
{
    // nullopt takes the place of the project mode. The segment still prints "false" and not an
    // empty text.
    EXPECT_EQ(render(R"([{"mode": "edit"}])", "{}", std::nullopt).html, "false");
}

TEST(TNTemplateProcess, LoopVariables)
{
    // Three dictionaries, so that one pass is first, one is last and one is neither.
    const char* items = R"({"items": {"ARRAY": [{"DICT": {"label": {"S": "A"}}}, {"DICT": {"label": {"S": "B"}}}, {"DICT": {"label": {"S": "C"}}}]}})";
    // In the row where the loop is named after its collection, the first pass already hides the
    // array behind the current item, yet all three passes must run: the block prints "ABC", then
    // the last item's label "C" and the index 2 are left. In the nested repeat, the inner loop
    // leaves repeatIndex at 2, and the outer loop sets it again at its next pass, which gives "02
    // " and then "12 ".
    expectRows({
        { "name::index, name::isFirst, name::isLast and the item's path",
            R"([{"each": {"name": "item", "in": "items", "block": [
                {"arg": "item::index"}, {"text": ":"}, {"arg": "item.label"}, {"text": ":"}, {"arg": "item::isFirst"}, {"text": ":"},
                {"arg": "item::isLast"}, {"text": " "}]}}])",
            items, "0:A:true:false 1:B:false:false 2:C:false:true " },
        { "loop variables stay after the loop", R"([{"each": {"name": "item", "in": "items", "block": []}}, {"arg": "item::index"},
                {"arg": "item.label"}])",
            items, "2C" },
        { "a loop named after its collection leaves the last item under that name",
            R"([{"each": {"name": "items", "in": "items", "block": [{"arg": "items.label"}]}}, {"arg": "items.label"}, {"arg": "items::index"}])",
            items, "ABCC2" },
        { "each over a text renders nothing and sets nothing", R"([{"each": {"name": "i", "in": "t", "block": [{"text": "x"}]}},
                {"arg": "i::index"}])",
            R"({"t": {"S": "abc"}})", "" },
        { "repeatIndex with a count", R"([{"repeats": {"count": 3, "block": [{"arg": "repeatIndex"}]}}])", "{}", "012" },
        { "count 0 takes the property's integer", R"([{"repeats": {"arg": "n", "block": [{"text": "x"}]}}])", R"({"n": {"I": 4}})", "xxxx" },
        { "the text 4 has the integer view 1", R"([{"repeats": {"arg": "n", "block": [{"text": "x"}]}}])", R"({"n": {"S": "4"}})", "x" },
        { "no count and no property: nothing", R"([{"repeats": {"arg": "n", "block": [{"text": "x"}]}}])", "{}", "" },
        { "a nested repeat overwrites repeatIndex for the outer body",
            R"([{"repeats": {"count": 2, "block": [{"arg": "repeatIndex"}, {"repeats": {"count": 3, "block": []}}, {"arg": "repeatIndex"}, {"text": " "}]}}])",
            "{}", "02 12 " },
    });
}

// Loop variables are read from the loop while it runs and written into the context when anything else may
// read them; every row here gives what writing them into the context at each pass gives.
TEST(TNTemplateProcess, LoopVariablesSeenByEveryReader)
{
    // The property "item" is stored on purpose under the name that several loops use, so a read
    // that misses the loop variable shows up as "stored".
    const char* rows = R"({"outer": {"ARRAY": [{"S": "a"}, {"S": "b"}]}, "inner": {"ARRAY": [{"S": "x"}, {"S": "y"}]},
        "grid": {"ARRAY": [{"DICT": {"cells": {"ARRAY": [{"S": "1"}, {"S": "2"}]}}}, {"DICT": {"cells": {"ARRAY": [{"S": "3"}]}}}]},
        "counts": {"ARRAY": [{"I": 2}, {"I": 1}]}, "item": {"S": "stored"}})";
    // In the first row each outer pass prints its own item, then the inner loop leaves "y" and
    // index 1, hence "ay1 by1 ". In the calculation row the passes compute 2 + 0 and 1 + 1, so
    // both print 2, and only the first prints "F". In the include row the second include replaces
    // item by its argument but still sees the index of the pass, and outerItem is empty there
    // because that include does not pass it: "aa0" and then "mine0".
    const Row table[] {
        { "an inner loop of the same name leaves its last item for the rest of the outer pass",
            R"([{"each": {"name": "item", "in": "outer", "block": [{"arg": "item"}, {"each": {"name": "item", "in": "inner", "block": []}},
                {"arg": "item"}, {"arg": "item::index"}, {"text": " "}]}}])",
            rows, "ay1 by1 " },
        { "an inner loop over the outer item's path",
            R"([{"each": {"name": "row", "in": "grid", "block": [{"each": {"name": "cell", "in": "row.cells", "block": [{"arg": "cell"}]}},
                {"arg": "cell::isLast"}, {"text": "|"}]}}])",
            rows, "12true|3true|" },
        { "a loop variable hides a stored property of its name, also after the loop",
            R"([{"arg": "item"}, {"each": {"name": "item", "in": "outer", "block": [{"arg": "item"}]}}, {"arg": "item"}])", rows, "storedabb" },
        { "an indexed reference inside a loop falls back to the current item",
            R"([{"each": {"name": "item", "in": "outer", "block": [{"arg": "item", "index": 3}]}}])", rows, "ab" },
        { "a repeat count read from a loop variable",
            R"([{"each": {"name": "n", "in": "counts", "block": [{"repeats": {"arg": "n", "block": [{"text": "x"}]}}, {"text": "|"}]}}])",
            rows, "xx|x|" },
        { "a calculation and a condition over loop variables",
            R"([{"each": {"name": "n", "in": "counts", "block": [{"calc": [{"arg": "n"}, "+", {"arg": "n::index"}]},
                {"conditions": [{"statement": {"arg": "n::isFirst"}, "thenBlock": [{"text": "F"}]}], "elseBlock": [{"text": "-"}]}]}}])",
            rows, "2F2-" },
        { "an include sees the pass's variables and its own argument of the same name",
            R"([{"template": {"name": "t", "block": [{"arg": "item"}, {"arg": "outerItem"}, {"arg": "item::index"}]}},
                {"each": {"name": "item", "in": "outer", "block": [{"include": {"args": {"template": "t", "outerItem": "ref::item"}}},
                {"include": {"args": {"template": "t", "item": "mine"}}}, {"text": " "}]}}])",
            rows, "aa0mine0 bb1mine1 " },
        { "a loop inside an include leaves its variables in the include's copy only",
            R"([{"template": {"name": "t", "block": [{"each": {"name": "item", "in": "inner", "block": []}}, {"arg": "item"}]}},
                {"each": {"name": "item", "in": "outer", "block": [{"include": {"args": {"template": "t"}}}, {"arg": "item"}, {"text": " "}]}}])",
            rows, "ya yb " },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.description);
        auto context = contextFrom(row.values);
        // Needed by the rows that define an inline template. It is created for each row, so a
        // template "t" from one row cannot be found by the next.
        TNTemplate::Includes includes;
        EXPECT_EQ(render(templateFrom(row.segments), *context, &includes).html, row.expected);
    }
}

// A loop whose body only reads borrows its collection under the context's read lock; the final variables
// are written after it is left, so a subscriber may write the context on hearing them.
TEST(TNTemplateProcess, SubscribersToTheFinalLoopVariablesMayWriteTheContext)
{
    auto context = contextFrom(R"({"items": {"ARRAY": [{"S": "a"}, {"S": "b"}]}})");
    auto token = context->changedValuePublisher().sink([&](const Context::ValueChange& change) {
        // The write below can be announced to this subscriber as well. Without the test on the key
        // it could call itself again and again.
        if (change.key == "item")
            context->setValue<std::string>("heard", "yes");
    });
    // The body holds nothing but a read of the loop variable, which is the case where the
    // collection is borrowed and not copied.
    auto compiled = templateFrom(R"([{"each": {"name": "item", "in": "items", "block": [{"arg": "item"}]}}])");
    EXPECT_EQ(render(compiled, *context).html, "ab");
    // Proves that the subscriber's write went through. If the final variables were set while the
    // read lock was still held, this write would need a lock that its own thread is blocking.
    EXPECT_EQ(context->value<std::string>("heard"), "yes");
    EXPECT_EQ(context->value<std::string>("item"), "b");
}

TEST(TNTemplateProcess, LoopIndexIsBalancedAndSuffixesComponentKeys)
{
    auto context = contextFrom(R"({"items": {"ARRAY": [{"S": "a"}, {"S": "b"}]}})");
    // Prepared results are looked up by the component's identifier plus one suffix for each
    // enclosing loop, so this entry belongs to pass 1 of a single loop.
    context->renderState.slateResults = std::map<std::string, TNSlate::TNSlateResult> { { "body__index__1", { "second", std::nullopt, std::nullopt } } };
    auto compiled = templateFrom(R"([{"each": {"name": "i", "in": "items", "block": [
        {"repeats": {"count": 1, "block": [{"component": "text", "identifier": "body", "args": {}}, {"text": "|"}]}}]}}])");
    // Inside both loops the keys are body__index__0__0 and body__index__1__0, neither prepared.
    EXPECT_EQ(render(compiled, *context).html, "NO DEFAULT VALUE|NO DEFAULT VALUE|");
    // Each loop must remove its own position when it ends. A leftover entry would add a suffix to
    // every component key rendered later with this context.
    EXPECT_TRUE(context->renderState.loopIndexPath.empty());

    // The same context is rendered again with one loop. Pass 0 looks for body__index__0 and gets
    // the default text, pass 1 finds the prepared "second".
    auto flat = templateFrom(R"([{"each": {"name": "i", "in": "items", "block": [{"component": "text", "identifier": "body", "args": {}}, {"text": "|"}]}}])");
    EXPECT_EQ(render(flat, *context).html, "NO DEFAULT VALUE|second|");
}

TEST(TNTemplateProcess, IncludesAndInlineTemplates)
{
    struct IncludeRow {
        const char* description;
        const char* segments;
        const char* expected;
    };
    // "name" is stored as "outer" so that an include argument of the same name can be seen to
    // replace it inside the include and to leave it alone outside.
    const char* values = R"({"card": {"DICT": {"title": {"S": "Card"}}}, "tags": {"ARRAY": [{"S": "x"}, {"S": "y"}]}, "name": {"S": "outer"}})";
    // Templates are registered when the render reaches them, so an include placed before the
    // definition gives nothing and the same include after it gives "T". An argument starting with
    // ref:: copies the property at that path, whatever its type; other arguments arrive as plain
    // text. A reference to nothing removes the name, so the stored "outer" does not show through
    // and the row prints "[]". In the row that defines "t" twice, the second body reads e::index
    // where the first read e, so what was worked out for the first body must not be reused.
    const IncludeRow rows[] {
        { "an inline template is registered and a later include renders it",
            R"([{"include": {"args": {"template": "t"}}}, {"template": {"name": "t", "block": [{"text": "T"}]}}, {"text": "|"},
                {"include": {"args": {"template": "t"}}}])",
            "|T" },
        { "an include naming no template renders empty", R"([{"include": {"args": {"template": "missing"}}}])", "" },
        { "a text argument arrives as that text",
            R"([{"template": {"name": "t", "block": [{"arg": "name"}]}}, {"include": {"args": {"template": "t", "name": "inner"}}}, {"arg": "name"}])",
            "innerouter" },
        { "ref:: copies a dictionary", R"([{"template": {"name": "t", "block": [{"arg": "c.title"}]}}, {"include": {"args": {"template": "t", "c": "ref::card"}}}])",
            "Card" },
        { "ref:: copies an array", R"([{"template": {"name": "t", "block": [{"each": {"name": "e", "in": "list", "block": [{"arg": "e"}]}}]}},
                {"include": {"args": {"template": "t", "list": "ref::tags"}}}])",
            "xy" },
        { "ref:: reaches into a dictionary", R"([{"template": {"name": "t", "block": [{"arg": "heading"}]}},
                {"include": {"args": {"template": "t", "heading": "ref::card.title"}}}])",
            "Card" },
        { "ref:: to nothing removes the name", R"([{"template": {"name": "t", "block": [{"text": "["}, {"arg": "name"}, {"text": "]"}]}},
                {"include": {"args": {"template": "t", "name": "ref::nothing"}}}])",
            "[]" },
        { "a template defined again reads the loop variables its new body names",
            R"([{"template": {"name": "t", "block": [{"each": {"name": "e", "in": "tags", "block": [{"arg": "e"}]}}]}},
                {"include": {"args": {"template": "t"}}}, {"text": "|"},
                {"template": {"name": "t", "block": [{"each": {"name": "e", "in": "tags", "block": [{"arg": "e::index"}]}}]}},
                {"include": {"args": {"template": "t"}}}])",
            "xy|01" },
        { "an inline template in a condition's statement is not registered",
            R"([{"conditions": [{"statement": {"template": {"name": "t", "block": [{"text": "T"}]}}, "thenBlock": []}]},
                {"include": {"args": {"template": "t"}}}])",
            "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto context = contextFrom(values);
        // Starts empty and is filled by the template segments during the render, which is why it
        // has to be new for each row.
        TNTemplate::Includes includes;
        EXPECT_EQ(render(templateFrom(row.segments), *context, &includes).html, row.expected);
    }
}

TEST(TNTemplateProcess, IncludeWithoutIncludesRendersEmptyAndRegistersNothing)
{
    // With no includes map there is nowhere to register "t", so both the template segment and the
    // include give an empty text instead of failing.
    EXPECT_EQ(render(R"([{"template": {"name": "t", "block": [{"text": "T"}]}}, {"include": {"args": {"template": "t"}}}])").html, "");
}

TEST(TNTemplateProcess, IncludedTemplatesSeeNoPreparedResultsAndNoLoopSuffix)
{
    auto context = contextFrom(R"({"items": {"ARRAY": [{"S": "a"}]}})");
    context->renderState.slateResults = std::map<std::string, TNSlate::TNSlateResult> { { "body", { "prepared", std::nullopt, std::nullopt } } };
    // The included template uses the identifier "body" too, but with a default of its own, so the
    // output tells which source was used.
    TNTemplate::Includes includes { { "t", templateFrom(R"([{"component": "text", "identifier": "body", "args": {"default": "D"}}])") } };
    auto compiled = templateFrom(R"([{"component": "text", "identifier": "body", "args": {}}, {"each": {"name": "i", "in": "items", "block": [
        {"include": {"args": {"template": "t"}}}]}}])");
    // The component outside the include finds the prepared text. The one inside has the same plain
    // identifier and still prints its default "D", so prepared results are not handed on to the
    // include.
    EXPECT_EQ(render(compiled, *context, &includes).html, "preparedD");
}

TEST(TNTemplateProcess, InlineTemplateReplacingTheRenderingIncludeKeepsItsSegmentsAlive)
{
    auto context = contextFrom("{}");
    // While "t" is being rendered, its second segment puts a new template under the same name. The
    // replaced template must stay alive until its render ends, because its third segment is still
    // to come; otherwise the render would go on reading destroyed segments.
    TNTemplate::Includes includes { { "t", templateFrom(R"([{"text": "old "}, {"template": {"name": "t", "block": [{"text": "new"}]}}, {"text": "still old"}])") } };
    auto compiled = templateFrom(R"([{"include": {"args": {"template": "t"}}}, {"text": "|"}, {"include": {"args": {"template": "t"}}}])");
    // The first include finishes with the old segments, the second one looks the name up again and
    // gets the new template.
    EXPECT_EQ(render(compiled, *context, &includes).html, "old still old|new");
}

// Include arguments belong to the included render. On a context linked to a shared parent they used to be
// written through to that parent, changing its stored properties during a render.
TEST(TNTemplateProcess, IncludeArgumentsNeverReachALinkedParent)
{
    auto parent = contextFrom(R"({"name": {"S": "global"}})");
    auto child = contextFrom("{}");
    // After linking, a name that the child does not hold itself is read from the parent, which is
    // how the last segment below can print "global".
    child->linkToContext(parent);
    TNTemplate::Includes includes { { "t", templateFrom(R"([{"arg": "name"}])") } };
    auto compiled = templateFrom(R"([{"include": {"args": {"template": "t", "name": "local"}}}, {"text": "|"}, {"arg": "name"}])");
    // Inside the include the argument "local" wins; after it, the plain reference reads the
    // parent's value again, so the argument is gone from the child as well.
    EXPECT_EQ(render(compiled, *child, &includes).html, "local|global");
    EXPECT_EQ(parent->value<std::string>("name"), "global");
}

// A repeat's index belongs to the render too: it stays in the rendered context, never in a linked parent.
TEST(TNTemplateProcess, RepeatIndexNeverReachesALinkedParent)
{
    auto parent = contextFrom("{}");
    int parentChanges = 0;
    // Counts what the parent reports as changed, which would reveal even a value that was written
    // and removed again before the render ended.
    parent->onPersistableChange = [&] { ++parentChanges; };
    auto child = contextFrom("{}");
    child->linkToContext(parent);
    // Reset after the setup, so that only changes made by the render are counted and not any
    // caused by linking the contexts.
    parentChanges = 0;
    EXPECT_EQ(render(templateFrom(R"([{"repeats": {"count": 2, "block": [{"arg": "repeatIndex"}]}}])"), *child).html, "01");
    EXPECT_FALSE(parent->hasValueFor("repeatIndex"));
    EXPECT_EQ(parentChanges, 0);
    // Two passes number 0 and 1, and the last index stays in the context that was rendered.
    EXPECT_EQ(child->value<std::int64_t>("repeatIndex"), 1);
}

TEST(TNTemplateProcess, Portals)
{
    auto context = contextFrom("{}");
    // Covers the ways a portal can store its block: appended each time, kept once under the
    // element's identifier when includeOnce has no id, kept once under the given id, and dropped
    // when the name matches no area.
    auto compiled = templateFrom(R"([
        {"portal": {"name": "bodyEnd", "args": {}, "block": [{"text": "<script>a</script>"}]}},
        {"portal": {"name": "bodyEnd", "args": {}, "block": [{"text": "<script>a</script>"}]}},
        {"portal": {"name": "headEnd", "args": {"includeOnce": true}, "block": [{"text": "<style>s</style>"}]}},
        {"portal": {"name": "headStart", "args": {"includeOnce": true, "id": "shared"}, "block": [{"text": "<meta>"}]}},
        {"portal": {"name": "nowhere", "args": {}, "block": [{"text": "lost"}]}},
        {"text": "body"}])");
    auto feedback = TNTemplateFeedback::create();
    // Only the text segment is returned as HTML. Portal blocks go to the feedback alone.
    EXPECT_EQ(compiled.process(*context, nullptr, *feedback), "body");
    // A second instance of the same element renders into the same feedback.
    auto second = contextFrom("{}");
    // Two appended blocks from each of two renders make four copies in bodyEnd, while the
    // include-once entries are written again under the same keys and remain single.
    compiled.process(*second, nullptr, *feedback);

    const auto& portals = *feedback->portals;
    EXPECT_EQ(portals.bodyEnd->content, "<script>a</script><script>a</script><script>a</script><script>a</script>");
    EXPECT_EQ(portals.headEnd->content, "");
    EXPECT_EQ(portals.headEnd->includeOnceContent, (std::map<std::string, std::string> { { "com.example.card", "<style>s</style>" } }));
    EXPECT_EQ(portals.headStart->includeOnceContent, (std::map<std::string, std::string> { { "shared", "<meta>" } }));
    // The block of the unknown portal must not end up in the plain content of another area.
    for (auto area : TNTemplatePortals::allAreas) {
        const auto& portal = *portals.portalFor(area);
        EXPECT_EQ(portal.content.find("lost"), std::string::npos);
    }
}

TEST(TNTemplateProcess, IncludeOnceWithoutNodeDataAppends)
{
    // This context is given no node data, so there is no element identifier that could serve as
    // the key. Without an id in the arguments the block is appended as plain content, so it is not
    // lost.
    auto context = Context::make();
    auto feedback = TNTemplateFeedback::create();
    templateFrom(R"([{"portal": {"name": "bodyStart", "args": {"includeOnce": true}, "block": [{"text": "x"}]}}])").process(*context, nullptr, *feedback);
    EXPECT_EQ(feedback->portals->bodyStart->content, "x");
    EXPECT_TRUE(feedback->portals->bodyStart->includeOnceContent.empty());
}

TEST(TNTemplateProcess, ContextCalculation)
{
    auto context = contextFrom(R"({"price": {"F": 2.5}})");
    // A string operand is the name of a property, not a text: "price" is looked up and 2.5 * 2
    // gives the float 5.
    TNElementValue doubled = process(*context, TNElementValue::string("price"), CalcOperator::multiply, TNElementValue::int_(2));
    ASSERT_TRUE(doubled.isFloat());
    EXPECT_EQ(doubled.floatValue(), 5.0f);
    // Both names missing: two empty texts, which are equal.
    EXPECT_TRUE(process(*context, TNElementValue::string("a"), CalcOperator::equal, TNElementValue::string("b")).boolValue());
    // A literal operand reaches the operator as text: the text "0" is true where the integer 0 is not.
    EXPECT_TRUE(process(*context, TNElementValue::int_(0), CalcOperator::and_, TNElementValue::int_(0)).boolValue());
}

TEST(TNTemplateProcess, ConditionStopsAtTheFirstTrueStatement)
{
    // The second statement contains a portal, so evaluating it would leave a trace in the feedback
    // even though its branch prints nothing. That makes a skipped statement visible from outside.
    auto rendered = render(R"([{"conditions": [{"statement": {"text": "1"}, "thenBlock": [{"text": "first"}]},
        {"statement": {"portal": {"name": "bodyEnd", "args": {}, "block": [{"text": "evaluated"}]}}, "thenBlock": []}]}])");
    EXPECT_EQ(rendered.html, "first");
    EXPECT_EQ(rendered.feedback->portals->bodyEnd->content, "");
}

TEST(TNTemplateProcess, RenderLimits)
{
    struct LimitRow {
        const char* description;
        // Holds a finished template instead of JSON text, because one of the rows cannot be read
        // from JSON.
        TNTemplate compiled;
        std::size_t expectedLength;
    };
    // Built in code: IL JSON this deep is refused by the JSON reader already.
    Segment deep = Segment::Text { "x" };
    // Each step wraps the segment built so far in the then block of a condition whose statement is
    // always true, so the text "x" ends up 300 levels deep.
    for (int level = 0; level < 300; ++level)
        deep = Segment::Condition { { Condition { Segment::Text { "1" }, { deep } } }, std::nullopt, std::nullopt };
    // In the first row the only text lies below level 256, so nothing is printed at all. In the
    // second the repeat is cut at 10000 passes, and the text of those passes is kept.
    const LimitRow rows[] {
        { "nesting past 256 levels renders the deeper part empty", TNTemplate({ "1" }, { deep }), 0 },
        { "a repeat of 20000 passes renders 10000", templateFrom(R"([{"repeats": {"count": 20000, "block": [{"text": "x"}]}}])"), 10000 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto context = contextFrom("{}");
        // Has to exist before the render, since it collects the lines printed from here on.
        TestSupport::CapturedLines captured;
        auto rendered = render(row.compiled, *context);
        std::string printed = captured.take();
        EXPECT_EQ(rendered.html.size(), row.expectedLength);
        // One line for each render that hits a limit. A message for every skipped pass would give
        // 10000 lines in the second row.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
}

TEST(TNTemplateProcess, SelfIncludingTemplateStopsAtTheIncludeLimit)
{
    auto context = contextFrom("{}");
    // The template prints one "x" and then includes itself, so the length of the output is the
    // number of includes that were carried out.
    TNTemplate::Includes includes { { "loop", templateFrom(R"([{"text": "x"}, {"include": {"args": {"template": "loop"}}}])") } };
    TestSupport::CapturedLines captured;
    auto rendered = render(templateFrom(R"([{"include": {"args": {"template": "loop"}}}])"), *context, &includes);
    std::string printed = captured.take();
    // The outermost include counts as the first level, so 32 nested renders print one "x" each and
    // the next include gives an empty text.
    EXPECT_EQ(rendered.html, std::string(32, 'x'));
    EXPECT_NE(printed.find("32"), std::string::npos) << printed;
}

TEST(TNTemplateProcess, RenderBudgetStopsMultiplyingIncludesAndLoops)
{
    struct Row {
        const char* description;
        std::string main;
        std::string included;
        const char* printedLine;
    };
    // These limits apply to the render as a whole. Three nested repeats of 1000 passes come to
    // 1000 * 1000 * 1000, or a billion, although each loop alone stays far below the 10000 passes
    // allowed for a single repeat. The same goes for the includes, where the depth limit alone
    // would not stop the doubling in time.
    const Row rows[] {
        // Two self-includes per level would make 2^32 renders before the depth limit.
        { "a template that includes itself twice", R"([{"include": {"args": {"template": "loop"}}}])",
            R"([{"text": "x"}, {"include": {"args": {"template": "loop"}}}, {"include": {"args": {"template": "loop"}}}])", "more than 10000 includes" },
        { "three nested loops of 1000 passes", R"([{"repeats": {"count": 1000, "block": [{"repeats": {"count": 1000, "block": [{"repeats": {"count": 1000, "block": [{"text": "x"}]}}]}}]}}])",
            "[]", "more than 1000000 passes in one render" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        auto context = contextFrom("{}");
        // The loop row never includes "loop", so an empty template is enough for it.
        TNTemplate::Includes includes { { "loop", templateFrom(row.included) } };
        TestSupport::CapturedLines captured;
        auto rendered = render(templateFrom(row.main), *context, &includes);
        std::string printed = captured.take();
        // The exact length is left open. What matters is that the render ends within its budget
        // and keeps the text made before it stopped, so the result is neither huge nor empty.
        EXPECT_LE(rendered.html.size(), 1'000'000u);
        EXPECT_GT(rendered.html.size(), 0u);
        // Only the start of the printed lines is shown on failure, to keep the message readable.
        EXPECT_NE(printed.find(row.printedLine), std::string::npos) << printed.substr(0, 300);
    }
}

// One template rendered by several threads at once, each against its own context: a render keeps its
// state to itself.
TEST(TNTemplateProcess, RendersOneTemplateOnSeveralThreads)
{
    // Mixes loop variables, a calculation, a format and a component in one body, so that state
    // shared by mistake between renders would be likely to change the output.
    auto compiled = templateFrom(R"([{"each": {"name": "i", "in": "xs", "block": [{"arg": "i::index"}, {"arg": "i"},
        {"calc": [{"arg": "n"}, "*", {"arg": "i::index"}]}, {"format": [{"arg": "t"}, ["encodeHTML"]]},
        {"component": "dropzone", "identifier": "d", "args": {"title": "D"}}, {"text": ";"}]}}])");
    const char* values = R"({"xs": {"ARRAY": [{"S": "a"}, {"S": "b"}]}, "n": {"I": 3}, "t": {"S": "<"}})";
    // Pass 0 prints index 0, item "a", 3 * 0 = 0 and the encoded "<"; pass 1 prints 1, "b" and 3 *
    // 1 = 3. The container id carries the loop suffix, so it also shows whether the loop positions
    // of two renders got mixed.
    const std::string expected = R"(0a0&lt;<TNElementContainer containerId="d__index__0" elementId="node-1"></TNElementContainer>;)"
                                 R"(1b3&lt;<TNElementContainer containerId="d__index__1" elementId="node-1"></TNElementContainer>;)";
    std::vector<std::thread> threads;
    // Atomic because all threads may add to it. The threads only count, and the expectation runs
    // once on the main thread.
    std::atomic<int> mismatches { 0 };
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // One context for each thread, used for all of its 50 rounds, so each round also meets
            // the loop variables that the round before left behind.
            auto context = contextFrom(values);
            for (int round = 0; round < 50; ++round) {
                if (render(compiled, *context).html != expected)
                    ++mismatches;
            }
        });
    }
    // The threads use the template, the values, the expected text and the counter by reference, so
    // they must all have ended before the counter is read and before these locals are destroyed.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// Renders of one template remember where they found each name; every kind of write between renders must
// still be read, including an entry erased and made again (a stale entry would be freed memory), another
// context rendered in between, and a name made per render (argRef) that reads another key each time.
TEST(TNTemplateProcess, RepeatedRendersReadEveryWriteBetweenThem)
{
    // Reads "title" as plain text, "n" both through a format and as the two operands of a
    // calculation, and last the property whose name is stored in "which".
    auto compiled = templateFrom(R"([{"arg": "title"}, {"text": "|"}, {"format": [{"arg": "n"}, ["encodeHTML"]]}, {"text": "|"},
        {"calc": [{"arg": "n"}, "*", {"arg": "n"}]}, {"text": "|"}, {"argRef": {"arg": "which"}}])");
    auto context = contextFrom(R"({"title": {"S": "T"}, "n": {"S": "<"}, "which": {"S": "a"}, "a": {"S": "A"}, "b": {"S": "B"}})");
    // Has no "which", so the last part of its output is empty. Its "n" is 2, which the calculation
    // turns into 4.
    auto other = contextFrom(R"({"title": {"S": "other"}, "n": {"I": 2}})");
    struct Step {
        const char* description;
        // Runs right before the render of its step and changes the context in place.
        std::function<void()> write;
        // Not owned: both contexts are held by the variables above, which live longer than the
        // table.
        Context* rendered;
        const char* expected;
    };
    // The steps build on each other, so their order is part of the test. For example, "n" starts
    // as the text "<", whose product is 0; after it becomes the integer 3 the calculation gives 9.
    // Replacing all values also drops "which" and the properties it named, so the last part is
    // empty from there to the end.
    const Step steps[] = {
        { "first render", [] {}, context.get(), "T|&lt;|0|A" },
        { "a value replaced in place", [&] { context->setValue<std::string>("title", "U"); }, context.get(), "U|&lt;|0|A" },
        { "a value removed", [&] { context->setValue<std::optional<ContextValue>>("title", std::nullopt); }, context.get(), "|&lt;|0|A" },
        { "made again", [&] { context->setValue<std::string>("title", "V"); }, context.get(), "V|&lt;|0|A" },
        { "another kind under the same name", [&] { context->setValue<std::int64_t>("n", 3); }, context.get(), "V|3|9|A" },
        { "the per-render name reads another key", [&] { context->setValue<std::string>("which", "b"); }, context.get(), "V|3|9|B" },
        { "another context in between", [] {}, other.get(), "other|2|4|" },
        { "all values replaced", [&] { context->dangerouslyReplaceAllValues(valuesFrom(R"({"title": {"S": "W"}, "n": {"I": 1}})")); },
            context.get(), "W|1|1|" },
        { "a dangerous update", [&] { context->dangerouslyUpdateValue(ContextValue::string("X"), "title"); }, context.get(), "X|1|1|" },
        { "a dangerous removal", [&] { context->dangerouslyUpdateValue(std::nullopt, "title"); }, context.get(), "|1|1|" },
        { "a quick update", [&] { context->quicklyUpdateValues({ { "title", Platform::AnyValue("Y") } }); }, context.get(), "Y|1|1|" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.description);
        step.write();
        // The same compiled template is used in every step, which is the point of the test:
        // anything it remembers from one render is still there in the next and must not hide the
        // write in between.
        EXPECT_EQ(render(compiled, *step.rendered).html, step.expected);
    }
}

// The benchmark's card, rendered against its data in publish mode, gives the HTML that Handlebars gives
// for the equivalent template (card.html, written by the Handlebars script).
TEST(TNTemplateProcess, BenchmarkCardMatchesHandlebarsOutput)
{
    auto read = [](const char* name) { return TestSupport::readFile(std::string(ZELVO_SOURCE_DIR) + "/TNZelvoIL/bench/" + name); };
    auto compiled = Platform::JSONDecoder().decode<TNTemplate>(read("card.tnil"));
    Platform::AnyValue data = Platform::AnyValue::fromJSON(Platform::parseJSON(read("card-data.json")));
    // The data file must hold an object at its top level, because the result of as() is
    // dereferenced without a check.
    auto context = Context::fromDict(*data.as<Platform::AnyValue::Dictionary>());
    PageContextData page;
    page.project["mode"] = Platform::AnyValue("publish");
    context->setPageContextData(page);
    // The component's text is not computed by the template render. It is supplied here under the
    // identifier "body", taken from the property bodyHtml of the same data.
    context->renderState.slateResults = std::map<std::string, TNSlate::TNSlateResult> {
        { "body", { context->value<std::string>("bodyHtml"), std::nullopt, std::nullopt } },
    };
    auto rendered = render(compiled, *context);
    // The comparison covers the whole file, so a difference in white space or escaping counts as a
    // failure too.
    EXPECT_EQ(rendered.html, read("card.html"));
    // The whole list is compared, so one image and no other must have been recorded.
    EXPECT_EQ(rendered.feedback->images, (std::vector<TNTemplateFeedback::Image> { { "R-42", 800 } }));
}
