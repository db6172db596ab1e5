/*
 * Builds dev elements and packs in memory, changes one thing at a time and checks what the
 * conversion to a Pack leaves out, reports or throws. The free helpers make a small valid source;
 * the fixture's convert() runs Pack::make on it and gathers component failures in a list, while
 * pack-wide problems come out as exceptions. Later tests go on to makeFileWrapper, a reload from
 * disk, or the reading of a dev folder. The scratch folder, the key and the failure list are
 * shared by the steps of one test.
 */
#include "DevPackFixture.h"

#include "TNElement/DevPackSource.h"
#include "TNElement/DevProperties.h"
#include "TNElement/Enable.h"
#include "TNElement/TNDevError.h"

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElementTests;

namespace {

using Scope = Template::FileScope;

// Gives a template that counts as compiled: the URL only supplies name and location, and nothing
// is written at that path.
Dev::ElementTemplateFile templateFile(const Platform::URL& element, const std::string& path, Scope scope = Scope::each)
{
    return { element.appendingPathComponent(path), sampleIL(), std::vector<TNZelvoIL::ContainerMeta> {}, scope };
}

/// An element folder under `root` with information, one each-scope template and nothing else.
Dev::ElementSource element(const std::filesystem::path& root, const std::string& identifier)
{
    // The folder is real because some tests put images into it before the conversion.
    std::filesystem::create_directories(root / identifier);
    Dev::ElementSource source { Platform::URL::fileURL(root / identifier) };
    Dev::DevElementInfo info;
    info.identifier = identifier;
    info.title = "T " + identifier;
    info.group = "Group";
    source.info = info;
    // The template takes the element's name, which is why the failures expected for the element
    // bad mention bad or bad.html. The other two lists stay empty.
    source.templates = Dev::ElementSource::Templates { { templateFile(source.url, identifier + ".html") }, {}, {} };
    return source;
}

// Sets by hand what a read from disk would fill in. The elements are taken by value and moved, so
// a caller's own copies stay usable.
Dev::PackSource pack(const std::filesystem::path& root, std::vector<Dev::ElementSource> elements)
{
    Dev::PackSource source { Platform::URL::fileURL(root) };
    source.info = Dev::PackSource::Info { "com.example.edge", "Ann", 1 };
    source.elements = std::move(elements);
    source.rootPrefabNode = TNElementPackProtocol::Node::folder("Dev Pack");
    return source;
}

// Wraps the JSON of one property in the group that a properties file needs: {"id":"x","input":{}}
// ends up as the single entry of group G.
std::shared_ptr<const Dev::Properties> properties(const std::string& propertiesJSON)
{
    // The view looks into a temporary string that is gone after this statement, so the result must
    // not point into it.
    return std::make_shared<const Dev::Properties>(Dev::Properties::read(std::string_view(R"({"groups":[{"title":"G","properties":[)" + propertiesJSON + "]}]}")));
}

/// The kind of a TNDevError, or of another error its text.
std::string describe(std::exception_ptr error)
{
    // An exception_ptr can only be looked into by throwing it again. It must not be null, as
    // rethrowing null is undefined, so callers check first or pass on the error of a failure.
    try {
        std::rethrow_exception(error);
    } catch (const TNDevError& devError) {
        // Property name and file name are added only when present: an error of kind 4 about
        // .../bad.html reads "TNDevError 4 bad.html".
        return "TNDevError " + std::to_string(int(devError.kind())) + (devError.propertyName() ? " " + *devError.propertyName() : "")
            + (devError.url() ? " " + devError.url()->lastPathComponent() : "");
    } catch (const std::exception& other) {
        return other.what();
    }
}

// Writes the expected text in the same form as describe(), so both must change together. The one
// detail stands for either the property name or the file name.
std::string devError(TNDevError::Kind kind, const std::string& detail = "")
{
    return "TNDevError " + std::to_string(int(kind)) + (detail.empty() ? "" : " " + detail);
}

class PackFromDevEdges : public ::testing::Test {
protected:
    // Converts with build number 1. Failures are appended and never cleared here, so a test that
    // converts repeatedly and compares the list has to empty it itself. The callback reads
    // element.info, so an element without information needs a callback of its own.
    std::shared_ptr<Pack> convert(const Dev::PackSource& source)
    {
        return Pack::make(source, 1, key, [this](Dev::ConverterCallbackType type, const Dev::ElementSource& element, std::exception_ptr error) {
            if (type == Dev::ConverterCallbackType::componentFailed)
                failures.push_back(element.info->identifier + ": " + describe(error));
        });
    }

    // Turns the thrown error into a value that can be compared. Errors of other types pass
    // through, and a conversion that succeeds ends in the runtime_error below, so the test fails
    // instead of getting an invented kind.
    TNDevError::Kind thrownKind(const Dev::PackSource& source)
    {
        try {
            convert(source);
        } catch (const TNDevError& error) {
            return error.kind();
        }
        throw std::runtime_error("no TNDevError");
    }

    // GoogleTest builds a new fixture for each test, so folder, key and list start fresh per test
    // but are shared by the rows within one.
    TestSupport::ScratchFolder scratch;
    TNZelvoExtensions::EncryptionKey key = randomKey();
    std::vector<std::string> failures;
};

}

// Each row spoils one thing in an otherwise valid element and converts it beside a good one, which
// shows that one failure does not stop the others.
TEST_F(PackFromDevEdges, FailingElementsAreReportedAndLeftOut)
{
    // The change is applied to a newly built element, so rows do not affect each other. The
    // failure text is compared after the prefix "bad: ".
    struct Row {
        const char* description;
        std::function<void(Dev::ElementSource&)> change;
        std::string failure;
    };
    const Row rows[] {
        { "card.html (each) and card.php (page) make two records named card",
            [](auto& e) { e.templates->templates = { templateFile(e.url, "card.html"), templateFile(e.url, "page/card.php", Scope::page) }; },
            devError(TNDevError::Kind::duplicateTemplateName, "bad") },
        { "a template that did not compile",
            [](auto& e) { e.templates->templates[0].compiledTemplate.reset(); },
            devError(TNDevError::Kind::invalidTemplate, "bad.html") },
        { "an enable condition naming nothing",
            [](auto& e) {
                // Written in a file, every condition names a property or is an expression.
                auto read = *properties(R"({"id":"columns","multi":{}})");
                // The helper hands out const properties, so this row edits a copy and wraps it
                // again. The failure then names the property id, columns.
                read.groups[0].properties[0].enable = std::make_shared<const Enable>();
                e.properties = std::make_shared<const Dev::Properties>(read);
            },
            devError(TNDevError::Kind::invalidEnableConfig, "columns") },
        { "a collection without properties",
            [](auto& e) { e.collections = std::vector { Dev::CollectionSource { "U" } }; },
            devError(TNDevError::Kind::missingCollectionProperties) },
        { "no title",
            [](auto& e) { e.info->title.reset(); },
            devError(TNDevError::Kind::missingComponentTitle) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Without this the second row would compare two collected failures with its single
        // expected one.
        failures.clear();
        auto bad = element(scratch.path, "bad");
        row.change(bad);
        auto converted = convert(pack(scratch.path, { element(scratch.path, "good"), bad }));
        EXPECT_EQ(failures, std::vector<std::string> { "bad: " + row.failure });
        EXPECT_EQ(converted->elements().count("bad"), 0u);
        EXPECT_EQ(converted->elements().count("good"), 1u);
        // Two elements go in and one is listed: the failed one is missing from the pack's
        // information as well as from elements().
        EXPECT_EQ(converted->info().components.size(), 1u);
    }

    // An element without information still reaches the conversion, which leaves it out.
    auto unnamed = element(scratch.path, "unnamed");
    unnamed.info.reset();
    {
        std::vector<std::string> seen;
        // convert() is not used here, because its callback would read the information that was
        // just removed.
        auto converted = Pack::make(pack(scratch.path, { unnamed }), 1, key, [&](Dev::ConverterCallbackType type, const Dev::ElementSource&, std::exception_ptr error) {
            seen.push_back(std::to_string(int(type)) + (error ? " " + describe(error) : ""));
        });
        // The numbers are the callback types: 1 is addComponent, which comes without an error, and
        // 3 is componentFailed.
        EXPECT_EQ(seen, (std::vector<std::string> { "1", "3 " + devError(TNDevError::Kind::missingComponentInfo) }));
        EXPECT_TRUE(converted->elements().empty());
    }
}

// Puts elements with different settings into one pack and checks it at three stages: after
// conversion, as a plain file tree, and after writing and loading.
TEST_F(PackFromDevEdges, ElementsThemesAndSharedContent)
{
    // Hidden: listed, in no group, without banner layers or palette icons even where the folder has them.
    auto hidden = element(scratch.path, "hidden");
    hidden.info->hidden = true;
    writeBytes(scratch / "hidden/bannerLayer-red-300.png", pngPixel());
    writeBytes(scratch / "hidden/paletteIcon.pdf", Platform::dataFromString(onePagePDF("p")));
    // The layers are set by hand, since writing the image does not change a source that was built
    // in memory.
    hidden.bannerLayers = { TNZelvoExtensions::BannerLayer::fromURL(Platform::URL::fileURL(scratch / "hidden/bannerLayer-red-300.png")) };
    // Visible with both: the banner layers win over the palette icon.
    auto banner = element(scratch.path, "banner");
    writeBytes(scratch / "banner/bannerLayer-red-300.png", pngPixel());
    writeBytes(scratch / "banner/paletteIcon.pdf", Platform::dataFromString(onePagePDF("p")));
    banner.bannerLayers = { TNZelvoExtensions::BannerLayer::fromURL(Platform::URL::fileURL(scratch / "banner/bannerLayer-red-300.png")) };
    auto undeployed = element(scratch.path, "undeployed");
    undeployed.info->deploy = false;
    auto collections = element(scratch.path, "collections");
    // The first collection has no information and falls back to its own string, 6A1F, as
    // identifier. The second takes "named" from its information. Neither has a title, so both read
    // back as "Untitled".
    collections.collections = std::vector { Dev::CollectionSource { "6A1F", std::nullopt, properties(R"({"id":"x","input":{}})") },
        Dev::CollectionSource { "7B2E", Dev::CollectionSource::Info { "named", std::nullopt }, properties(R"({"id":"x","input":{}})") } };
    auto bare = element(scratch.path, "bare");
    // Names that differ only in case count once and the empty entry adds nothing, so three entries
    // give one standard library.
    bare.info->libraries = std::vector<Dev::Library> { { "fontawesome" }, { "FontAwesome" }, {} };

    auto source = pack(scratch.path, { hidden, banner, undeployed, collections, bare });
    // With author and version unset the pack falls back to "Unknown author" and 0.
    source.info->author.reset();
    source.info->version.reset();
    Dev::Theme kept { Platform::URL::fileURL(scratch / "themes/kept") };
    kept.info = Dev::DevThemeInfo { "Kept" };
    kept.themeData = Platform::dataFromString("{}");
    writeBytes(scratch / "themes/kept/icon.png", pngPixel());
    // Copied once the first theme is filled in, so the two differ only in URL and deploy flag.
    Dev::Theme off = kept;
    off.url = Platform::URL::fileURL(scratch / "themes/off");
    off.info->deploy = false;
    source.themes = { kept, off };

    auto converted = convert(source);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(converted->author(), "Unknown author");
    EXPECT_EQ(converted->version(), 0);
    EXPECT_EQ(converted->elements().count("undeployed"), 0u);
    EXPECT_EQ(converted->elements().count("hidden"), 1u);
    EXPECT_EQ(converted->componentGroups().at("Group").size(), 3u) << "banner, collections and bare; not hidden";
    EXPECT_EQ(converted->themes().count("off"), 0u);
    // Themes are keyed by the last part of their URL, kept, and not by their title, Kept.
    EXPECT_EQ(converted->themes().count("kept"), 1u);
    EXPECT_EQ(converted->elements().at("bare")->standardLibraries().size(), 1u);

    auto root = converted->makeFileWrapper(Sealing::plain);
    auto folderOf = [&](const std::string& identifier) { return entry(*root, { "components", identifier }); };
    EXPECT_FALSE(TNZelvoExtensions::contains(*folderOf("hidden"), "bannerLayer-red-300.png"));
    EXPECT_FALSE(TNZelvoExtensions::contains(*folderOf("hidden"), "paletteIcon.pdf"));
    EXPECT_TRUE(TNZelvoExtensions::contains(*folderOf("banner"), "bannerLayer-red-300.png"));
    EXPECT_FALSE(TNZelvoExtensions::contains(*folderOf("banner"), "paletteIcon.pdf"));
    // The element has no properties, so neither property file is stored, yet after loading its
    // default values are an empty set and not null.
    EXPECT_FALSE(TNZelvoExtensions::contains(*folderOf("bare"), "propertyInfo"));
    EXPECT_FALSE(TNZelvoExtensions::contains(*folderOf("bare"), "aiPropertyInfo"));

    auto package = scratch / "edge.zelvopack";
    root->write(package);
    // The key is needed for a plain pack too, because its prefab tree is sealed in both modes.
    auto loaded = Pack::load(Platform::URL::fileURL(package), key);
    EXPECT_EQ(loaded->elements().at("hidden")->bannerLayers()->size(), 0u);
    EXPECT_EQ(loaded->elements().at("banner")->bannerLayers()->size(), 1u);
    EXPECT_TRUE(loaded->elements().at("bare")->defaultValues()->dangerouslyGetValues().empty());
    auto rows = loaded->elements().at("collections")->collections();
    // An ASSERT, since the index accesses below would run past the end of a shorter list.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->identifier(), "6A1F");
    EXPECT_EQ(rows[0]->title(), "Untitled");
    EXPECT_EQ(rows[1]->identifier(), "named");
    EXPECT_EQ(rows[1]->title(), "Untitled");
}

// These problems concern the whole pack, so they are thrown out of Pack::make and not reported
// through the callback.
TEST_F(PackFromDevEdges, PackFailures)
{
    // The scope is headEnd whatever folder the path names, so the cases differ in their file names
    // alone.
    auto withTemplates = [&](std::vector<std::string> paths) {
        auto source = pack(scratch.path, {});
        for (const auto& path : paths)
            source.sharedTemplates.push_back({ Platform::URL::fileURL(scratch / path), Scope::headEnd, sampleIL() });
        return source;
    };
    // Folder and extension do not keep names apart: headEnd/a.html and bodyEnd/a.js are both
    // called a.
    EXPECT_EQ(thrownKind(withTemplates({ "headEnd/a.html", "bodyEnd/a.js" })), TNDevError::Kind::duplicateSharedTemplateName);
    EXPECT_NO_THROW(convert(withTemplates({ "headEnd/a.html", "bodyEnd/b.html" })));

    auto noInfo = pack(scratch.path, { element(scratch.path, "x") });
    noInfo.info.reset();
    EXPECT_EQ(thrownKind(noInfo), TNDevError::Kind::invalidDevPack);
    EXPECT_TRUE(failures.empty()) << "nothing converted before the check";
}

// Three sources that cannot be stored, told apart by the type and kind of the error.
TEST_F(PackFromDevEdges, WriteFailures)
{
    // A theme that lost its icon fails the write after the elements were written.
    auto source = pack(scratch.path, { element(scratch.path, "a") });
    Dev::Theme theme { Platform::URL::fileURL(scratch / "themes/t") };
    theme.info = Dev::DevThemeInfo { "T" };
    theme.themeData = Platform::dataFromString("{}");
    writeBytes(scratch / "themes/t/icon.png", pngPixel());
    source.themes = { theme };
    auto converted = convert(source);
    // The icon exists on disk during the conversion and is taken from the converted record
    // afterwards, so it is the write that misses it.
    converted->themeRecords().at("t")->iconWrapper.reset();
    try {
        converted->makeFileWrapper(Sealing::sealed);
        // ADD_FAILURE lets the test run on, so the cases further down are still checked.
        ADD_FAILURE() << "no error";
    } catch (const TNDevError& error) {
        EXPECT_EQ(error.kind(), TNDevError::Kind::missingThemeIcon);
    }
    // The failed write does not take back the wrapper of the element.
    EXPECT_NE(converted->elements().at("a")->wrapper(), nullptr);

    // A shared asset whose file could not be read would be listed without its file.
    auto missingAsset = pack(scratch.path, {});
    missingAsset.sharedAssets = { Platform::URL::fileURL(scratch / "shared/gone.css") };
    try {
        convert(missingAsset)->makeFileWrapper(Sealing::plain);
        ADD_FAILURE() << "no error";
    } catch (const Pack::ElementPackError& error) {
        EXPECT_EQ(error.kind(), Pack::ElementPackError::Kind::missingFileWrapper);
        // The error names the place inside the pack, componentAssets/gone.css, and not the source
        // path shared/gone.css.
        EXPECT_EQ(error.name(), "componentAssets/gone.css");
    }

    // A dev file that is a symbolic link is never stored.
    std::filesystem::create_directories(scratch / "shared");
    // The link must give symbolicLink and not the missingFileWrapper of the case above.
    std::filesystem::create_symlink("/etc/hostname", scratch / "shared/linked.css");
    auto linked = pack(scratch.path, {});
    linked.sharedAssets = { Platform::URL::fileURL(scratch / "shared/linked.css") };
    try {
        convert(linked)->makeFileWrapper(Sealing::plain);
        ADD_FAILURE() << "no error";
    } catch (const PackFormatError& error) {
        EXPECT_EQ(error.kind(), PackFormatError::Kind::symbolicLink);
        EXPECT_EQ(error.name(), "componentAssets/linked.css");
    }
}

TEST_F(PackFromDevEdges, AnElementWithoutTemplatesFolderKeepsItsInformationOnly)
{
    auto bare = element(scratch.path, "bare");
    bare.templates.reset();
    bare.hooks = "let a = 1;";
    std::vector<Dev::ConverterCallbackType> seen;
    auto converted = Element::make(bare, "", key, [&](Dev::ConverterCallbackType type, const Dev::ElementSource&, std::exception_ptr) { seen.push_back(type); });
    // Only the start is reported, neither completion nor failure, although an element is returned.
    EXPECT_EQ(seen, std::vector { Dev::ConverterCallbackType::addComponent });
    EXPECT_EQ(converted->title(), "T bare");
    // The script set above is dropped along with the templates.
    EXPECT_EQ(converted->hooks(), std::nullopt);
    EXPECT_TRUE(converted->templates().empty());
}

TEST_F(PackFromDevEdges, ReadingAnElementFolder)
{
    auto folder = scratch / "card";
    scratch.write("card/info.json", R"({"identifier": "card", "title": "Card", "group": "G"})");
    writeBytes(folder / "bannerLayer-red-300.png", pngPixel());
    // Blue sorts before red by file name, so this deeper file becomes layer 0 although it lies
    // further down.
    writeBytes(folder / "deeper/bannerLayer-blue-500.png", pngPixel());
    scratch.write("card/bannerLayer-broken.png", "no picture");
    scratch.write("card/assets/site/a.css", "a {}");
    // Two files lie in the site folder and one asset is expected: names that begin with a dot are
    // skipped.
    scratch.write("card/assets/site/.hidden.css", "b {}");
    scratch.write("card/assets/page/b.js", "let b;");
    scratch.write("card/collections/x/info.json", R"({"identifier": "x"})");
    // A loose file among the collection folders does not count as a collection.
    scratch.write("card/collections/ignored.json", "{}");
    // The byte 0xff cannot occur in UTF-8. Reading goes on and leaves the hooks unset instead of
    // throwing.
    scratch.write("card/hooks.js", "\xff\xfe");

    auto source = Dev::ElementSource::read(Platform::URL::fileURL(folder));
    ASSERT_TRUE(source.info);
    EXPECT_EQ(source.info->identifier, "card");
    EXPECT_FALSE(source.templates) << "no templates folder";
    EXPECT_EQ(source.properties, nullptr);
    EXPECT_EQ(source.hooks, std::nullopt) << "not UTF-8";
    ASSERT_EQ(source.bannerLayers.size(), 2u) << "by file name, sub-folders included, no picture left out";
    EXPECT_EQ(source.bannerLayers[0].filename, "bannerLayer-blue-500.png");
    EXPECT_EQ(source.bannerLayers[1].colorName, "red");
    ASSERT_TRUE(source.assets);
    EXPECT_EQ(source.assets->siteAssets.size(), 1u);
    EXPECT_EQ(source.assets->pageAssets.at(0).lastPathComponent(), "b.js");
    ASSERT_TRUE(source.collections);
    ASSERT_EQ(source.collections->size(), 1u);
    EXPECT_EQ(source.collections->at(0).info->identifier, "x");
    // Reading accepts a collection without properties; it is the conversion that rejects it, with
    // missingCollectionProperties.
    EXPECT_EQ(source.collections->at(0).properties, nullptr);
}
