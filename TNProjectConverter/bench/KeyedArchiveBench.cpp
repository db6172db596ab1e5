// Unarchiving beside the parse of the same bytes alone (the anchor), and archiving styled text.

#include "Platform/AttributedText.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/PropertyList.h"
#include "Platform/URL.h"

#include <benchmark/benchmark.h>

namespace {

// A source-list node standing for a folder or a resource: name, date, URL and children.
class Node : public Platform::KeyedCodable {
public:
    std::string name;
    Platform::Date date;
    std::optional<Platform::URL> url;
    std::vector<std::shared_ptr<Node>> children;
    // Weak, because a parent already owns its children; a strong pointer back would form a cycle
    // that is never freed.
    std::weak_ptr<Platform::KeyedCodable> parent;

    void decode(Platform::KeyedDecoder& coder) override
    {
        // The class names allowed under each key, static so that they are built once and not for
        // each of the thousands of nodes. "Children" names the array and its element class, since
        // both are met while decoding it.
        static const std::vector<std::string> strings { "NSString" }, dates { "NSDate" }, urls { "NSURL" }, nodes { "NSArray", "SourceNode" }, parents { "SourceNode" };
        // A missing key leaves the member at its default, as with the URL of a folder. A value
        // that is present is dereferenced as the expected type without a further check, which
        // relies on the class list passed in.
        if (auto value = coder.decodeObject("Name", strings))
            name = *value->as<std::string>();
        if (auto value = coder.decodeObject("Date", dates))
            date = *value->as<Platform::Date>();
        if (auto value = coder.decodeObject("URL", urls))
            url = *value->as<Platform::URL>();
        if (auto value = coder.decodeObject("Children", nodes)) {
            for (const auto& element : *value->as<Platform::AnyValue::Array>())
                children.push_back(Platform::instanceOf<Node>(element));
        }
        // Read with the weak call to match the weak encoding below, and stored in a weak pointer
        // again.
        if (auto value = coder.decodeWeakObject("Parent", parents))
            parent = *value->as<std::shared_ptr<Platform::KeyedCodable>>();
    }
    void encode(Platform::KeyedEncoder& coder) const override
    {
        coder.encodeObject("Name", name);
        coder.encodeObject("Date", date);
        // URL and parent are written only if there is one; name, date and the child list are
        // written for each node, even when the list is empty.
        if (url)
            coder.encodeObject("URL", Platform::AnyValue::object(*url));
        Platform::AnyValue::Array list;
        for (const auto& child : children)
            list.push_back(Platform::AnyValue::object(std::shared_ptr<Platform::KeyedCodable>(child)));
        coder.encodeObject("Children", list);
        // The root has no parent, so the lock fails there and the key is left out.
        if (auto p = parent.lock())
            coder.encodeWeakObject("Parent", Platform::AnyValue::object(p));
    }
    // The first name must stay the same as the one registered in UnarchiveTree and listed in
    // decode(), or the nodes could not be matched to this class.
    std::vector<std::string> archivedClassNames() const override { return { "SourceNode", "NSObject" }; }
};

// About 100 000 archive objects: folders of 20 resources each, every node with its own name, date and URL.
const Platform::Data& treeArchive()
{
    // Built once, from 1 root + 800 folders + 800 × 20 resources = 16 801 nodes, each of which
    // brings several archive objects. The root owns the whole tree, so it has to live until
    // archiving ends for the weak parents to resolve.
    static const Platform::Data bytes = [] {
        auto root = std::make_shared<Node>();
        root->name = "Resources";
        int counter = 0;
        for (int f = 0; f < 800; ++f) {
            auto folder = std::make_shared<Node>();
            folder->name = "Folder " + std::to_string(f);
            folder->parent = root;
            for (int r = 0; r < 20; ++r) {
                auto resource = std::make_shared<Node>();
                resource->name = "image-" + std::to_string(counter) + ".png";
                // The counter runs on across folders, so no two resources have the same values.
                // The first resource of "Folder 1" has counter 20: "image-20.png" and the date
                // 600000020.
                resource->date = Platform::Date { 600000000.0 + counter };
                resource->url = Platform::URL::parse("https://example.com/images/image-" + std::to_string(counter) + ".png");
                resource->parent = folder;
                folder->children.push_back(resource);
                ++counter;
            }
            root->children.push_back(folder);
        }
        return Platform::KeyedArchiver::archivedData(Platform::AnyValue::object(std::shared_ptr<Platform::KeyedCodable>(root)));
    }();
    return bytes;
}

Platform::AttributedText manyRuns()
{
    Platform::AttributedText text;
    for (int i = 0; i < 10000; ++i) {
        Platform::AttributedText::Attributes attributes;
        // Two names and three sizes give 6 fonts, and with 5 colours 30 pairs, so 10 000 runs
        // repeat a small set of values. Run 7 is Helvetica-Bold at 13 with a red of 0.4,
        // underlined.
        attributes.font = Platform::AttributedText::Font { i % 2 ? "Helvetica-Bold" : "Helvetica", 12.0 + i % 3, 0 };
        attributes.foregroundColor = Platform::ArchivedColor::rgb((i % 5) / 5.0, 0.2, 0.4);
        if (i % 7 == 0)
            attributes.underlineStyle = 1;
        text.append("Run number " + std::to_string(i) + " of the styled text. ", attributes);
    }
    return text;
}

const Platform::Data& textArchive()
{
    static const Platform::Data bytes = Platform::KeyedArchiver::archivedData(Platform::AnyValue::object(manyRuns()));
    return bytes;
}

void ParseTree(benchmark::State& state)
{
    // Fetched before the loop, so building the archive is not timed.
    const auto& bytes = treeArchive();
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::PropertyList::read(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    // Parses once more after the loop, outside the timing, to report the length of the archive's
    // flat object table.
    state.counters["objects"] = static_cast<double>(Platform::PropertyList::read(bytes).member("$objects")->get<Platform::PropertyList::Array>()->size());
}

void UnarchiveTree(benchmark::State& state)
{
    const auto& bytes = treeArchive();
    for (auto _ : state) {
        // A fresh unarchiver for each pass, so its construction and the class registration are
        // timed along with the decoding. The registration has to come before the decoding, because
        // the archive knows the class only as "SourceNode".
        Platform::KeyedUnarchiver unarchiver(bytes);
        unarchiver.setClass<Node>("SourceNode");
        benchmark::DoNotOptimize(unarchiver.decodeTopLevelObject("root", { "SourceNode" }));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void ParseText(benchmark::State& state)
{
    const auto& bytes = textArchive();
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::PropertyList::read(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void UnarchiveText(benchmark::State& state)
{
    const auto& bytes = textArchive();
    for (auto _ : state) {
        Platform::KeyedUnarchiver unarchiver(bytes);
        // The library supplies the list of classes for styled text, so nothing is registered here.
        benchmark::DoNotOptimize(unarchiver.decodeTopLevelObject("root", Platform::KeyedUnarchiver::attributedTextClasses()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void ArchiveText(benchmark::State& state)
{
    // The text is built and wrapped before the loop; only the archiving is timed.
    auto text = Platform::AnyValue::object(manyRuns());
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = Platform::KeyedArchiver::archivedData(text);
        // Every pass archives the same value, so the size of the last archive stands for all of
        // them in the byte count.
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

}

// Each parse is registered just before the unarchiving it is the anchor for, which keeps the pairs
// together.
BENCHMARK(ParseTree)->Unit(benchmark::kMillisecond);
BENCHMARK(UnarchiveTree)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseText)->Unit(benchmark::kMillisecond);
BENCHMARK(UnarchiveText)->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveText)->Unit(benchmark::kMillisecond);
