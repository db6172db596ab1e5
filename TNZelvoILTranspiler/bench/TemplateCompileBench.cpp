// Compile time of a 200-line template. Cold: what every transpile pays, a fresh context in which the whole
// compiler script is evaluated before it compiles. Warm: the compile alone, in a context that already holds
// the script.
#include <Platform/JavaScriptContext.h>
#include <Platform/JavaScriptValue.h>
#include <TNZelvoILTranspiler/TNZelvoJS.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

const std::filesystem::path corpus = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoILTranspiler" / "tests" / "corpus";

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The realistic element templates of the corpus, one after the other, until the text has 200 lines.
std::string template200Lines()
{
    const char* elements[] = { "element-card", "element-gallery", "element-columns", "element-navigation" };
    std::string text;
    for (std::size_t index = 0; std::count(text.begin(), text.end(), '\n') < 200; ++index)
        text += readFile(corpus / elements[index % std::size(elements)] / "template.html");
    return text;
}

void lines(benchmark::State& state, const std::string& source)
{
    state.counters["lines"] = static_cast<double>(std::count(source.begin(), source.end(), '\n'));
}

void coldContext(benchmark::State& state)
{
    const std::string source = template200Lines();
    TNZelvoILTranspiler::TNZelvoJS host;
    for (auto _ : state)
        benchmark::DoNotOptimize(host.run(source));
    lines(state, source);
}

// The fixed part of every transpile: a fresh context and the script evaluated in it, for a one-line template.
void coldContextOneLine(benchmark::State& state)
{
    const std::string source = "<p>{{ title }}</p>\n";
    TNZelvoILTranspiler::TNZelvoJS host;
    for (auto _ : state)
        benchmark::DoNotOptimize(host.run(source));
    lines(state, source);
}

void warmContext(benchmark::State& state)
{
    const std::string source = template200Lines();
    TNZelvoILTranspiler::TNZelvoJS host;
    const std::optional<std::string>& script = host.jsSource();
    if (!script) {
        state.SkipWithError("the compiler script is not built");
        return;
    }
    std::optional<Platform::JavaScriptContext> context = Platform::JavaScriptContext::create();
    context->evaluate("var console = { log: function(message) { } }; var exports = { };");
    context->evaluate(*script);
    Platform::JavaScriptValue run = context->global("exports").property("run");
    Platform::JavaScriptValue argument = context->string(source);
    for (auto _ : state)
        benchmark::DoNotOptimize(run.call({ argument }).toString());
    lines(state, source);
}

}

BENCHMARK(coldContext)->Unit(benchmark::kMillisecond);
BENCHMARK(coldContextOneLine)->Unit(benchmark::kMillisecond);
BENCHMARK(warmContext)->Unit(benchmark::kMillisecond);
