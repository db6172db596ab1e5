// Decoding a web-font catalogue of 1 700 families (generated in the service's shape) against the bare JSON parse
// of the same bytes, with the heap the decoded fonts retain.

#include <TNTailwind/theme/GoogleFonts.h>

#include <Platform/JSONCoding.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

namespace {

const std::string& catalogueText()
{
    static const std::string text = [] {
        const char* styles[] = { "100", "100italic", "200", "200italic", "300", "300italic", "regular", "italic", "500",
            "500italic", "600", "600italic", "700", "700italic", "800", "800italic", "900", "900italic" };
        std::string json = R"({"kind":"webfonts#webfontList","items":[)";
        for (int i = 0; i < 1700; ++i) {
            json += i ? "," : "";
            json += R"({"family":"Family )" + std::to_string(i) + R"(","variants":[],"subsets":["latin","latin-ext"],"version":"v)"
                + std::to_string(i % 40) + R"(","lastModified":"2024-09-04","files":{)";
            int count = 1 + (i * 7) % 18; // one to eighteen files, as the real catalogue varies
            for (int s = 0; s < count; ++s) {
                json += s ? "," : "";
                json += "\"" + std::string(styles[s]) + "\":\"https://fonts.example.test/s/family" + std::to_string(i) + "/v"
                    + std::to_string(i % 40) + "/KFOmCnqEu92Fr1Me" + std::to_string(s) + ".ttf\"";
            }
            json += R"(},"category":"sans-serif","kind":"webfonts#webfont","menu":"https://fonts.example.test/m.ttf"})";
        }
        return json + "]}";
    }();
    return text;
}

void CatalogueDecode(benchmark::State& state)
{
    const auto& text = catalogueText();
    // The heap the decoded fonts hold, measured once outside the timed loop.
    std::size_t before = mallinfo2().uordblks;
    auto kept = Platform::JSONDecoder().decode<TNTailwind::GoogleResponse>(text);
    std::size_t retained = mallinfo2().uordblks - before;
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::JSONDecoder().decode<TNTailwind::GoogleResponse>(text));
    state.counters["text_bytes"] = double(text.size());
    state.counters["retained_bytes"] = double(retained);
    state.counters["retained_per_text_byte"] = double(retained) / double(text.size());
}
BENCHMARK(CatalogueDecode)->Unit(benchmark::kMillisecond);

void BareJSONParse(benchmark::State& state)
{
    const auto& text = catalogueText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::parseJSON(text));
}
BENCHMARK(BareJSONParse)->Unit(benchmark::kMillisecond);

}
