/*
 * Puts the sample pack of the source tree through the development readers, so a template,
 * document, collection or asset that stops parsing fails a test. Both tests list the components
 * folder and treat the entry named shared apart, since it has its own template layout and its
 * info.json and properties.json are not read. After the listing, each test goes to fixed paths
 * inside the pack. The expected counts and names therefore have to change together with the pack.
 */
#include "TNElement/DevAssets.h"
#include "TNElement/DevCollections.h"
#include "TNElement/DevElement.h"
#include "TNElement/DevElementInfo.h"
#include "TNElement/RenderOperation.h"
#include "TNElement/DevProperties.h"
#include "TNElement/DevSharedHooks.h"
#include "TNElement/DevTemplatesFolder.h"

#include <TestSupport/Files.h>

#include <Platform/JSONCoding.h>
#include <TNZelvoIL/Context.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Every template of the sample source pack compiles with the team's transpiler.
TEST(SamplePack, EveryTemplateCompiles)
{
    const fs::path pack = fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack";
    std::vector<std::shared_ptr<TNElement::Dev::TemplateFile>> files;
    for (const auto& element : fs::directory_iterator(pack / "components")) {
        // Plain files and folders without templates are passed over without a failure, so the
        // minimum count after the loop is what notices a listing that finds too little.
        if (!element.is_directory() || !fs::exists(element.path() / "templates"))
            continue;
        const bool isShared = element.path().filename() == "shared";
        auto folder = TNElement::Dev::TemplatesFolder::make(Platform::URL::fileURL(element.path() / "templates"),
            isShared ? TNElement::Dev::TemplatesFolder::Layout::shared : TNElement::Dev::TemplatesFolder::Layout::element);
        for (const auto& list : { folder->templates(), folder->includes(), folder->backendTemplates() })
            files.insert(files.end(), list.begin(), list.end());
    }
    // A lower bound lets the pack grow freely, yet keeps the next loop from passing merely because
    // it had nothing to compile.
    EXPECT_GE(files.size(), 8u);
    for (const auto& file : files) {
        EXPECT_FALSE(file->error()) << file->url().path();
        EXPECT_NO_THROW(file->compiledTemplate()) << file->url().path();
    }

    auto hooks = TNElement::Dev::Shared::Hooks::make(Platform::URL::fileURL(pack / "components/shared/hooks"));
    ASSERT_TRUE(hooks->cachedJS());
    // The match needs a semicolon and an empty line before the function, so it also proves that
    // sampleLabel follows other code in the joined script.
    EXPECT_NE(hooks->cachedJS()->find(";\n\nfunction sampleLabel"), std::string::npos);
}

// Every document of the sample pack reads with the element engine's own readers.
TEST(SamplePack, EveryDocumentReads)
{
    const fs::path pack = fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack";
    int elements = 0;
    for (const auto& element : fs::directory_iterator(pack / "components")) {
        if (!element.is_directory() || element.path().filename() == "shared")
            continue;
        ++elements;
        const auto& folder = element.path();
        EXPECT_NO_THROW(Platform::JSONDecoder().decode<TNElement::Dev::DevElementInfo>(TestSupport::readFile(folder / "info.json"))) << folder;
        // The view points into the temporary string, which lives until the end of this statement,
        // so the reading has to finish within it.
        auto properties = TNElement::Dev::Properties::read(std::string_view(TestSupport::readFile(folder / "properties.json")));
        EXPECT_FALSE(properties.groups.empty()) << folder;
        for (const auto& group : properties.groups)
            for (const auto& property : group.properties)
                EXPECT_NE(property.valuesProvider(), nullptr) << folder << " " << property.title.value_or("");
    }
    EXPECT_EQ(elements, 3);

    auto collections = TNElement::Dev::CollectionsFolder::make(Platform::URL::fileURL(pack / "components/gallery/collections"));
    // Stops the test on a wrong count, because the next statement indexes the first collection and
    // dereferences it.
    ASSERT_EQ(collections->collections().size(), 1u);
    const auto& slides = *collections->collections()[0];
    EXPECT_EQ(slides.identifier(), "slides");
    EXPECT_EQ(slides.propertyGroups().size(), 1u);
    EXPECT_EQ(slides.items().size(), 3u);

    auto assets = TNElement::Dev::Shared::AssetsFolder::make(Platform::URL::fileURL(pack / "components/shared/assets"));
    EXPECT_EQ(assets->assets().size(), 1u);
    auto rules = Platform::parseJSON(TestSupport::readFile(pack / "components/shared/assets.json"));
    ASSERT_TRUE(rules.is_array());
    EXPECT_EQ(rules[0]["files"][0]["path"], "sample-shared.js");
}
