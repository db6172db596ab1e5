// Compile time of a 200-line template. Cold: what every transpile pays, a fresh context in which the whole
// compiler script is evaluated before it compiles. Warm: the compile alone, in a context that already holds
// the script. Sized: templates of 1 KB, 64 KB and 1 MB of the corpus's element markup, in a fresh context,
// with the process's peak resident size after the run; beside them Node compiling the same text with the same
// bundle in a fresh vm context (TNZelvoILTranspiler/bench/compile_node_bench.js, one process per size).
#include <Platform/JavaScriptContext.h>
#include <Platform/JavaScriptValue.h>
#include <TNZelvoILTranspiler/TNZelvoJS.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

// The element templates repeated until the text holds `kilobytes` KB.
std::string templateOfSize(std::size_t kilobytes)
{
    const char* elements[] = { "element-card", "element-gallery", "element-columns", "element-navigation" };
    std::string text;
    for (std::size_t index = 0; text.size() < kilobytes * 1024; ++index)
        text += readFile(corpus / elements[index % std::size(elements)] / "template.html");
    return text;
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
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

void coldContextSized(benchmark::State& state)
{
    const std::string source = templateOfSize(static_cast<std::size_t>(state.range(0)));
    TNZelvoILTranspiler::TNZelvoJS host;
    for (auto _ : state)
        benchmark::DoNotOptimize(host.run(source));
    lines(state, source);
    state.counters["KB"] = static_cast<double>(source.size()) / 1024.0;
    state.counters["peakMB"] = peakResidentMegabytes();
}

// Node's own compile time (bundle evaluation included, process start excluded) and its peak resident size.
void nodeSized(benchmark::State& state)
{
    const std::string source = templateOfSize(static_cast<std::size_t>(state.range(0)));
    TNZelvoILTranspiler::TNZelvoJS host;
    const std::optional<std::string>& script = host.jsSource();
    if (!script) {
        state.SkipWithError("the compiler script is not built");
        return;
    }
    // The bundle the engine runs, byte for byte.
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = "zelvo-compile-bench-" + std::to_string(::getpid()) + "-" + std::to_string(state.range(0));
    const std::filesystem::path file = folder / (stem + ".html");
    const std::filesystem::path bundle = folder / (stem + ".js");
    std::ofstream(file, std::ios::binary) << source;
    std::ofstream(bundle, std::ios::binary) << *script;
    const std::string command = "node '" + (std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoILTranspiler/bench/compile_node_bench.js").string()
        + "' '" + bundle.string() + "' '" + file.string() + "'";
    double peak = 0;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double milliseconds = -1;
        if (!pipe || std::fscanf(pipe, "%lf %lf", &milliseconds, &peak) != 2 || pclose(pipe) != 0 || milliseconds < 0) {
            state.SkipWithError("node gave no figure");
            break;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
    std::filesystem::remove(file);
    std::filesystem::remove(bundle);
    state.counters["KB"] = static_cast<double>(source.size()) / 1024.0;
    state.counters["peakMB"] = peak;
}

BENCHMARK(coldContextSized)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(nodeSized)->Arg(1)->Arg(64)->Arg(1024)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(coldContext)->Unit(benchmark::kMillisecond);
BENCHMARK(coldContextOneLine)->Unit(benchmark::kMillisecond);
BENCHMARK(warmContext)->Unit(benchmark::kMillisecond);
