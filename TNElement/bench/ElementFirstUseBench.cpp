// First use of every element of 300 sealed elements (the template list with every compiled template, the
// property groups and the default values), on one thread and on two, beside the anchor: OpenSSL's
// AES-256-GCM opening exactly the same sealed bytes and nlohmann parsing the opened JSON.

#include "TNElement/Element.h"
#include "TNElement/ElementFileWrapper.h"
#include "TNElement/PackChildren.h"
#include "TNElement/PropertyGroup.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>

#include <Platform/JSONCoding.h>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <thread>

using namespace TNElement;

namespace {

// The fixture, the split across threads and the items count all use this figure, so they change
// together.
constexpr int elementCount = 300;
// The anchor does not read this key: it rebuilds the first string's 32 bytes with a counting loop.
// Change one without the other and the anchor's tag check fails.
const TNZelvoExtensions::EncryptionKey key { "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "000000000000000000000000" };

// Picks the lowest time among the repetitions, the figure least disturbed by other load on the
// machine. It dereferences the result of min_element, so the list must hold at least one value.
double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Builds 40 segments in a repeating cycle of four: opening text, argument, dropzone, closing text.
// That gives ten dropzones, with identifiers zone2, zone6 and so on up to zone38, unique within
// the template. The index goes into the class name, so text differs between elements, while the
// four templates of one element are alike.
std::string templateIL(int index)
{
    std::string segments;
    for (int i = 0; i < 40; ++i) {
        if (i)
            segments += ",";
        segments += i % 4 == 0 ? R"({"text": "<div class=\"card card-)" + std::to_string(index) + R"(\">"})"
                               : i % 4 == 1 ? R"({"arg": "title"})" : i % 4 == 2 ? R"({"component": "dropzone", "identifier": "zone)" + std::to_string(i) + R"(", "args": {}})" : R"({"text": "</div>"})";
    }
    return R"({"converter": {"version": "1"}, "segments": [)" + segments + "]}";
}

// Cycles through three kinds, five properties of each: theme colour, select and buttons. The names
// run from p0 to p14, the same names that defaultValues() fills in.
std::string propertyInfo()
{
    std::string properties;
    for (int i = 0; i < 15; ++i) {
        if (i)
            properties += ",";
        std::string name = "p" + std::to_string(i);
        properties += i % 3 == 0 ? R"({"identifier": "I)" + name + R"(", "title": "Colour", "propertyName": ")" + name + R"(", "responsive": true, "kind": "themeColor", "themeColor": {"propertyName": ")" + name + R"("}})"
                    : i % 3 == 1 ? R"({"identifier": "I)" + name + R"(", "title": "Size", "propertyName": ")" + name + R"(", "responsive": false, "kind": "select", "select": {"propertyName": ")" + name + R"(", "items": [{"id": "a", "title": "Small", "value": {"S": "sm"}}, {"id": "b", "title": "Large", "value": {"S": "lg"}}]}})"
                                 : R"({"identifier": "I)" + name + R"(", "title": "Show", "propertyName": ")" + name + R"(", "responsive": false, "kind": "buttons", "buttons": {"propertyName": ")" + name + R"(", "buttons": [{"id": "B", "propertyName": ")" + name + R"(", "falseValue": {"B": false}, "trueValue": {"B": true}, "fontAwesomeIcon": 61440}], "radio": false, "style": "switch"}})";
    }
    return R"({"groups": [{"title": "Style", "icon": "paintbrush", "properties": [)" + properties + "]}]}";
}

std::string defaultValues()
{
    std::string values;
    // The first piece after the optional comma is wrapped in std::string because two character
    // literals cannot be joined with +.
    for (int i = 0; i < 15; ++i)
        values += (i ? "," : "") + std::string(R"("p)") + std::to_string(i) + R"(": {"S": "value )" + std::to_string(i) + R"("})";
    return R"({"values": {)" + values + "}}";
}

// Everything is sealed once, before any timing, and then only read. The folders own the bytes and
// the block lists merely point into them, so a folder must neither be dropped nor have its
// contents set again while the lists are in use.
struct Fixture {
    std::vector<std::shared_ptr<ElementFileWrapper>> folders;
    std::shared_ptr<ElementInfo> info = std::make_shared<ElementInfo>();
    /// Every sealed byte block that first use opens, per element.
    std::vector<std::vector<const Platform::Data*>> sealed;

    Fixture()
    {
        info->identifier = "card";
        info->title = "Card";
        info->group = "Basics";
        // Decoded once from JSON, then sealed separately into each element's folder below.
        auto properties = Platform::JSONDecoder().decode<std::shared_ptr<const PropertyInfo>>(propertyInfo());
        auto defaults = Platform::JSONDecoder().decode<std::shared_ptr<TNZelvoIL::Context>>(defaultValues());
        for (int index = 0; index < elementCount; ++index) {
            auto folder = std::make_shared<ElementFileWrapper>("element" + std::to_string(index), key);
            TemplateInfo templates;
            auto templatesFolder = TNZelvoExtensions::childWrapper(*folder->wrapper(), ElementFileWrapper::templatesFilename);
            for (int t = 0; t < 4; ++t) {
                // Three templates have the scope "each" and the last, t3, has "page". The same
                // record names the sealed file and goes into the template list, which keeps the
                // list and the folder in step.
                auto record = std::make_shared<Template>("t" + std::to_string(t), Template::FileType::html, t == 3 ? Template::FileScope::page : Template::FileScope::each, std::vector<TNZelvoIL::ContainerMeta> {});
                setChild(*templatesFolder, record->ilFilename(), Platform::FileWrapper::regularFile(TNZelvoExtensions::encrypted(Platform::dataFromString(templateIL(index)), key)));
                templates.templates.push_back(record);
            }
            folder->setTemplateInfo(templates, Sealing::sealed);
            folder->setPropertyInfo(*properties, Sealing::sealed);
            folder->setDefaultValues(*defaults, Sealing::sealed);
            folders.push_back(folder);

            // Gathered only after the last set call, since the pointers refer to the contents the
            // wrappers hold at this moment. The three named files come first, then whatever the
            // templates folder contains.
            std::vector<const Platform::Data*> blocks;
            const auto& root = *folder->wrapper();
            for (auto name : { ElementFileWrapper::templateInfoFilename, ElementFileWrapper::propertyInfoFilename, ElementFileWrapper::defaultValuesFilename })
                blocks.push_back(TNZelvoExtensions::childWrapper(root, name)->regularFileContents());
            for (const auto& [name, file] : templatesFolder->fileWrappers())
                blocks.push_back(file->regularFileContents());
            sealed.push_back(std::move(blocks));
        }
    }
};

// Built at the first call and kept until the process ends. Both benchmarks call it ahead of their
// timed loop, so the sealing is not measured.
const Fixture& fixture()
{
    static const Fixture shared;
    return shared;
}

// Deals the indices out in strides without a shared counter: with two threads, one takes 0, 2, up
// to 298 and the other 1, 3, up to 299, 150 each. One thread also means one worker, with the
// caller just waiting. Starting and joining the threads falls within the measured time for
// benchmark and anchor alike. The work is shared by reference, so it must bear being called from
// several threads at once.
template <typename Work>
void onThreads(int threads, Work&& work)
{
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread)
        workers.emplace_back([&, thread] {
            for (int index = thread; index < elementCount; index += threads)
                work(index);
        });
    for (auto& worker : workers)
        worker.join();
}

void BM_ElementFirstUse(benchmark::State& state)
{
    const auto& shared = fixture();
    const int threads = int(state.range(0));
    for (auto _ : state) {
        onThreads(threads, [&](int index) {
            // A new Element for each index in each iteration, so nothing held in an earlier
            // Element object carries over; the folder wrappers are the same ones throughout.
            Element element(shared.info, std::nullopt, shared.folders[std::size_t(index)], key);
            for (const auto& record : element.templates())
                benchmark::DoNotOptimize(record->compiledTemplate().get());
            benchmark::DoNotOptimize(element.propertyGroups().size());
            benchmark::DoNotOptimize(element.defaultValues().get());
        });
    }
    // The count is 300 per iteration whatever the number of threads, so the rates for one and two
    // threads can be compared directly.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * elementCount);
}
// The work runs on worker threads, so real time gives the rate and CPU time is taken for the whole
// process; the calling thread's own CPU time would miss nearly all of it.
BENCHMARK(BM_ElementFirstUse)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->ComputeStatistics("min", fastest);

// The anchor: the cipher opens the same envelopes and nlohmann parses what they hold, nothing else.
void BM_OpenAndParseAnchor(benchmark::State& state)
{
    const auto& shared = fixture();
    const int threads = int(state.range(0));
    unsigned char keyBytes[32];
    for (int i = 0; i < 32; ++i)
        keyBytes[i] = static_cast<unsigned char>(i);
    for (auto _ : state) {
        onThreads(threads, [&](int index) {
            EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
            std::vector<unsigned char> plain;
            for (const auto* block : shared.sealed[std::size_t(index)]) {
                const auto& envelope = *block;
                // An envelope is a 12-byte nonce, the ciphertext and a 16-byte tag, hence 28 bytes
                // of overhead. A block of 128 bytes holds 100 bytes of text, with its tag at
                // offset 112. The size is unsigned, so a block must have at least 28 bytes.
                std::size_t length = envelope.size() - 28;
                plain.resize(length);
                int written = 0;
                EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, keyBytes, envelope.data());
                EVP_DecryptUpdate(context, plain.data(), &written, envelope.data() + 12, int(length));
                // The expected tag has to be set before the final call, which compares it. The
                // cast is there because the control function takes a non-const pointer, though it
                // only reads the tag here.
                EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_TAG, 16, const_cast<unsigned char*>(envelope.data() + 12 + length));
                // Anything but 1 means the tag did not match. Stopping the process keeps a wrong
                // key or layout from yielding a plausible time.
                if (EVP_DecryptFinal_ex(context, plain.data() + written, &written) != 1)
                    std::abort();
                auto json = nlohmann::json::parse(plain.begin(), plain.end());
                benchmark::DoNotOptimize(json.size());
            }
            EVP_CIPHER_CTX_free(context);
        });
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * elementCount);
}
BENCHMARK(BM_OpenAndParseAnchor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->ComputeStatistics("min", fastest);

}
