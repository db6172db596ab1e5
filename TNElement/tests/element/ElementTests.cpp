/*
 * Checks how Element reads its child files on demand, which answers it keeps, and which error it
 * gives when a child is missing. Most tests build the element from an ElementSpec and repeat the
 * same checks for each entry of bothSealings, so sealed and plain folders must behave alike.
 * Others construct Element directly, from a folder and key or from contents that are already
 * decoded. Where caching matters, childReadCount shows whether a call went back to the folder.
 */
#include "ElementFixture.h"

#include "TNElement/PackChildren.h"

#include <TNZelvoIL/DataCollection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <thread>

using namespace TNElement;
using namespace TNElementTests;

namespace {

// Returns the kind so that a test can compare it in one line. Other exception types pass through
// and fail the test. The kind returned when nothing is thrown is not expected by any test here, so
// the caller's comparison fails as well.
template <typename F>
Element::ElementError::Kind elementErrorOf(F&& call)
{
    try {
        call();
    } catch (const Element::ElementError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no ElementError";
    return Element::ElementError::Kind::missingEditorContent;
}

}

// Each getter is called twice because a failed first read could leave an empty result behind,
// which the second call would then return as if it had succeeded.
TEST(Element, AFailedChildReadKeepsNothingSoEveryCallFailsAlike)
{
    using Kind = Element::ElementError::Kind;
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        ElementSpec noTemplatesFolder;
        noTemplatesFolder.templatesFolder = false;
        auto element = makeElement(noTemplatesFolder, sealing);
        EXPECT_EQ(elementErrorOf([&] { element->templates(); }), Kind::missingTemplates);
        EXPECT_EQ(elementErrorOf([&] { element->templates(); }), Kind::missingTemplates) << "the second call fails too";

        // The folder matters only when the list names a file. One asset without an assets folder
        // is an error, while the empty lists further down are accepted without either folder.
        ElementSpec oneAssetNoFolder;
        oneAssetNoFolder.assets = { "a.css" };
        oneAssetNoFolder.assetsFolder = false;
        element = makeElement(oneAssetNoFolder, sealing);
        EXPECT_EQ(elementErrorOf([&] { element->assetInfo(); }), Kind::missingAssets);
        EXPECT_EQ(elementErrorOf([&] { element->assetInfo(); }), Kind::missingAssets);

        ElementSpec oneLibraryNoFolder;
        oneLibraryNoFolder.customLibraries = { "a.js" };
        oneLibraryNoFolder.librariesFolder = false;
        element = makeElement(oneLibraryNoFolder, sealing);
        EXPECT_EQ(elementErrorOf([&] { element->libraryInfo(); }), Kind::missingLibraries);
        EXPECT_EQ(elementErrorOf([&] { element->libraryInfo(); }), Kind::missingLibraries);

        ElementSpec emptyListsNoFolders;
        emptyListsNoFolders.assetsFolder = false;
        emptyListsNoFolders.librariesFolder = false;
        element = makeElement(emptyListsNoFolders, sealing);
        EXPECT_TRUE(element->assetInfo().assets.empty());
        // The one standard library is listed even though the libraries folder is absent, so
        // standard libraries do not depend on that folder.
        EXPECT_EQ(element->libraryInfo().standard.size(), 1u);

        ElementSpec withBoth;
        withBoth.assets = { "a.css" };
        withBoth.customLibraries = { "../lib/a.js" };
        element = makeElement(withBoth, sealing);
        // Stops the test on a null wrapper, since the next line dereferences it. The text must be
        // readable in both runs, so sealed contents have to be opened before they are handed out.
        ASSERT_NE(element->assets().at(0)->wrapper(), nullptr);
        EXPECT_EQ(text(*element->assets()[0]->wrapper()->regularFileContents()), "body {}");
    }
}

// Joins the answers of all the children into one string per sealing, so a difference in any one of
// them makes the final comparison fail. That comparison reads two entries and therefore needs
// bothSealings to hold at least two.
TEST(Element, ChildrenReadSealedAndPlainAlike)
{
    std::vector<std::string> answers;
    for (auto sealing : bothSealings) {
        auto element = makeElement({}, sealing);
        std::string answer;
        for (const auto& record : element->templates())
            answer += record->filename() + ":" + Platform::JSONEncoder().encodeToString(*record->compiledTemplate()) + ";";
        answer += Platform::JSONEncoder().encodeToString(element->defaultValues()->dangerouslyGetValues());
        answer += element->propertyGroups().at(0)->title();
        answer += element->mcpCuratedCatalog()->entries.at(0).alias;
        answer += element->collections().at(0)->identifier();
        answer += element->hooks().value_or("none");
        answers.push_back(answer);
    }
    EXPECT_EQ(answers[0], answers[1]);
}

TEST(Element, MissingHooksAndCatalogue)
{
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        ElementSpec spec;
        spec.hooks.reset();
        spec.catalogue.reset();
        auto element = makeElement(spec, sealing);
        EXPECT_EQ(element->hooks(), std::nullopt);
        EXPECT_EQ(element->hooks(), std::nullopt);
        EXPECT_EQ(element->childReadCount(), 2u) << "a missing script is looked for on every call";
        // The two hooks calls above account for two reads. The first catalogue call adds the third
        // and the second adds none, so for the catalogue even the answer "absent" is remembered.
        EXPECT_EQ(element->mcpCuratedCatalog(), std::nullopt);
        EXPECT_EQ(element->mcpCuratedCatalog(), std::nullopt);
        EXPECT_EQ(element->childReadCount(), 3u) << "the catalogue is looked up once";

        // A hooks file that is not UTF-8 fails every time and is not kept.
        auto key = randomKey();
        auto folder = buildElementFolder({}, key, sealing);
        // The byte 0xff cannot occur in UTF-8, so these contents can never be decoded as text.
        Platform::Data binary { 0xff, 0xfe, 0x00 };
        // The folder is handed out as const, hence the cast. The hooks file is replaced before the
        // element is constructed, so the element never sees the earlier script.
        const_cast<ElementFileWrapper&>(*folder).setFile(ElementFileWrapper::hooksFilename, binary, sealing);
        Element binaryHooks(elementInfo(), std::nullopt, folder, key);
        // The second pass would return normally if the first had stored anything, and ADD_FAILURE
        // would then report it.
        for (int call = 0; call < 2; ++call) {
            try {
                binaryHooks.hooks();
                ADD_FAILURE() << "no error";
            } catch (const PackFormatError& error) {
                EXPECT_EQ(error.kind(), PackFormatError::Kind::notText);
                // The error names the path inside the pack, including the element's own folder,
                // and not just the bare filename.
                EXPECT_EQ(error.name(), "components/card/hooks.js");
            }
        }
    }
}

TEST(Element, BannerLayersSkipMissingFilesAndKeepTheirOrder)
{
    auto key = randomKey();
    auto folder = buildElementFolder({}, key, Sealing::sealed);
    Platform::Image pixel(1, 1, { 255, 0, 0, 255 });
    // The files are added blue first, while the descriptions below list red first. The result must
    // follow the descriptions.
    for (const char* name : { "bannerLayer-blue-500.png", "bannerLayer-red-300.png" })
        setChild(*folder->wrapper(), name, Platform::FileWrapper::regularFile(pixel.pngData()));
    auto info = elementInfo();
    // Four descriptions give two layers. The second has no file, and the third is dropped although
    // blue exists, because a name with a folder part is not cut down to its last component.
    info->bannerLayers = std::vector<TNZelvoExtensions::BannerLayer> {
        { "bannerLayer-red-300.png", "red", TNZelvoExtensions::Brightness::threeHunred },
        { "bannerLayer-missing-500.png", "missing", TNZelvoExtensions::Brightness::fiveHunred },
        { "../bannerLayer-blue-500.png", "blue", TNZelvoExtensions::Brightness::fiveHunred },
        { "bannerLayer-blue-500.png", "blue", TNZelvoExtensions::Brightness::fiveHunred },
    };
    Element element(info, std::nullopt, folder, key);
    auto layers = element.bannerLayers();
    ASSERT_TRUE(layers);
    ASSERT_EQ(layers->size(), 2u);
    EXPECT_EQ((*layers)[0].filename, "bannerLayer-red-300.png");
    EXPECT_EQ((*layers)[1].filename, "bannerLayer-blue-500.png");
    EXPECT_TRUE((*layers)[0].image());

    // The folder still holds both images, but without descriptions the answer is nullopt and not
    // an empty list.
    Element without(elementInfo(), std::nullopt, folder, key);
    EXPECT_EQ(without.bannerLayers(), std::nullopt) << "no banner-layer descriptions";
}

// Equality and order use different fields. Elements a and b are equal through the identifier
// "card", yet b sorts before a because "Apple" precedes "Zebra". Code that sorts elements
// therefore cannot expect equal ones to end up side by side.
TEST(Element, EqualByIdentifierOrderedByTitle)
{
    auto key = randomKey();
    auto folder = buildElementFolder({}, key, Sealing::plain);
    Element a(elementInfo("card", "Zebra"), std::nullopt, folder, key);
    Element b(elementInfo("card", "Apple"), std::nullopt, folder, key);
    Element c(elementInfo("other", "Mango"), std::nullopt, folder, key);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    std::vector<const Element*> sorted { &a, &c, &b };
    std::sort(sorted.begin(), sorted.end(), [](auto* x, auto* y) { return *x < *y; });
    EXPECT_EQ(sorted[0]->title(), "Apple");
    EXPECT_EQ(sorted[1]->title(), "Mango");
    EXPECT_EQ(sorted[2]->title(), "Zebra");
    // std::sort requires a strict ordering, in which no element comes before itself.
    EXPECT_FALSE(a < a);
    EXPECT_NE(a.uuid(), b.uuid());
}

TEST(Element, AConvertedElementAnswersFromWhatItHolds)
{
    // Filled without any folder, so each getter has to answer from these members. The hooks and
    // the catalogue are not set and come back as nullopt instead of an error.
    Element::Contents contents;
    contents.templateInfo = decodeJSON<TemplateInfo>(R"({"templates": [{"filename": "card", "type": "html", "scope": "each", "containers": []}]})");
    contents.collectionInfo = decodeJSON<CollectionInfo>(collectionsJSON());
    contents.propertyInfo = decodeJSON<std::shared_ptr<const PropertyInfo>>(propertyInfoJSON);
    contents.defaultValues = decodeJSON<std::shared_ptr<TNZelvoIL::Context>>(defaultValuesJSON);
    Element element(elementInfo(), std::move(contents), randomKey());

    auto groups = element.propertyGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->title(), "Style");
    EXPECT_EQ(element.templates().size(), 1u);
    EXPECT_EQ(element.collections().size(), 1u);
    EXPECT_TRUE(element.assetInfo().assets.empty());
    EXPECT_EQ(element.defaultValues()->value<std::string>("color"), "red");
    EXPECT_EQ(element.hooks(), std::nullopt);
    EXPECT_EQ(element.mcpCuratedCatalog(), std::nullopt);
    EXPECT_EQ(element.pageAssetsPath(), "");
    EXPECT_EQ(element.siteAssetsPath(), "");
    // Still zero after all the calls above: a converted element has no child files to go to.
    EXPECT_EQ(element.childReadCount(), 0u);

    Element empty(elementInfo(), Element::Contents {}, randomKey());
    // Unlike hooks, properties and default values are required, and both report the same kind when
    // they are absent.
    EXPECT_EQ(elementErrorOf([&] { empty.propertyGroups(); }), Element::ElementError::Kind::missingProperties);
    EXPECT_EQ(elementErrorOf([&] { empty.defaultValues(); }), Element::ElementError::Kind::missingProperties);
}

TEST(Element, FirstUseFromManyThreadsReadsEachChildOnce)
{
    constexpr int threads = 8;
    for (auto sealing : bothSealings) {
        SCOPED_TRACE(sealingName(sealing));
        ElementSpec spec;
        // A missing script is not remembered, so each of the 8 threads adds one read of its own.
        // With the 4 children that are read once, the expected total is 12.
        spec.hooks.reset();
        spec.templates = { { "card" }, { "style", Template::FileType::css, Template::FileScope::page } };
        auto element = makeElement(spec, sealing);
        // Holds every thread until all have arrived, so that their first calls overlap instead of
        // running one after another.
        std::barrier start(threads);
        // Sized in advance so that each thread writes only to its own slot and the vector never
        // reallocates while they run.
        std::vector<std::string> results(threads);
        std::vector<std::thread> workers;
        for (int index = 0; index < threads; ++index) {
            // The index is copied because the loop goes on changing it. The rest is captured by
            // reference, which is valid because the threads are joined before these locals go out
            // of scope.
            workers.emplace_back([&, index] {
                start.arrive_and_wait();
                std::string result;
                // The addresses are part of the result, so equal strings mean that the threads
                // share the same objects and not merely equal copies.
                for (const auto& record : element->templates())
                    result += record->filename() + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(record.get())) + ";";
                result += std::to_string(reinterpret_cast<std::uintptr_t>(element->propertyGroups().at(0).get()));
                result += std::to_string(reinterpret_cast<std::uintptr_t>(element->defaultValues().get()));
                result += element->mcpCuratedCatalog()->entries.at(0).canonical;
                result += element->hooks().value_or("absent");
                results[index] = result;
            });
        }
        for (auto& worker : workers)
            worker.join();
        // Compared only after the joins, when no thread can still be writing.
        for (const auto& result : results)
            EXPECT_EQ(result, results[0]);
        // templateInfo, propertyInfo, defaultValues and the catalogue once each; the missing hooks once per thread.
        EXPECT_EQ(element->childReadCount(), 4u + threads);
    }
}
