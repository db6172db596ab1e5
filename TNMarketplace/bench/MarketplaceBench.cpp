// Decoding the marketplace's reply of 500 add-ons, beside nlohmann-json parsing the same bytes (the decoder
// parses first, then reads the tree into records).
#include <TNMarketplace/Marketplace.h>

#include <Platform/JSONCoding.h>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

namespace {

// Built once, on the first call, and kept for the whole process, so both benchmarks read identical
// bytes.
const std::string& reply()
{
    static const std::string text = [] {
        Platform::JSON addons = Platform::JSON::array();
        for (int index = 0; index < 500; ++index) {
            // Values vary with the index: entry 3 is a free project of version 1.3, entry 4 costs
            // 1900 and is a "theme", a kind the decoder reads as unknown.
            Platform::JSON addon = {
                { "title", "Project " + std::to_string(index) },
                { "version", "1." + std::to_string(index % 10) },
                { "developer", "Developer " + std::to_string(index % 37) },
                { "description", std::string(300, 'd') },
                { "descriptionHTML", "<p>" + std::string(300, 'h') + "</p>" },
                { "shortDescription", "A short line about project " + std::to_string(index) },
                { "shortDescriptionHTML", "<p>A short line</p>" },
                { "price", index % 3 == 0 ? 0 : 1900 },
                { "priceForHumans", index % 3 == 0 ? "Free" : "$19" },
                { "kind", index % 4 == 0 ? "theme" : "project" },
                { "zelvoCloudId", "cloud-" + std::to_string(index) },
                { "links", { { "marketplace", "https://example.com/addons/" + std::to_string(index) }, { "developer", "https://example.com/dev" } } },
                { "images", { { "icon", "https://example.com/i.png" }, { "preview", "https://example.com/p.png" } } },
                { "rating", 4.5 },
            };
            addons.push_back(std::move(addon));
        }
        return Platform::serializeJSON({ { "next_page_url", "https://example.com/api/zelvo/addons?page=2" }, { "per_page", 500 }, { "data", addons } });
    }();
    return text;
}

void BM_DecodeReply500(benchmark::State& state)
{
    // Fetched before the loop, so building the text is not part of the measured time.
    const std::string& text = reply();
    // A new decoder is made in each iteration, so its construction and the release of the decoded
    // records count too.
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::JSONDecoder().decode<TNMarketplace::Marketplace>(text));
    // Iterations times text size lets the library report bytes per second, which can be compared
    // directly between the two benchmarks.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeReply500)->Unit(benchmark::kMicrosecond);

// The baseline: its time taken from the decoder's gives a rough cost of turning the tree into
// records.
void BM_NlohmannParse500(benchmark::State& state)
{
    const std::string& text = reply();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_NlohmannParse500)->Unit(benchmark::kMicrosecond);

}
