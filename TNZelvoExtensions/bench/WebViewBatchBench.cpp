// The batch's share of one inspector edit on a page of 2 000 elements: building the edit's batch (the
// element's fourteen operations, the page's container items, its new Tailwind sheet, the selection) and
// writing its JSON. The anchor builds the same operations as an nlohmann JSON tree and dumps it.
#include "TNZelvoExtensions/WebViewBatch.h"

#include <Platform/JSONCoding.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace TNZelvoExtensions;
using Batch = WebViewBatch;

namespace {

// The containers built in page() take 40 * 50 = 2000 ids, so this must not drop below that, or
// their slices would run past the end of the list.
constexpr int pageElements = 2000;

struct Page {
    std::string html;
    std::string css;
    std::string js;
    std::string tailwind;
    std::map<std::string, std::vector<std::string>> containers;
    std::vector<std::string> ids;
};

// Built on the first call and shared from then on. The benchmarks fetch it before their loops, so
// building it is not timed.
const Page& page()
{
    static const Page page = [] {
        Page p;
        for (int i = 0; i < 12; ++i)
            p.html += "<div class=\"flex items-center gap-4 p-6 rounded-xl bg-white shadow-md dark:bg-slate-800\" data-node=\"n" + std::to_string(i)
                + "\">\n  <img src=\"/assets/photo-" + std::to_string(i) + ".jpg\" alt=\"Portrait – “quoted”\" class=\"h-12 w-12\">\n  <p class=\"text-slate-700\">Text of the card with an ampersand &amp; a line</p>\n</div>\n";
        p.css = "#n1 .card { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); }\n#n1 .card > * { padding: 1rem; color: \"#333\"; }\n";
        // Each round doubles the text, so four rounds leave 16 copies of the two rules.
        for (int i = 0; i < 4; ++i)
            p.css += p.css;
        p.js = "document.querySelectorAll('[data-node=\"n1\"] button').forEach((b) => b.addEventListener('click', () => {\n  b.classList.toggle('open');\n}));\n";
        // A Tailwind sheet the size such a page produces: a few hundred rules.
        for (int i = 0; i < 1500; ++i)
            p.tailwind += ".p-" + std::to_string(i) + "{padding:calc(var(--spacing) * " + std::to_string(i) + ")}\n@media (min-width: 768px){.md\\:gap-" + std::to_string(i) + "{gap:" + std::to_string(i) + "px}}\n";
        // Each id has 36 characters, the length of a UUID: a prefix of 24 and a number that starts
        // at 100000000000 so that it keeps 12 digits.
        for (int i = 0; i < pageElements; ++i)
            p.ids.push_back("3F2504E0-4F89-11D3-9A0C-" + std::to_string(100000000000 + i));
        // Container c takes the ids from c * 50 up to but not including (c + 1) * 50, so each id
        // lies in exactly one container.
        for (int c = 0; c < 40; ++c)
            p.containers["container-" + std::to_string(c)] = std::vector<std::string>(p.ids.begin() + c * 50, p.ids.begin() + (c + 1) * 50);
        return p;
    }();
    return page;
}

// Only the node id differs between elements; the markup, styles and script are copied from the
// page each time. These values must match those in editBatchAnchor, and the optional fields left
// unset here correspond to its removals.
Batch::ElementContent elementContent(const Page& p, const std::string& nodeId)
{
    Batch::ElementContent element;
    element.nodeId = nodeId;
    element.title = "Feature card";
    element.displayMode = "visible";
    element.html = p.html;
    element.css = p.css;
    element.js = p.js;
    element.wrapper = Platform::AnyValue::Dictionary { { "tag", std::string("section") }, { "class", std::string("relative") } };
    element.dropzones = { { "main", DropzoneMeta { "Main", false, true, std::nullopt, std::nullopt } } };
    element.resourceAccepts = std::map<std::string, std::string> { { "image", "image/*" } };
    return element;
}

std::string editBatchJSON(const Page& p)
{
    auto batch = std::make_shared<Batch>();
    // This one call stands for the first fourteen operations that the anchor spells out.
    batch->updateElementContent(elementContent(p, p.ids[7]));
    batch->updateContainerItems(p.containers);
    batch->updateTailwindCSS(p.tailwind);
    batch->selectNodes({ p.ids[7] });
    return batch->json();
}

// The same operations as a JSON tree, dumped: what a straightforward implementation would do.
std::string editBatchAnchor(const Page& p)
{
    using JSON = Platform::JSON;
    const std::string& id = p.ids[7];
    JSON operations = JSON::array();
    // Most operations carry an object with the node id as its one key, whereas a removal carries
    // the bare id.
    auto keyed = [&](const char* kind, JSON value) {
        JSON data = JSON::object();
        data[id] = std::move(value);
        operations.push_back(JSON { { "kind", kind }, { "data", std::move(data) } });
    };
    auto removal = [&](const char* kind) { operations.push_back(JSON { { "kind", kind }, { "data", id } }); };
    keyed("updateElementTitle", "Feature card");
    keyed("updateElementDisplayMode", "visible");
    keyed("updateElementHTML", p.html);
    keyed("updateElementCSS", p.css);
    keyed("updateElementJS", p.js);
    keyed("updateElementDropzones", JSON { { "main", JSON { { "title", "Main" }, { "horizontal", false }, { "showAddButton", true } } } });
    // The wrapper does not go through keyed, because its data is JSON text rather than an object:
    // it is dumped here and escaped again as a string by the final dump.
    JSON wrapper = JSON::object();
    wrapper[id] = JSON { { "tag", "section" }, { "class", "relative" } };
    operations.push_back(JSON { { "kind", "updateElementWrapper" }, { "data", wrapper.dump() } });
    removal("removeElementGlobalId");
    removal("removeElementGlobalNodeId");
    keyed("updateElementResourceAccepts", JSON { { "image", "image/*" } });
    removal("removePortalBegin");
    removal("removePortalEnd");
    removal("removePortalOnceBegin");
    removal("removePortalOnceEnd");
    JSON containers = JSON::object();
    for (const auto& [key, items] : p.containers)
        containers[key] = items;
    operations.push_back(JSON { { "kind", "updateContainerItems" }, { "data", std::move(containers) } });
    operations.push_back(JSON { { "kind", "updateTailwindCSS" }, { "data", JSON { { "css", p.tailwind } } } });
    operations.push_back(JSON { { "kind", "selectNodes" }, { "data", JSON::array({ id }) } });
    // Compact output with non-ASCII text, such as the curly quotes in the page, left unescaped.
    // The replace handler puts a substitute character for invalid UTF-8 where the default would
    // throw.
    return operations.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

// Nearest-rank percentile, with the values taken by copy because they are sorted. For 40 values,
// 0.50 gives index 19 and 0.95 gives index 37, the 38th smallest. The list must not be empty and
// the fraction must be above 0.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(std::ceil(fraction * values.size())) - 1)];
}
double p50(const std::vector<double>& values) { return percentile(values, 0.50); }
double p95(const std::vector<double>& values) { return percentile(values, 0.95); }

void BM_EditBatch(benchmark::State& state)
{
    const auto& p = page();
    for (auto _ : state)
        benchmark::DoNotOptimize(editBatchJSON(p));
}
// Each of the 40 repetitions yields one mean over its 20 iterations, so p50 and p95 describe the
// spread of those means, not of single edits. The anchor uses the same counts to stay comparable.
BENCHMARK(BM_EditBatch)->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(40)->ComputeStatistics("p50", p50)->ComputeStatistics("p95", p95)->ReportAggregatesOnly(true);

void BM_EditBatchAnchorJSONTree(benchmark::State& state)
{
    const auto& p = page();
    for (auto _ : state)
        benchmark::DoNotOptimize(editBatchAnchor(p));
}
BENCHMARK(BM_EditBatchAnchorJSONTree)->Unit(benchmark::kMicrosecond)->Iterations(20)->Repetitions(40)->ComputeStatistics("p50", p50)->ComputeStatistics("p95", p95)->ReportAggregatesOnly(true);

void BM_PageLoadBatch(benchmark::State& state)
{
    const auto& p = page();
    for (auto _ : state) {
        // Each iteration starts with an empty batch and records the whole page: a clear, the
        // content of all 2000 elements, then containers and sheet. Copying the page's strings into
        // each element is part of the time.
        Batch batch;
        batch.clearAllData();
        for (const auto& id : p.ids)
            batch.updateElementContent(elementContent(p, id));
        batch.updateContainerItems(p.containers);
        batch.updateTailwindCSS(p.tailwind);
        benchmark::DoNotOptimize(batch.json());
    }
}
// With ten repetitions, p95 falls on index 9 (9.5 rounded up, less one), so it is the slowest
// repetition.
BENCHMARK(BM_PageLoadBatch)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(10)->ComputeStatistics("p50", p50)->ComputeStatistics("p95", p95)->ReportAggregatesOnly(true);

}
