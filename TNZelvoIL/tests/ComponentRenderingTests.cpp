/*
 * Renders small JSON templates and compares the HTML, and in some tests the feedback collected on
 * the way. The editing modes, edit and design, must give placeholder elements for text components,
 * while preview and publish must give prepared results taken from the context's renderState, or
 * the default text. Dropzones give the same markup in both groups. The last two tests cover image
 * names, first by calling renderResource directly and then through resource and arg segments in a
 * template.
 */
#include "RenderFixture.h"

#include "TNZelvoIL/ComponentRendering.h"

#include <gtest/gtest.h>

using namespace TNZelvoIL;
using namespace TNZelvoIL::testing;
using Platform::AnyValue;

TEST(ComponentRendering, EditingMarkupOfEveryKind)
{
    struct Row {
        const char* description;
        const char* segments;
        const char* expected;
    };
    // The templates below refer to these properties by name: items drives the loop, cfg is element
    // data and target is an anchor name. cfg is a string that itself contains JSON, so its quotes
    // must be escaped when it lands in an attribute.
    const char* values = R"({"items": {"ARRAY": [{"S": "a"}, {"S": "b"}]}, "cfg": {"S": "{\"k\":1}"}, "target": {"S": "intro"}})";
    // Points that are easy to break: a numeric default is written as text (5 becomes "5"), and
    // html gets no mode attribute. A dropzone's data argument is the name of a property, and if
    // nothing has that name the elementData attribute is left out altogether. The loop suffix
    // counts from 0, which keeps containerId distinct for each pass. An anchor's arg wins over its
    // name, so the row with both gives intro and not top.
    const Row rows[] {
        { "text", R"([{"component": "text", "identifier": "title", "args": {"default": "Hello"}}])",
            R"(<TNStyledText containerId="title" elementId="node-1" defaultText="Hello" mode="PLAINTEXT"></TNStyledText>)" },
        { "rich text", R"([{"component": "richtext", "identifier": "body", "args": {}}])",
            R"(<TNStyledText containerId="body" elementId="node-1" defaultText="" mode="RICHTEXT"></TNStyledText>)" },
        { "html has no mode", R"([{"component": "html", "identifier": "code", "args": {"default": 5}}])",
            R"(<TNStyledText containerId="code" elementId="node-1" defaultText="5"></TNStyledText>)" },
        { "markdown renders its prepared result (none here)", R"([{"component": "markdown", "identifier": "md", "args": {}}])", "" },
        { "image is empty", R"([{"component": "image", "identifier": "img", "args": {}}])", "" },
        { "dropzone", R"([{"component": "dropzone", "identifier": "slot", "args": {"title": "Slot"}}])",
            R"(<TNElementContainer containerId="slot" elementId="node-1"></TNElementContainer>)" },
        { "dropzone with element data, escaped", R"([{"component": "dropzone", "identifier": "slot", "args": {"data": "cfg"}}])",
            R"(<TNElementContainer containerId="slot" elementId="node-1" elementData="{&quot;k&quot;:1}"></TNElementContainer>)" },
        { "dropzone whose data names nothing", R"([{"component": "dropzone", "identifier": "slot", "args": {"data": "nothing"}}])",
            R"(<TNElementContainer containerId="slot" elementId="node-1"></TNElementContainer>)" },
        { "components in a loop get the loop suffix",
            R"([{"each": {"name": "i", "in": "items", "block": [{"component": "text", "identifier": "t", "args": {}}]}}])",
            R"(<TNStyledText containerId="t__index__0" elementId="node-1" defaultText="" mode="PLAINTEXT"></TNStyledText>)"
            R"(<TNStyledText containerId="t__index__1" elementId="node-1" defaultText="" mode="PLAINTEXT"></TNStyledText>)" },
        { "anchor by name", R"([{"component": "anchor", "identifier": "a", "args": {"name": "top"}}])", "top" },
        { "anchor by property", R"([{"component": "anchor", "identifier": "a", "args": {"name": "top", "arg": "target"}}])", "intro" },
        { "anchor without name", R"([{"component": "anchor", "identifier": "a", "args": {}}])", "" },
        // Template text must not break out of the attribute: " & < > ' all become references.
        { "default text is escaped", R"([{"component": "text", "identifier": "t", "args": {"default": "\"><script>x</script> & 'q'"}}])",
            R"(<TNStyledText containerId="t" elementId="node-1" defaultText="&quot;&gt;&lt;script&gt;x&lt;/script&gt; &amp; &#39;q&#39;" mode="PLAINTEXT"></TNStyledText>)" },
    };
    // Both editing modes share one table, so a difference between them shows up as a failure that
    // names the mode.
    for (const char* mode : { "edit", "design" }) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(mode) + ": " + row.description);
            EXPECT_EQ(render(row.segments, values, mode).html, row.expected);
        }
    }
    // Without page data the mode is "edit".
    EXPECT_EQ(render(rows[0].segments, values, std::nullopt).html, rows[0].expected);
}

TEST(ComponentRendering, OutputOfEveryKind)
{
    struct Row {
        const char* description;
        const char* segments;
        const char* expected;
    };
    // The rows fix the order of the fallbacks for text components. An entry in slateResults
    // decides the output even if it has no html, so the component named empty gives nothing
    // although it has the default D. Only when there is no entry does the default apply, and after
    // that the fixed text NO DEFAULT VALUE. Markdown has no such fallback and stays empty without
    // an entry.
    const Row rows[] {
        { "text with a prepared result", R"([{"component": "text", "identifier": "body", "args": {"default": "D"}}])", "<p>Body</p>" },
        { "rich text likewise", R"([{"component": "richtext", "identifier": "body", "args": {}}])", "<p>Body</p>" },
        { "an entry without html is empty", R"([{"component": "html", "identifier": "empty", "args": {"default": "D"}}])", "" },
        { "no entry: the default", R"([{"component": "text", "identifier": "other", "args": {"default": "D"}}])", "D" },
        { "no entry, no default", R"([{"component": "text", "identifier": "other", "args": {}}])", "NO DEFAULT VALUE" },
        { "markdown", R"([{"component": "markdown", "identifier": "md", "args": {}}])", "<h1>MD</h1>" },
        { "markdown without an entry", R"([{"component": "markdown", "identifier": "other", "args": {}}])", "" },
        { "image", R"([{"component": "image", "identifier": "img", "args": {}}])", "" },
        { "dropzone is the same markup as in editing", R"([{"component": "dropzone", "identifier": "slot", "args": {}}])",
            R"(<TNElementContainer containerId="slot" elementId="node-1"></TNElementContainer>)" },
    };
    for (const char* mode : { "preview", "publish" }) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(mode) + ": " + row.description);
            // A new context for each row and mode keeps the cases independent of each other.
            auto context = contextFrom("{}", mode);
            // The keys are component identifiers. The identifier other, used in the table, is left
            // out here on purpose: it stands for a component without a prepared result.
            context->renderState.slateResults = std::map<std::string, TNSlate::TNSlateResult> {
                { "body", { "<p>Body</p>", std::vector<std::string> { "a1", "a2" }, std::nullopt } },
                { "empty", { std::nullopt, std::nullopt, std::nullopt } },
            };
            // Markdown has a map of its own, from identifier directly to HTML, so an entry here
            // cannot lack its text.
            context->renderState.markdownResults = std::map<std::string, std::string> { { "md", "<h1>MD</h1>" } };
            EXPECT_EQ(render(templateFrom(row.segments), *context).html, row.expected);
        }
    }
}

// Follows what one render reports besides its HTML: the anchors and the description of each
// dropzone, including dropzones repeated by a loop.
TEST(ComponentRendering, FeedbackOfAnchorsAndDropzones)
{
    // Three elements, so each loop below runs three times and the highest index is 2.
    auto context = contextFrom(R"({"cols": {"ARRAY": [{"S": "a"}, {"S": "b"}, {"S": "c"}]}})");
    context->renderState.slateResults = std::map<std::string, TNSlate::TNSlateResult> { { "body", { "<p>B</p>", std::vector<std::string> { "a1", "a2" }, std::nullopt } } };
    auto rendered = render(templateFrom(R"([
        {"component": "anchor", "identifier": "a", "args": {"name": "top"}},
        {"component": "richtext", "identifier": "body", "args": {}},
        {"component": "dropzone", "identifier": "main", "args": {"title": "Main", "horizontal": "true"}},
        {"each": {"name": "c", "in": "cols", "block": [{"component": "dropzone", "identifier": "col", "args": {"title": "Column"}}]}},
        {"each": {"name": "c", "in": "cols", "block": [{"component": "dropzone", "identifier": "untitled", "args": {}}]}}])"),
        *context);
    // Anchors come in template order: top from the anchor component, then a1 and a2, which the
    // prepared result of body brings along. The parentheses around the expected value are needed
    // because the macro would otherwise split it at the commas inside the braces.
    EXPECT_EQ(rendered.feedback->anchors, (std::vector<std::string> { "top", "a1", "a2" }));
    const auto& dropzones = rendered.feedback->dropzones->dropzones;
    using TNZelvoExtensions::DropzoneMeta;
    // The argument horizontal is the text "true" in the template and must arrive as a bool.
    // Outside a loop the last two fields, the plain identifier and the loop indexes, stay unset.
    EXPECT_EQ((dropzones.at("main")), (DropzoneMeta { "Main", true, false, std::nullopt, std::nullopt }));
    // The key and the index list count from 0 but the title counts from 1: the third pass has the
    // key col__index__2, the index 2 and the title Column 3.
    EXPECT_EQ((dropzones.at("col__index__2")), (DropzoneMeta { "Column 3", false, false, "col", std::vector<std::int64_t> { 2 } }));
    // Without a title no number is added either, so the title stays empty and does not become "
    // 1".
    EXPECT_EQ((dropzones.at("untitled__index__0")), (DropzoneMeta { "", false, false, "untitled", std::vector<std::int64_t> { 0 } }));
    // One dropzone outside the loops plus two loops of three: 1 + 3 + 3 = 7. Passes that overwrote
    // each other's key would make this smaller.
    EXPECT_EQ(dropzones.size(), 7u);
}

TEST(ComponentRendering, ResizedImageNames)
{
    // An expected value of nullopt means that no name can be given at all, which differs from an
    // empty one. The recorded list holds the images, each with its resource id and size, that the
    // call must add to the feedback.
    struct Row {
        const char* description;
        AnyValue::Dictionary resource;
        std::optional<std::int64_t> maxSize;
        std::optional<std::string> expected;
        std::vector<TNTemplateFeedback::Image> recorded;
    };
    // Leaves the format entry out entirely when none is given, which is how the row without a
    // format gets its input.
    auto resource = [](const char* image, std::optional<const char*> format) {
        AnyValue::Dictionary entries { { "resourceId", AnyValue("R1") }, { "image", AnyValue(image) } };
        if (format)
            entries["format"] = AnyValue(*format);
        return entries;
    };
    auto outside = resource("assets/photo.jpeg", "jpg");
    // The other resources do not have this entry and are still treated as internal, so only an
    // explicit false makes a resource an outside one.
    outside["isInternalResource"] = AnyValue(false);
    outside["path"] = AnyValue("https://example.com/p.jpg");
    auto outsideWithoutPath = outside;
    outsideWithoutPath.erase("path");
    auto withoutId = resource("assets/photo.jpeg", "jpg");
    withoutId.erase("resourceId");
    const Row rows[] {
        { "jpeg with format jpg and a size", resource("path/photo.jpeg", "jpg"), 800, "path/photo@800.jpg", { { "R1", 800 } } },
        { "another format and no size: 1024", resource("path/photo.jpeg", "heic"), std::nullopt, "path/photo@1024.jpg", { { "R1", 1024 } } },
        { "format jpeg counts as jpg", resource("path/photo.JPG", "jpeg"), 640, "path/photo@640.jpg", { { "R1", 640 } } },
        { "same format, no size: unchanged", resource("path/photo.jpeg", "jpg"), std::nullopt, "path/photo.jpeg", {} },
        { "png, no size: unchanged", resource("a/b.png", "png"), std::nullopt, "a/b.png", {} },
        { "an unknown extension is written as png", resource("a/scan.xyz", "png"), 300, "a/scan@300.png", { { "R1", 300 } } },
        { "svg keeps its path", resource("a/logo.svg", "svg"), 300, "a/logo.svg", {} },
        { "gif keeps its path even with a size", resource("a/anim.gif", "gif"), 300, "a/anim.gif", {} },
        // The extension is the last component's: dots in folders, leading dots and doubled slashes do not count.
        { "a dot in a folder name", resource("v1.2/photo", "jpg"), 300, "v1.2/photo@300.png", { { "R1", 300 } } },
        { "a hidden file has no extension", resource("a/.photo", "jpg"), 300, "a/.photo@300.png", { { "R1", 300 } } },
        { "doubled and trailing slashes collapse", resource("a//b/photo.jpg/", "jpg"), 300, "a/b/photo@300.jpg", { { "R1", 300 } } },
        { "an empty extension", resource("a/photo.", "jpg"), 300, "a/photo@300.png", { { "R1", 300 } } },
        { "outside resource: its path", outside, 300, "https://example.com/p.jpg", {} },
        { "outside resource without a path: nothing", outsideWithoutPath, 300, std::nullopt, {} },
        { "internal without format: nothing", resource("a/b.png", std::nullopt), 300, std::nullopt, {} },
        { "without resource id: nothing", withoutId, 300, std::nullopt, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // The feedback collects images across calls, so a shared one would carry the entries of
        // earlier rows into the comparison below.
        auto feedback = TNTemplateFeedback::create();
        EXPECT_EQ(renderResource(row.resource, row.maxSize, *feedback), row.expected);
        EXPECT_EQ(feedback->images, row.recorded);
    }
}

TEST(ComponentRendering, ResourcesInTemplates)
{
    // The same kind of resource as in the test above, now as a template value. Its format matches
    // its extension, so without a usable size the path must come out unchanged.
    const char* values = R"({"photo": {"DICT": {"resourceId": {"S": "R9"}, "image": {"S": "img/photo.jpeg"}, "format": {"S": "jpg"}}}})";
    struct Row {
        const char* description;
        const char* segments;
        const char* expected;
    };
    // The size reaches the image by two routes: as a number in the args of a resource segment, or
    // as text in the maxSize attribute of an arg segment. Text that is no number, such as big,
    // counts as no size and does not fail the render. A resource name that leads to no dictionary
    // gives empty output.
    const Row rows[] {
        { "resource segment with a size", R"([{"resource": "photo", "args": {"size": 800}}])", "img/photo@800.jpg" },
        { "resource segment without a size", R"([{"resource": "photo", "args": {}}])", "img/photo.jpeg" },
        { "arg with a maxSize attribute", R"([{"arg": "photo", "attrs": [{"name": "maxSize", "value": "400"}]}])", "img/photo@400.jpg" },
        { "arg with a maxSize that is no number", R"([{"arg": "photo", "attrs": [{"name": "maxSize", "value": "big"}]}])", "img/photo.jpeg" },
        { "resource naming no dictionary", R"([{"resource": "nothing", "args": {"size": 800}}])", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(render(row.segments, values).html, row.expected);
    }
}
