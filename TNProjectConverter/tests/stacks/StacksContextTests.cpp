/*
 * Drives trees of stacks nodes through the steps that turn them into element nodes, and checks
 * what each step leaves behind. The settings step writes a node's own settings and custom values
 * into its context, while the element step makes children write keys, slate values, container
 * references and parent identifiers into the parent. Both steps share one context per node and may
 * run in either order. The mapping tests skip those steps: a fixture fills in the context, slate
 * values and containers by hand, then makeElementNode picks the element by sliceUid and returns a
 * node with its own identifier, context and containers. Page resources, the site and the SVG
 * counter are passed into that call, so its effects on them are checked as well.
 */
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/stacks/StyledText.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"

#include "TNZelvoIL/Context.h"

#include "Platform/ArchivedValues.h"
#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace TNProjectConverter;
using Platform::AnyValue;
using TNZelvoIL::ContextValue;

namespace {

// Collects the diagnostics reported while an instance is alive. The callback captures this, so the
// object has to stay where it was built; the mutex member already rules out copying and moving it.
struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the mutex
    // and the vector exist before the first callback can arrive and are still there until the sink
    // is gone.
    Platform::ScopedDiagnosticsSink sink { [this](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    } };
};

// Makes a text whose words are appended without naming any attributes, for tests that care about
// the words alone.
Platform::AttributedText text(std::string_view words)
{
    Platform::AttributedText result;
    result.append(words);
    return result;
}

// Without an argument userTitle stays nullopt, which differs from an empty title: it lets a test
// see what is written when the user gave no title.
template <typename T>
std::shared_ptr<T> node(std::optional<std::string> title = std::nullopt)
{
    auto made = std::make_shared<T>();
    made->userTitle = std::move(title);
    return made;
}

// A node that has no context yet reads as an empty set of values, so a test can ask for a key
// without dereferencing null.
TNZelvoIL::Context::Values values(const ZelvoYHNode& node) { return node.context ? node.context->dangerouslyGetValues() : TNZelvoIL::Context::Values {}; }

// Gives the encoded form of a value, used where tests compare nested values such as responsive
// ones or look into the stored text of a document.
std::string json(const ContextValue& value) { return Platform::JSONEncoder {}.encodeToString(value); }

}

// Puts one custom value of each supported or rejected kind into a single dictionary and checks
// three outcomes: a converted value under its key, no key at all, or no key together with a
// diagnostic line.
TEST(StacksSettingsContext, CustomValuesAndSettings)
{
    // The user title "Mine" competes with the custom entry "title" below; the first expectation
    // shows which of the two ends up in the context.
    auto stack = node<ZelvoYHNode>("Mine");
    auto link = std::make_shared<ZelvoYHLink>();
    link->info.opensNewWindow = true;
    // The values span plain scalars, an array with a dictionary inside, and archived objects.
    // Objects are wrapped by AnyValue::object, and the link is passed as a KeyedCodable pointer,
    // so the settings step has to find out the concrete type by itself.
    AnyValue::Dictionary custom {
        { "title", AnyValue("Custom") },
        { "list", AnyValue(AnyValue::Array { AnyValue("one"), AnyValue(std::int64_t(3)), AnyValue(AnyValue::Dictionary { { "x", AnyValue("y") } }) }) },
        { "ratio", AnyValue(0.1) },
        { "count", AnyValue(std::int64_t(7)) },
        { "flag", AnyValue(true) },
        { "nested", AnyValue(AnyValue::Dictionary {}) },
        { "page", AnyValue::object(Platform::URL::parse("https://example.com/a/photo.png").value()) },
        { "tint", AnyValue::object(Platform::ArchivedColor::rgb(1, 0, 0)) },
        { "spot", AnyValue::object(Platform::ArchivedColor { Platform::ArchivedColor::Space::catalog, {}, "Book", "Spot", std::nullopt }) },
        { "picture", AnyValue::object(Platform::ArchivedRecord { { "NSImage", "NSObject" }, {} }) },
        { "styled", AnyValue::object(text("Hello there")) },
        { "link", AnyValue::object(std::shared_ptr<Platform::KeyedCodable>(link)) },
    };
    stack->custom = custom;
    // The sink has to be in place before the settings step runs, because that call is what reports
    // the values it can't encode.
    Lines lines;
    stack->buildSettingsContext();
    auto stored = values(*stack);

    EXPECT_EQ(stored.at("title"), ContextValue::string("Custom")) << "a custom value wins over the setting";
    // An array is flattened to one key per element, with the index in brackets: "one" lands in
    // list[0] and 3 in list[1]. The third element is a dictionary, which gets no key, yet the two
    // before it are kept.
    EXPECT_EQ(stored.at("list[0]"), ContextValue::string("one"));
    EXPECT_EQ(stored.at("list[1]"), ContextValue::integer(3));
    EXPECT_FALSE(stored.count("list[2]"));
    // The custom value was a double, but the context holds a float, so the comparison is with
    // 0.1f; comparing with the double 0.1 would fail because the two round differently.
    EXPECT_EQ(stored.at("ratio").kind(), ContextValue::Kind::float_);
    EXPECT_EQ(*stored.at("ratio").payload<float>(), 0.1f);
    EXPECT_EQ(stored.at("count"), ContextValue::integer(7));
    EXPECT_EQ(stored.at("flag"), ContextValue::bool_(true));
    // A dictionary has no form in the context, not even an empty one, so its key is left out.
    EXPECT_FALSE(stored.count("nested"));
    EXPECT_EQ(stored.at("page"), ContextValue::string("photo.png"));
    // The colour was given three components; the fourth, alpha, comes out as 1.
    EXPECT_EQ(stored.at("tint"), ContextValue::color({ 1, 0, 0, 1 }));
    EXPECT_FALSE(stored.count("spot")) << "a colour without an RGB form is skipped";
    // An archived record of a class with no conversion writes no key; its class name turns up in
    // the diagnostics checked below.
    EXPECT_FALSE(stored.count("picture"));
    EXPECT_EQ(stored.at("styled"), ContextValue::string("Hello there")) << "styled text keeps its words";
    EXPECT_EQ(stored.at("link").kind(), ContextValue::Kind::link);

    // Counts the lines that name list[2] and carry the encoding message. Exactly one is expected,
    // so the failed element is reported once and under its flattened key, not under "list".
    std::size_t errors = 0;
    for (const auto& line : lines.lines)
        errors += line.starts_with("ERROR ENCODING list[2] ") && line.find("VALUE INTO CONTEXT!") != std::string::npos;
    EXPECT_EQ(errors, 1u);
    // Looks for a whole line equal to the first class name of the record, not for a line that
    // merely contains it.
    EXPECT_NE(std::find(lines.lines.begin(), lines.lines.end(), "NSImage"), lines.lines.end());
    // The search is case sensitive, so it counts lines with the key "spot" and not ones that hold
    // only the colour's own name "Spot". The skipped colour has to be reported once.
    EXPECT_EQ(std::count_if(lines.lines.begin(), lines.lines.end(), [](const std::string& line) { return line.find("spot") != std::string::npos; }), 1);
}

// Leaves custom unset, so everything found in the context comes from the node's own fields.
TEST(StacksSettingsContext, SettingsAreWrittenForEveryNode)
{
    // Without custom values a hidden, unpublished stack must stay hidden and unpublished.
    auto stack = node<ZelvoYHNode>();
    stack->hidden = true;
    stack->disablePublish = true;
    stack->buildSettingsContext();
    auto stored = values(*stack);
    // An absent title is written as an empty string, so the key is there even though userTitle is
    // nullopt.
    EXPECT_EQ(stored.at("title"), ContextValue::string(""));
    EXPECT_EQ(stored.at("hidden"), ContextValue::bool_(true));
    EXPECT_EQ(stored.at("disablePublish"), ContextValue::bool_(true));
    // These flags were not set on the node. Reading them with at() demands that a false setting is
    // stored explicitly and not left out.
    for (const char* key : { "infoAdvanced", "unpinned", "locked" })
        EXPECT_EQ(stored.at(key), ContextValue::bool_(false)) << key;
}

// Gives one parent a child of each content kind and checks where each child's data goes: numbered
// image keys, the plain "image" key, a slate value, or nothing.
TEST(StacksElementContext, ChildrenFillTheirParent)
{
    auto top = node<ZelvoYHTopNode>();
    auto image0 = node<ZelvoYHNodeImage>();
    image0->imageName = "a.png";
    image0->imageFilename = "files/a.png";
    auto html = node<ZelvoYHNodeHTML>();
    html->attributedText = text("<BR><BR>");
    auto markdown = node<ZelvoYHNodeMarkdown>();
    markdown->attributedText = text("# Head");
    // This image has no imageFilename, and it stands fourth among the children, so it tests both
    // the missing key and the numbering.
    auto image1 = node<ZelvoYHNodeImage>();
    image1->imageName = "b.png";
    auto site = node<ZelvoYHSiteImageNode>();
    site->resourceId = "R9";
    auto styled = node<ZelvoYHNodeText>();
    styled->attributedText = text("words");
    // The order matters: images are numbered among themselves, not by position. The image at
    // position 3 therefore becomes c:image:1, since just one image comes before it.
    top->children = { image0, html, markdown, image1, site, styled };

    top->buildElementContext();
    auto stored = values(*top);
    EXPECT_EQ(stored.at("c:image:0:assetFilename"), ContextValue::string("a.png"));
    EXPECT_EQ(stored.at("c:image:0:filename"), ContextValue::string("files/a.png"));
    EXPECT_EQ(stored.at("c:image:1:assetFilename"), ContextValue::string("b.png"));
    EXPECT_FALSE(stored.count("c:image:1:filename")) << "an absent name writes no key";
    // The site image child hands over its resourceId under the unnumbered key "image" and takes no
    // number from the c:image sequence.
    EXPECT_EQ(stored.at("image"), ContextValue::string("R9"));
    EXPECT_FALSE(top->htmlSlateValue) << "<BR><BR> contributes nothing";
    // Asserted and not just expected, because the next line dereferences the markdown value.
    ASSERT_TRUE(top->markdownSlateValue && top->styledSlateValue);
    EXPECT_EQ(top->markdownSlateValue->kind(), ContextValue::Kind::slateText);
    auto content = top->containers.at("content");
    // All six children are listed, including the HTML child that yielded no slate value, and the
    // first reference is the first child. References hold uids, not pointers.
    EXPECT_EQ(content.references.size(), 6u);
    EXPECT_EQ(content.references[0], image0->uid);
    EXPECT_EQ(content.layoutViewExpanded, true);
    for (const auto& child : top->children)
        EXPECT_EQ(child->parentElementIdentifier, top->uid);
}

// Covers children that don't stay as they are: HTML that is really an SVG, a container node whose
// children move up, and a top node that becomes a separate numbered container.
TEST(StacksElementContext, SvgContainersAndTopNodes)
{
    auto parent = node<ZelvoYHNode>();
    auto svg = node<ZelvoYHNodeHTML>();
    // The spaces in front and the newline behind are there to show that the text is trimmed before
    // it is recognised and stored as an SVG.
    svg->attributedText = text("  <svg width=\"1\"></svg>\n");
    auto container = node<ZelvoYHNodeContainer>();
    auto inner = node<ZelvoYHNode>();
    container->children = { inner };
    auto nested = node<ZelvoYHTopNode>();
    auto column = node<ZelvoYHNode>();
    nested->children = { column };
    parent->children = { svg, container, nested };

    parent->buildElementContext();
    // The markup goes to svgFile in place of htmlSlateValue, so one HTML child fills one of the
    // two and not both.
    EXPECT_EQ(parent->svgFile, "<svg width=\"1\"></svg>");
    EXPECT_FALSE(parent->htmlSlateValue);
    // The container's own uid doesn't appear: its child takes its place in the parent's "content".
    // The nested top node gets "c:container:0" instead, holding its column. The SVG child is in
    // neither list.
    EXPECT_EQ(parent->containers.at("content").references, std::vector<std::string> { inner->uid });
    EXPECT_EQ(parent->containers.at("c:container:0").references, std::vector<std::string> { column->uid });
    // Both grandchildren name the outer parent, not the node that held them, so that parent
    // identifiers agree with the container lists above.
    EXPECT_EQ(inner->parentElementIdentifier, parent->uid);
    EXPECT_EQ(column->parentElementIdentifier, parent->uid);
}

// A step that replaced the context with a fresh one would lose what the other had written:
// settings first would lose the title, and elements first would lose the image key. Running both
// orders catches either mistake.
TEST(StacksElementContext, BothStepsWriteIntoOneKeptContext)
{
    // Either order: the image keys of the element step and the settings of the attribute step stay together.
    for (bool settingsFirst : { true, false }) {
        auto parent = node<ZelvoYHNode>("Parent");
        auto image = node<ZelvoYHNodeImage>();
        image->imageName = "a.png";
        parent->children = { image };
        if (settingsFirst)
            parent->buildSettingsContext();
        parent->buildElementContext();
        if (!settingsFirst)
            parent->buildSettingsContext();
        auto stored = values(*parent);
        EXPECT_EQ(stored.at("c:image:0:assetFilename"), ContextValue::string("a.png")) << settingsFirst;
        EXPECT_EQ(stored.at("title"), ContextValue::string("Parent")) << settingsFirst;
    }
}

namespace {

// Wraps the count in a responsive value with a single "base" entry. The count is a string, not an
// integer, and has to match that kind to compare equal.
ContextValue columns(const char* count)
{
    TNZelvoIL::ResponsiveContextValue responsive;
    responsive.responsiveValues.emplace("base", ContextValue::string(count));
    return ContextValue::responsive(responsive);
}

// A site whose root is one page folder, plus a page resource that is not yet stored in the site.
// That gap is what lets a test see whether makeElementNode moved the resource into the folder.
struct Fixture {
    TNZProject::SiteResources site;
    std::shared_ptr<TNZProject::Resource> folder = TNZProject::Resource::folder("Page");
    std::vector<std::shared_ptr<TNZProject::Resource>> resources;
    UntitledSVGCounter counter;

    Fixture()
    {
        site.store(folder);
        site.root = folder->identifier;
        // The file goes into the resources list alone. Its originalName is what the "a.png"
        // strings in the contexts refer to, while its identifier is what should replace them after
        // mapping.
        resources.push_back(TNZProject::Resource::file(Platform::FileWrapper::regularFile(Platform::dataFromString("png bytes"))));
        resources.back()->originalName = "a.png";
    }

    // Builds a stack as if the settings and element steps had already run. Every image key holds
    // the same "a.png", so a row can take its image from whichever key it uses and still resolve
    // to the one resource.
    std::shared_ptr<ZelvoYHNode> stack(const std::string& sliceUid)
    {
        auto made = std::make_shared<ZelvoYHNode>();
        made->sliceUid = sliceUid;
        made->context = TNZelvoIL::Context::make(TNZelvoIL::Context::Values {
            { "c:image:0:assetFilename", ContextValue::string("a.png") },
            { "image_stack_img", ContextValue::string("a.png") },
            { "banner_image", ContextValue::string("a.png") },
            { "drag-and-drop-img", ContextValue::string("a.png") },
            { "image", ContextValue::string("a.png") },
            { "button_text", ContextValue::string("Go") },
            { "label", ContextValue::string("Hi") },
            { "image_sizing_pref", ContextValue::string("max-width") },
            { "max_width_value", ContextValue::float_(640) },
            { "c:siteImage:0", ContextValue::string("R-SITE") },
        });
        // Three different words, so that the content of a mapped element tells which of the slate
        // values it was copied from.
        made->styledSlateValue = std::make_shared<const ContextValue>(ContextValue::string("STYLED"));
        made->markdownSlateValue = std::make_shared<const ContextValue>(ContextValue::string("MARKDOWN"));
        made->htmlSlateValue = std::make_shared<const ContextValue>(ContextValue::string("HTML"));
        // One child under the lower-case "content", so that the mapping tests can see whether the
        // container is kept or renamed to "Content".
        made->containers["content"] = { { "child" }, true };
        return made;
    }
};

}

// Runs every row through makeElementNode and checks the element, the values written, the container
// name and whether the image resource moved. Rows state what should change; the loop also checks
// that image and containers are otherwise left alone.
TEST(StacksMapping, EveryRowOfTheTable)
{
    // Stands for the identifier of the page resource, which can't be written in the table because
    // each row gets a new fixture. The loop swaps it for the real identifier.
    const std::string resourceMark = "$resource";
    auto S = [](const char* text) { return ContextValue::string(text); };
    // Describes one expected mapping. In renamed rows the "content" container has to come out as
    // "Content".
    struct Row {
        const char* sliceUid;
        const char* element; // null: no result
        std::vector<std::pair<std::string, ContextValue>> writes;
        bool renamed = false;
    };
    // The expected globalWidth of the foundryImage row. The fixture's sizing preference is
    // "max-width" and its max_width_value is 640, which should become custom spacing "640px" in
    // the "base" entry.
    TNZelvoExtensions::TNThemeSpacingValue spacing;
    spacing.useCustomSpacing = true;
    spacing.custom = "640px";
    TNZelvoIL::ResponsiveContextValue width;
    width.responsiveValues.emplace("base", ContextValue::themeSpacing(spacing));

    const char* text = "com.dizadivevazezor.text";
    const char* image = "com.dizadivevazezor.image";
    const char* grid = "com.dizadivevazezor.grid";
    const char* button = "com.dizadivevazezor.button";
    const char* container = "com.dizadivevazezor.container";
    // An empty list of writes doesn't mean that nothing is written. The foundryButton and
    // ws.foundation.label rows produce rich text, which RichTextFromPlainText checks; here they
    // are tested for element, image and containers.
    std::vector<Row> rows {
        { "com.dizadivevazezor.tavrin.root", "com.dizadivevazezor.tavrin.root", {} },
        { "text", text, { { "content", S("STYLED") } } },
        { "markdown", text, { { "content", S("MARKDOWN") } } },
        { "html", text, { { "content", S("HTML") } } },
        { "com.yourhead.stack.header", text, { { "text", S("HTML") } } },
        { "com.yourhead.stack.quote", text, { { "content", S("HTML") } } },
        { "image", image, { { "image", S("$resource") } } },
        { "site_image", image, { { "image", S("R-SITE") } } },
        { "stack", grid, { { "columns", columns("1") } } },
        { "com.yourhead.stacks.two_columns", grid, { { "columns", columns("2") } } },
        { "com.yourhead.stacks.three_columns", grid, { { "columns", columns("3") } } },
        { "com.yourhead.stack.four_columns", grid, { { "columns", columns("4") } } },
        { "com.yourhead.stack.five_columns", grid, { { "columns", columns("5") } } },
        { "com.yourhead.stack.button", button, { { "text", S("HTML") } } },
        { "com.elixir.stacks.foundryButton", button, {} },
        { "com.elixir.stacks.foundry", nullptr, {} },
        { "com.elixir.stacks.foundryContainer", container, {}, true },
        { "com.elixir.stacks.foundryVerticalCenter", container, {}, true },
        { "com.elixir.stacks.foundryHeader", text, { { "content", S("HTML") } } },
        { "com.elixir.stacks.foundryHeaderPlus", text, { { "content", S("HTML") } } },
        { "com.elixir.stacks.foundryParagraph", text, { { "content", S("STYLED") } } },
        { "com.elixir.stacks.GridContent", container, {}, true },
        { "com.elixir.stacks.foundryImage", image, { { "image", S("$resource") }, { "globalWidth", ContextValue::responsive(width) } } },
        { "com.elixir.stacks.foundryBanner", container,
            { { "globalControlTypeBg", S("static") }, { "globalBgType", S("image") }, { "globalBgImageResource", S("$resource") } }, true },
        { "com.elixir.stacks.foundryMargins", container, {}, true },
        { "ws.foundation.container", container, {}, true },
        { "ws.foundation.1col", container, {}, true },
        { "ws.foundation.2col", grid, { { "columns", columns("2") } } },
        { "ws.foundation.3col", grid, { { "columns", columns("3") } } },
        { "ws.foundation.4col", grid, { { "columns", columns("4") } } },
        { "ws.foundation.grid", grid, {} },
        { "ws.foundation.vgrid", grid, {} },
        { "ws.foundation.header", text, { { "content", S("HTML") } } },
        { "ws.foundation.headerpro", text, { { "content", S("HTML") } } },
        { "ws.foundation.text", text, { { "content", S("MARKDOWN") } } },
        { "ws.foundation.quote", text, { { "content", S("HTML") } } },
        { "ws.foundation.label", text, {} },
        { "ws.foundation.code", text, { { "content", S("HTML") } } },
        { "ws.foundation.picture", image, { { "image", S("$resource") } } },
        { "com.elixir.stacks.foundry3Container", container, {}, true },
        { "com.elixir.stacks.foundry3Columns", grid, {} },
        { "com.elixir.stacks.foundry3-Col", container, {}, true },
        { "com.elixir.stacks.foundry3Header", text, { { "content", S("HTML") } } },
        { "com.elixir.stacks.foundry3Paragraph", text, { { "content", S("MARKDOWN") } } },
        { "com.elixir.stacks.foundry3Image", image, { { "image", S("$resource") } } },
    };
    // Guards the table itself: a row dropped or added by accident fails here, before the loop.
    // Change the number together with the table.
    ASSERT_EQ(rows.size(), 45u);

    for (const Row& row : rows) {
        // A new fixture for each row, since a mapping may move the resource into the folder, and
        // that would upset the child count of the next row.
        Fixture fixture;
        auto stack = fixture.stack(row.sliceUid);
        auto element = stack->makeElementNode(&fixture.site, *fixture.folder, fixture.resources, fixture.counter);
        // A null element in the table means that no node at all should be made, so the remaining
        // checks, which dereference the result, are skipped.
        if (!row.element) {
            EXPECT_FALSE(element) << row.sliceUid;
            continue;
        }
        ASSERT_TRUE(element) << row.sliceUid;
        EXPECT_EQ(element->elementId, row.element) << row.sliceUid;
        EXPECT_EQ(element->identifier, stack->uid);
        auto stored = element->context->dangerouslyGetValues();
        bool movesImage = false;
        for (const auto& [key, expected] : row.writes) {
            ContextValue wanted = expected;
            // Resolves the mark after the mapping has run and remembers that this row moves the
            // resource, which decides the image and folder checks further down.
            if (expected == ContextValue::string(resourceMark)) {
                wanted = ContextValue::string(fixture.resources[0]->identifier);
                movesImage = true;
            }
            ASSERT_TRUE(stored.count(key)) << row.sliceUid << " " << key;
            // Compares encoded text, which covers the nested responsive and spacing values in
            // full.
            EXPECT_EQ(json(stored.at(key)), json(wanted)) << row.sliceUid << " " << key;
        }
        // Rows that move the resource may rewrite the image, and site_image replaces it with
        // "R-SITE" from c:siteImage:0. Everywhere else the fixture's "a.png" has to survive.
        if (!movesImage && std::string(row.sliceUid) != "site_image")
            EXPECT_EQ(stored.at("image"), ContextValue::string("a.png")) << row.sliceUid << ": no other row touches the image";
        // The two checks together demand a rename and not a copy: exactly one of the two spellings
        // is present.
        EXPECT_EQ(element->containers.count("Content"), row.renamed ? 1u : 0u) << row.sliceUid;
        EXPECT_EQ(element->containers.count("content"), row.renamed ? 0u : 1u) << row.sliceUid;
        // The fixture leaves the folder empty, so one child means the resource was stored once.
        // The foundryBanner row too moves it once, although its image is written under another
        // key.
        EXPECT_EQ(fixture.site.children[fixture.folder->identifier].size(), movesImage ? 1u : 0u) << row.sliceUid;
    }
}

// Checks the elements whose text starts as a plain string in the context. A null label leaves that
// setting out altogether, which has to give a document with one empty leaf and not a missing
// value. Two different stacks then share one hash, because it depends on the document's text
// alone.
TEST(StacksMapping, RichTextFromPlainText)
{
    struct Row {
        const char* sliceUid;
        const char* key;
        const char* label;
        const char* document;
        const char* hash;
    } rows[] = {
        { "ws.foundation.label", "content", "Hi", R"([{"type":"paragraph","children":[{"text":"Hi"}]}])",
            "1430185d3d519145fa6e4bc1f2d648e607a83ab22a1f986af948420381769d8d" },
        { "ws.foundation.label", "content", nullptr, R"([{"type":"paragraph","children":[{"text":""}]}])",
            "b72dfdd21034356f3987d2b40ff0719e2f83734c0336cbf075946a4b84a8cf5d" },
        { "com.elixir.stacks.foundryButton", "text", nullptr, R"([{"type":"paragraph","children":[{"text":""}]}])",
            "b72dfdd21034356f3987d2b40ff0719e2f83734c0336cbf075946a4b84a8cf5d" },
    };
    for (const Row& row : rows) {
        Fixture fixture;
        auto stack = std::make_shared<ZelvoYHNode>();
        stack->sliceUid = row.sliceUid;
        stack->context = TNZelvoIL::Context::make();
        if (row.label)
            stack->context->updateValue(ContextValue::string(row.label), "label");
        auto element = stack->makeElementNode(nullptr, *fixture.folder, fixture.resources, fixture.counter);
        auto value = element->context->dangerouslyGetValues().at(row.key);
        // The encoded value has the document under "ST" as a string of JSON, so it is parsed a
        // second time below. Comparing parsed documents makes the order of keys irrelevant, while
        // the hash still pins the exact text.
        auto form = Platform::JSON::parse(json(value));
        // The stored text is the context's own writing of the nodes; the hash is of that text.
        EXPECT_EQ(nlohmann::json::parse(form["ST"]["value"].get<std::string>()), nlohmann::json::parse(row.document)) << row.sliceUid;
        EXPECT_EQ(form["ST"]["hash"], row.hash) << row.sliceUid;
    }
}

// Overrides two things that the table takes for granted: the "max-width" preference and a site to
// move resources into. The context still has max_width_value, so the missing globalWidth shows
// that the preference decides.
TEST(StacksMapping, FoundryImageWithAnotherPreferenceAndNoSiteResources)
{
    Fixture fixture;
    auto stack = fixture.stack("com.elixir.stacks.foundryImage");
    stack->context->updateValue(ContextValue::string("auto"), "image_sizing_pref");
    auto element = stack->makeElementNode(nullptr, *fixture.folder, fixture.resources, fixture.counter);
    auto stored = element->context->dangerouslyGetValues();
    EXPECT_FALSE(stored.count("globalWidth"));
    EXPECT_EQ(stored.at("image"), ContextValue::string("a.png")) << "without site resources nothing moves";
    EXPECT_EQ(element->elementId, "com.dizadivevazezor.image");
}

// Uses sliceUids that the table doesn't list. The fallback is an SVG element if svgFile is set,
// and a container otherwise.
TEST(StacksMapping, DefaultRules)
{
    Fixture fixture;
    auto first = fixture.stack("com.example.svg");
    first->svgFile = "<svg a></svg>";
    auto second = fixture.stack("com.example.svg");
    second->svgFile = "<svg b></svg>";
    // Both calls share the fixture's counter, so the order of the calls decides the numbers in the
    // names.
    auto e1 = first->makeElementNode(&fixture.site, *fixture.folder, fixture.resources, fixture.counter);
    auto e2 = second->makeElementNode(&fixture.site, *fixture.folder, fixture.resources, fixture.counter);
    EXPECT_EQ(e1->elementId, "com.dizadivevazezor.svg");
    // The "svg" value is a resource identifier, so the name is found through the site, which also
    // proves that the SVG was stored there.
    auto named = [&](const TNElementNode& element) {
        return fixture.site.resource(element.context->value<std::string>("svg"))->name;
    };
    EXPECT_EQ(named(*e1), "Untitled SVG 1.svg");
    EXPECT_EQ(named(*e2), "Untitled SVG 2.svg");
    EXPECT_EQ(e1->containers.count("content"), 1u) << "an SVG keeps its containers";
    UntitledSVGCounter another;
    EXPECT_EQ(another.take(), 1) << "a new import numbers from 1";

    // Another stack: a container whose string settings naming page resources hold their identifiers.
    auto other = fixture.stack("com.example.other");
    other->userTitle = "Mine";
    // A key the fixture doesn't have, to show that strings are matched by their value and not by a
    // list of known keys.
    other->context->updateValue(ContextValue::string("a.png"), "backdrop");
    auto element = other->makeElementNode(&fixture.site, *fixture.folder, fixture.resources, fixture.counter);
    EXPECT_EQ(element->elementId, "com.dizadivevazezor.container");
    EXPECT_EQ(element->context->value<std::string>("backdrop"), fixture.resources[0]->identifier);
    EXPECT_EQ(element->context->userTitle(), "Mine");
    EXPECT_EQ(element->containers.count("Content"), 1u);

    // Has no user title, so the context title falls back to the sliceUid.
    auto untitled = fixture.stack("com.example.other");
    untitled->containers.clear();
    // A "Content" entry that was there beforehand must not pass for a renamed one: without a
    // lower-case "content" the result has no containers.
    untitled->containers["Content"] = { { "stale" }, true };
    auto bare = untitled->makeElementNode(nullptr, *fixture.folder, fixture.resources, fixture.counter);
    EXPECT_TRUE(bare->containers.empty()) << "no content container: no Content one either";
    EXPECT_EQ(bare->context->userTitle(), "com.example.other");
}

// The sliceUid "text" would normally give the text element, as the table shows. With nodeRef set,
// elementId stays empty and the reference is carried over instead.
TEST(StacksMapping, NodeRefLeavesTheElementOut)
{
    Fixture fixture;
    auto stack = fixture.stack("text");
    stack->nodeRef = "P1";
    auto element = stack->makeElementNode(nullptr, *fixture.folder, fixture.resources, fixture.counter);
    EXPECT_FALSE(element->elementId);
    EXPECT_EQ(element->nodeRef, "P1");
}
