/*
 * Checks how the shared folder and the components folder follow changes on disk. Apart from the
 * decoder test at the top, the tests build a scratch tree, wrap the object under test in a struct
 * that subscribes to its change signals, then write or remove files and wait for the recorders to
 * fill. Subscriptions are made before the first change, so its event is not missed. State is read
 * back from the object too, because the event and the value behind it are separate promises.
 */
#include "DevLiveFixture.h"

#include "TNElement/DevComponents.h"
#include "TNElement/DevSharedFolder.h"
#include "TNElement/DevSharedHooks.h"
#include "TNElement/DevTemplatesFolder.h"

#include <Platform/JSONCoding.h>
#include <Platform/URL.h>

#include <gtest/gtest.h>

using TNElement::Dev::Components;
using TNElement::Dev::ElementChange;
using TNElement::Dev::SharedFolder;
using Rule = TNElement::Dev::Shared::DevSharedAssetPackagingInfo;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

URL folderURL(const fs::path& path)
{
    return URL::fileURL(path, URL::DirectoryHint::isDirectory);
}

// Subscribes to both signals of one SharedFolder. The member shared is declared before content
// because members are built in declaration order and content's initializer already calls through
// shared. The sink captures this, so an object must stay at the address where it was built.
struct WatchedShared {
    std::shared_ptr<SharedFolder> shared;
    TestSupport::Recorder<std::optional<std::string>> scripts;
    Platform::AnyCancellable scriptSub;

    explicit WatchedShared(const fs::path& folder)
        : shared(SharedFolder::make(folderURL(folder)))
        , content(shared->sharedContentChanged())
    {
        scriptSub = shared->sharedHooksJSChanged().sink([this](const std::optional<std::string>& js) { scripts.add(js); });
    }
    // Detaches the sink while scripts, which it writes to, is still alive.
    ~WatchedShared() { scriptSub.cancel(); }

    DevLive::Events content;
};

}

TEST(DevSharedAssetPackagingInfo, ReadsRulesAndRefusesTheWholeFileForOneBadValue)
{
    struct Row {
        const char* description;
        const char* json;
        bool accepted;
    };
    const Row rows[] = {
        { "a full rule", R"([{"kind": "js", "placement": "bodyEnd", "files": [{"id": "a", "path": "a.js"}], "args": {"defer": true}}])", true },
        { "an empty list", "[]", true },
        { "every key missing", "[{}]", true },
        { "an object at the top level", R"({"kind": "js"})", false },
        { "an unknown kind", R"([{"kind": "script"}])", false },
        { "an unknown placement", R"([{"placement": "footer"}])", false },
        { "concat as a string", R"([{"concat": "yes"}])", false },
        { "required as a number", R"([{"files": [{"required": 1}]}])", false },
        { "one good and one bad rule", R"([{"kind": "css"}, {"kind": "style"}])", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        bool accepted = true;
        try {
            // The result is dropped: getting past this line without an exception is what counts as
            // accepted. In the last row the first rule is valid, yet the whole vector is refused.
            Platform::JSONDecoder().decode<std::vector<Rule>>(std::string_view(row.json));
        } catch (const Platform::DecodingError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, row.accepted);
    }

    auto rules = Platform::JSONDecoder().decode<std::vector<Rule>>(std::string_view(rows[0].json));
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].kind, Rule::Kind::js);
    EXPECT_EQ(rules[0].placement, TNZelvoExtensions::TNPagePlacement::bodyEnd);
    ASSERT_TRUE(rules[0].files && rules[0].files->size() == 1);
    EXPECT_EQ((*rules[0].files)[0].id, "a");
    // The JSON has no "required" key, and the encoded text below lacks it too, so absence is kept
    // and not turned into false.
    EXPECT_FALSE((*rules[0].files)[0].required);
    EXPECT_EQ(rules[0].args->defer, true);
    // Written back with the present keys only, in field order.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(rules),
        R"([{"files":[{"id":"a","path":"a.js"}],"kind":"js","placement":"bodyEnd","args":{"defer":true}}])");
}

TEST(DevSharedFolder, ReadsTheRulesAndKeepsThemWhenTheFileGoesBad)
{
    TestSupport::ScratchFolder folder;
    folder.write("shared/assets.json", R"([{"kind": "css"}])");
    WatchedShared watched(folder / "shared");
    ASSERT_TRUE(watched.shared->assetPackagingInfo());
    EXPECT_EQ(watched.shared->assetPackagingInfo()->at(0).kind, Rule::Kind::css);

    // An object in place of the array is refused without an event, so the valid empty list written
    // next is what gives the test something to wait for.
    DevLive::writeInPlace(folder / "shared/assets.json", R"({"kind": "css"})");
    DevLive::writeInPlace(folder / "shared/assets.json", "[]");
    ASSERT_TRUE(watched.content.waitFor(1));
    EXPECT_TRUE(TestSupport::eventually([&] { return watched.shared->assetPackagingInfo() && watched.shared->assetPackagingInfo()->empty(); }));
    // The refused object sent nothing: one event, for the empty list.
    EXPECT_EQ(watched.content.count(), 1);

    fs::remove(folder / "shared/assets.json");
    DevLive::writeInPlace(folder / "shared/marker", "");
    // An optional with an empty list inside still has a value, so this tells kept rules from
    // dropped ones after the file is gone.
    EXPECT_TRUE(TestSupport::eventually([&] { return watched.shared->assetPackagingInfo().has_value(); }));
}

TEST(DevSharedFolder, AnyWriteBelowAssetsAtAnyDepthIsAnnounced)
{
    TestSupport::ScratchFolder folder;
    folder.write("shared/assets/deep/er/a.js", "1");
    WatchedShared watched(folder / "shared");
    ASSERT_TRUE(watched.shared->assets());
    ASSERT_EQ(watched.content.count(), 0);

    DevLive::writeInPlace(folder / "shared/assets/deep/er/a.js", "2");
    ASSERT_TRUE(watched.content.waitFor(1));
    // The count is taken afresh instead of assumed to be 1, since one write in place may be
    // announced more than once.
    const int before = watched.content.count();
    folder.write("shared/assets/deep/new.css", "p{}");
    EXPECT_TRUE(watched.content.waitFor(before + 1));
}

TEST(DevSharedFolder, ANewHooksFolderSendsItsScriptAtOnce)
{
    TestSupport::ScratchFolder folder;
    folder.makeFolder("shared");
    WatchedShared watched(folder / "shared");
    EXPECT_FALSE(watched.shared->hooks());

    folder.makeFolder("shared/hooks");
    // The new folder is empty, so the script that arrives is the empty string and not nullopt, the
    // answer a Hooks object gives for a missing folder.
    ASSERT_TRUE(watched.scripts.waitFor([](const auto& items) { return !items.empty(); }));
    EXPECT_EQ(watched.scripts.items().front(), std::optional<std::string>(""));

    folder.write("shared/hooks/a.js", "A");
    // Calling back() needs no empty check, because the ASSERT above already saw an item.
    EXPECT_TRUE(watched.scripts.waitFor([](const auto& items) { return items.back() == std::optional<std::string>("A"); }));
}

TEST(DevSharedFolder, TemplatesFolderComesAndGoes)
{
    TestSupport::ScratchFolder folder;
    folder.makeFolder("shared");
    WatchedShared watched(folder / "shared");
    folder.write("shared/templates/headEnd/meta.html", "<meta name=\"a\">");
    ASSERT_TRUE(watched.content.waitFor(1));
    // The pointer is tested before it is followed, because templates() is null while there is no
    // such folder.
    EXPECT_TRUE(TestSupport::eventually([&] { return watched.shared->templates() && watched.shared->templates()->templates().size() == 1; }));

    fs::remove_all(folder / "shared/templates");
    EXPECT_TRUE(TestSupport::eventually([&] { return !watched.shared->templates(); }));
}

namespace {

struct WatchedComponents {
    std::shared_ptr<Components> components;
    TestSupport::Recorder<std::vector<ElementChange>> changes;
    Platform::AnyCancellable subscription;

    explicit WatchedComponents(const fs::path& folder)
        : components(Components::make(folderURL(folder)))
    {
        subscription = components->elementsDidChange().sink([this](const std::vector<ElementChange>& list) { changes.add(list); });
    }
    ~WatchedComponents() { subscription.cancel(); }

    // Asks each element for its hook source. The elements in this test have no hooks of their own,
    // so what comes back is the shared script.
    std::vector<std::optional<std::string>> sharedScripts() const
    {
        std::vector<std::optional<std::string>> scripts;
        for (const auto& [url, element] : components->devComponents()) {
            auto source = element->hooksSource();
            scripts.push_back(source);
        }
        return scripts;
    }
};

}

TEST(DevComponents, EveryElementHoldsTheSharedScriptWhicheverFolderIsListedFirst)
{
    // "a" is listed before "shared", "z" after it.
    TestSupport::ScratchFolder folder;
    folder.write("components/shared/hooks/h.js", "shared();");
    folder.write("components/a/info.json", R"({"identifier": "a"})");
    folder.write("components/z/info.json", R"({"identifier": "z"})");
    folder.write("components/plain.txt", "no element");
    WatchedComponents watched(folder / "components");
    // Four entries give two elements: plain.txt is no folder, and "shared" is answered by
    // shared(). The size is asserted so that the loop over the scripts cannot pass by running zero
    // times.
    ASSERT_EQ(watched.components->devComponents().size(), 2u);
    ASSERT_TRUE(watched.components->shared());
    for (const auto& script : watched.sharedScripts())
        EXPECT_EQ(script, "shared();");

    // Removing "shared" clears the script everywhere, and every element signals a template change.
    auto elements = watched.components->devComponents();
    // Held by pointer so that each recorder keeps its address while the vector grows. They
    // subscribe before the removal, or its events would be lost.
    std::vector<std::unique_ptr<DevLive::Events>> touched;
    for (const auto& [url, element] : elements)
        touched.push_back(std::make_unique<DevLive::Events>(element->templatesChanged()));
    DevLive::Events shared(watched.components->sharedTemplatesDidChange());
    fs::remove_all(folder / "components/shared");
    for (const auto& events : touched)
        EXPECT_TRUE(events->waitFor(1));
    EXPECT_TRUE(TestSupport::eventually([&] { return !watched.components->shared(); }));
    for (const auto& script : watched.sharedScripts())
        EXPECT_EQ(script, "");
    // The removed folder held hooks and no templates, so this signal stays silent while the
    // elements' own signals fire.
    EXPECT_EQ(shared.count(), 0);
}

TEST(DevComponents, AnnouncesElementsThatComeAndGoAndGivesNewOnesTheFeatures)
{
    TestSupport::ScratchFolder folder;
    folder.makeFolder("components");
    WatchedComponents watched(folder / "components");
    // Set while the folder is still empty, to show that an element created later gets the features
    // as well.
    watched.components->setPackFeatures({ TNElement::Dev::Feature::tailwind });
    watched.components->updatePackFeatures(); // no element: nothing happens

    folder.write("components/card/info.json", R"({"identifier": "card"})");
    ASSERT_TRUE(watched.changes.waitForCount(1));
    auto insertion = watched.changes.items()[0];
    ASSERT_EQ(insertion.size(), 1u);
    EXPECT_EQ(insertion[0].kind, ElementChange::Kind::insertion);
    // The folder holds one element, so begin() is card. Keeping the pointer also keeps the object
    // alive past its removal, which makes the address comparison below meaningful.
    auto card = watched.components->devComponents().begin()->second;
    EXPECT_EQ(card->packFeatures(), std::vector<TNElement::Dev::Feature> { TNElement::Dev::Feature::tailwind });

    fs::remove_all(folder / "components/card");
    ASSERT_TRUE(watched.changes.waitForCount(2));
    auto removal = watched.changes.items()[1];
    ASSERT_EQ(removal.size(), 1u);
    EXPECT_EQ(removal[0].kind, ElementChange::Kind::removal);
    EXPECT_EQ(removal[0].element.get(), card.get());
    EXPECT_FALSE(removal[0].associatedOffset);
}
