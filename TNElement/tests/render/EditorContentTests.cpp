/*
 * Checks how the results of rendered templates are put together into the content an editor shows,
 * and how that content is handed on. Results are sorted by file type into HTML, CSS and
 * JavaScript, with the SCSS compiled in one go if sass is on. The finished content is then turned
 * into a dictionary or JSON text for the web view, or wrapped in the tag its elementWrapper
 * describes. The compiler and the JSON are checked against outside programs, so sassc and Python 3
 * must be installed where the tests run.
 */
#include "TNElement/EditorContent.h"

#include "render/RenderTestSupport.h"

#include <Platform/FileWrapper.h>
#include <TNZelvoExtensions/SCSSCompiler.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace TNElement;
using Scope = Template::FileScope;
using Type = Template::FileType;
using Platform::AnyValue;

namespace {

// Every result gets a template and a feedback object of its own, so a test can tell by the pointer
// whose feedback it finds.
TNRenderTemplateResult result(std::string name, Type type, std::string content, double duration = 0)
{
    auto entry = std::make_shared<Template>(std::move(name), type, Scope::each, std::vector<TNZelvoIL::ContainerMeta> {});
    return TNRenderTemplateResult { entry, std::move(content), duration, TNZelvoIL::TNTemplateFeedback::create() };
}

// The default argument is evaluated anew at each call, so two calls without a hook don't share a
// feedback object.
EditorContentOptions options(bool sass, std::shared_ptr<TNZelvoIL::TNTemplateFeedback> hook = TNZelvoIL::TNTemplateFeedback::create())
{
    return EditorContentOptions(sass, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt, std::move(hook));
}

/// What sassc, the compiler's command-line program, makes of a source.
std::string sassc(const std::string& source)
{
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's file.
    auto path = std::filesystem::temp_directory_path() / ("editor-content-" + std::to_string(::getpid()) + ".scss");
    // The stream is a temporary that closes at the end of this statement, so the source is fully
    // written before sassc reads it.
    std::ofstream(path) << source;
    std::string css = TNElementTests::commandOutput("sassc " + path.string());
    std::filesystem::remove(path);
    return css;
}

}

TEST(EditorContent, NothingRenderedWithoutSass)
{
    auto hook = TNZelvoIL::TNTemplateFeedback::create();
    auto content = editorContent({}, options(false, hook));
    EXPECT_TRUE(content.isValid);
    EXPECT_EQ(content.renderDuration, "0.00ms");
    EXPECT_EQ(content.html, "");
    EXPECT_EQ(content.css, "");
    EXPECT_EQ(content.js, "");
    // With no results at all, the hook feedback from the options is still passed on as the single
    // entry.
    ASSERT_EQ(content.feedback.size(), 1u);
    EXPECT_EQ(content.feedback[0], hook);
    EXPECT_TRUE(content.containerMeta.empty());
    EXPECT_TRUE(content.elementWrapper.empty());
    EXPECT_EQ(content.elementBundleId, "");
}

TEST(EditorContent, AssemblesByKind)
{
    TemplateResults results { result("page", Type::html, "<p>a</p>", 1.0), result("style", Type::css, ".a{}", 0.5), result("code", Type::php, "<?php echo 1; ?>", 0.25),
        result("script", Type::js, "let x;", 1.0), result("sheet", Type::scss, "$c: red; .b { color: $c; }", 0.004) };
    auto content = editorContent(results, options(false));
    // PHP text is not run but joins the HTML as it stands, in the order of the results.
    EXPECT_EQ(content.html, "<p>a</p><?php echo 1; ?>");
    EXPECT_EQ(content.css, ".a{}") << "without sass the SCSS text is found nowhere";
    EXPECT_EQ(content.js, "let x;");
    // The sum is 1.0 + 0.5 + 0.25 + 1.0 + 0.004 = 2.754, shown with two decimals.
    EXPECT_EQ(content.renderDuration, "2.75ms") << "every result's time counts, the SCSS template's too";
    // Five results and the hook give six. The results' feedback comes first and in their order,
    // which the loop below relies on.
    EXPECT_EQ(content.feedback.size(), 6u);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(content.feedback[i], results[i].feedback);
}

// The SCSS results go to the compiler as one source, each after a header naming its template, three line
// feeds apart; the CSS is what the compiler's own command-line program gives for that source.
TEST(EditorContent, CompilesTheJoinedSCSSOnce)
{
    TemplateResults results { result("plain", Type::css, ".p{}"), result("first", Type::scss, "$c: red;\n.a { color: $c; }"),
        result("between", Type::html, "<p></p>"), result("second", Type::scss, ".b { .c { margin: 0; } }") };
    // Each header begins with a line feed of its own, so four stand in a row between the two
    // templates. The CSS and HTML results leave no trace in this source, not even a header.
    const std::string joined = "\n/* ***** Zelvo Template File: first ***** */\n$c: red;\n.a { color: $c; }"
                               "\n\n\n"
                               "\n/* ***** Zelvo Template File: second ***** */\n.b { .c { margin: 0; } }";
    auto content = editorContent(results, options(true));
    // The plain CSS goes in unchanged, ahead of the compiled text.
    EXPECT_EQ(content.css, ".p{}" + sassc(joined));
    // Calling the compiler directly shows whether a mismatch above comes from the compiling or
    // from the assembly.
    EXPECT_EQ(TNZelvoExtensions::compileSCSS(joined, std::nullopt), sassc(joined));

    // Without SCSS the compiler still runs, on the empty source, which gives nothing.
    auto plain = editorContent({ result("plain", Type::css, ".p{}") }, options(true));
    EXPECT_EQ(plain.css, ".p{}" + sassc(""));

    // A compile error ends the assembly.
    EXPECT_THROW(editorContent({ result("bad", Type::scss, ".a { color: $missing; }") }, options(true)), TNZelvoExtensions::SCSSError);
}

TEST(EditorContent, EqualityIgnoresDurationAndFeedback)
{
    // The durations 1 and 2 differ, and so do the feedback objects, since the helpers create new
    // ones for each call. Comparing either would make two renderings of the same content count as
    // different.
    auto a = editorContent({ result("page", Type::html, "<p>a</p>", 1) }, options(false));
    auto b = editorContent({ result("page", Type::html, "<p>a</p>", 2) }, options(false));
    EXPECT_NE(a.renderDuration, b.renderDuration);
    EXPECT_EQ(a, b);
    b.js = "x";
    EXPECT_NE(a, b);
}

TEST(EditorContent, WebViewForms)
{
    EditorContent content;
    content.isValid = true;
    content.renderDuration = "1.50ms";
    content.html = "<p class=\"x\">é</p>";
    content.css = ".a{}";
    content.js = "ignored";
    content.elementBundleId = "ignored";
    content.containerMeta = { { "main", AnyValue(AnyValue::Dictionary { { "title", AnyValue("Main") }, { "horizontal", AnyValue(false) } }) } };
    content.elementWrapper = { { "as", AnyValue("section") } };

    auto data = content.webKitData();
    ASSERT_TRUE(data);
    std::vector<std::string> keys;
    for (const auto& [key, value] : *data)
        keys.push_back(key);
    // The js and elementBundleId fields are filled above and must not turn up among the keys.
    EXPECT_EQ(keys, (std::vector<std::string> { "containerMeta", "css", "elementWrapper", "html", "renderDuration" }));
    auto withId = content.webKitData("node-1");
    ASSERT_TRUE(withId);
    // The five entries from before plus elementId, which is there only when an id is passed.
    EXPECT_EQ(withId->size(), 6u);
    EXPECT_EQ(withId->at("elementId"), AnyValue("node-1"));

    // The JSON text reads back, in Python, to the five entries.
    auto json = content.webKitElementContentJSON();
    ASSERT_TRUE(json);
    EXPECT_EQ(json->find('\n'), std::string::npos) << "compact";
    auto path = std::filesystem::temp_directory_path() / ("webkit-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path, std::ios::binary) << *json;
    // The script compares the HTML inside Python, with the accented letter written as an escape,
    // so the result does not hang on the encoding of the command line or the printed output.
    std::string check = TNElementTests::commandOutput("/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1],encoding=\"utf-8\")); "
                                                      "print(sorted(d), d[\"html\"]==\"<p class=\\\"x\\\">\\u00e9</p>\", d[\"containerMeta\"][\"main\"][\"title\"], "
                                                      "d[\"elementWrapper\"], d[\"renderDuration\"])' "
        + path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(check, "['containerMeta', 'css', 'elementWrapper', 'html', 'renderDuration'] True Main {'as': 'section'} 1.50ms\n");

    // A value without a JSON form gives no text.
    auto dated = content;
    // One such value inside a dictionary is enough to give up the whole text rather than leave out
    // the entry.
    dated.containerMeta["when"] = AnyValue(Platform::Date {});
    EXPECT_FALSE(dated.webKitElementContentJSON());

    // The other fields keep their values, so the flag alone decides that no form is given.
    content.isValid = false;
    EXPECT_FALSE(content.webKitData());
    EXPECT_FALSE(content.webKitData("node-1"));
    EXPECT_FALSE(content.webKitElementContentJSON());
}

// The arguments come from a sorted map, so data-x stands before id whatever the order they were
// given in. Empty arguments still wrap and leave a blank before the closing bracket, but if the
// tag, the class or the arguments are absent altogether, the content comes back unchanged.
TEST(ElementWrapper, WrapsInTheDescribedTag)
{
    using Args = std::map<std::string, std::string>;
    EXPECT_EQ((ElementWrapper { "div", "x", Args {} }.wrap("c")), "<div class=\"x\" >\nc\n</div>");
    EXPECT_EQ((ElementWrapper { "section", "a b", Args { { "id", "i" }, { "data-x", "1" } } }.wrap("c")),
        "<section class=\"a b\" data-x=\"1\" id=\"i\">\nc\n</section>");
    EXPECT_EQ((ElementWrapper { std::nullopt, "x", Args {} }.wrap("c")), "c");
    EXPECT_EQ((ElementWrapper { "div", std::nullopt, Args {} }.wrap("c")), "c");
    EXPECT_EQ((ElementWrapper { "div", "x", std::nullopt }.wrap("c")), "c");
}

// The description comes from hook scripts: values cannot leave their attribute, and names that are no tag
// or attribute name cannot add markup.
TEST(ElementWrapper, KeepsScriptValuesInsideTheTag)
{
    using Args = std::map<std::string, std::string>;
    struct Row {
        const char* description;
        ElementWrapper wrapper;
        std::string expected;
    };
    // In values the quote, the ampersand and the opening bracket are escaped, and an ampersand is
    // escaped even where it already begins an entity, so &amp; becomes &amp;amp;. An unfit tag
    // name drops the whole wrapper and returns the bare content, while an unfit or empty attribute
    // name drops only that attribute. Digits and hyphens are accepted in a tag name after its
    // first letter.
    const Row rows[] {
        { "a quote in a value", { "div", "x", Args { { "title", "a\" onclick=\"x" } } }, "<div class=\"x\" title=\"a&quot; onclick=&quot;x\">\nc\n</div>" },
        { "a quote and markup in the class", { "div", "x\"><script>", Args {} }, "<div class=\"x&quot;>&lt;script>\" >\nc\n</div>" },
        { "an ampersand", { "div", "a&b", Args { { "alt", "&amp;" } } }, "<div class=\"a&amp;b\" alt=\"&amp;amp;\">\nc\n</div>" },
        { "a tag with an attribute", { "div onclick=x", "x", Args {} }, "c" },
        { "a tag with markup", { "div><script", "x", Args {} }, "c" },
        { "a tag beginning with a digit", { "1div", "x", Args {} }, "c" },
        { "a custom element tag", { "my-card2", "x", Args {} }, "<my-card2 class=\"x\" >\nc\n</my-card2>" },
        { "an attribute name with a blank", { "div", "x", Args { { "a b", "1" }, { "id", "i" } } }, "<div class=\"x\" id=\"i\">\nc\n</div>" },
        { "an attribute name with markup", { "div", "x", Args { { "x><script", "1" }, { "", "2" } } }, "<div class=\"x\" >\nc\n</div>" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.wrapper.wrap("c"), row.expected) << row.description;
}

TEST(EditorContent, WrappedHTMLReadsTheDescription)
{
    EditorContent content;
    content.html = "<p></p>";
    content.elementWrapper = { { "as", AnyValue("div") }, { "class", AnyValue("box") },
        { "args", AnyValue(AnyValue::Dictionary { { "id", AnyValue("n") } }) } };
    EXPECT_EQ(content.wrappedHTML(), "<div class=\"box\" id=\"n\">\n<p></p>\n</div>");
    // A single number among the args makes the description unusable as a whole: the HTML stays
    // unwrapped instead of losing just that attribute.
    content.elementWrapper["args"] = AnyValue(AnyValue::Dictionary { { "id", AnyValue(std::int64_t(3)) } });
    EXPECT_EQ(content.wrappedHTML(), "<p></p>") << "args that are not all texts";
    content.elementWrapper.erase("args");
    EXPECT_EQ(content.wrappedHTML(), "<p></p>");
}

// The files are keyed by name, so three inputs with two names give two wrappers, and the content
// given last for a name wins.
TEST(BackendTemplateFile, WrappersKeepTheLaterOfTwoNames)
{
    auto result = wrappers({ { std::nullopt, "a.php", "first" }, { "node", "b.php", "b" }, { std::nullopt, "a.php", "second" } });
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(Platform::stringFromData(*result.at("a.php")->regularFileContents()), "second");
    EXPECT_EQ(result.at("a.php")->preferredFilename(), "a.php");
}
