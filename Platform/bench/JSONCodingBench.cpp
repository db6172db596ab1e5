/*
 * Times JSON text being parsed, decoded into structs and encoded again, with two nlohmann parsers
 * run on the same texts for comparison. Each benchmark builds its input before its timed loop, so
 * setup stays out of the result. Inputs come from the encoder, and encodeRecords also decodes them
 * first, so the two directions of Item must agree.
 */
#include "Platform/JSONCoding.h"

#include <benchmark/benchmark.h>

using namespace Platform;

namespace {

// Field order matters: decode fills the struct by position, so swapping the two strings here would
// compile and mix them up.
struct Item {
    std::string identifier;
    std::string title;
    double weight;
    std::vector<int> tags;
    std::optional<std::string> note;

    static Item decode(const Decoder& decoder)
    {
        auto c = decoder.container();
        return { c.decode<std::string>("identifier"), c.decode<std::string>("title"), c.decode<double>("weight"),
            c.decode<std::vector<int>>("tags"), c.decodeIfPresent<std::string>("note") };
    }
    // Uses the same keys as decode; a key renamed on one side only breaks the round trip.
    void encode(Encoder& encoder) const
    {
        auto c = encoder.container();
        c.encode("identifier", identifier);
        c.encode("title", title);
        c.encode("weight", weight);
        c.encode("tags", tags);
        c.encodeIfPresent("note", note);
    }
};

// About 1 MB: a list of records, and one object with 20000 keys.
std::string records()
{
    std::vector<Item> items;
    // For i = 3: "id-3", weight 1.5, tags 3, 4, 5 and note "odd"; even records have no note.
    for (int i = 0; i < 8000; ++i)
        items.push_back({ "id-" + std::to_string(i), "Item number " + std::to_string(i), i * 0.5, { i, i + 1, i + 2 }, i % 2 ? std::optional<std::string>("odd") : std::nullopt });
    return JSONEncoder().encodeToString(items);
}

std::string wideObject()
{
    // The map sorts keys as text, so "key10" precedes "key2".
    std::map<std::string, int> map;
    for (int i = 0; i < 20000; ++i)
        map["key" + std::to_string(i)] = i;
    return JSONEncoder().encodeToString(map);
}

void parseRecords(benchmark::State& state)
{
    auto text = records();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJSON(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(parseRecords);

void parseRecordsWithNlohmannMap(benchmark::State& state)
{
    auto text = records();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(parseRecordsWithNlohmannMap);

// Starts from text, so parsing is part of the measured time.
void decodeRecords(benchmark::State& state)
{
    auto text = records();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONDecoder().decode<std::vector<Item>>(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(decodeRecords);

void encodeRecords(benchmark::State& state)
{
    auto items = JSONDecoder().decode<std::vector<Item>>(records());
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONEncoder().encode(items));
}
BENCHMARK(encodeRecords);

void parseWideObject(benchmark::State& state)
{
    auto text = wideObject();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJSON(text));
}
BENCHMARK(parseWideObject);

// ordered_json searches its keys linearly on insertion, about 200 million comparisons for 20000
// distinct keys.
void parseWideObjectWithNlohmannOrdered(benchmark::State& state)
{
    auto text = wideObject();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
}
BENCHMARK(parseWideObjectWithNlohmannOrdered);

}
