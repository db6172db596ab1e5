/*
 * Checks a registry entry that stands for a dev pack folder: making it from a folder URL, writing
 * it to JSON and back, and opening the pack behind it. An entry starts as unloaded, opens its
 * folder when v1ElementDevPack is called, and then takes over values such as name, author and
 * version from the pack's info. When the folder can't be found, that call throws noURL and the
 * status turns to errored. The tests work on real folders in a scratch folder, and where the
 * moment of adoption matters they give the entry an executor that they run by hand.
 */
#include "RegistryFixture.h"
#include "dev/DevLiveFixture.h"

#include "TNElement/DevPack.h"
#include "TNElement/TNDevError.h"
#include "TNElement/TNDevPack.h"

#include <TestSupport/ManualExecutor.h>
#include <TestSupport/Waiting.h>

#include <Platform/Bookmark.h>
#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <set>
#include <thread>

using TNElement::TNDev::Pack;
using Status = TNElement::TNDev::Pack::Status;
using namespace RegistryFixture;

namespace {

// The encoder fills the JSON value it was built on, so that value is what goes back to the caller.
Platform::JSON encoded(const Pack& entry)
{
    Platform::JSON json;
    Platform::Encoder encoder(json);
    entry.encode(encoder);
    return json;
}

// Takes text so that a test can spell out records an entry would not write itself, such as one
// with a number as identifier.
std::shared_ptr<Pack> decoded(const std::string& text)
{
    auto json = Platform::JSON::parse(text);
    return Pack::decode(Platform::Decoder(json));
}

// Gives the kind of the TNDevError the call throws. An exception of another type is not caught
// here and fails the calling test.
TNElement::TNDevError::Kind devErrorKind(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TNElement::TNDevError& error) {
        return error.kind();
    }
    // The failure is recorded at this point; the kind returned after it is there only because the
    // function must return one.
    ADD_FAILURE() << "no TNDevError";
    return TNElement::TNDevError::Kind::invalidDevPack;
}

}

TEST(TNDevPack, RegistryJSONInAndOut)
{
    TestSupport::ScratchFolder scratch;
    auto folder = pack(scratch, "My Pack.zelvodev", {});
    auto entry = Pack::make(folderURL(folder));
    // The pack has not been opened yet, so the name is the folder's name without its extension and
    // the version is the default 1.
    EXPECT_EQ(entry->packName.value(), "My Pack");
    EXPECT_EQ(entry->packVersion.value(), 1);
    EXPECT_EQ(entry->status.value(), Status::unloaded);
    EXPECT_TRUE(entry->enabled());
    EXPECT_EQ(entry->identifier().size(), 36u);

    auto json = encoded(*entry);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    // Sorting keeps the check independent of the order in which keys are written. The list is
    // compared whole, so writing one more key, such as the status, would fail it.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string> { "bookmark", "enabled", "identifier", "packCategories", "packName", "packVersion" }));
    EXPECT_TRUE(json["bookmark"].is_string());

    // Written and read back, the entry finds its folder through the bookmark alone.
    auto back = Pack::decode(Platform::Decoder(json));
    EXPECT_EQ(*back, *entry);
    ASSERT_TRUE(back->url());
    EXPECT_EQ(back->url()->fileSystemPath(), folder);
    EXPECT_FALSE(back->isMissing());

    struct Row {
        const char* what;
        std::string json;
        bool fails;
        std::int64_t version;
        std::vector<std::string> categories;
    };
    // A missing or mistyped packVersion or packCategories falls back to 1 or an empty list: the
    // text "4" reads as 1, and [1] as no categories. The identifier, enabled and the bookmark key
    // are required, while packName may be absent but not of another type. In rows that fail,
    // version and categories are not looked at.
    const std::vector<Row> rows = {
        { "no packVersion, string packCategories", R"({"identifier":"x","bookmark":null,"enabled":false,"packCategories":"a"})", false, 1, {} },
        { "version and categories", R"({"identifier":"x","bookmark":null,"enabled":true,"packVersion":4,"packCategories":["a"]})", false, 4, { "a" } },
        { "mistyped version", R"({"identifier":"x","bookmark":null,"enabled":true,"packVersion":"4","packCategories":[1]})", false, 1, {} },
        { "no identifier", R"({"bookmark":null,"enabled":true})", true, 0, {} },
        { "number identifier", R"({"identifier":3,"bookmark":null,"enabled":true})", true, 0, {} },
        { "no enabled", R"({"identifier":"x","bookmark":null})", true, 0, {} },
        { "string enabled", R"({"identifier":"x","bookmark":null,"enabled":"yes"})", true, 0, {} },
        { "no bookmark key", R"({"identifier":"x","enabled":true})", true, 0, {} },
        { "mistyped packName", R"({"identifier":"x","bookmark":null,"enabled":true,"packName":1})", true, 0, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.fails) {
            EXPECT_THROW(decoded(row.json), Platform::DecodingError);
            continue;
        }
        auto read = decoded(row.json);
        EXPECT_EQ(read->packVersion.value(), row.version);
        EXPECT_EQ(read->packCategories.value(), row.categories);
    }

    // "bookmark": null, as an entry without bookmark is written, loads as a missing entry.
    auto unmarked = decoded(R"({"identifier":"same","bookmark":null,"enabled":true,"packName":"A"})");
    EXPECT_TRUE(unmarked->isMissing());
    EXPECT_EQ(devErrorKind([&] { unmarked->v1ElementDevPack(); }), TNElement::TNDevError::Kind::noURL);
    EXPECT_EQ(unmarked->status.value(), Status::errored);
    EXPECT_TRUE(encoded(*unmarked)["bookmark"].is_null());
    // The two differ in enabled and packName and are still equal, so equality must not come to
    // depend on either.
    EXPECT_EQ(*unmarked, *decoded(R"({"identifier":"same","bookmark":null,"enabled":false,"packName":"B"})"));
}

TEST(TNDevPack, AReplacedFolderIsMissing)
{
    TestSupport::ScratchFolder scratch;
    auto folder = pack(scratch, "p", { "a" });
    auto json = encoded(*Pack::make(folderURL(folder)));
    // The JSON was written before the rename, so its bookmark belongs to the folder now called
    // "moved". The entry neither follows that folder nor accepts the new one at the old path,
    // although its contents are alike.
    std::filesystem::rename(folder, scratch / "moved");
    pack(scratch, "p", { "a" });

    auto entry = Pack::decode(Platform::Decoder(json));
    EXPECT_FALSE(entry->url());
    EXPECT_TRUE(entry->isMissing());
    EXPECT_EQ(devErrorKind([&] { entry->v1ElementDevPack(); }), TNElement::TNDevError::Kind::noURL);
    EXPECT_EQ(entry->status.value(), Status::errored);
}

TEST(TNDevPack, ConcurrentCallersShareOneOpening)
{
    TestSupport::ScratchFolder scratch;
    auto entry = Pack::make(folderURL(pack(scratch, "p", { "a", "b" })));
    // The slots exist before the threads start and each thread writes only its own, so no lock is
    // needed. The index is captured by value because the loop goes on changing it.
    std::vector<std::shared_ptr<TNElement::Dev::Pack>> packs(10);
    std::vector<std::thread> threads;
    for (int i = 0; i < 10; ++i)
        threads.emplace_back([&, i] { packs[i] = entry->v1ElementDevPack(); });
    for (auto& thread : threads)
        thread.join();
    // The shared pointers in the vector keep every returned pack alive, so equal addresses here
    // really mean one object.
    std::set<TNElement::Dev::Pack*> distinct;
    for (const auto& pack : packs)
        distinct.insert(pack.get());
    EXPECT_EQ(distinct.size(), 1u);
    EXPECT_NE(*distinct.begin(), nullptr);
    EXPECT_EQ(entry->status.value(), Status::loaded);
    EXPECT_EQ(entry->packId.value(), "com.example.pack");
    EXPECT_EQ(entry->packName.value(), "Example");
    EXPECT_EQ(entry->packAuthor.value(), "Ann");
    EXPECT_EQ(entry->packVersion.value(), 3);
    EXPECT_EQ(entry->packCategories.value(), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(entry->sealedInfoIdentity(), std::make_pair(std::string("com.example.pack"), std::optional<std::int64_t>(3)));
}

TEST(TNDevPack, MirrorsTheInfoAndFollowsIt)
{
    TestSupport::ScratchFolder scratch;
    auto folder = pack(scratch, "Plain.pack", {}, R"({"identifier": "com.example.plain"})");
    auto executor = std::make_shared<TestSupport::ManualExecutor>();
    auto entry = Pack::make(folderURL(folder), executor);
    entry->v1ElementDevPack();
    // The adoption waits for the main executor.
    EXPECT_EQ(entry->status.value(), Status::unloaded);
    // The opening call has returned, yet its values show only after this run. The info holds
    // nothing but an identifier, so the name falls back to the folder's, the author to a fixed
    // text and the version to 1.
    executor->runAll();
    EXPECT_EQ(entry->status.value(), Status::loaded);
    EXPECT_EQ(entry->packName.value(), "Plain");
    EXPECT_EQ(entry->packAuthor.value(), "Unknown author");
    EXPECT_EQ(entry->packVersion.value(), 1);

    std::atomic<int> events = 0;
    // Subscribing alone brings four events, before anything has changed. The one save below adds
    // four more, which makes the 8 at the end.
    auto token = entry->infoDidChange().sink([&] { ++events; });
    EXPECT_EQ(events, 4);

    std::string author;
    auto authorToken = entry->packAuthor.sink([&](const std::optional<std::string>& value) { author = value.value_or(""); });
    DevLive::saveByRename(scratch / "Plain.pack/info.json", R"({"identifier": "com.example.plain", "author": "Bea"})");
    // The save is noticed at some later time and its adoption then waits in the executor, so each
    // try has to run the executor before it looks at the author.
    ASSERT_TRUE(TestSupport::eventually([&] {
        executor->runAll();
        return author == "Bea";
    }));
    EXPECT_EQ(events, 8);
}

TEST(TNDevPack, RelocateOpensTheNewFolder)
{
    TestSupport::ScratchFolder scratch;
    auto entry = Pack::make(folderURL(pack(scratch, "old", { "a" })));
    auto first = entry->v1ElementDevPack();
    EXPECT_EQ(first->components().size(), 1u);

    auto moved = pack(scratch, "new", { "a", "b" }, R"({"identifier": "com.example.new"})");
    entry->relocate(folderURL(moved));
    EXPECT_EQ(entry->url()->fileSystemPath(), moved);
    auto second = entry->v1ElementDevPack();
    // The first pack is still held, so the new one can't have reused its address. Relocating must
    // drop the opened pack, or this call would return the old one with its single component.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->components().size(), 2u);
    EXPECT_EQ(entry->packId.value(), "com.example.new");
    // Without another relocation the opened pack is kept and returned again.
    EXPECT_EQ(entry->v1ElementDevPack(), second);
}

TEST(TNDevPack, CreatesTheStarterElementInItsFolder)
{
    TestSupport::ScratchFolder scratch;
    auto entry = Pack::make(folderURL(pack(scratch, "p", {})));
    entry->createComponent("Hello", "hello", "Basics");
    // The second argument names the component's folder. Repeating the call with that name throws
    // instead of overwriting the element.
    EXPECT_EQ(TestSupport::readFile(scratch / "p/components/hello/templates/index.html").size(), 60u);
    EXPECT_THROW(entry->createComponent("Hello", "hello", "Basics"), TNElement::Dev::DevPackError);

    auto unmarked = decoded(R"({"identifier":"x","bookmark":null,"enabled":true})");
    EXPECT_EQ(devErrorKind([&] { unmarked->createComponent("A", "a", "B"); }), TNElement::TNDevError::Kind::noURL);
}
