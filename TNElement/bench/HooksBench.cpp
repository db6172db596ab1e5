// Hook scripts: a cold call (new runtime, compile, call), a warm call on a pooled runtime, and 8 threads
// over 4 scripts; a warm packaged render with its phase timings beside processing the same templates. Node's
// vm figure for the same wrapped script comes from TNElement/bench/hooks_vm_bench.js, run by BM_NodeVMWarmCall.

#include "TNElement/Element.h"
#include "TNElement/HooksJS.h"
#include "TNElement/RenderOperation.h"

#include "../tests/element/ElementFixture.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

using namespace TNElement;

namespace {

std::string hookScript(int variant)
{
    return "exports.transformHook = function (tn) {\n"
           "  var p = tn.props;\n"
           "  var classes = [p.size, p.tone, 'v"
        + std::to_string(variant)
        + "'].filter(Boolean).join(' ');\n"
          "  tn.setProps({ classes: classes, count: (p.count || 0) + 1 });\n"
          "  if (p.anchor) tn.addAnchor(p.anchor);\n"
          "};";
}

// The hook adds an anchor to the context's feedback at every call: emptied after each one, as the Node
// script empties its list, so that a long run measures calls rather than an ever-growing list (its
// reallocations and page faults, and at 8 threads the unmapping of the old blocks).
void clearAnchors(TNZelvoIL::Context& context)
{
    if (context.renderState.feedback)
        context.renderState.feedback->anchors.clear();
}

std::shared_ptr<TNZelvoIL::Context> hookContext()
{
    return TNZelvoIL::Context::fromDict({ { "size", Platform::AnyValue("lg") }, { "tone", Platform::AnyValue("warm") },
        { "count", Platform::AnyValue(std::int64_t(1)) }, { "anchor", Platform::AnyValue("top") } });
}

void BM_HookColdCall(benchmark::State& state)
{
    const auto script = hookScript(0);
    auto context = hookContext();
    for (auto _ : state) {
        HooksJS::Runtime runtime;
        runtime.transform(script, context);
    }
}
BENCHMARK(BM_HookColdCall)->Unit(benchmark::kMicrosecond);

void BM_HookWarmCall(benchmark::State& state)
{
    HooksJS::Pool pool(HooksJS::Pool::Config { 10, 30.0 });
    const auto script = hookScript(0);
    auto context = hookContext();
    pool.executeHook(script, context);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.executeHook(script, context));
        clearAnchors(*context);
    }
}
BENCHMARK(BM_HookWarmCall)->Unit(benchmark::kMicrosecond);

// Node's vm running the same wrapped script and Proxy against a plain object (hooks_vm_bench.js), timed by
// the script itself, so that the warm call's ratio comes from one run.
void BM_NodeVMWarmCall(benchmark::State& state)
{
    const std::string command = "node '" + (std::filesystem::path(ZELVO_SOURCE_DIR) / "TNElement/bench/hooks_vm_bench.js").string() + "'";
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("node could not be started");
            return;
        }
        char line[256] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        double microseconds = 0;
        if (!read || std::sscanf(line, "node vm warm hook call: %lf us", &microseconds) != 1) {
            state.SkipWithError("node gave no figure");
            return;
        }
        state.SetIterationTime(microseconds / 1e6);
    }
}
BENCHMARK(BM_NodeVMWarmCall)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 8 threads, each on one of 4 scripts, one shared pool; compare items per second with one thread.
void BM_HookWarmCallThreads(benchmark::State& state)
{
    static HooksJS::Pool pool(HooksJS::Pool::Config { 10, 30.0 });
    const auto script = hookScript(state.thread_index() % 4);
    auto context = hookContext();
    pool.executeHook(script, context);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.executeHook(script, context));
        clearAnchors(*context);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HookWarmCallThreads)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same calls on a runtime each thread owns, with no pool: what the engine does for a hook call, so
// the pool's share of BM_HookWarmCallThreads is the difference.
void BM_HookRuntimeCallThreads(benchmark::State& state)
{
    const auto script = hookScript(state.thread_index() % 4);
    auto context = hookContext();
    HooksJS::Runtime runtime;
    runtime.transform(script, context);
    for (auto _ : state) {
        runtime.transform(script, context);
        benchmark::DoNotOptimize(runtime.log());
        clearAnchors(*context);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HookRuntimeCallThreads)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

struct RenderFixture {
    std::shared_ptr<Element> element;
    std::shared_ptr<TNZelvoIL::Context> context = hookContext();

    RenderFixture()
    {
        TNElementTests::ElementSpec spec;
        spec.templates.clear();
        for (int i = 0; i < 5; ++i)
            spec.templates.push_back({ "card" + std::to_string(i), Template::FileType::html, Template::FileScope::each,
                R"([{"text": "<article class=\""}, {"arg": "classes"}, {"text": "\">card</article>"}])" });
        spec.hooks = hookScript(0);
        element = TNElementTests::makeElement(spec, Sealing::sealed);
    }
};

void BM_PackagedRenderWarm(benchmark::State& state)
{
    RenderFixture f;
    auto operation = f.element->makeRenderOperation(f.context);
    operation->render();
    std::uint64_t load = 0, hooks = 0, templates = 0, content = 0;
    for (auto _ : state) {
        auto result = operation->render();
        if (result.error)
            state.SkipWithError("render failed");
        load += result.templatesLoadNs;
        hooks += result.hooksNs;
        templates += result.templateRenderNs;
        content += result.editorContentNs;
        clearAnchors(*f.context);
    }
    const double n = double(state.iterations());
    state.counters["templatesLoad_us"] = double(load) / n / 1000.0;
    state.counters["hooks_us"] = double(hooks) / n / 1000.0;
    state.counters["templateRender_us"] = double(templates) / n / 1000.0;
    state.counters["editorContent_us"] = double(content) / n / 1000.0;
}
BENCHMARK(BM_PackagedRenderWarm)->Unit(benchmark::kMicrosecond);

// The same render with hook scripts turned off: the render's own work around the templates, set beside
// BM_PackagedTemplatesProcessedDirectly.
void BM_PackagedRenderWarmWithoutHook(benchmark::State& state)
{
    RenderFixture f;
    auto operation = f.element->makeRenderOperation(f.context);
    HooksJS::skipTransform.store(true);
    operation->render();
    for (auto _ : state) {
        auto result = operation->render();
        if (result.error)
            state.SkipWithError("render failed");
    }
    HooksJS::skipTransform.store(false);
}
BENCHMARK(BM_PackagedRenderWarmWithoutHook)->Unit(benchmark::kMicrosecond);

void BM_PackagedTemplatesProcessedDirectly(benchmark::State& state)
{
    RenderFixture f;
    std::vector<std::shared_ptr<const TNZelvoIL::TNTemplate>> compiled;
    for (const auto& record : f.element->templateRecords())
        compiled.push_back(record->compiledTemplate());
    TNZelvoIL::TNTemplate::Includes includes;
    for (auto _ : state)
        for (const auto& entry : compiled) {
            TNZelvoIL::TNTemplateFeedback feedback;
            benchmark::DoNotOptimize(entry->process(*f.context, &includes, feedback));
        }
}
BENCHMARK(BM_PackagedTemplatesProcessedDirectly)->Unit(benchmark::kMicrosecond);

}
