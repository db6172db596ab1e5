// 50 sealed packs of some 40 elements each (2-3 MB apiece) loaded in parallel on the pack-loader queue,
// beside the anchor: OpenSSL's AES-256-GCM opening exactly the sealed bytes the loads open, on as many
// threads. Two more runs split a load into reading the files and reading the package in memory.

#include "TNElement/ElementFileWrapper.h"
#include "TNElement/Pack.h"
#include "TNElement/PackChildren.h"
#include "TNElement/PropertyGroup.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/OperationQueueSettings.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>
#include <TNZelvoIL/Context.h>

#include <Platform/JSONCoding.h>
#include <Platform/Operation.h>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <thread>

using namespace TNElement;

namespace {

// One queue operation is made for each pack, so this is also the number of operations per
// iteration.
constexpr int packCount = 50;
constexpr int elementsPerPack = 40;
// The cipher anchor writes this key out again as the bytes 0 to 31, so the two must be changed
// together.
const TNZelvoExtensions::EncryptionKey key { "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "000000000000000000000000" };

double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// The same size and seed give the same text in every run, as the generator's sequence is fixed by
// the C++ standard. Whole pieces of 19 to 28 characters are added, so the result may exceed the
// size by up to 27. It holds only letters, digits and spaces, which lets callers paste it into
// JSON strings and a script comment without escaping.
std::string filler(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size)
        text += "lorem ipsum dolor " + std::to_string(random());
    return text;
}

// Cycles through opening text, argument and closing text: 300 segments make 100 of each, while 100
// make 34, 33 and 33.
std::string templateIL(int segments)
{
    std::string json = R"({"converter": {"version": "1"}, "segments": [)";
    for (int i = 0; i < segments; ++i)
        json += std::string(i ? "," : "") + (i % 3 == 0 ? R"({"text": "<section class=\"px-4 py-2 text-lg\">"})" : i % 3 == 1 ? R"({"arg": "title"})" : R"({"text": "</section>"})");
    return json + "]}";
}

// Makes p0 to p19, all theme colours. The element's default values and its alias entry both refer
// to p0, so that name has to stay.
std::string propertyInfo()
{
    std::string properties;
    for (int i = 0; i < 20; ++i)
        properties += std::string(i ? "," : "") + R"({"identifier": "I)" + std::to_string(i) + R"(", "title": "Colour", "propertyName": "p)" + std::to_string(i)
            + R"(", "responsive": true, "kind": "themeColor", "themeColor": {"propertyName": "p)" + std::to_string(i) + R"("}})";
    return R"({"groups": [{"title": "Style", "icon": "paintbrush", "properties": [)" + properties + "]}]}";
}

// For files placed in a folder by hand; the set calls given Sealing::sealed take unsealed values
// instead.
Platform::Data sealedText(const std::string& text)
{
    return TNZelvoExtensions::encrypted(Platform::dataFromString(text), key);
}

/// One element folder, shared by every element of every pack (its bytes do not matter to the load).
std::shared_ptr<Platform::FileWrapper> elementFolder()
{
    ElementFileWrapper folder("element", key);
    auto& root = *folder.wrapper();
    TemplateInfo templates;
    for (int t = 0; t < 4; ++t) {
        auto record = std::make_shared<Template>("t" + std::to_string(t), Template::FileType::html, Template::FileScope::each, std::vector<TNZelvoIL::ContainerMeta> {});
        // Stored under the name the record itself gives, and the same record is added to the list
        // saved below, so each listed template has its file.
        setChild(*TNZelvoExtensions::childWrapper(root, "templates"), record->ilFilename(), Platform::FileWrapper::regularFile(sealedText(templateIL(300))));
        templates.templates.push_back(record);
    }
    folder.setTemplateInfo(templates, Sealing::sealed);
    folder.setPropertyInfo(*Platform::JSONDecoder().decode<std::shared_ptr<const PropertyInfo>>(propertyInfo()), Sealing::sealed);
    folder.setDefaultValues(*Platform::JSONDecoder().decode<std::shared_ptr<TNZelvoIL::Context>>(std::string_view(R"({"values": {"p0": {"S": "red"}}})")), Sealing::sealed);
    folder.setAIPropertyInfo(Platform::JSONDecoder().decode<MCPCuratedCatalog>(std::string_view(R"({"entries": [{"alias": "colour", "canonical": "p0", "domain": "themeColor"}]})")), Sealing::sealed);
    folder.setHooks("export function onRender() { /* " + filler(2000, 1) + " */ }", Sealing::sealed);
    folder.setAssetInfo(Platform::JSONDecoder().decode<AssetInfo>(std::string_view(R"({"assets": [{"filename": "card.css"}]})")), Sealing::sealed);
    // Stored unsealed, under the filename that the asset list above gives.
    setChild(*TNZelvoExtensions::childWrapper(root, "assets"), "card.css", Platform::FileWrapper::regularFile(Platform::dataFromString(filler(16000, 2))));
    for (auto icon : { "icon.pdf", "icon-dark.pdf", "paletteIcon.pdf", "paletteIcon-dark.pdf" })
        setChild(root, icon, Platform::FileWrapper::regularFile(Platform::dataFromString(filler(3000, 3))));
    // The wrapper is shared, so it outlives the local ElementFileWrapper that filled it.
    return folder.wrapper();
}

// Writes the packs to a temporary folder and keeps a copy of the blocks for the anchor. Each
// PackWrapper lives for one turn of the constructor's loop, so the blocks are held as values here
// and not as pointers into it.
struct Packs {
    std::filesystem::path folder;
    std::vector<Platform::URL> urls;
    /// The sealed bytes that loading one pack opens: its information, project list, prefab tree,
    /// template descriptions and theme data.
    std::vector<std::vector<Platform::Data>> opened;

    Packs()
    {
        // The process number keeps two runs at the same time from writing into each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("zelvo-pack-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // One folder object stands behind all 2000 element entries (50 packs of 40), which keeps
        // building them cheap in time and memory. A change made to it later would show in every
        // pack still to be written.
        auto element = elementFolder();
        for (int p = 0; p < packCount; ++p) {
            PackWrapper pack(key);
            auto& root = *pack.wrapper();
            PackInfo info;
            info.identifier = "pack" + std::to_string(p);
            info.author = "Bench";
            for (int e = 0; e < elementsPerPack; ++e) {
                auto elementInfo = std::make_shared<ElementInfo>();
                elementInfo->identifier = "element" + std::to_string(e);
                elementInfo->title = "Element " + std::to_string(e);
                elementInfo->group = "Basics";
                info.components.push_back(elementInfo);
                // The identifier is used three times: in the component list, in the group and as
                // the folder name. All three have to agree.
                info.groups["basics"].elementIdentifiers.push_back(elementInfo->identifier);
                setChild(*TNZelvoExtensions::childWrapper(root, "components"), elementInfo->identifier, element);
            }
            for (int t = 0; t < 2; ++t) {
                auto theme = std::make_shared<PackTheme>();
                theme->identifierValue = "theme" + std::to_string(t);
                theme->titleValue = "Theme";
                info.themes.push_back(theme);
                auto themeFolder = Platform::FileWrapper::directory();
                // The sealed theme data is among the blocks the anchor opens; the icon beside it
                // is stored unsealed.
                setChild(*themeFolder, "themeData", Platform::FileWrapper::regularFile(sealedText(R"({"filler": ")" + filler(20000, 4) + "\"}")));
                setChild(*themeFolder, "icon.png", Platform::FileWrapper::regularFile(Platform::dataFromString(filler(4000, 5))));
                setChild(*TNZelvoExtensions::childWrapper(root, "themes"), theme->identifierValue, themeFolder);
            }
            for (int t = 0; t < 5; ++t) {
                info.templates.push_back(std::make_shared<PackShared::Template>("shared" + std::to_string(t), Template::FileType::html, Template::FileScope::bodyEnd));
                setChild(*TNZelvoExtensions::childWrapper(root, "componentTemplates"), "shared" + std::to_string(t) + ".tnil", Platform::FileWrapper::regularFile(sealedText(templateIL(100))));
            }
            info.assets.push_back(std::make_shared<PackShared::Asset>("site.css", "text/css"));
            setChild(*TNZelvoExtensions::childWrapper(root, "componentAssets"), "site.css", Platform::FileWrapper::regularFile(Platform::dataFromString(filler(30000, 6))));
            // Called once the components, groups, themes, templates and assets have all been added
            // to the information, so that the sealed file describes the whole pack.
            pack.setPackInfo(info, Sealing::sealed);

            auto prefabs = TNElementPackProtocol::Node::folder("Prefabs");
            for (int i = 0; i < 20; ++i) {
                std::string identifier = "prefab" + std::to_string(i);
                // The identifier in the tree is also the name of the item's folder under
                // "templates". The sealed file in that folder is left out of the anchor's blocks.
                prefabs->append(TNElementPackProtocol::Node::makeItem(TNZelvoExtensions::TNGenericItem(identifier, TNZelvoExtensions::TNGenericItem::Kind::prefab), "Prefab"));
                auto itemFolder = Platform::FileWrapper::directory();
                setChild(*itemFolder, "template", Platform::FileWrapper::regularFile(sealedText(R"({"filler": ")" + filler(2000, 7) + "\"}")));
                setChild(*TNZelvoExtensions::childWrapper(root, "templates"), identifier, itemFolder);
            }
            pack.setGenericNode(prefabs, TNZelvoExtensions::TNGenericItem::Kind::prefab, Sealing::sealed);
            TNZelvoExtensions::TNProjectFiles projects;
            projects.projects.push_back({ "Shop.zip", "Shop", "A shop", "shop.png" });
            pack.setProjectsInfo(projects, Sealing::sealed);
            // Sealed and by far the largest single project file, yet not among the anchor's
            // blocks: it adds to the reading of files but not to the cipher's share.
            setChild(*TNZelvoExtensions::childWrapper(root, "projects"), "Shop.zip", Platform::FileWrapper::regularFile(sealedText(filler(60000, 8))));
            setChild(*TNZelvoExtensions::childWrapper(root, "projects"), "shop.png", Platform::FileWrapper::regularFile(Platform::dataFromString(filler(5000, 9))));
            // The text is already an envelope when handed over, so it is passed as plain; the
            // anchor opens this file as a single envelope.
            pack.setTemplateDescriptions(sealedText(R"({"filler": ")" + filler(4000, 10) + "\"}"), Sealing::plain);

            auto path = folder / ("Pack" + std::to_string(p) + ".zelvopack");
            root.write(path);
            urls.push_back(Platform::URL::fileURL(path));
            std::vector<Platform::Data> blocks;
            // Four files here and the data of two themes below make six blocks per pack, 300 in
            // all. If loading a pack comes to open other files, this list has to follow, or the
            // anchor no longer measures the same bytes.
            for (auto name : { "packInfo", "projectsInfo", "templateInfo", "template-descriptions.json" })
                blocks.push_back(*TNZelvoExtensions::childWrapper(root, name)->regularFileContents());
            for (int t = 0; t < 2; ++t)
                blocks.push_back(TNZelvoExtensions::childWrapperContent(*TNZelvoExtensions::childWrapper(*TNZelvoExtensions::childWrapper(root, "themes"), "theme" + std::to_string(t)), "themeData"));
            opened.push_back(std::move(blocks));
        }
    }
    // Runs at normal process exit, as the one Packs object is the static in packs(). Until then
    // the URLs stay readable for every benchmark.
    ~Packs() { std::filesystem::remove_all(folder); }
};

// The packs are built and written at the first call, which each benchmark makes before its timed
// loop, so none of that is measured.
const Packs& packs()
{
    static const Packs shared;
    return shared;
}

// Lets a plain function run as an operation: the queue calls main(), which calls the stored
// function once.
class LoadOperation final : public Platform::Operation {
public:
    explicit LoadOperation(std::function<void()> work) : work_(std::move(work)) { }
    void main() override { work_(); }

private:
    std::function<void()> work_;
};

// Queues one operation per pack and returns when all have finished. That wait is what allows the
// operations to hold the work by reference, while each keeps its own copy of the pack number. The
// queue's own limit decides how many run at once, so the work must bear parallel calls with
// different numbers.
void onPackLoaderQueue(const std::function<void(int)>& work)
{
    std::vector<std::shared_ptr<Platform::Operation>> operations;
    for (int p = 0; p < packCount; ++p)
        operations.push_back(std::make_shared<LoadOperation>([&work, p] { work(p); }));
    TNZelvoExtensions::packLoaderQueue().addOperations(operations, Platform::OperationQueue::WaitUntilFinished::yes);
}

void reportPeakRSS(benchmark::State& state)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives the peak in KiB, so 524288 becomes 512 MiB. It is the highest point in the life
    // of the process, which takes in building the packs and any benchmark that ran earlier.
    state.counters["peakRSS_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_Load50Packs(benchmark::State& state)
{
    const auto& shared = packs();
    for (auto _ : state) {
        // Sized beforehand so that each operation writes only its own slot and no lock is needed.
        // The vector ends with the iteration, so releasing the 50 packs is part of the measured
        // time.
        std::vector<std::shared_ptr<Pack>> loaded(packCount);
        onPackLoaderQueue([&](int p) { loaded[std::size_t(p)] = Pack::load(shared.urls[std::size_t(p)], key); });
        benchmark::DoNotOptimize(loaded.data());
    }
    state.counters["threads"] = TNZelvoExtensions::packLoaderQueue().maxConcurrentOperationCount();
    reportPeakRSS(state);
}
// Loading happens on the queue's threads, so CPU time is taken for the whole process and real time
// sets the number of iterations.
BENCHMARK(BM_Load50Packs)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->ComputeStatistics("min", fastest);

// Where the time goes: reading the package files alone, and reading packages already in memory.
void BM_Load50PacksFilesOnly(benchmark::State& state)
{
    const auto& shared = packs();
    // Each result is dropped as soon as its operation is done, so the packages are not all kept
    // until the end of the iteration as the loaded packs are.
    for (auto _ : state)
        onPackLoaderQueue([&](int p) { benchmark::DoNotOptimize(Platform::FileWrapper::read(shared.urls[std::size_t(p)])); });
}
BENCHMARK(BM_Load50PacksFilesOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->ComputeStatistics("min", fastest);

void BM_Load50PacksInMemory(benchmark::State& state)
{
    const auto& shared = packs();
    std::vector<std::shared_ptr<Platform::FileWrapper>> roots;
    // Read ahead of the timed loop and used again in every iteration, which leaves file access by
    // this step out of the figure. The URL is still passed along with the wrapper below.
    for (const auto& url : shared.urls)
        roots.push_back(Platform::FileWrapper::read(url));
    for (auto _ : state)
        onPackLoaderQueue([&](int p) { benchmark::DoNotOptimize(Pack::read(roots[std::size_t(p)], shared.urls[std::size_t(p)], key)); });
}
BENCHMARK(BM_Load50PacksInMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->ComputeStatistics("min", fastest);

void BM_Load50PacksCipherAnchor(benchmark::State& state)
{
    const auto& shared = packs();
    unsigned char keyBytes[32];
    for (int i = 0; i < 32; ++i)
        keyBytes[i] = static_cast<unsigned char>(i);
    // Taken from the queue's limit, so that the anchor and the loads are compared at the same
    // width.
    const int threads = TNZelvoExtensions::packLoaderQueue().maxConcurrentOperationCount();
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (int thread = 0; thread < threads; ++thread) {
            workers.emplace_back([&, thread] {
                // One cipher context and one buffer serve all of a thread's blocks. Each init call
                // starts the context afresh with the next nonce, and the buffer is resized to fit
                // each block.
                EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
                std::vector<unsigned char> plain;
                // A fixed split by stride instead of a queue: with 8 threads, the first two take 7
                // packs each and the other six take 6, which makes 50.
                for (int p = thread; p < packCount; p += threads) {
                    for (const auto& envelope : shared.opened[std::size_t(p)]) {
                        // Takes off the 12-byte nonce in front and the 16-byte tag at the end: a
                        // 1028-byte envelope holds 1000 bytes of text and its tag starts at offset
                        // 1012.
                        std::size_t length = envelope.size() - 28;
                        plain.resize(length);
                        int written = 0;
                        EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, keyBytes, envelope.data());
                        EVP_DecryptUpdate(context, plain.data(), &written, envelope.data() + 12, int(length));
                        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_TAG, 16, const_cast<unsigned char*>(envelope.data() + 12 + length));
                        // The final call returns 1 only when the tag set just before matches the
                        // data, so a time is reported only if every block was really opened.
                        if (EVP_DecryptFinal_ex(context, plain.data() + written, &written) != 1)
                            std::abort();
                        benchmark::DoNotOptimize(plain.data());
                    }
                }
                EVP_CIPHER_CTX_free(context);
            });
        }
        // Joined within the iteration, so the time runs until the slowest thread is done, as the
        // queue's wait does for the loads.
        for (auto& worker : workers)
            worker.join();
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_Load50PacksCipherAnchor)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->ComputeStatistics("min", fastest);

}
