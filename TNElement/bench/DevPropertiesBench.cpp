// The live-edit loop of a dev element: its "properties.json" of 60 properties (every kind) re-read, one
// stored value changed, and every property computed for "base" and three breakpoints, with the result
// cache and without. Anchors: parsing the same bytes with nlohmann alone, and reading them into the
// schema. The cache's hit rate over the cached loop is reported as the counter "hitRate".

#include "TNElement/DevProperties.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ResponsiveContextValue.h>

#include <benchmark/benchmark.h>

using namespace TNElement;
using TNZelvoIL::Context;
using TNZelvoIL::ContextValue;

namespace {

const std::optional<std::vector<std::string>> breakpoints = std::vector<std::string> { "sm", "md", "lg" };

// One template per kind key; "@" stands for the property's name.
const char* const kindTemplates[] {
    R"({"id":"@","title":"Buttons","buttons":{"items":[{"trueValue":"on","falseValue":"off"},{"trueValue":"a","falseValue":"b"}]}})",
    R"({"id":"@","switch":{"default":true}})",
    R"j({"id":"@","colors":{"items":[{"default":"#ff0000"},{"default":"rgba(0,0,255,0.5)"}]}})j",
    R"({"id":"@","collection":{"identifier":"team"}})",
    R"({"id":"@","date":{}})",
    R"({"divider":{}})",
    R"({"heading":{}})",
    R"({"information":{"text":"Read me"}})",
    R"({"id":"@","inputs":{"items":[{"default":"Hello","format":"t-{{value}}"},{"default":"World"}]}})",
    R"({"id":"@","text":{"default":"Title"}})",
    R"({"id":"@","image":{"accepts":"image/*"}})",
    R"({"id":"@","link":{"absoluteURL":true}})",
    R"({"id":"@","textArea":{"size":3,"default":"p-4 m-2"}})",
    R"({"id":"@","numbers":{"units":"px","items":[{"min":0,"max":10,"default":4},{"round":false,"default":1.5}]}})",
    R"({"id":"@","number":{"default":3}})",
    R"({"id":"@","segmented":{"items":[{"icon":"l","value":"left"},{"icon":"r","value":"right"}],"default":{"base":"left","md":"right"}}})",
    R"({"id":"@","format":"items-{{value}}","select":{"items":[{"title":"Start","value":"start"},{"title":"End","value":"end"}],"default":"start"}})",
    R"({"id":"@","format":"w-{{value}}","slider":{"min":0,"max":12,"round":true,"default":{"base":4,"lg":8}}})",
    R"({"id":"@","themeColor":{"default":{"name":"primary","brightness":500,"darkName":"primary","darkBrightness":300}}})",
    R"({"id":"@","themeFont":{"default":{"name":"heading"}}})",
    R"({"id":"@","themeTextStyle":{"default":{"base":{"name":"lead"},"md":{"name":"xl"}}}})",
    R"({"id":"@","themeTypography":{}})",
    R"({"id":"@","themeSpacing":{"mode":"padding","default":{"value":"lg"}}})",
    R"({"id":"@","themeShadow":{"mode":"drop","default":{"name":"lg"}}})",
    R"({"id":"@","themeBorderWidth":{"default":{"top":"2"}}})",
    R"({"id":"@","themeBorderRadius":{"default":{"custom":true,"topLeft":6}}})",
};

// Takes the 26 templates in rotation to fill six groups of ten. Index 27 gets template 1, the
// switch, with id "p27"; the first eight templates occur three times and the others twice.
std::string document()
{
    std::string json = R"({"groups":[)";
    constexpr int properties = 60;
    constexpr int perGroup = 10;
    for (int index = 0; index < properties; ++index) {
        // Index 0 just opens the first group; each later multiple of 10 first closes the group
        // before it, so index 10 adds "]}," and then opens "Group 1". Other indices need the comma
        // between properties.
        if (index % perGroup == 0)
            json += std::string(index ? "]}," : "") + R"({"title":"Group )" + std::to_string(index / perGroup) + R"(","icon":"gear","properties":[)";
        else
            json += ",";
        std::string property = kindTemplates[index % std::size(kindTemplates)];
        std::string name = "p" + std::to_string(index);
        // Each search starts again from the front, which ends because the names contain no '@'.
        // The divider, heading and information templates have none either and stay without an id.
        for (auto at = property.find('@'); at != std::string::npos; at = property.find('@'))
            property.replace(at, 1, name);
        json += property;
    }
    // Closes the last group, which no later index does, then the list and the object.
    return json + "]}]}";
}

const std::string& bytes()
{
    // Built on first use and kept until the program ends, so the string_views taken of it stay
    // valid.
    static const std::string text = document();
    return text;
}

// Theme names are their ids; links and resources have no answer.
std::optional<Platform::AnyValue> valueFor(const ComputedContextValue& question)
{
    // The id itself is the answer, so "lead" resolves to "lead" without a table; an empty id is
    // left unanswered.
    std::string id = question.recordId();
    if (id.empty())
        return std::nullopt;
    return Platform::AnyValue(std::move(id));
}

// The names whose values the edits change, in turn: texts of the select, segmented and input kinds.
struct Edits {
    std::vector<std::string> names;
    // Copies the names out of the schema, so liveEdit can replace the schema during its loop and
    // keep these. The list must not be empty, since apply takes a remainder by its size.
    explicit Edits(const Dev::Properties& schema)
    {
        for (const auto& group : schema.groups) {
            for (const auto& property : group.properties) {
                if (property.property && (property.select || property.segmented || property.multi))
                    names.push_back(*property.property);
            }
        }
    }
    // Takes the names in rotation and writes a text holding the pass number: "v0", "v1" and so on.
    // No pass repeats an earlier text, so a result cached for the old value cannot stand for the
    // new one. The new value has a base entry alone.
    void apply(Context& context, std::int64_t pass) const
    {
        const std::string& name = names[static_cast<std::size_t>(pass) % names.size()];
        std::map<std::string, ContextValue> entries { { "base", ContextValue::string("v" + std::to_string(pass)) } };
        context.updateValue(ContextValue::responsive(TNZelvoIL::ResponsiveContextValue(std::move(entries))), name);
    }
};

void BM_ParseOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::JSON::parse(bytes()));
    // BM_ReadSchema counts the same bytes, so the two rates can be compared directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes().size()));
}
BENCHMARK(BM_ParseOnly);

void BM_ReadSchema(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Dev::Properties::read(std::string_view(bytes())));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes().size()));
}
BENCHMARK(BM_ReadSchema);

// One iteration is one pass of the loop.
void liveEdit(benchmark::State& state, PropertyCompute::CacheUse cache, bool reread)
{
    // The cache is reached through static functions and outlives a single run; results left by an
    // earlier benchmark could otherwise be reused here.
    PropertyCompute::Cache::removeAll();
    auto schema = Dev::Properties::read(std::string_view(bytes()));
    // One context lives through the whole loop, so edits accumulate on top of the schema's
    // defaults, even when the schema is read again.
    auto context = schema.defaultValues();
    Edits edits(schema);
    std::int64_t pass = 0;
    for (auto _ : state) {
        if (reread)
            schema = Dev::Properties::read(std::string_view(bytes()));
        edits.apply(*context, pass++);
        for (const auto& group : schema.groups) {
            for (const auto& property : group.properties)
                benchmark::DoNotOptimize(property.computeValues(*context, breakpoints, TNZelvoExtensions::TNExportMode::edit, valueFor, cache));
        }
    }
    // With no lookups the division would be 0 / 0, so the counter is left out; 900 hits and 100
    // misses give 0.9.
    auto stats = PropertyCompute::Cache::stats();
    if (stats.hits + stats.misses > 0)
        state.counters["hitRate"] = static_cast<double>(stats.hits) / static_cast<double>(stats.hits + stats.misses);
}

void BM_LiveEditCached(benchmark::State& state) { liveEdit(state, PropertyCompute::CacheUse::on, true); }
// The fixed count makes these four benchmarks apply the same edits, passes 0 to 999, so cached and
// uncached times cover equal work.
BENCHMARK(BM_LiveEditCached)->Iterations(1000);

void BM_LiveEditUncached(benchmark::State& state) { liveEdit(state, PropertyCompute::CacheUse::off, true); }
BENCHMARK(BM_LiveEditUncached)->Iterations(1000);

// The same loops without the re-read: the computations alone.
void BM_ComputeCached(benchmark::State& state) { liveEdit(state, PropertyCompute::CacheUse::on, false); }
BENCHMARK(BM_ComputeCached)->Iterations(1000);

void BM_ComputeUncached(benchmark::State& state) { liveEdit(state, PropertyCompute::CacheUse::off, false); }
// With neither cache nor re-read, this is the cost of one edit plus the computations;
// BM_LiveEditUncached adds the schema read to it.
BENCHMARK(BM_ComputeUncached)->Iterations(1000);

}
