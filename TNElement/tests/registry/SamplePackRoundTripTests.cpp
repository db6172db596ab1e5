// The sample source pack exported, written, loaded and used as the host uses it: every element renders the
// same as its source, and publishing gives the same bytes from the source and from the built pack.
// ZELVO_UPDATE_EXPECTED=1 rewrites examples/sample-pack-expected/ (look at the files before committing).
#include "RegistryFixture.h"

#include "TNElement/DevPack.h"
#include "TNElement/EditorContent.h"
#include "TNElement/Pack.h"
#include "TNElement/PackLoader.h"
#include "TNElement/PublishOperation.h"
#include "TNElement/RenderOperation.h"
#include "TNElement/RenderResult.h"
#include "TNElement/TNDevConverter.h"
#include "TNElement/TNDevError.h"
#include "TNElement/TNDevPack.h"
#include "TNElement/TNElementProtocol.h"

#include <TestSupport/Diagnostics.h>

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/PageContextData.h>

#include <Platform/AnyValue.h>
#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

using namespace RegistryFixture;
using ElementPointer = std::shared_ptr<const TNElement::TNElementProtocol>;

namespace {

// Shared by the export and the loader in `BothForms`, which have to agree on it.
const TNZelvoExtensions::EncryptionKey key { std::string(64, 'c'), std::string(24, 'd') };

/// The sample pack as its source and as built with build 7, written and loaded again.
struct BothForms {
    // Declared first and therefore destroyed last, so the folder object outlives both packs made
    // from it.
    TestSupport::ScratchFolder scratch;
    std::shared_ptr<TNElement::Dev::Pack> source;
    std::shared_ptr<TNElement::Pack> built;

    // Opens a copy of the sample as source, exports the same copy, writes the result to disk and
    // loads it back, so `built` is what a host would get from the file and not the pack still in
    // memory. Problems are thrown, because the fatal assertions of GoogleTest need a function
    // returning void and cannot be used in a constructor.
    BothForms()
    {
        auto folder = samplePack(scratch);
        source = TNElement::Dev::Pack::open(folderURL(folder));
        auto result = TNElement::TNDev::Converter().exportPack(TNElement::TNDev::Pack::make(folderURL(folder)), 7, key);
        if (!result.pack)
            throw std::runtime_error(TNElement::elementErrorDescription(result.error));
        auto path = scratch / "Sample.zelvopack";
        result.pack->makeFileWrapper(TNElement::Sealing::sealed)->write(path);
        auto loaded = TNElement::PackLoader().loadPacksFrom({ { folderURL(path), key } });
        if (loaded.size() != 1)
            throw std::runtime_error("the built sample pack did not load");
        built = loaded[0];
    }

    /// The built element of a source element (keyed by identifier, the source by folder name).
    ElementPointer builtElement(const TNElement::TNElementProtocol& element) const { return built->elements().at(element.identifier()); }
};

/// The sample page's values of an element, as the page example gives them.
Platform::AnyValue::Dictionary pageValues(const std::string& identifier)
{
    auto page = Platform::parseJSON(TestSupport::readFile(std::filesystem::path(ZELVO_SOURCE_DIR) / "examples/sample-page.json"));
    // Takes the first entry for the identifier whose values form a dictionary. An entry without an
    // "element" key reads as an empty string and is passed over.
    for (const auto& entry : page["elements"]) {
        if (entry.value("element", std::string()) != identifier)
            continue;
        auto values = Platform::AnyValue::fromJSON(entry["values"]);
        if (const auto* dictionary = values.as<Platform::AnyValue::Dictionary>())
            return *dictionary;
    }
    // An element that the page does not use renders with its defaults alone.
    return {};
}

/// A context as the editor holds one: the element's defaults under the page's values, in `mode`.
std::shared_ptr<TNZelvoIL::Context> instanceContext(const TNElement::TNElementProtocol& element, const std::string& mode)
{
    auto context = element.defaultValues()->mergedWith(pageValues(element.identifier()));
    TNZelvoIL::PageContextData page;
    page.project["mode"] = Platform::AnyValue(mode);
    context->setPageContextData(page);
    TNZelvoIL::NodeContextData node;
    // The fixed id is the same for both forms, so it cannot cause a difference between their
    // output.
    node.node.id = "node-1";
    node.component.id = element.identifier();
    context->setNodeContextData(node);
    return context;
}

// Returns the text to compare with. With `ZELVO_UPDATE_EXPECTED` set to any value, even an empty
// one, it writes `actual` to the file and returns it, so the caller's comparison then passes by
// construction.
std::string expectedOrWritten(const std::filesystem::path& file, const std::string& actual)
{
    if (std::getenv("ZELVO_UPDATE_EXPECTED")) {
        std::ofstream(file, std::ios::binary) << actual;
        return actual;
    }
    return TestSupport::readFile(file);
}

// Runs one operation and folds its outcome into a single string. An error becomes part of that
// string, so a run that fails where another succeeds shows up as a difference.
std::string publishedTexts(const std::shared_ptr<TNElement::TNElementPublishOperationProtocol>& operation)
{
    operation->start();
    if (operation->error())
        return "failed: " + TNElement::elementErrorDescription(operation->error());
    std::string texts;
    // Taking the addresses works because the accessors return references. The separator after each
    // text, empty ones included, makes content that moves from one slot to another visible in the
    // joined string.
    for (const auto* text : { &operation->pageCSS(), &operation->pageSCSS(), &operation->pageJS(), &operation->pageStart(), &operation->pageEnd(),
             &operation->headStart(), &operation->headEnd(), &operation->bodyStart(), &operation->bodyEnd() })
        texts += *text + "\n--\n";
    return texts;
}

}

// Compares the two forms with each other first, then the built one with the stored files, so a
// failure tells whether the forms differ from one another or both moved away from the expected
// output.
TEST(SamplePackRoundTrip, EveryBuiltElementRendersAsItsSource)
{
    BothForms forms;
    const auto expected = std::filesystem::path(ZELVO_SOURCE_DIR) / "examples/sample-pack-expected";
    ASSERT_EQ(forms.source->components().size(), 3u);
    EXPECT_EQ(forms.built->build(), 7);
    EXPECT_EQ(forms.built->elements().size(), 3u);
    for (const auto& [folder, source] : forms.source->components()) {
        SCOPED_TRACE(folder);
        // The loop key is the folder name, while the built pack is keyed by identifier, so the
        // counterpart is looked up through the source element.
        auto built = forms.builtElement(*source);
        for (const std::string mode : { "edit", "publish" }) {
            SCOPED_TRACE(mode);
            TestSupport::CapturedLines lines;
            // Each render gets a context of its own, built from the defaults of the very element
            // being rendered; differing defaults would therefore show up as well.
            auto fromSource = source->makeRenderOperation(instanceContext(*source, mode))->render();
            auto fromBuilt = built->makeRenderOperation(instanceContext(*built, mode))->render();
            ASSERT_FALSE(fromSource.error) << TNElement::elementErrorDescription(fromSource.error);
            ASSERT_FALSE(fromBuilt.error) << TNElement::elementErrorDescription(fromBuilt.error);
            ASSERT_TRUE(fromSource.editorContent && fromBuilt.editorContent);
            EXPECT_EQ(fromBuilt.editorContent->html, fromSource.editorContent->html);
            EXPECT_EQ(fromBuilt.editorContent->css, fromSource.editorContent->css);
            auto rendered = fromBuilt.editorContent->html;
            // The style block is added only when there is CSS, so elements without any have no
            // empty block in their expected file.
            if (!fromBuilt.editorContent->css.empty())
                rendered += "\n<style>\n" + fromBuilt.editorContent->css + "\n</style>";
            // The file name joins folder and mode, as in `card-edit.html` for a folder "card". The
            // added newline lets the stored file end with one.
            EXPECT_EQ(rendered + "\n", expectedOrWritten(expected / (folder + "-" + mode + ".html"), rendered + "\n"));
        }
    }
}

TEST(SamplePackRoundTrip, PublishingGivesTheSameBytesFromSourceAndBuilt)
{
    BothForms forms;
    // Four runs over every element and the pack: twice from each form, each from an editing context.
    std::vector<std::string> runs;
    // The runs alternate, source at 0 and 2 and built at 1 and 3, so comparing them all covers
    // both repetition and the two forms.
    for (int round = 0; round < 2; ++round) {
        for (bool fromSource : { true, false }) {
            TestSupport::CapturedLines lines;
            std::string all;
            // Both forms walk the source's components, so the elements come in the same order
            // although the built pack uses other keys.
            for (const auto& [folder, source] : forms.source->components()) {
                ElementPointer element = fromSource ? source : forms.builtElement(*source);
                all += "element " + element->identifier() + "\n" + publishedTexts(TNElement::makePublishOperation(element, instanceContext(*element, "edit")));
            }
            // The two pointers have different types, so one is converted by hand to give the
            // conditional expression a common type.
            std::shared_ptr<const TNElement::TNElementPackProtocol> pack = fromSource ? std::shared_ptr<const TNElement::TNElementPackProtocol>(forms.source)
                                                                                   : forms.built;
            // The pack is published on a fresh context without values or page data, unlike the
            // elements above.
            all += "pack\n" + publishedTexts(TNElement::makePublishOperation(pack, TNZelvoIL::Context::make()));
            EXPECT_EQ(lines.lines(), std::vector<std::string> {});
            runs.push_back(all);
        }
    }
    ASSERT_EQ(runs.size(), 4u);
    // Everything is compared with the first source run, so the content checks below need to look
    // at `runs[0]` only.
    for (const auto& run : runs)
        EXPECT_EQ(run, runs[0]);
    // The page-level templates hold a text component: published, it is its text, not the editing markup.
    EXPECT_EQ(runs[0].find("<TNStyledText"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("Made with the sample pack"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("<meta name=\"generator-card\" content=\"sample\">"), std::string::npos);
    EXPECT_NE(runs[0].find("<link rel=\"preconnect\" href=\"https://example.com\">"), std::string::npos);
    EXPECT_NE(runs[0].find("TNZelvo.com_example_sample_card = {};"), std::string::npos);
}
