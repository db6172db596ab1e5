// Adding files to the resource tree beside OpenSSL's MD5 of the same bytes (the anchor): about 50 KB each, a
// fifth of them copies of earlier files, as a converted project's images are.

#include "TNProjectConverter/project/SiteResources.h"

#include "Platform/FileWrapper.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>

namespace {

using TNProjectConverter::TNZProject::Resource;
using TNProjectConverter::TNZProject::SiteResources;

// File sizes vary between 40 and 60 KB; every fifth file repeats an earlier one byte for byte (its own
// wrapper and date, as a second import of the same image).
std::vector<std::shared_ptr<Platform::FileWrapper>> files(int count)
{
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    std::vector<std::shared_ptr<Platform::FileWrapper>> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        Platform::Data bytes;
        if (i % 5 == 4) {
            bytes = *result[next() % result.size()]->regularFileContents();
        } else {
            bytes.resize(40 * 1024 + next() % (20 * 1024));
            for (std::size_t at = 0; at < bytes.size(); at += 8) {
                std::uint64_t word = next();
                std::memcpy(bytes.data() + at, &word, std::min<std::size_t>(8, bytes.size() - at));
            }
        }
        Platform::FileWrapper::Attributes attributes { { Platform::FileAttributeKey::modificationDate, Platform::Date { 600000000.0 + i } } };
        auto wrapper = Platform::FileWrapper::regularFile(std::move(bytes), std::move(attributes));
        wrapper->setPreferredFilename("image-" + std::to_string(i) + ".jpg");
        result.push_back(std::move(wrapper));
    }
    return result;
}

std::int64_t totalBytes(const std::vector<std::shared_ptr<Platform::FileWrapper>>& wrappers)
{
    std::int64_t total = 0;
    for (const auto& wrapper : wrappers)
        total += static_cast<std::int64_t>(wrapper->regularFileContents()->size());
    return total;
}

void BM_MD5Alone(benchmark::State& state)
{
    auto wrappers = files(static_cast<int>(state.range(0)));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    for (auto _ : state) {
        for (const auto& wrapper : wrappers) {
            const auto* bytes = wrapper->regularFileContents();
            EVP_Digest(bytes->data(), bytes->size(), digest, &length, EVP_md5(), nullptr);
            benchmark::DoNotOptimize(digest);
        }
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(wrappers));
}

void BM_SiteResourcesAdd(benchmark::State& state)
{
    auto wrappers = files(static_cast<int>(state.range(0)));
    std::size_t stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // New records each round, so nothing is hashed ahead of the timed adds.
        SiteResources tree;
        auto root = Resource::folder("Resources");
        tree.root = root->identifier;
        tree.store(root);
        std::vector<std::shared_ptr<Resource>> records;
        records.reserve(wrappers.size());
        for (const auto& wrapper : wrappers)
            records.push_back(Resource::file(wrapper));
        state.ResumeTiming();
        for (const auto& record : records)
            benchmark::DoNotOptimize(tree.add(record, tree.root));
        state.PauseTiming();
        stored = tree.resources().size() - 1;
        tree = SiteResources {};
        records.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(wrappers));
    state.counters["stored"] = static_cast<double>(stored);
}

}

BENCHMARK(BM_MD5Alone)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteResourcesAdd)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
