// The legacy reader on a large package (200 pages in three levels, 5 000 stacks, 2 000 resources with small
// images, 50 partials), beside the anchor: reading the package's files and parsing every "Contents.plist" and
// stacks archive in it. Peak memory (the process's high-water mark) is reported as a counter.

#include "TNProjectConverter/project/Document.h"
#include "TNProjectConverter/reader/LegacyReader.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/PropertyList.h"
#include "Platform/TaskHandle.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// The generator's package `name`, written once into a scratch folder removed at exit.
std::string writePackage(const std::string& name)
{
    // One folder serves every package, since this static is set up on the first call only. The
    // generator below runs at each call; it is the callers' own statics that keep it to one run
    // per package.
    static const std::string folder = [] {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/reader-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a scratch folder");
        // The exit handler captures nothing and so can only reach a static. This string is
        // constructed before the handler is registered, so at exit the handler runs before the
        // string is destroyed.
        static std::string made = pattern;
        // The overload with an error code does not throw for a file system error, which at exit
        // would end the process.
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(made, ignored); });
        return made;
    }();
    std::string command = std::string("/usr/bin/python3 ") + ZELVO_SOURCE_DIR + "/TNProjectConverter/tests/fixtures/legacy_packages.py " + folder
        + " binary " + name;
    // Waits for the generator to finish. Throwing here leaves the caller's static unset, so a
    // later call would try again.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the legacy package generator failed");
    return folder + "/" + name;
}

const std::string& benchPackage()
{
    static const std::string path = writePackage("bench_package");
    return path;
}

// The same package with about 100 000 nodes in its pages.
const std::string& bigNodesPackage()
{
    static const std::string path = writePackage("bench_package_100k");
    return path;
}

double peakMegabytes()
{
    // On Linux the value is in kilobytes: 204 800 becomes 200. It is a maximum over the whole life
    // of the process and never falls, so it includes the benchmarks that ran before.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::uintmax_t packageBytes(const std::string& package = benchPackage())
{
    std::uintmax_t total = 0;
    // Adds up file sizes, not the blocks used on disk. Directories add nothing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(package))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

void parseAll(const Platform::FileWrapper& folder, std::size_t& parsed)
{
    // Walks the folders depth first and adds to the caller's count without resetting it, so the
    // caller has to start at zero.
    for (const auto& [name, child] : folder.fileWrappers()) {
        if (child->isDirectory()) {
            parseAll(*child, parsed);
        } else if (name == "Contents.plist") {
            auto record = Platform::PropertyList::read(*child->regularFileContents());
            ++parsed;
            // The stacks archives inside the data records and the shared data.
            using Plist = Platform::PropertyList;
            // Follows root, first element of "SandwichFillings", then "Dictionary". Each step
            // gives null when the one before found nothing, and the pointer is tested again before
            // an iterator is compared, because a default iterator must not be compared with end().
            // A record of another shape just counts as one parse.
            const auto* root = record.get<Plist::Dictionary>();
            auto fillings = root ? root->find("SandwichFillings") : Plist::Dictionary::const_iterator {};
            const auto* list = root && fillings != root->end() ? fillings->second.get<Plist::Array>() : nullptr;
            const auto* filling = list && !list->empty() ? list->front().get<Plist::Dictionary>() : nullptr;
            auto dictionary = filling ? filling->find("Dictionary") : Plist::Dictionary::const_iterator {};
            const auto* members = filling && dictionary != filling->end() ? dictionary->second.get<Plist::Dictionary>() : nullptr;
            // Each of these holds a property list packed as bytes inside the outer one, so it
            // takes a parse of its own. A file with "stacks3" alone adds 2 to the count, one with
            // both adds 3.
            for (const char* key : { "stacks3", "partialData" }) {
                auto archive = members ? members->find(key) : Plist::Dictionary::const_iterator {};
                if (members && archive != members->end() && archive->second.get<Platform::Data>()) {
                    benchmark::DoNotOptimize(Platform::PropertyList::read(*archive->second.get<Platform::Data>()));
                    ++parsed;
                }
            }
        }
    }
}

void readerAnchor(benchmark::State& state)
{
    (void)benchPackage(); // written before the clock runs
    for (auto _ : state) {
        // The files are read again in each pass, so the anchor covers reading as well as parsing.
        auto package = Platform::FileWrapper::read(std::filesystem::path(benchPackage()));
        std::size_t parsed = 0;
        parseAll(*package, parsed);
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["packageMB"] = static_cast<double>(packageBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(readerAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

void readerWholePackage(benchmark::State& state)
{
    (void)benchPackage();
    std::vector<std::string> lines;
    // The sink writes to the vector by reference, so the vector is declared first and outlives it.
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    for (auto _ : state) {
        // Keeps the lines of the latest read only; otherwise the counters below would go through
        // those of every pass.
        lines.clear();
        // Blocks this thread until the reader's task is done, so the whole read falls within the
        // pass.
        auto file = Platform::syncWait(TNProjectConverter::TN8Project::from(Platform::URL::fileURL(benchPackage())));
        benchmark::DoNotOptimize(file.pages.size());
    }
    // The phase lines of the last read, as counters in milliseconds.
    for (const auto& line : lines) {
        // Splits at the last space, so a phase name may contain spaces: "some phase 12.5" gives
        // the counter "some phase" the value 12.5. Lines starting with "[" are passed over; in the
        // others the last word must begin with a number, or stod throws.
        auto space = line.rfind(' ');
        if (!line.starts_with("[") && space != std::string::npos)
            state.counters[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    state.counters["peakMB"] = peakMegabytes();
}
// Wall-clock time, because the default is the CPU time of this thread, which misses waiting and
// work done on other threads.
BENCHMARK(readerWholePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The package with about 100 000 nodes: the read with the attribute steps in batches on the pool (0) and all
// inline on the reader's task (1), and the anchor on the same package.
void readerManyNodes(benchmark::State& state)
{
    // Fetched before the loop, so generating the package is not timed.
    const std::string& package = bigNodesPackage();
    TNProjectConverter::TN8Project::NodeBatching batching;
    // With the largest possible threshold every count falls below it, so nothing is sent to the
    // pool. Argument 0 keeps the default batching.
    if (state.range(0) == 1)
        batching.inlineBelow = std::numeric_limits<std::size_t>::max();
    std::vector<std::string> lines;
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    std::size_t nodes = 0;
    for (auto _ : state) {
        lines.clear();
        auto file = Platform::syncWait(TNProjectConverter::TN8Project::from(Platform::URL::fileURL(package), {}, batching));
        // Counting the nodes walks every page, so the clock is stopped for it.
        state.PauseTiming();
        nodes = 0;
        for (const auto& page : TNProjectConverter::TN8Project::flattenPages(file.pages)) {
            // A page without a node adds nothing; the others count their top node and everything
            // under it. A node with 9 descendants adds 10.
            if (page->node)
                nodes += 1 + page->node->allDescendants().size();
        }
        state.ResumeTiming();
    }
    for (const auto& line : lines) {
        auto space = line.rfind(' ');
        if (!line.starts_with("[") && space != std::string::npos)
            state.counters[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    state.counters["pageNodes"] = static_cast<double>(nodes);
    state.counters["packageMB"] = static_cast<double>(packageBytes(package)) / (1024.0 * 1024.0);
}
BENCHMARK(readerManyNodes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void readerManyNodesAnchor(benchmark::State& state)
{
    // Must be the package that readerManyNodes reads, or the two times could not be compared.
    const std::string& package = bigNodesPackage();
    for (auto _ : state) {
        auto wrapper = Platform::FileWrapper::read(std::filesystem::path(package));
        std::size_t parsed = 0;
        parseAll(*wrapper, parsed);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(readerManyNodesAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

std::filesystem::path scratchPackage(const char* name)
{
    // Puts the result beside the package in the scratch folder, so the exit handler removes it as
    // well. The name must differ from those of the generated packages, which would otherwise be
    // written over.
    return std::filesystem::path(benchPackage()).parent_path() / name;
}

// The whole import, each step timed (counters in milliseconds, per import): the read, toTNZ, wrapper() and
// the write of the new package. Run it alone for its peak memory.
void importWholePackage(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    (void)benchPackage();
    // Swallows the reader's diagnostic lines; this benchmark takes its own times.
    Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    auto target = scratchPackage("imported.new");
    double read = 0, convert = 0, wrap = 0, write = 0;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (auto _ : state) {
        // Neighbouring steps share a time stamp, so the four times add up to t4 - t0 with no gaps.
        // All results stay alive until the pass ends, so the peak memory includes the legacy
        // project, the new one and its package together. Freeing them comes after t4 and shows in
        // the total time but in none of the counters.
        auto t0 = Clock::now();
        auto legacy = Platform::syncWait(TNProjectConverter::TN8Project::from(Platform::URL::fileURL(benchPackage())));
        auto t1 = Clock::now();
        auto file = TNProjectConverter::TN8Project::toTNZ(legacy, true);
        auto t2 = Clock::now();
        auto package = file.wrapper();
        auto t3 = Clock::now();
        package->write(target);
        auto t4 = Clock::now();
        read += ms(t1 - t0);
        convert += ms(t2 - t1);
        wrap += ms(t3 - t2);
        write += ms(t4 - t3);
    }
    // The sums cover all passes; dividing by their number gives the mean of one import.
    double n = static_cast<double>(state.iterations());
    state.counters["readMs"] = read / n;
    state.counters["toTNZMs"] = convert / n;
    state.counters["wrapperMs"] = wrap / n;
    state.counters["writeMs"] = write / n;
    state.counters["packageMB"] = static_cast<double>(packageBytes()) / (1024.0 * 1024.0);
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(importWholePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of any import: the legacy package read whole and written back whole.
void importFloor(benchmark::State& state)
{
    (void)benchPackage();
    auto target = scratchPackage("copied.new");
    for (auto _ : state) {
        // No parsing or conversion takes place between the read and the write, so what
        // importWholePackage takes beyond this is the cost of the conversion work.
        auto package = Platform::FileWrapper::read(std::filesystem::path(benchPackage()));
        package->write(target);
    }
}
BENCHMARK(importFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}
