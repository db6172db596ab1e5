// The JSON form of styled text written and read back, beside parsing the same JSON text alone (the anchor).

#include "TNProjectConverter/stacks/JSONAttributedString.h"
#include "TNProjectConverter/stacks/StyledText.h"

#include "Platform/JSONCoding.h"
#include "Platform/KeyedUnarchiver.h"

#include <benchmark/benchmark.h>

namespace {

using Platform::AttributedText;
using TNProjectConverter::TNTextAttachment;

// 10 000 runs alternating plain, coloured bold text and link records, with 50 pictures among them.
const AttributedText& styledText()
{
    // Built on the first call and shared afterwards, so every benchmark works on the same text.
    static const AttributedText text = [] {
        AttributedText result;
        for (int i = 0; i < 10000; ++i) {
            AttributedText::Attributes attributes;
            // The remainders run at different periods, so the attributes combine in many ways. Run
            // 7 is Helvetica-Bold at 12 + 2 = 14 with a red of 7/255, no link and no underline.
            attributes.font = AttributedText::Font { i % 2 ? "Helvetica-Bold" : "Helvetica", 12.0 + i % 5, 0 };
            if (i % 3 == 1)
                attributes.foregroundColor = Platform::ArchivedColor::rgb(i % 256 / 255.0, 0.5, 0.25);
            if (i % 3 == 2)
                attributes.link = AttributedText::LinkObject { { { "name", "Page " + std::to_string(i) }, { "internal", true }, { "asset", std::int64_t { 0 } } } };
            if (i % 200 == 0) {
                auto picture = std::make_shared<TNTextAttachment>();
                picture->resourceIdentifier = "RES-" + std::to_string(i);
                picture->media.width = 320;
                attributes.attachment = Platform::AnyValue(Platform::AnyValue::Object::make(std::shared_ptr<Platform::KeyedCodable>(picture)));
                // These bytes are U+FFFC, the object replacement character, which holds the
                // picture's place in the text. Such a run skips the underline and the words below.
                result.append("\xEF\xBF\xBC", attributes);
                continue;
            }
            attributes.underlineStyle = i % 4 == 0 ? 1 : 0;
            result.append("Run " + std::to_string(i) + " of styled text. ", attributes);
        }
        return result;
    }();
    return text;
}

std::optional<AttributedText::Font> fixedFonts(const std::string& name, double size)
{
    // Answers for every name and goes by its ending alone, so decoding does not depend on the
    // fonts installed.
    return AttributedText::Font { name, size, name.ends_with("Bold") ? AttributedText::boldTrait : 0u };
}

const std::string& styledJSON()
{
    // Encoded once. All three benchmarks count their bytes by this text, which makes their
    // throughputs comparable.
    static const std::string json = Platform::JSONEncoder().encodeToString(TNProjectConverter::JSONAttributedString(styledText()));
    return json;
}

void parseOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::parseJSON(styledJSON()));
    state.SetBytesProcessed(state.iterations() * styledJSON().size());
}
BENCHMARK(parseOnly)->Unit(benchmark::kMillisecond);

void write(benchmark::State& state)
{
    TNProjectConverter::JSONAttributedString value(styledText());
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::JSONEncoder().encodeToString(value));
    // The size of the cached text serves here because it was encoded from the same styled text.
    state.SetBytesProcessed(state.iterations() * styledJSON().size());
}
BENCHMARK(write)->Unit(benchmark::kMillisecond);

void read(benchmark::State& state)
{
    // Parsing is inside the loop, so the cost of decoding alone is this time less that of
    // parseOnly.
    for (auto _ : state) {
        auto json = Platform::parseJSON(styledJSON());
        benchmark::DoNotOptimize(TNProjectConverter::JSONAttributedString::decode(Platform::Decoder(json), fixedFonts));
    }
    state.SetBytesProcessed(state.iterations() * styledJSON().size());
}
BENCHMARK(read)->Unit(benchmark::kMillisecond);

}
