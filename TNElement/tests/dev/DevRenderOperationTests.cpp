/*
 * Tests how an element's folder is turned into the HTML shown in the editor, and what a render
 * leaves in the element's log. A test writes templates and hooks to a scratch folder, makes an
 * element or opens a pack, renders through an operation and compares the result with the log
 * groups. Failures are expected as boxes in the HTML together with log lines, not as exceptions
 * out of render. The last two tests join this to file watching: a save raises the element's event,
 * and its sink renders again.
 */
#include "TNElement/DevRenderOperation.h"

#include "DevLiveFixture.h"

#include "TNElement/DevElement.h"
#include "TNElement/DevPack.h"
#include "TNElement/PropertyGroup.h"

#include <TNZelvoIL/Context.h>

#include <gtest/gtest.h>

using TNElement::ElementLog;
using TNElement::Dev::Element;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

// A render's result together with the log groups as they stood right after it.
struct Rendered {
    TNElement::TNRenderResult result;
    std::vector<ElementLog::LogGroup> groups;
};

Rendered renderOnce(const std::shared_ptr<Element>& element, std::shared_ptr<TNZelvoIL::Context> context = TNZelvoIL::Context::make())
{
    auto operation = element->makeRenderOperation(std::move(context));
    // The braces matter: initializers in a braced list are evaluated left to right, so the render
    // has finished before the log is read.
    Rendered rendered { operation->render(), element->elementLog()->groups() };
    return rendered;
}

// Flattens a group to one "kind: value" line per item, so a test can compare kinds, texts and
// order in a single string.
std::string lines(const ElementLog::LogGroup& group)
{
    std::string text;
    for (const auto& item : group.items)
        text += std::string(ElementLog::rawValue(item.kind)) + ": " + item.value + "\n";
    return text;
}

}

TEST(DevRenderOperation, WithoutTemplatesFolderShowsTheBoxAndLogsOneLine)
{
    TestSupport::ScratchFolder pack;
    pack.makeFolder("e");
    auto element = Element::make(URL::fileURL(pack / "e"));
    auto rendered = renderOnce(element);
    ASSERT_TRUE(rendered.result.editorContent);
    EXPECT_NE(rendered.result.editorContent->html.find("No templates found"), std::string::npos);
    ASSERT_EQ(rendered.groups.size(), 1u);
    EXPECT_EQ(lines(rendered.groups[0]), "error: No templates found\n");
    // The sum of the four timings is 0, so none of the stages was timed: the render stopped before
    // loading any template.
    EXPECT_EQ(rendered.result.templatesLoadNs + rendered.result.hooksNs + rendered.result.templateRenderNs + rendered.result.editorContentNs, 0u);
}

TEST(DevRenderOperation, AnEmptyFolderRendersNothingAndLogsNothing)
{
    TestSupport::ScratchFolder pack;
    // Unlike the test above, the templates folder exists but is empty. That is no error: the list
    // of results is present with no entries, and the log group is there without lines.
    pack.makeFolder("e/templates");
    auto element = Element::make(URL::fileURL(pack / "e"));
    auto rendered = renderOnce(element);
    EXPECT_FALSE(rendered.result.error);
    ASSERT_TRUE(rendered.result.templateResults);
    EXPECT_TRUE(rendered.result.templateResults->empty());
    ASSERT_EQ(rendered.groups.size(), 1u);
    EXPECT_TRUE(rendered.groups[0].items.empty());
}

TEST(DevRenderOperation, ABrokenTemplateIsLoggedAndBoxedWhileTheOthersRender)
{
    TestSupport::ScratchFolder pack;
    // Only the two HTML files directly in templates count as results. The script, the page
    // template and the include are there to show that they add nothing to the editor's content.
    pack.write("e/templates/good.html", "<p class=\"good\">{{ title }}</p>");
    pack.write("e/templates/bad.html", "{{#if}}");
    pack.write("e/templates/script.js", "var notRendered = 1;");
    pack.write("e/templates/page/page.html", "<p>page scope</p>");
    pack.write("e/templates/include/broken.html", "{{#each}}");
    auto element = Element::make(URL::fileURL(pack / "e"));
    auto context = TNZelvoIL::Context::make();
    context->setValue<std::string>("title", "Hello");
    auto rendered = renderOnce(element, context);

    ASSERT_TRUE(rendered.result.templateResults);
    ASSERT_EQ(rendered.result.templateResults->size(), 2u); // bad.html, good.html in URL order
    // The broken template keeps its place with empty content, so the good one stays at index 1.
    EXPECT_EQ((*rendered.result.templateResults)[0].content, "");
    EXPECT_EQ((*rendered.result.templateResults)[1].content, "<p class=\"good\">Hello</p>");
    ASSERT_EQ(rendered.groups.size(), 1u);
    ASSERT_EQ(rendered.groups[0].items.size(), 1u); // the broken include is left out silently
    EXPECT_EQ(rendered.groups[0].items[0].kind, ElementLog::Kind::templateError);
    // Only the start is compared: the message names the file on its first line, and the parser's
    // own text follows after the line break.
    EXPECT_TRUE(rendered.groups[0].items[0].value.starts_with("Error parsing template \"bad.html\"\n")) << rendered.groups[0].items[0].value;
    const auto& content = *rendered.result.editorContent;
    EXPECT_NE(content.html.find("Hello"), std::string::npos);
    EXPECT_NE(content.html.find("\U0001F4A5 Template parsing error"), std::string::npos);
    EXPECT_EQ(content.html.find("page scope"), std::string::npos);
    EXPECT_EQ(content.html.find("notRendered"), std::string::npos);
    // The stylesheet for the error boxes comes last, after whatever CSS the element itself gives.
    EXPECT_TRUE(content.css.ends_with(TNElement::TNRenderError::editorCSS));
}

TEST(DevRenderOperation, HookScriptsWriteTheContextAndLogTheirLines)
{
    TestSupport::ScratchFolder pack;
    pack.write("e/templates/index.html", "<p>{{ age }}</p>");
    // The hook sets age and the template prints it, so "<p>99</p>" appears only if hooks run
    // before the templates and write to the same context.
    pack.write("e/hooks.js", "exports.transformHook = function(tn){ console.log(\"a\", 1); console.warn(\"careful\"); tn.setProps({age: \"99\"}); }");
    auto element = Element::make(URL::fileURL(pack / "e"));
    // The shared script only defines a variable; it must load along with the element's own hooks
    // without adding a line to the log.
    element->setSharedHooksJS("var sharedValue = 1;");
    auto rendered = renderOnce(element);
    EXPECT_FALSE(rendered.result.error);
    EXPECT_NE(rendered.result.editorContent->html.find("<p>99</p>"), std::string::npos) << rendered.result.editorContent->html;
    ASSERT_EQ(rendered.groups.size(), 1u);
    // The arguments of one console call are joined with a comma and a space: "a" and 1 become "a,
    // 1". The method called gives the kind, log or warn.
    EXPECT_EQ(lines(rendered.groups[0]), "log: a, 1\nwarn: careful\n");
}

TEST(DevRenderOperation, HookFailuresShowTheirBoxes)
{
    struct Row {
        const char* description;
        const char* hooks;
        const char* title;
        const char* line;
    };
    // The first hook logs "never" before it throws; the second script runs without trouble but
    // exports no transformHook. Both must end in the same box.
    const Row rows[] = {
        { "a hook that throws", "exports.transformHook = function(tn){ console.log(\"never\"); throw new Error(\"boom\"); }",
            "\U0001F4A5 Error parsing hooks", "error: Error parsing hooks " },
        { "no transform hook", "var nothing = 1;", "\U0001F4A5 Error parsing hooks", "error: Error parsing hooks " },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // A fresh folder and element for each row, so the log holds the group of this render
        // alone.
        TestSupport::ScratchFolder pack;
        pack.write("e/templates/index.html", "<p>content</p>");
        pack.write("e/hooks.js", row.hooks);
        auto element = Element::make(URL::fileURL(pack / "e"));
        auto rendered = renderOnce(element);
        EXPECT_TRUE(rendered.result.error);
        ASSERT_TRUE(rendered.result.editorContent);
        EXPECT_NE(rendered.result.editorContent->html.find(row.title), std::string::npos) << rendered.result.editorContent->html;
        // The template itself is fine, but after a failed hook its text must not be shown next to
        // the box.
        EXPECT_EQ(rendered.result.editorContent->html.find("content"), std::string::npos);
        ASSERT_EQ(rendered.groups.size(), 1u);
        // Exactly one line: what the hook logged before it threw is not kept, only the error is.
        ASSERT_EQ(rendered.groups[0].items.size(), 1u) << lines(rendered.groups[0]);
        EXPECT_TRUE(lines(rendered.groups[0]).starts_with(row.line)) << lines(rendered.groups[0]);
    }
}

// Any other failure shows a box as well, so the canvas never keeps what the element no longer gives; its
// log line stays.
TEST(DevRenderOperation, AnyOtherFailureShowsTheRenderingBox)
{
    TestSupport::ScratchFolder pack;
    pack.write("e/templates/index.html", "<p>content</p>");
    auto element = Element::make(URL::fileURL(pack / "e"));
    // Built directly with a null context, which makes the render fail outside the template and
    // hook errors tested above. The call still returns a result that carries the error instead of
    // throwing.
    TNElement::Dev::TNDevRenderOperation operation(element, nullptr);
    auto result = operation.render();
    EXPECT_TRUE(result.error);
    ASSERT_TRUE(result.editorContent);
    EXPECT_NE(result.editorContent->html.find("\U0001F4A5 Error rendering component"), std::string::npos);
    auto groups = element->elementLog()->groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(lines(groups[0]).starts_with("error: Dev Render Error ")) << lines(groups[0]);
}

TEST(DevRenderOperation, EveryRenderAddsOneGroup)
{
    TestSupport::ScratchFolder pack;
    pack.write("e/templates/index.html", "<p></p>");
    auto element = Element::make(URL::fileURL(pack / "e"));
    auto operation = element->makeRenderOperation(TNZelvoIL::Context::make());
    // One operation is used for all the renders, so the groups must come from the calls to render,
    // not from making the operation.
    operation->render();
    operation->render();
    fs::remove_all(pack / "e/templates");
    // The element has to notice the removal first, so that the third render really takes the path
    // without templates. That path adds a group as well, which makes 3.
    ASSERT_TRUE(TestSupport::eventually([&] { return !element->templatesFolder(); }));
    operation->render();
    EXPECT_EQ(element->elementLog()->groups().size(), 3u);
}

// The road of one save: the event of the element, then a render of what is now on disk.
TEST(DevRenderOperation, ASaveReRendersTheElement)
{
    TestSupport::ScratchFolder pack;
    pack.write("e/templates/index.html", "<p>first</p>");
    auto element = Element::make(URL::fileURL(pack / "e"));
    auto operation = element->makeRenderOperation(TNZelvoIL::Context::make());
    TestSupport::Recorder<std::string> html;
    // The render runs inside the event's own sink, so the element must already give the new
    // content when it announces the change.
    auto subscription = element->templatesChanged().sink([&] { html.add(operation->render().editorContent->html); });
    auto shows = [&](const std::string& text) {
        // Looks at the latest render only, and goes on waiting while that one shows something
        // else, so extra renders in between do no harm.
        return html.waitFor([&](const auto& items) { return !items.empty() && items.back().find(text) != std::string::npos; });
    };

    DevLive::saveByRename(pack / "e/templates/index.html", "<p>second</p>");
    EXPECT_TRUE(shows("<p>second</p>"));
    DevLive::saveByRename(pack / "e/templates/index.html", "<p>{{#if}}</p>");
    EXPECT_TRUE(shows("\U0001F4A5 Template parsing error"));
    EXPECT_TRUE(TestSupport::eventually([&] {
        // The groups grow with each render; the last one belongs to the newest, and its first item
        // must be the template error.
        auto groups = element->elementLog()->groups();
        return !groups.empty() && !groups.back().items.empty() && groups.back().items[0].kind == ElementLog::Kind::templateError;
    }));
    DevLive::saveByRename(pack / "e/templates/index.html", "<p>fixed</p>");
    EXPECT_TRUE(shows("<p>fixed</p>"));
    // The box must be gone from the latest HTML, so an error does not outlast the save that fixes
    // it.
    EXPECT_EQ(html.items().back().find("Template parsing error"), std::string::npos);
    subscription.cancel();
}

// The same road in the sample pack, as its developer meets it: the card saved with a new text, with a syntax
// error, then fixed.
TEST(DevRenderOperation, SavesInACopyOfTheSamplePackReRenderTheCard)
{
    TestSupport::ScratchFolder scratch;
    fs::copy(fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack", scratch / "sample", fs::copy_options::recursive);
    auto pack = TNElement::Dev::Pack::open(URL::fileURL(scratch / "sample", URL::DirectoryHint::isDirectory));
    // Components are keyed by folder name, and the cast gives the live element that has the log
    // and the render operation.
    auto card = std::dynamic_pointer_cast<const Element>(pack->components().at("card"));
    ASSERT_TRUE(card);
    // The context starts from the card's own default values with the title laid over them, so
    // "Hello" in the output comes from here.
    auto operation = card->makeRenderOperation(card->defaultValues()->mergedWith({ { "title", Platform::AnyValue(std::string("Hello")) } }));
    TestSupport::Recorder<std::string> html;
    auto subscription = card->templatesChanged().sink([&] { html.add(operation->render().editorContent->html); });
    auto shows = [&](const std::string& text) {
        return html.waitFor([&](const auto& items) { return !items.empty() && items.back().find(text) != std::string::npos; });
    };
    const fs::path file = scratch / "sample/components/card/templates/index.html";
    // Kept so that the last step can put the card back exactly as the sample has it.
    const std::string original = TestSupport::readFile(file);

    DevLive::saveByRename(file, "<section class=\"p-2\">Saved {{ title }}</section>\n");
    EXPECT_TRUE(shows("<section class=\"p-2\">Saved Hello</section>"));
    DevLive::saveByRename(file, "<section>{{#if}}</section>\n");
    EXPECT_TRUE(shows("\U0001F4A5 Template parsing error"));
    EXPECT_TRUE(TestSupport::eventually([&] {
        // Searches all groups and items instead of the last one, so other log lines and later
        // renders do not matter.
        for (const auto& group : card->elementLog()->groups())
            for (const auto& item : group.items)
                if (item.kind == ElementLog::Kind::templateError && item.value.starts_with("Error parsing template \"index.html\"\n"))
                    return true;
        return false;
    }));
    DevLive::saveByRename(file, original);
    // The heading comes from the sample's own template, so finding it with "Hello" shows that the
    // restored file was rendered with the same context.
    EXPECT_TRUE(shows("<h2 class=\"text-xl font-bold\">Hello</h2>"));
    EXPECT_EQ(html.items().back().find("Template parsing error"), std::string::npos);
    subscription.cancel();
}
