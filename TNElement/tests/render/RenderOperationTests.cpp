/*
 * Builds elements from a spec of templates and a hook script, renders them through their render
 * operation and checks the TNRenderResult. A render loads the templates, runs the hook, which may
 * change the context, renders the templates of scope each with that context and joins their output
 * into the editor content. The times kept for these steps show how far a failed render came. A
 * failure does not throw: the result carries the error, with an error box as its content. Several
 * tests render more than once on one operation, to see what it keeps, reuses or clears.
 */
#include "TNElement/RenderOperation.h"

#include "element/ElementFixture.h"
#include "render/RenderTestSupport.h"

#include "TNElement/Element.h"

#include <Platform/Diagnostics.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplateFeedback.h>
#include "TNElement/TNDevError.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElementTests;
using Scope = Template::FileScope;
using Type = Template::FileType;

namespace {

/// The IL segments of a template source, for the fixture's template records.
std::string segments(const std::string& source)
{
    return nlohmann::ordered_json::parse(compiledIL(source))["segments"].dump();
}

TemplateSpec spec(std::string name, Type type, Scope scope, const std::string& source)
{
    return TemplateSpec { std::move(name), type, scope, segments(source) };
}

struct Rendered {
    TNRenderResult result;
    std::vector<std::string> lines;
};

// The sink exists only during this call, so lines holds what this one render printed and nothing
// of an earlier one.
Rendered renderOnce(TNRenderOperationProtocol& operation)
{
    std::vector<std::string> lines;
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    auto result = operation.render();
    return { std::move(result), std::move(lines) };
}

// The cast gives null when the element makes another kind of operation.
std::shared_ptr<TNRenderOperation> operation(const std::shared_ptr<Element>& element, std::shared_ptr<TNZelvoIL::Context> context)
{
    return std::dynamic_pointer_cast<TNRenderOperation>(element->makeRenderOperation(std::move(context)));
}

// The box up to its title: a test adds the title and a closing div and compares from the first
// character of the html.
const std::string errorBoxStart = "<div class=\"TNZelvoError prose\" style=\"max-width: 100%\">\n    <div class=\"TNZelvoErrorTitle\">";

}

TEST(RenderOperation, RendersTheTemplatesOfScopeEachAfterTheHook)
{
    ElementSpec elementSpec;
    // Two templates are both called badge, and the later one is used. Of the rest, only the html
    // and css templates of scope each give results; the js one leaves the js of the editor content
    // empty.
    elementSpec.templates = {
        spec("badge", Type::html, Scope::include, "<i>first</i>"),
        spec("card", Type::html, Scope::each, "<h1>{{title}}</h1>{{> include badge }}"),
        spec("badge", Type::html, Scope::include, "<b>{{label}}</b>"),
        spec("style", Type::css, Scope::each, ".card{}"),
        spec("script", Type::js, Scope::each, "let x = 1;"),
        spec("head", Type::html, Scope::headStart, "<meta>"),
    };
    // The hook writes both values before any template renders, so the heading shows "Hi!" and the
    // include finds a label that the context did not have at first.
    elementSpec.hooks = "exports.transformHook = function (tn) { tn.setProps({ title: tn.props.title + '!', label: 'L' }); "
                        "tn.addAnchor('top'); tn.setRootElement({ as: 'section', class: 'box' }); };";
    auto element = makeElement(elementSpec, Sealing::sealed, Platform::URL::fileURL("/packs/p/components/card"));
    auto context = TNZelvoIL::Context::fromDict({ { "title", Platform::AnyValue("Hi") } });
    auto op = operation(element, context);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->result());

    auto [result, lines] = renderOnce(*op);
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(result.templateResults);
    ASSERT_EQ(result.templateResults->size(), 2u) << "the script template and the head template are not rendered";
    EXPECT_EQ((*result.templateResults)[0].content, "<h1>Hi!</h1><b>L</b>") << "the hook's value and the later include";
    ASSERT_TRUE(result.editorContent);
    EXPECT_EQ(result.editorContent->html, "<h1>Hi!</h1><b>L</b>");
    EXPECT_EQ(result.editorContent->css, ".card{}");
    EXPECT_EQ(result.editorContent->js, "");
    EXPECT_EQ(result.editorContent->elementWrapper.at("as"), Platform::AnyValue("section"));
    // The hook gave no args, and the key is there all the same, with an empty dictionary.
    EXPECT_EQ(result.editorContent->elementWrapper.at("args"), Platform::AnyValue(Platform::AnyValue::Dictionary {}));
    // One feedback for each of the two rendered templates, then the context's own, where the
    // hook's anchor ended up.
    ASSERT_EQ(result.editorContent->feedback.size(), 3u);
    EXPECT_EQ(result.editorContent->feedback.back(), context->renderState.feedback);
    EXPECT_EQ(context->renderState.feedback->anchors, std::vector<std::string> { "top" });
    EXPECT_FALSE(result.logGroup);
    EXPECT_GT(result.templatesLoadNs, 0u);
    EXPECT_GT(result.hooksNs, 0u);
    EXPECT_GT(result.templateRenderNs, 0u);
    EXPECT_GT(result.editorContentNs, 0u);

    // A warm render decodes nothing: templates, compiled templates and the hook script are kept.
    const unsigned reads = element->childReadCount();
    // The counters are taken after the first render; the same numbers after the second show that
    // nothing was read again.
    std::vector<unsigned> ilReads;
    for (const auto& record : element->templateRecords())
        ilReads.push_back(record->ilReadCount());
    // The hook runs again on the context it already changed, so "Hi!" becomes "Hi!!".
    auto second = renderOnce(*op);
    EXPECT_EQ(element->childReadCount(), reads);
    for (std::size_t i = 0; i < ilReads.size(); ++i)
        EXPECT_EQ(element->templateRecords()[i]->ilReadCount(), ilReads[i]);
    EXPECT_EQ(second.result.editorContent->html, "<h1>Hi!!</h1><b>L</b>") << "the hook works on the context itself";
}

TEST(RenderOperation, AnElementWithoutEachTemplatesOrHooks)
{
    ElementSpec elementSpec;
    // A page template is not of scope each, so the list of results is there but has no entry.
    elementSpec.templates = { spec("page", Type::html, Scope::page, "<p>page</p>") };
    elementSpec.hooks.reset();
    auto element = makeElement(elementSpec, Sealing::plain);
    auto context = TNZelvoIL::Context::make();
    auto op = operation(element, context);
    auto [result, lines] = renderOnce(*op);
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.templateResults->empty());
    EXPECT_EQ(result.editorContent->html, "");
    EXPECT_EQ(result.editorContent->css, "");
    EXPECT_TRUE(result.editorContent->elementWrapper.empty()) << "no wrapper map";
    EXPECT_EQ(result.editorContent->containerMeta.size(), 0u);
}

// The three failure kinds: title, text, timings, the standard output line and the errors kept.
TEST(RenderOperation, FailuresBecomeAnErrorBox)
{
    // templatesLoad and hooks say whether the time of that step is above 0, that is, whether the
    // step was finished. printed covers both the output line and the error kept by the operation,
    // which go together.
    struct Row {
        const char* description;
        ElementSpec spec;
        std::string title;
        std::string textPart;
        bool templatesLoad, hooks;
        bool printed;
    };
    ElementSpec hookSyntax;
    hookSyntax.hooks = "exports.transformHook = function ( {";
    ElementSpec hookThrows;
    hookThrows.hooks = "exports.transformHook = function () {\n  throw new Error('bad hook');\n};";
    ElementSpec noHookEntry;
    // With exports replaced by a number the hook cannot be looked up. This is not a parsing error,
    // so it gets the general title, is printed and is kept.
    noHookEntry.hooks = "globalThis.exports = 1;";
    ElementSpec brokenTemplate;
    brokenTemplate.hooks.reset();
    // The text is valid JSON with a segment of an unknown kind, so it fails only when the template
    // is decoded, after the hook step. That step has a time above 0 even without a hook script.
    brokenTemplate.templates = { TemplateSpec { "card", Type::html, Scope::each, R"([{"unknown": 1}])" } };
    ElementSpec noTemplatesFolder;
    // Loading the templates is the first step, so without their folder no step gets a time.
    noTemplatesFolder.templatesFolder = false;
    noTemplatesFolder.hooks.reset();
    const Row rows[] {
        { "hook syntax error", hookSyntax, "\U0001F4A5 Error parsing hooks", " on line ", true, false, false },
        { "hook throws", hookThrows, "\U0001F4A5 Error parsing hooks", "bad hook at line:2 column:", true, false, false },
        { "hook without exports", noHookEntry, "\U0001F4A5 Error rendering component", "exports", true, false, true },
        { "template that cannot be decoded", brokenTemplate, "\U0001F4A5 Error rendering component", "", true, true, true },
        { "templates that cannot be read", noTemplatesFolder, "\U0001F4A5 Error rendering component", "", false, false, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto element = makeElement(row.spec, Sealing::sealed);
        auto op = operation(element, TNZelvoIL::Context::make());
        auto [result, lines] = renderOnce(*op);
        ASSERT_TRUE(result.error);
        ASSERT_TRUE(result.templateResults);
        EXPECT_TRUE(result.templateResults->empty());
        ASSERT_TRUE(result.editorContent);
        const auto& content = *result.editorContent;
        EXPECT_TRUE(content.isValid);
        EXPECT_EQ(content.renderDuration, "");
        EXPECT_EQ(content.css, TNRenderError::editorCSS);
        EXPECT_EQ(content.html.rfind(errorBoxStart + row.title + "</div>", 0), 0u) << content.html;
        EXPECT_NE(content.html.find(row.textPart), std::string::npos) << content.html;
        EXPECT_TRUE(content.feedback.empty());
        EXPECT_EQ(result.templatesLoadNs > 0, row.templatesLoad);
        EXPECT_EQ(result.hooksNs > 0, row.hooks);
        EXPECT_EQ(result.templateRenderNs, 0u);
        EXPECT_EQ(result.editorContentNs, 0u);
        if (row.printed) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("TNRenderOperation: RENDER ERROR ", 0), 0u) << lines[0];
            EXPECT_TRUE(op->error());
        } else {
            EXPECT_TRUE(lines.empty());
            EXPECT_FALSE(op->error()) << "a hook's parsing error is not kept";
        }
    }
}

TEST(RenderOperation, ASuccessfulRenderClearsTheEarlierError)
{
    // The hook fails while its input says so; the element itself is unchanged.
    ElementSpec elementSpec;
    // tn.nothing is undefined, and setting a member of it throws; whether that happens depends on
    // the fail value alone.
    elementSpec.hooks = "exports.transformHook = function (tn) { if (tn.props.fail) tn.nothing.here = 1; };";
    auto element = makeElement(elementSpec, Sealing::plain);
    auto context = TNZelvoIL::Context::fromDict({ { "fail", Platform::AnyValue(true) } });
    auto op = operation(element, context);
    auto failed = renderOnce(*op);
    EXPECT_TRUE(failed.result.error);
    EXPECT_NE(failed.result.editorContent->html.find("Error parsing hooks"), std::string::npos);

    // The operation works on this same context, so the next render sees the new value and the hook
    // passes.
    context->setValue<bool>("fail", false);
    auto succeeded = renderOnce(*op);
    EXPECT_FALSE(succeeded.result.error);
    EXPECT_EQ(succeeded.result.editorContent->html, "<p>card</p>");
    EXPECT_FALSE(op->error());
}

TEST(RenderOperation, WrapperDescriptionWithOnlyAClass)
{
    ElementSpec elementSpec;
    elementSpec.templates = { spec("card", Type::html, Scope::each, "<div></div>") };
    elementSpec.hooks = "exports.transformHook = function (tn) { tn.setRootElement({ class: 'only' }); };";
    auto element = makeElement(elementSpec, Sealing::plain);
    auto op = operation(element, TNZelvoIL::Context::make());
    auto [result, lines] = renderOnce(*op);
    ASSERT_FALSE(result.error) << elementErrorDescription(result.error);
    const auto& wrapper = result.editorContent->elementWrapper;
    // Once the hook describes a root element, the map has all three keys: as is an empty text and
    // args an empty dictionary. For an element without a hook the map stays empty.
    EXPECT_EQ(wrapper.at("as"), Platform::AnyValue(""));
    EXPECT_EQ(wrapper.at("class"), Platform::AnyValue("only"));
    EXPECT_EQ(wrapper.at("args"), Platform::AnyValue(Platform::AnyValue::Dictionary {}));
}

// A render refills the results and content of the last one when nobody else holds them: what a caller
// still holds never changes, and a refilled render shows nothing of the one before.
TEST(RenderOperation, LaterRendersLeaveHeldResultsAsTheyWere)
{
    ElementSpec elementSpec;
    // The segments are written out as IL. The portal block puts the script text into bodyEnd of
    // the template's feedback and not into its content, so a render shows the title in two places.
    elementSpec.templates = {
        { "card", Type::html, Scope::each,
            R"([{"portal": {"name": "bodyEnd", "args": {}, "block": [{"text": "<script>"}, {"arg": "title"}, {"text": "</script>"}]}},)"
            R"( {"text": "<h1>"}, {"arg": "title"}, {"text": "</h1>"}])" },
        { "style", Type::css, Scope::each, R"([{"text": ".t{}"}])" },
    };
    elementSpec.hooks = std::nullopt;
    auto element = makeElement(elementSpec, Sealing::sealed);
    auto context = TNZelvoIL::Context::fromDict({ { "title", Platform::AnyValue("a") } });
    auto op = operation(element, context);
    auto bodyEnd = [](const TNRenderResult& result) { return (*result.templateResults)[0].feedback->portals->bodyEnd->content; };

    // first stays alive to the end of the test, so the operation has to build the second render in
    // new objects.
    const TNRenderResult first = op->render();
    ASSERT_FALSE(first.error) << elementErrorDescription(first.error);
    context->setValue<std::string>("title", "b");
    const TNRenderResult second = op->render();
    EXPECT_EQ((*first.templateResults)[0].content, "<h1>a</h1>") << "held results are not refilled";
    EXPECT_EQ(first.editorContent->html, "<h1>a</h1>");
    EXPECT_EQ(bodyEnd(first), "<script>a</script>");
    EXPECT_EQ(bodyEnd(second), "<script>b</script>");

    // Nothing held: the next renders refill the last one, each as if new.
    std::shared_ptr<TNZelvoIL::TNTemplateFeedback> keptFeedback;
    // A plain pointer, used only for comparing: a shared_ptr would itself hold the feedback and
    // stop it from being used again.
    const TNZelvoIL::TNTemplateFeedback* lastStyleFeedback = nullptr;
    for (const char* title : { "c", "d", "e" }) {
        // Let go before the render, so no pass of the loop holds a feedback of the pass before;
        // result is gone too, as it lives for one pass only.
        keptFeedback.reset();
        context->setValue<std::string>("title", title);
        const TNRenderResult result = op->render();
        ASSERT_FALSE(result.error) << elementErrorDescription(result.error);
        ASSERT_EQ(result.templateResults->size(), 2u);
        EXPECT_EQ((*result.templateResults)[0].content, std::string("<h1>") + title + "</h1>");
        EXPECT_EQ(bodyEnd(result), std::string("<script>") + title + "</script>") << "no portal content of an earlier render";
        EXPECT_EQ(result.editorContent->html, std::string("<h1>") + title + "</h1>");
        EXPECT_EQ(result.editorContent->css, ".t{}");
        ASSERT_EQ(result.editorContent->feedback.size(), 3u);
        EXPECT_EQ(result.editorContent->feedback[0], (*result.templateResults)[0].feedback);
        EXPECT_TRUE(result.editorContent->containerMeta.empty());
        // Only a template's feedback is held on to: it stays as it is through the next render.
        keptFeedback = (*result.templateResults)[0].feedback;
        // The feedback no one holds serves again, emptied.
        if (lastStyleFeedback)
            EXPECT_EQ((*result.templateResults)[1].feedback.get(), lastStyleFeedback) << "an unheld feedback is made anew";
        lastStyleFeedback = (*result.templateResults)[1].feedback.get();
    }
    // The title is still "e", so the text alone could not tell the two renders apart; the pointers
    // show that the held feedback was left alone and another one used.
    const TNRenderResult last = op->render();
    EXPECT_EQ(keptFeedback->portals->bodyEnd->content, "<script>e</script>");
    EXPECT_NE((*last.templateResults)[0].feedback, keptFeedback);
}
