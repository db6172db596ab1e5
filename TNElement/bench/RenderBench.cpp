// Rendering for the editor: ten templates with three includes through render(), beside processing the same
// compiled templates directly; and the editor content of ten results with two SCSS templates, beside
// compiling the same SCSS directly.

#include "TNElement/EditorContent.h"
#include "TNElement/Template.h"
#include "TNElement/TemplateRendering.h"

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/SCSSCompiler.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateFeedback.h>
#include <TNZelvoILTranspiler/TNZelvoOperation.h>
#include <TNZelvoILTranspiler/TNZelvoResult.h>
#include <TNZelvoILTranspiler/TNZelvoTranspiler.h>

#include <benchmark/benchmark.h>

using namespace TNElement;
using Scope = Template::FileScope;
using Type = Template::FileType;

namespace {

// Compiles the source with the transpiler and hands the result to a new Template. A source that
// does not compile throws with its text, so a broken fixture stops the setup instead of being
// measured.
std::shared_ptr<Template> packaged(std::string name, Type type, Scope scope, const std::string& source)
{
    auto operation = TNZelvoILTranspiler::TNZelvoTranspiler::process(source);
    // The result is read only after this wait, since the operation may still be running when
    // process() returns.
    operation->waitUntilFinished();
    auto compiled = operation->result();
    if (!compiled.template_)
        throw std::runtime_error("does not compile: " + source);
    auto result = std::make_shared<Template>(std::move(name), type, scope, std::vector<TNZelvoIL::ContainerMeta> {});
    // The Template gets its compiled form as JSON text in a regular file, not as a finished
    // object.
    result->attach(Platform::FileWrapper::regularFile(Platform::dataFromString(Platform::JSONEncoder().encodeToString(*compiled.template_))), std::nullopt);
    return result;
}

struct Fixture {
    TemplateList templates;
    IncludeTemplates includes;
    std::shared_ptr<TNZelvoIL::Context> context;

    Fixture()
    {
        // The keys are the names the card source uses in its include tags, so renaming one means
        // changing both places.
        includes = {
            { "badge", packaged("badge", Type::html, Scope::include, "<span class=\"badge {{tone}}\">{{label}}</span>") },
            { "price", packaged("price", Type::html, Scope::include, "{{#if sale}}<s>{{price}}</s> <b>{{salePrice}}</b>{{else}}<b>{{price}}</b>{{/if}}") },
            { "button", packaged("button", Type::html, Scope::include, "<a class=\"btn {{style}}\" href=\"{{url}}\">{{caption}}</a>") },
        };
        // Ten templates, card0 to card9, with the same source and different names. The cards pass
        // title as label to the badge and as caption to the button, because the context below
        // defines neither name.
        for (int i = 0; i < 10; ++i)
            templates.push_back(packaged("card" + std::to_string(i), Type::html, Scope::each,
                "<article class=\"card {{size}}\">\n  <h2>{{title}}</h2>\n  {{> include badge label=title }}\n"
                "  <ul>{{#each item in items}}<li class=\"{{item}}\">{{item}}</li>{{/each}}</ul>\n"
                "  {{> include price }}\n  {{#if showButton}}{{> include button caption=title }}{{/if}}\n</article>"));
        Platform::AnyValue::Array items;
        // Eight entries, item-0 to item-7, give eight list elements per card, so 80 in one pass
        // over the ten cards.
        for (int i = 0; i < 8; ++i)
            items.push_back(Platform::AnyValue("item-" + std::to_string(i)));
        // With sale true the price include takes its first branch and writes 40 struck through,
        // then 32 in bold. With showButton true the button include runs as well, so each card uses
        // all three includes.
        context = TNZelvoIL::Context::fromDict({ { "title", Platform::AnyValue("Autumn sale") }, { "size", Platform::AnyValue("lg") },
            { "tone", Platform::AnyValue("warm") }, { "items", Platform::AnyValue(items) }, { "sale", Platform::AnyValue(true) },
            { "price", Platform::AnyValue("40") }, { "salePrice", Platform::AnyValue("32") }, { "showButton", Platform::AnyValue(true) },
            { "style", Platform::AnyValue("primary") }, { "url", Platform::AnyValue("https://example.com") } });
    }
};

// Built on the first call and then shared by the benchmarks, which must leave it unchanged to keep
// their figures comparable. Callers fetch it before their timed loop, so compiling the templates
// is not measured.
Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void BM_RenderTemplatesWithIncludes(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(render(f.templates, *f.context, f.includes));
    // Counts ten items per iteration, one per template, as the direct benchmark does, so the two
    // rates can be compared.
    state.SetItemsProcessed(state.iterations() * std::int64_t(f.templates.size()));
}
BENCHMARK(BM_RenderTemplatesWithIncludes);

// The same compiled templates and includes, processed directly: the floor render() adds its steps to.
void BM_ProcessTemplatesDirectly(benchmark::State& state)
{
    auto& f = fixture();
    // The compiled templates and the include map are gathered before the loop, leaving only
    // process() and its feedback object in the measured time.
    std::vector<std::shared_ptr<const TNZelvoIL::TNTemplate>> compiled;
    for (const auto& entry : f.templates)
        compiled.push_back(entry->compiledTemplate());
    TNZelvoIL::TNTemplate::Includes includes;
    for (const auto& [name, include] : f.includes)
        includes.insert_or_assign(name, *include->compiledTemplate());
    for (auto _ : state) {
        for (const auto& entry : compiled) {
            // A new feedback object per template keeps messages from one run out of the next.
            TNZelvoIL::TNTemplateFeedback feedback;
            benchmark::DoNotOptimize(entry->process(*f.context, &includes, feedback));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(compiled.size()));
}
BENCHMARK(BM_ProcessTemplatesDirectly);

// The two sources give the compiler different work: a variable, nesting and a colour function
// here, a mixin and a parent selector in the second.
const std::string firstSCSS = "$accent: #c33;\n.card { border: 1px solid $accent; h2 { color: darken($accent, 10%); } .badge { padding: 2px 4px; } }\n";
const std::string secondSCSS = "@mixin rounded($r) { border-radius: $r; }\n.btn { @include rounded(6px); &.primary { background: #36c; } }\n";

TemplateResults editorResults()
{
    TemplateResults results;
    auto& f = fixture();
    // Takes the first eight cards of the fixture, which must therefore hold at least eight. Each
    // result carries 400 characters of filler instead of rendered HTML.
    for (int i = 0; i < 8; ++i)
        results.push_back({ f.templates[std::size_t(i)], std::string(400, 'x'), 0.1, TNZelvoIL::TNTemplateFeedback::create() });
    // No file is attached to the two SCSS templates; their text travels in the result itself.
    results.push_back({ std::make_shared<Template>("one", Type::scss, Scope::each, std::vector<TNZelvoIL::ContainerMeta> {}), firstSCSS, 0.1,
        TNZelvoIL::TNTemplateFeedback::create() });
    results.push_back({ std::make_shared<Template>("two", Type::scss, Scope::each, std::vector<TNZelvoIL::ContainerMeta> {}), secondSCSS, 0.1,
        TNZelvoIL::TNTemplateFeedback::create() });
    return results;
}

void BM_EditorContentWithSCSS(benchmark::State& state)
{
    // Results and options are made once, so the loop measures editorContent() alone on unchanged
    // input.
    const auto results = editorResults();
    const EditorContentOptions options(true, std::nullopt, true, Platform::AnyValue::Dictionary {}, std::nullopt, Platform::AnyValue::Dictionary {},
        TNZelvoIL::TNTemplateFeedback::create());
    for (auto _ : state)
        benchmark::DoNotOptimize(editorContent(results, options));
}
BENCHMARK(BM_EditorContentWithSCSS);

void BM_CompileSameSCSSDirectly(benchmark::State& state)
{
    // The marker comments name the templates "one" and "two" from editorResults(). A change to
    // those names, their order or the sources must be repeated here, or the two benchmarks stop
    // compiling the same text.
    const std::string joined = "\n/* ***** Zelvo Template File: one ***** */\n" + firstSCSS + "\n\n\n" + "\n/* ***** Zelvo Template File: two ***** */\n" + secondSCSS;
    for (auto _ : state)
        benchmark::DoNotOptimize(TNZelvoExtensions::compileSCSS(joined, std::string()));
}
BENCHMARK(BM_CompileSameSCSSDirectly);

}
