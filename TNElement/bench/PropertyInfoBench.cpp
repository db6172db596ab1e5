// Decoding and encoding an element's property info (10 groups x 8 properties of mixed kinds, about 40 KB),
// beside nlohmann-json's parse and dump of the same text (the anchor): an element's "propertyInfo" is decoded
// the first time it is inspected or rendered.

#include "TNElement/PropertyGroup.h"

#include <Platform/JSONCoding.h>

#include <benchmark/benchmark.h>

namespace {

using Info = std::shared_ptr<const TNElement::PropertyInfo>;
using Ordered = nlohmann::ordered_json;

// One property of each kind, in the packaged form (dynamic values tagged); lists get several entries, as
// real elements have.
const char* const templates[] = {
    R"({"identifier":"","title":"Style","propertyName":"","responsive":true,"enable":{"property":"mode","op":"!=","round":false,"value":{"S":"plain"}},"kind":"buttons","buttons":{"propertyName":"b","radio":true,"style":"checkbox","buttons":[
        {"id":"B1","propertyName":"bold","falseValue":{"B":false},"trueValue":{"S":"font-bold"},"value":{"I":2},"fontAwesomeIcon":61442,"subtitle":"Bold","customProperty":"--b"},
        {"id":"B2","propertyName":"italic","falseValue":{"B":false},"trueValue":{"S":"italic"},"value":{"I":1},"fontAwesomeIcon":61443,"subtitle":"Italic","customProperty":"--i"},
        {"id":"B3","propertyName":"underline","falseValue":{"B":false},"trueValue":{"S":"underline"},"value":{"I":0},"fontAwesomeIcon":61645,"subtitle":"Underline"}]}})",
    R"({"identifier":"","title":"Colours","propertyName":"","responsive":false,"kind":"colors","colors":{"propertyName":"c","allowsOpacity":true,"prefix":{"S":"bg"},"colors":[
        {"id":"C1","propertyName":"fill","subtitle":"Fill"},{"id":"C2","propertyName":"hover","subtitle":"Hover"},{"id":"C3","propertyName":"ring","subtitle":"Ring"}]}})",
    R"({"identifier":"","title":"Date","propertyName":"","responsive":false,"kind":"date","date":{"propertyName":"when"}})",
    R"({"identifier":"","propertyName":"","responsive":false,"kind":"divider","divider":{}})",
    R"({"identifier":"","title":"Heading","propertyName":"","responsive":false,"kind":"heading","heading":{}})",
    R"({"identifier":"","title":"Note","propertyName":"","responsive":false,"visible":"layout == 'grid'","kind":"info","information":{}})",
    R"({"identifier":"","title":"Text","propertyName":"","responsive":false,"kind":"inputs","inputs":{"propertyName":"t","inputs":[
        {"id":"I1","propertyName":"title","subtitle":"Title","property":"--t","format":"t-{{value}}"},
        {"id":"I2","propertyName":"alt","subtitle":"Alternative text"},{"id":"I3","propertyName":"label","subtitle":"Label"}]}})",
    R"({"identifier":"","title":"Link","propertyName":"","responsive":false,"kind":"link","link":{"propertyName":"href","subtitle":"Link","absoluteURL":true}})",
    R"({"identifier":"","title":"Classes","propertyName":"","responsive":true,"format":"x-{{value}}","kind":"multi","multi":{"propertyName":"classes","size":6}})",
    R"({"identifier":"","title":"Columns","propertyName":"","responsive":true,"kind":"numbers","numbers":{"propertyName":"n","units":"cols","numbers":[
        {"id":"N1","propertyName":"cols","min":{"I":1},"max":{"S":"12"},"round":true,"customProperty":"--c","format":"grid-cols-{{value}}"},
        {"id":"N2","propertyName":"rows","min":{"I":1},"max":{"I":6},"round":true,"format":"grid-rows-{{value}}"}]}})",
    R"({"identifier":"","title":"Image","propertyName":"","responsive":false,"kind":"resource","resource":{"propertyName":"image","types":["image"],"accepts":"image/*","excludes":"svg"}})",
    R"({"identifier":"","title":"Alignment","propertyName":"","responsive":true,"format":"text-{{value}}","kind":"segmented","segmented":{"propertyName":"align","items":[
        {"icon":"align-left","title":"Left","value":{"S":"left"}},{"icon":"align-center","title":"Centre","value":{"S":"center"}},
        {"icon":"align-right","title":"Right","value":{"S":"right"}},{"icon":"align-justify","title":"Justify","value":{"S":"justify"}}]}})",
    R"({"identifier":"","title":"Size","propertyName":"","responsive":true,"format":"w-{{value}}","kind":"select","select":{"propertyName":"size","items":[
        {"title":"Auto","value":{"S":"auto"}},{"title":"Quarter","value":{"S":"1/4"}},{"title":"Third","value":{"S":"1/3"}},{"title":"Half","value":{"S":"1/2"}},
        {"title":"Two thirds","value":{"S":"2/3"}},{"title":"Full","value":{"S":"full"}},{"title":"Screen","value":{"S":"screen"}}]}})",
    R"({"identifier":"","title":"Gap","propertyName":"","responsive":true,"format":"gap-{{value}}","kind":"slider","slider":{"propertyName":"gap","min":{"I":0},"max":{"F":12.5},"round":{"B":true},"ticks":{"I":4},"units":{"S":"rem"},"snap":{"B":false},
        "content":[{"value":"0","title":"None"},{"value":"4","title":"Some"},{"value":"8","title":"More"}]}})",
    R"({"identifier":"","title":"Tint","propertyName":"","responsive":false,"kind":"themeColor","themeColor":{"propertyName":"tint"}})",
    R"({"identifier":"","title":"Font","propertyName":"","responsive":true,"kind":"themeFont","themeFont":{"propertyName":"font"}})",
    R"({"identifier":"","title":"Text style","propertyName":"","responsive":true,"kind":"themeTextStyle","themeTextStyle":{"propertyName":"style"}})",
    R"({"identifier":"","title":"Prose","propertyName":"","responsive":false,"kind":"themeTypography","themeTypography":{"propertyName":"prose"}})",
    R"({"identifier":"","title":"Padding","propertyName":"","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"padding","mode":"padding","allowNegative":false}})",
    R"({"identifier":"","title":"Margin","propertyName":"","responsive":true,"format":"{{negate}}m-{{value}}","kind":"themeSpacing","themeSpacing":{"propertyName":"margin","mode":"single","allowNegative":true}})",
    R"({"identifier":"","title":"Shadow","propertyName":"","responsive":true,"kind":"themeShadow","themeShadow":{"propertyName":"shadow","mode":"drop"}})",
    R"({"identifier":"","title":"Border","propertyName":"","responsive":true,"kind":"themeBorderWidth","themeBorderWidth":{"propertyName":"border"}})",
    R"({"identifier":"","title":"Corners","propertyName":"","responsive":true,"kind":"themeBorderRadius","themeBorderRadius":{"propertyName":"radius"}})",
    R"({"identifier":"","title":"Rows","propertyName":"","responsive":false,"kind":"collection","collection":{"identifier":"rows"}})",
    R"({"identifier":"","title":"Details","propertyName":"","responsive":false,"kind":"detail","detail":{"propertyName":"more"}})",
};

// Ten groups of eight properties, kinds in turn; identifiers and names made unique per property, each with
// its conditions.
const std::string& document()
{
    // Built on the first call and kept for the whole run. Callers get a reference to the same
    // text, so what is parsed, decoded and reported in size is one document.
    static const std::string text = [] {
        // Ordered keeps keys in the order they were added, so the templates' own order reaches the
        // text; a key that a template lacks, such as "enable", is added behind its last one.
        Ordered groups = Ordered::array();
        // Counts over all groups, not within one: group 3 starts with property 24, and the last
        // property is 79.
        std::size_t next = 0;
        for (int g = 0; g < 10; ++g) {
            Ordered properties = Ordered::array();
            for (int p = 0; p < 8; ++p, ++next) {
                // The 25 templates are gone through in turn, so 80 properties use each of them
                // three times and the first five, buttons to heading, a fourth time. Property 27
                // takes template 2, the date. Parsing anew gives each property a copy of its own
                // to change.
                Ordered property = Ordered::parse(templates[next % std::size(templates)]);
                std::string suffix = std::to_string(next);
                // Zeros fill the last part up to twelve digits: property 42 ends in 000000000042.
                // The suffix must not be longer than twelve digits, as the unsigned subtraction
                // would wrap to a huge count of zeros.
                property["identifier"] = "F1A6C0DE-0000-4000-8000-" + std::string(12 - suffix.size(), '0') + suffix;
                // Replaces the template's empty name in its place. Names inside the kind's own
                // object, such as "align", stay as they are and so come back in each copy of the
                // template.
                property["propertyName"] = "property" + suffix;
                // Most properties of a real element show or enable themselves by other values.
                if (!property.contains("enable"))
                    property["enable"] = Ordered::parse(R"({"property":"layoutMode","op":"==","round":false,"value":{"S":"grid-with-sidebar"}})");
                // The info template brings its own condition and keeps it. For the others next / 2
                // names an earlier property: 7 asks for property3, 8 and 9 for property4; only
                // property 0 names itself. The text thus varies along the document instead of
                // repeating one string.
                if (!property.contains("visible"))
                    property["visible"] = "layoutMode == 'grid-with-sidebar' && showAdvancedOptions == true && property" + std::to_string(next / 2) + " != ''";
                properties.push_back(std::move(property));
            }
            // A brace list made only of pairs that begin with a string becomes an object, here
            // with three keys. The array is moved in, and the next turn starts a new one.
            groups.push_back(Ordered { { "title", "Group " + std::to_string(g) }, { "icon", "square.grid.2x2" }, { "properties", std::move(properties) } });
        }
        // Dumped without indentation, so the line breaks and blanks between the templates' tokens
        // do not count towards the size.
        return Ordered { { "groups", std::move(groups) } }.dump();
    }();
    return text;
}

// Called after the loop, when iterations() is the final count. The parse, decode, dump and encode
// benchmarks all report the document's size, so their bytes per second can be compared even if the
// encoder writes a text of another length.
void reportSize(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document().size()));
    state.counters["bytes"] = static_cast<double>(document().size());
}

// The parsed tree is a temporary that dies within the iteration, so freeing it is part of the
// time.
void BM_NlohmannParse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Ordered::parse(document()));
    reportSize(state);
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMicrosecond);

// Reads the same text into nlohmann's default type, which holds objects in a sorted map, where
// Ordered holds them in a vector in order of insertion; the difference to BM_NlohmannParse is the
// cost of that choice.
void BM_NlohmannParseUnordered(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(document()));
    reportSize(state);
}
BENCHMARK(BM_NlohmannParseUnordered)->Unit(benchmark::kMicrosecond);

// A new decoder is made in each iteration, so its construction is part of the time, as is letting
// go of the decoded info.
void BM_PropertyInfoDecode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::JSONDecoder().decode<Info>(document()));
    reportSize(state);
}
BENCHMARK(BM_PropertyInfoDecode)->Unit(benchmark::kMicrosecond);

void BM_NlohmannDump(benchmark::State& state)
{
    // Parsed once outside the loop, so only the writing is timed. As Ordered keeps the key order
    // and the document was itself a dump, each dump is as long as the document.
    const Ordered parsed = Ordered::parse(document());
    for (auto _ : state)
        benchmark::DoNotOptimize(parsed.dump());
    reportSize(state);
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMicrosecond);

void BM_PropertyInfoEncode(benchmark::State& state)
{
    // Decoded once before the loop; the iterations encode the same info, and each makes its own
    // encoder and string.
    const Info info = Platform::JSONDecoder().decode<Info>(document());
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::JSONEncoder().encodeToString(info));
    reportSize(state);
}
BENCHMARK(BM_PropertyInfoEncode)->Unit(benchmark::kMicrosecond);

}
