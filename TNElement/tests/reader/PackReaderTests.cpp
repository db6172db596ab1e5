/*
 * Reads pack trees with Pack::read and Pack::load and checks both the content they give and the
 * errors they raise. Most tests start from buildPack, change the tree or the files on disk, and
 * turn the call into a line of text with outcome, which can be compared with a table. Some faults
 * show when the pack is loaded, others only when an element or template is first used, since those
 * children are read late. Fresh keys and trees are built for each case because the changes alter
 * them in place.
 */
#include "PackFixture.h"

#include <TNZelvoExtensions/TNResource.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace TNElement;
using namespace TNElementTests;
using TNZelvoExtensions::TNGenericItem;

namespace {

// Trees are passed in from memory, so no package has to exist at this path; the tests expect the
// pack's name and asset path to be derived from it.
const Platform::URL packURL = Platform::URL::fileURL("/packs/Basic.zelvopack");

std::shared_ptr<Pack> readPack(std::shared_ptr<Platform::FileWrapper> root, const TNZelvoExtensions::EncryptionKey& key)
{
    return Pack::read(std::move(root), packURL, key);
}

std::string elementPackErrorKind(Pack::ElementPackError::Kind kind)
{
    using Kind = Pack::ElementPackError::Kind;
    // There is no default case, so compilers that check switches over enumerations can warn when a
    // kind is added. The "?" after it serves values outside the list.
    switch (kind) {
    case Kind::missingElement: return "missingElement";
    case Kind::missingComponents: return "missingComponents";
    case Kind::missingFileWrapper: return "missingFileWrapper";
    case Kind::missingThemes: return "missingThemes";
    case Kind::missingAssets: return "missingAssets";
    case Kind::missingTemplates: return "missingTemplates";
    case Kind::missingResources: return "missingResources";
    }
    return "?";
}

/// "<error type> <kind>: <what>" of the call, or "ok".
std::string outcome(const std::function<void()>& call)
{
    // Handlers are tried from top to bottom, so std::exception has to stay last or it would also
    // take the errors derived from it. An exception of another type leaves the function and fails
    // the test.
    try {
        call();
        return "ok";
    } catch (const Pack::ElementPackError& error) {
        // Gives for example "ElementPackError missingThemes: themes": the kind tells which sort of
        // part is absent, the name tells where.
        return "ElementPackError " + elementPackErrorKind(error.kind()) + ": " + error.name();
    } catch (const Pack::PackError& error) {
        return error.kind() == Pack::PackError::Kind::missingWrapper ? "PackError missingWrapper" : "PackError";
    } catch (const PackFormatError& error) {
        return "PackFormatError: " + error.name();
    } catch (const Platform::DecodingError& error) {
        // Only the name of the file that failed is kept, not the message, so the tables do not
        // depend on the wording of decoding errors.
        return "DecodingError: " + error.source().value_or("?");
    } catch (const Element::ElementError& error) {
        return "ElementError";
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
}

}

// Both variants must give the same answers, so nothing in the body depends on the sealing beyond
// building the package.
TEST(PackReader, ReadsEveryPartSealedAndPlain)
{
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        auto key = randomKey();
        auto package = buildPack(key, sealing);
        // Adds an entry to resources so that the request for "logo" further down names something
        // that exists.
        setChild(*entry(*package, { "resources" }), "logo", Platform::FileWrapper::directory());
        auto pack = readPack(package, key);

        EXPECT_EQ(pack->identifier(), "com.example.pack");
        EXPECT_EQ(pack->name(), "Basic.zelvopack");
        EXPECT_EQ(pack->author(), "Ann");
        EXPECT_EQ(pack->version(), 2);
        EXPECT_EQ(pack->build(), 7);
        EXPECT_EQ(pack->componentAssetsPath(), "/packs/Basic.zelvopack/componentAssets");
        // This is the help URL of the element "card"; the fixture gives the pack none of its own.
        EXPECT_EQ(pack->packHelpURL(), Platform::URL::fileURL("/help/card"));

        auto components = pack->components();
        ASSERT_EQ(components.size(), 1u);
        const auto& card = *pack->elements().at("card");
        EXPECT_EQ(card.url(), Platform::URL::fileURL("/packs/Basic.zelvopack/components/card"));
        // Has to come before the calls below: templates() and hooks() read children, after which a
        // count of 0 can no longer be expected.
        EXPECT_EQ(card.childReadCount(), 0u) << "element children are read on first use";
        EXPECT_EQ(card.templates().at(0)->compiledTemplate()->segments().size(), 1u);
        EXPECT_EQ(card.hooks(), "export function onRender() {}");
        auto groups = pack->componentGroups();
        ASSERT_EQ(groups.at("basics").size(), 1u) << "identifiers without an element are skipped";

        auto themes = pack->themes();
        ASSERT_EQ(themes.size(), 1u);
        // The bytes equal the plain document in both variants, so sealed theme data is already
        // decrypted here.
        EXPECT_EQ(themes.at("ocean")->themeData(), Platform::dataFromString(themeDocumentJSON));
        EXPECT_TRUE(themes.at("ocean")->isTailwindV4());
        EXPECT_EQ(themes.at("ocean")->icon()->pixelWidth(), 1);

        ASSERT_EQ(pack->sharedAssets().size(), 1u);
        EXPECT_EQ(text(*pack->sharedAssets()[0]->wrapper()->regularFileContents()), "body { margin: 0 }");
        ASSERT_EQ(pack->sharedTemplates().size(), 1u);
        EXPECT_TRUE(pack->sharedTemplates()[0]->compiledTemplate());

        ASSERT_TRUE(pack->projectFiles());
        EXPECT_EQ(pack->projectFiles()->projects.at(0).title, "Shop");
        // The project's entry in the list is joined with its file, not just described by it.
        EXPECT_TRUE(pack->projectFiles()->projects.at(0).projectWrapper);
        EXPECT_EQ(pack->templateDescriptions(), Platform::dataFromString(descriptionsJSON));
        EXPECT_EQ(pack->templateLLMDescriptionsData(), pack->templateDescriptions());

        auto root = pack->rootPrefabNode();
        ASSERT_TRUE(root);
        // The fixture stored these nodes expanded, so false can only come from the reading.
        for (const auto& node : root->allNodes())
            EXPECT_EQ(node->expanded, false) << "collapsed after reading";
        // The link to the parent is restored as well as the list of children.
        EXPECT_EQ(root->children().at(0)->parent(), root);

        // The data is already readable text, and the pack's key is handed over beside it.
        auto content = pack->genericItemContent("hero", TNGenericItem::Kind::prefab);
        EXPECT_EQ(text(content.data), prefabTemplateJSON);
        EXPECT_EQ(content.encryptionKey, key);
        // Two failures are told apart here. An item that exists in a kind without content gives
        // missingWrapper, while an unknown item gives a message with its name and the folder
        // searched, which for prefabs is "templates".
        EXPECT_EQ(outcome([&] { pack->genericItemContent("Shop.zip", TNGenericItem::Kind::projects); }), "PackError missingWrapper") << "projects have no content";
        EXPECT_EQ(outcome([&] { pack->genericItemContent("logo", TNGenericItem::Kind::resources); }), "PackError missingWrapper") << "resources have no content";
        EXPECT_EQ(outcome([&] { pack->genericItemContent("hero", TNGenericItem::Kind::projects); }), "other: The pack has no item \"hero\" in \"projects\"");
        EXPECT_EQ(outcome([&] { pack->genericItemContent("other", TNGenericItem::Kind::prefab); }), "other: The pack has no item \"other\" in \"templates\"");

        EXPECT_FALSE(pack->canEditResources());
        EXPECT_FALSE(pack->canEditPrefabs());
    }
}

// Each row changes a good package once and names the outcome expected for the sealed and the plain
// copy alike. Losing a whole folder is reported by the kind of that folder, such as
// missingComponents, while losing one entry inside it gives missingFileWrapper with its path.
TEST(PackReader, EdgeCasesOnSealedAndPlainCopies)
{
    struct Row {
        const char* description;
        std::function<void(Platform::FileWrapper&, const TNZelvoExtensions::EncryptionKey&, Sealing)> change;
        std::string expected;
    };
    // The first row is the control: without a change, the package must load. The prefab tree is
    // replaced with sealed bytes in both variants because the fixture seals it in both, while the
    // project list follows the variant. The last two rows show that plain theme data and
    // descriptions are also accepted inside a sealed pack.
    const Row rows[] {
        { "as built", [](auto&, auto&, auto) { }, "ok" },
        { "an element without its folder", [](auto& root, auto&, auto) { removeEntry(root, { "components", "card" }); }, "ElementPackError missingFileWrapper: components/card" },
        { "no components folder", [](auto& root, auto&, auto) { removeEntry(root, { "components" }); }, "ElementPackError missingComponents: components" },
        { "a theme without icon.png", [](auto& root, auto&, auto) { removeEntry(root, { "themes", "ocean", "icon.png" }); }, "ElementPackError missingFileWrapper: themes/ocean/icon.png" },
        { "a theme without its data", [](auto& root, auto&, auto) { removeEntry(root, { "themes", "ocean", "themeData" }); }, "ElementPackError missingFileWrapper: themes/ocean/themeData" },
        { "no themes folder", [](auto& root, auto&, auto) { removeEntry(root, { "themes" }); }, "ElementPackError missingThemes: themes" },
        { "no shared asset", [](auto& root, auto&, auto) { removeEntry(root, { "componentAssets", "site.css" }); }, "ElementPackError missingFileWrapper: componentAssets/site.css" },
        { "no shared template", [](auto& root, auto&, auto) { removeEntry(root, { "componentTemplates" }); }, "ElementPackError missingTemplates: componentTemplates" },
        { "no packInfo", [](auto& root, auto&, auto) { removeEntry(root, { "packInfo" }); }, "other: fileNotFound: no file named \"packInfo\"" },
        { "no project list, prefab tree or descriptions",
            [](auto& root, auto&, auto) {
                // These three files are optional, so a pack without them still loads.
                removeEntry(root, { "projectsInfo" });
                removeEntry(root, { "templateInfo" });
                removeEntry(root, { "template-descriptions.json" });
            },
            "ok" },
        { "a prefab tree of null", [](auto& root, auto& key, auto) { replaceFile(root, { "templateInfo" }, maybeSealed("null", key, Sealing::sealed)); }, "ok" },
        { "a damaged prefab tree", [](auto& root, auto& key, auto) { replaceFile(root, { "templateInfo" }, maybeSealed("{\"id\":", key, Sealing::sealed)); }, "DecodingError: templateInfo" },
        { "a damaged project list", [](auto& root, auto& key, auto sealing) { replaceFile(root, { "projectsInfo" }, maybeSealed("[1]", key, sealing)); }, "DecodingError: projectsInfo" },
        { "plain theme data in any pack", [](auto& root, auto&, auto) { replaceFile(root, { "themes", "ocean", "themeData" }, Platform::dataFromString(themeDocumentJSON)); }, "ok" },
        { "plain template descriptions in any pack", [](auto& root, auto&, auto) { replaceFile(root, { "template-descriptions.json" }, Platform::dataFromString("[]")); }, "ok" },
    };
    for (const auto& row : rows) {
        for (auto sealing : bothSealings) {
            SCOPED_TRACE(std::string(row.description) + ", " + sealingName(sealing));
            // The change works on the tree itself, so one built for an earlier case cannot be used
            // again.
            auto key = randomKey();
            auto root = buildPack(key, sealing);
            row.change(*root, key, sealing);
            EXPECT_EQ(outcome([&] { readPack(root, key); }), row.expected);
        }
    }
}

TEST(PackReader, AnotherKeyFailsOnPackInfoWithoutShowingTheKey)
{
    auto key = randomKey();
    auto other = randomKey();
    try {
        readPack(buildPack(key, Sealing::sealed), other);
        // Reached only if the read succeeds. An exception other than DecodingError is not caught
        // here and fails the test too.
        ADD_FAILURE() << "read with another key";
    } catch (const Platform::DecodingError& error) {
        EXPECT_EQ(error.source(), "packInfo");
        std::string message = error.what();
        EXPECT_NE(message.find("\"packInfo\" cannot be opened with this key or is damaged"), std::string::npos) << message;
        // Neither the key that sealed the pack nor the one tried may appear in the message, since
        // messages can end up in logs.
        EXPECT_EQ(message.find(key.key), std::string::npos);
        EXPECT_EQ(message.find(other.key), std::string::npos);
    }
    // A plain pack reads with any key, but for its prefab tree, which is sealed in every case.
    auto plain = buildPack(key, Sealing::plain);
    removeEntry(*plain, { "templateInfo" });
    EXPECT_EQ(readPack(plain, other)->identifier(), "com.example.pack");
}

// All lists in this record are empty, so none of the folders is needed and the root holds just
// packInfo. The record is plain and is read although a key is passed.
TEST(PackReader, MinimalPackAndItsLibrary)
{
    auto key = randomKey();
    auto root = Platform::FileWrapper::directory();
    setChild(*root, "packInfo", Platform::FileWrapper::regularFile(Platform::dataFromString(
        R"({"identifier": "p", "author": "a", "version": 1, "build": 1, "components": [], "assets": [], "templates": [], "themes": [], "groups": {}})")));
    // Without a URL the name falls back to the identifier and the asset path is empty.
    auto pack = Pack::read(root, std::nullopt, key);
    EXPECT_TRUE(pack->components().empty());
    EXPECT_TRUE(pack->themes().empty());
    EXPECT_FALSE(pack->projectFiles());
    EXPECT_FALSE(pack->rootPrefabNode());
    EXPECT_FALSE(pack->templateDescriptions());
    EXPECT_EQ(pack->name(), "p");
    EXPECT_EQ(pack->componentAssetsPath(), "");
    // Held in a variable so that the second library cannot be created at the same address after
    // the first is gone.
    auto first = pack->resources();
    EXPECT_NE(first, pack->resources()) << "a new empty library on every request";
    EXPECT_EQ(pack->resource("any"), nullptr);
}

// Pairs each child with each kind of damage, and the failure must show at load or at first use. It
// must also repeat unchanged, which would not happen if a partly read result were kept.
TEST(PackReader, TamperedSealedChildrenFailAtLoadOrFirstUseAndKeepNothing)
{
    // Each sealed child and where its failure shows: at load, or on first use of the element or template.
    struct Child {
        const char* name;
        std::vector<std::string> path;
        // Touches the damaged child in a pack that has loaded, to force the late read.
        std::function<void(const Pack&)> use;
    };
    // For children that must fail at load. If such a pack loaded after all, this would return
    // normally and the check for "ok" further down would fail.
    auto nothing = [](const Pack&) { };
    // The declared return type matters: a deduced one would be a value and would copy the element.
    // The reference stays valid because the pack owns the element.
    auto card = [](const Pack& pack) -> const Element& { return *pack.elements().at("card"); };
    const Child children[] {
        { "packInfo", { "packInfo" }, nothing },
        { "projectsInfo", { "projectsInfo" }, nothing },
        { "prefab tree", { "templateInfo" }, nothing },
        { "template descriptions", { "template-descriptions.json" }, nothing },
        { "theme data", { "themes", "ocean", "themeData" }, nothing },
        { "prefab item", { "templates", "hero", "template" }, [](const Pack& pack) { pack.genericItemContent("hero", TNGenericItem::Kind::prefab); } },
        { "shared template IL", { "componentTemplates", "footer.tnil" }, [](const Pack& pack) { pack.sharedTemplates().at(0)->compiledTemplate(); } },
        { "element templateInfo", { "components", "card", "templateInfo" }, [&](const Pack& pack) { card(pack).templates(); } },
        { "element IL", { "components", "card", "templates", "card.tnil" }, [&](const Pack& pack) { card(pack).templates().at(0)->compiledTemplate(); } },
        { "element propertyInfo", { "components", "card", "propertyInfo" }, [&](const Pack& pack) { card(pack).propertyGroups(); } },
        { "element defaultValues", { "components", "card", "defaultValues" }, [&](const Pack& pack) { card(pack).defaultValues(); } },
        { "element collectionsInfo", { "components", "card", "collectionsInfo" }, [&](const Pack& pack) { card(pack).collections(); } },
        { "element assetsInfo", { "components", "card", "assetsInfo" }, [&](const Pack& pack) { card(pack).assets(); } },
        { "element libraryInfo", { "components", "card", "libraryInfo" }, [&](const Pack& pack) { card(pack).customLibraries(); } },
        { "element hooks", { "components", "card", "hooks.js" }, [&](const Pack& pack) { card(pack).hooks(); } },
    };
    struct Damage {
        const char* name;
        std::function<Platform::Data(Platform::Data)> apply;
    };
    // Flipping and cutting need at least one byte, and cutting to 10 is only a cut for longer
    // files; the sealed files taken from the fixture meet both. Flipping changes the lowest bit of
    // the middle byte, index 50 of 101, and keeps the length.
    const Damage damages[] {
        { "a byte flipped", [](Platform::Data bytes) { bytes[bytes.size() / 2] ^= 0x01; return bytes; } },
        { "one byte cut off", [](Platform::Data bytes) { bytes.pop_back(); return bytes; } },
        { "cut to 10 bytes", [](Platform::Data bytes) { bytes.resize(10); return bytes; } },
        { "emptied", [](Platform::Data) { return Platform::Data {}; } },
    };
    for (const auto& child : children) {
        for (const auto& damage : damages) {
            SCOPED_TRACE(std::string(child.name) + ", " + damage.name);
            auto key = randomKey();
            auto root = buildPack(key, Sealing::sealed);
            auto file = entry(*root, child.path);
            // Guards against a wrong path in the table, which would otherwise be dereferenced on
            // the next line.
            ASSERT_TRUE(file && file->regularFileContents());
            // The damage works on its own copy of the bytes, which then takes the place of the
            // file in the tree.
            replaceFile(*root, child.path, damage.apply(*file->regularFileContents()));

            // Stays null when the read throws, because the assignment is then never reached. That
            // tells the two stages of failure apart.
            std::shared_ptr<Pack> pack;
            auto loaded = outcome([&] { pack = readPack(root, key); });
            if (!pack) {
                EXPECT_NE(loaded, "ok");
                // A second load of the same tree must fail with the same text.
                EXPECT_EQ(outcome([&] { readPack(root, key); }), loaded) << "the same on every load";
                continue;
            }
            auto first = outcome([&] { child.use(*pack); });
            EXPECT_NE(first, "ok") << "neither the load nor the first use failed";
            // Had the first attempt stored something, this second call could return "ok" or
            // another error.
            EXPECT_EQ(outcome([&] { child.use(*pack); }), first) << "the same on every later call: nothing kept";
        }
    }
}

// Works on packages on disk, because links exist only there. Each case must be refused with a
// PackFormatError that names the offending identifier or path, and the file outside the package
// must not be opened in any of them.
TEST(PackReader, UnsafeEntriesAreRefusedAndNothingOutsideIsOpened)
{
    TestSupport::ScratchFolder folder;
    // Lies in the scratch folder beside the package, not inside it. Links in two of the rows point
    // to it.
    auto canary = folder.write("canary.json", R"({"identifier": "x"})");

    struct Row {
        const char* description;
        std::function<void(const std::filesystem::path& package, const TNZelvoExtensions::EncryptionKey&)> change;
        std::string expected;
    };
    // Builds a change that gives the first element another identifier in packInfo while its folder
    // keeps its name. The package is read from disk, the record is decrypted, altered and sealed
    // again, and the tree is written back to the same place.
    auto renameElement = [](const std::string& identifier) {
        // The identifier is captured by value, since the returned function runs long after the
        // argument is gone.
        return [identifier](const std::filesystem::path& package, const TNZelvoExtensions::EncryptionKey& key) {
            auto root = Platform::FileWrapper::read(package);
            auto info = Platform::JSONDecoder().decode<PackInfo>(TNZelvoExtensions::decrypted(TNZelvoExtensions::childWrapperContent(*root, "packInfo"), key));
            info.components[0]->identifier = identifier;
            PackWrapper(root, key).setPackInfo(info, Sealing::sealed);
            root->write(package);
        };
    };
    // The NUL case passes a length of 5 because a string built from the pointer alone would end at
    // "ca". A link is refused even if its target stays within the package and no record names it,
    // as with copy.css. The last two rows swap a file and a folder, which is refused by the path
    // as well.
    const Row rows[] {
        { "identifier ..", renameElement(".."), "PackFormatError: .." },
        { "identifier ../x", renameElement("../x"), "PackFormatError: ../x" },
        { "identifier a/b", renameElement("a/b"), "PackFormatError: a/b" },
        { "empty identifier", renameElement(""), "PackFormatError: " },
        { "identifier with NUL", renameElement(std::string("ca\0rd", 5)), "PackFormatError: " + std::string("ca\0rd", 5) },
        { "a link to a file outside", [&](const std::filesystem::path& package, auto&) {
             // The original has to go first, since create_symlink fails on a path that exists.
             std::filesystem::remove(package / "components/card/propertyInfo");
             std::filesystem::create_symlink(canary, package / "components/card/propertyInfo"); },
            "PackFormatError: components/card/propertyInfo" },
        { "packInfo linked outside", [&](const std::filesystem::path& package, auto&) {
             std::filesystem::remove(package / "packInfo");
             std::filesystem::create_symlink(canary, package / "packInfo"); },
            "PackFormatError: packInfo" },
        { "a link inside", [](const std::filesystem::path& package, auto&) { std::filesystem::create_symlink("../site.css", package / "componentAssets/copy.css"); },
            "PackFormatError: componentAssets/copy.css" },
        { "a file where an element folder belongs", [](const std::filesystem::path& package, auto&) {
             std::filesystem::remove_all(package / "components/card");
             // The temporary stream is closed at the end of the statement, so the file is complete
             // before the load.
             std::ofstream(package / "components/card") << "x"; },
            "PackFormatError: components/card" },
        { "a folder where packInfo belongs", [](const std::filesystem::path& package, auto&) {
             std::filesystem::remove(package / "packInfo");
             std::filesystem::create_directory(package / "packInfo"); },
            "PackFormatError: packInfo" },
    };

    // Non-blocking, so that the final read returns at once when there are no events and does not
    // wait for one.
    int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watch starts after the canary was written, so writing it does not count. It reports both
    // opening and reading.
    ASSERT_GE(inotify_add_watch(watch, canary.c_str(), IN_OPEN | IN_ACCESS), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto key = randomKey();
        auto package = folder / "Pack.zelvopack";
        // The rows share one path, so whatever the previous row left is cleared first. remove_all
        // deletes a link itself and not its target, so the canary survives.
        std::filesystem::remove_all(package);
        buildPack(key, Sealing::sealed)->write(package);
        row.change(package, key);
        EXPECT_EQ(outcome([&] { Pack::load(Platform::URL::fileURL(package), key); }), row.expected);
    }
    char events[4096];
    // With no events the read fails and gives -1, while a recorded event gives a positive byte
    // count. One check covers all rows together, so a failure does not tell which row opened the
    // file.
    EXPECT_LT(::read(watch, events, sizeof events), 1) << "the canary outside the package was opened";
    ::close(watch);
}
