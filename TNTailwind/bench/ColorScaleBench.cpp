// The colour-scale script: one regeneration as a strip makes it (a fresh engine, the script evaluated, one
// scale), the warm call on a ready engine, and Node running the same bundle on the same inputs.

#include <TNTailwind/theme/ColorJS.h>
#include <TNTailwind/theme/ColorStrip.h>

#include <TNZelvoExtensions/ColorHelpers.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

const std::array<const char*, 4> inputs { "#0ea5e9", "#f43f5e", "#64748b", "#84cc16" };

void RegenerationAsTheStripMakesIt(benchmark::State& state)
{
    auto strip = std::make_shared<TNTailwind::ColorStrip>("Brand", "#336699");
    std::size_t i = 0;
    for (auto _ : state) {
        auto color = TNZelvoExtensions::colorFromCSSString(inputs[i++ % inputs.size()]);
        strip->color = *color;
    }
}
BENCHMARK(RegenerationAsTheStripMakesIt)->Unit(benchmark::kMillisecond);

void WarmScriptCall(benchmark::State& state)
{
    TNTailwind::ColorJS engine;
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.scale(inputs[i++ % inputs.size()], 5));
}
BENCHMARK(WarmScriptCall)->Unit(benchmark::kMicrosecond);

// Runs a Node program that prints nanoseconds per operation, and reports that as the iteration's time.
void runNode(benchmark::State& state, const std::string& program)
{
    auto script = TNTailwind::ColorJS::colorProcessorScriptURL();
    std::string command = "node -e \"" + program + "\" '" + script->string() + "'";
    for (auto _ : state) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        char buffer[64] = {};
        std::size_t n = pipe ? std::fread(buffer, 1, sizeof buffer - 1, pipe.get()) : 0;
        double nanoseconds = n ? std::stod(std::string(buffer, n)) : 0;
        state.SetIterationTime(nanoseconds / 1e9);
    }
}

// Node evaluates the bundle in a vm context, warms up, then times calls.
void NodeWarmScriptCall(benchmark::State& state)
{
    runNode(state, "const vm=require('vm'),fs=require('fs');const c=vm.createContext({tn:{},console});"
                   "vm.runInContext(fs.readFileSync(process.argv[1],'utf8'),c);"
                   "const inputs=['#0ea5e9','#f43f5e','#64748b','#84cc16'];"
                   "for(let i=0;i<2000;i++)c.tn.color({color:inputs[i%4],brightness:5});"
                   "const n=20000,t=process.hrtime.bigint();"
                   "for(let i=0;i<n;i++)c.tn.color({color:inputs[i%4],brightness:5});"
                   "process.stdout.write(String(Number(process.hrtime.bigint()-t)/n));");
}
BENCHMARK(NodeWarmScriptCall)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// Node making a fresh vm context, evaluating the bundle and scaling once, as a regeneration does.
void NodeFreshContextScale(benchmark::State& state)
{
    runNode(state, "const vm=require('vm'),fs=require('fs');const text=fs.readFileSync(process.argv[1],'utf8');"
                   "const once=()=>{const c=vm.createContext({tn:{},console});vm.runInContext(text,c);c.tn.color({color:'#0ea5e9',brightness:5});};"
                   "for(let i=0;i<20;i++)once();"
                   "const n=200,t=process.hrtime.bigint();for(let i=0;i<n;i++)once();"
                   "process.stdout.write(String(Number(process.hrtime.bigint()-t)/n));");
}
BENCHMARK(NodeFreshContextScale)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}
