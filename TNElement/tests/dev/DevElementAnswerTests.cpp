/*
 * Runs a source element over scratch folders and compares its answers with what lies on disk. The
 * tests write a small folder, make an element from its URL and ask it for its information, schema,
 * templates, collections, icons and banner layers. Where a change is to be noticed, order matters:
 * listeners stand before the change is made, and the new state is read only once an event or a
 * repeated check shows that it has arrived. Failed writes and host calls are judged partly by
 * counting what is left in the folder, so each test has a pack of its own.
 */
#include "TNElement/DevElement.h"

#include "DevLiveFixture.h"

#include "TNElement/Collection.h"
#include "TNElement/DevTemplateFile.h"
#include "TNElement/MCPCuratedCatalog.h"
#include "TNElement/PropertyProtocols.h"
#include "TNElement/Library.h"
#include "TNElement/TNElementTemplateProtocol.h"

#include <TestSupport/Diagnostics.h>

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>

#include <Platform/Image.h>
#include <Platform/UUID.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using TNElement::Dev::Element;
using Platform::URL;
namespace fs = std::filesystem;

TEST(DevElementAnswers, AnElementWithoutInformationAnswersItsDefaults)
{
    TestSupport::ScratchFolder pack;
    // The folder stays empty, so the answers below are fallbacks, with the title and the page
    // assets path derived from the folder itself.
    pack.makeFolder("plain-element");
    auto element = Element::make(URL::fileURL(pack / "plain-element"));
    // No identifier is given, so a UUID stands in; its value is not known beforehand, and only its
    // form and its equality with uuid() can be checked.
    EXPECT_TRUE(Platform::UUID::parse(element->identifier()));
    EXPECT_EQ(element->identifier(), element->uuid());
    EXPECT_EQ(element->title(), "plain-element");
    EXPECT_EQ(element->subTitle(), "Unknown");
    EXPECT_EQ(element->group(), "Unknown");
    EXPECT_TRUE(element->tags().empty());
    EXPECT_FALSE(element->deprecated() || element->hidden() || element->requiresPhp());
    EXPECT_EQ(element->defaultDisplayMode(), TNZelvoIL::NodeDisplayMode::visible);
    EXPECT_EQ(element->hooks(), "");
    EXPECT_TRUE(element->templates().empty() && element->assets().empty() && element->collections().empty());
    EXPECT_FALSE(element->iconImage());
    EXPECT_EQ(element->pageAssetsPath(), (pack / "plain-element/assets/page").string());
    EXPECT_EQ(element->mcpCuratedCatalog(), std::nullopt);
}

TEST(DevElementAnswers, InformationAndSchemaAnswers)
{
    TestSupport::ScratchFolder pack;
    // The values are chosen for their edge cases: a display mode in the wrong case, and three
    // library entries of which two differ only in case and one is empty.
    pack.write("e/info.json", R"({"identifier":"a","title":"A","subTitle":"S","group":"G","tags":["t"],"defaultDisplayMode":"Hidden",
        "hidden":true,"helpURL":"https://example.com/help","libraries":[{"name":"fontawesome"},{"name":"FontAwesome"},{}]})");
    // The first property gives "width" as its ai name, which is also the id of the second
    // property; the catalog check further down depends on that clash.
    pack.write("e/properties.json", R"({"groups":[{"title":"Main","properties":[
        {"title":"Size","id":"size","inputs":{"items":[{"propertyName":"size","default":"lg"}]},"ai":{"name":"width"}},
        {"title":"Width","id":"width","inputs":{"items":[{"propertyName":"width","default":"1"}]}}]}]})");
    pack.write("e/templates/index.html", R"(<div>{{> dropzone content title="Content" }}</div>)");
    pack.write("e/templates/broken.html", "{{#if}}");
    pack.write("e/templates/script.js", "var a = 1;");
    pack.write("e/templates/include/card.html", "<b></b>");
    pack.write("e/templates/include/card.php", "<?php ?>");
    pack.write("e/collections/c/info.json", R"({"identifier":"slides"})");
    pack.write("e/collections/c/defaults.json", R"({"items":[{"a":1},{"a":2}]})");
    pack.write("e/collections/d/defaults.json", R"({"items":[{"a":1}]})");
    auto element = Element::make(URL::fileURL(pack / "e"));

    EXPECT_EQ(element->defaultDisplayMode(), TNZelvoIL::NodeDisplayMode::visible); // names are case-sensitive
    EXPECT_TRUE(element->hidden());
    EXPECT_EQ(element->helpURL(), URL::parse("https://example.com/help"));
    EXPECT_EQ(element->infoURL(), std::nullopt);
    // Three entries leave one library: the two spellings do not give two, and the empty object
    // adds none. The assertion also guards the index on the next line.
    ASSERT_EQ(element->standardLibraries().size(), 1u);
    EXPECT_EQ(element->standardLibraries()[0]->libraryName(), TNElement::BuiltInLibrary::fontAwesome);

    EXPECT_EQ(element->eachTemplates().size(), 2u); // the script is no each template to render
    EXPECT_EQ(element->includes().size(), 1u);
    // card.html and card.php share one entry, because includes are keyed by the file name without
    // its extension.
    EXPECT_EQ(element->includes().begin()->first, "card");
    auto context = TNZelvoIL::Context::make();
    // index.html has a readable dropzone, but the unclosed block in broken.html makes the whole
    // call throw instead of giving a partial list.
    EXPECT_THROW(element->dropzoneIds(*context), TNElement::Dev::TemplateFileError);

    auto defaults = element->defaultContext();
    ASSERT_EQ(defaults->dataCollections().size(), 1u); // a collection without information has no identifier to offer
    EXPECT_EQ(defaults->dataCollections()[0]->children().size(), 2u);
    ASSERT_NE(element->collection("slides"), nullptr);
    EXPECT_EQ(element->collection("slides")->items().size(), 2u);
    EXPECT_EQ(element->collection("none"), nullptr);

    // Capturing starts only here, so lines printed by the earlier calls cannot get into the exact
    // comparison. The catalog itself is ignored; the warning is the result under test.
    TestSupport::CapturedLines captured;
    element->mcpCuratedCatalog();
    auto printed = captured.take();
    EXPECT_EQ(printed, "[MCP AI] a.size: ai.name 'width' collides with another property id in this component\n");

    // A rename shows at once in the element, but a later save of info.json takes over again. That
    // second change is noticed some time after the write, hence the repeated check.
    element->rename("Renamed");
    EXPECT_EQ(element->title(), "Renamed");
    DevLive::saveByRename(pack / "e/info.json", R"({"identifier":"a","title":"From disk"})");
    EXPECT_TRUE(TestSupport::eventually([&] { return element->title() == "From disk"; }));
}

TEST(DevElementAnswers, IconsFallBackAndIconDataDoesNot)
{
    TestSupport::ScratchFolder pack;
    fs::create_directories(pack / "e");
    // This single icon.pdf is the only icon in the folder, so the dark and palette images below
    // can only come from a fallback.
    fs::copy_file(fs::path(ZELVO_SOURCE_DIR) / "TNZelvoExtensions/resources/icons/customComponentIcon.pdf", pack / "e/icon.pdf");
    auto element = Element::make(URL::fileURL(pack / "e"));
    EXPECT_TRUE(element->iconImage());
    EXPECT_TRUE(element->iconDarkImage());
    EXPECT_TRUE(element->paletteIconImage());
    EXPECT_TRUE(element->paletteIconDarkImage());
    EXPECT_EQ(element->paletteIconImage()->pixelWidth(), 256);
    EXPECT_TRUE(element->iconData(TNElement::IconAppearance::light, TNElement::IconPlacement::element));
    // Raw data has no such fallback: the light element icon answers, while the dark one stays
    // empty although iconDarkImage() gives a picture.
    EXPECT_FALSE(element->iconData(TNElement::IconAppearance::dark, TNElement::IconPlacement::element));
}

TEST(DevElementAnswers, BannerLayersInNameOrderWithoutLinksLeadingOut)
{
    TestSupport::ScratchFolder outside;
    TestSupport::ScratchFolder pack;
    // Two by two pixels at four bytes each make the 16 bytes of the buffer.
    auto png = Platform::Image(2, 2, std::vector<std::uint8_t>(16, 255)).pngData();
    const std::string picture(png.begin(), png.end());
    outside.write("bannerLayer-outside.png", picture);
    pack.write("e/bannerLayer-b.png", picture);
    // Sorting by path would put this file after bannerLayer-b.png, since "b" comes before "d".
    // Expecting it first shows that the search goes into subfolders and sorts by file name alone.
    pack.write("e/deeper/bannerLayer-a.png", picture);
    // The name matches but the content is no image, so the file must be missing from the result.
    pack.write("e/bannerLayer-notapicture.png", "text");
    pack.write("e/.hidden/bannerLayer-h.png", picture);
    // The link has a matching name and a real picture behind it; it is left out because its target
    // lies outside the element.
    fs::create_symlink(outside / "bannerLayer-outside.png", pack / "e/bannerLayer-c.png");
    auto element = Element::make(URL::fileURL(pack / "e"));
    std::vector<std::string> names;
    const auto layers = element->bannerLayers();
    ASSERT_TRUE(layers);
    for (const auto& layer : *layers)
        names.push_back(layer.filename);
    EXPECT_EQ(names, (std::vector<std::string> { "bannerLayer-a.png", "bannerLayer-b.png" }));
}

TEST(DevElementAnswers, AddGroupWritesTheSchemaBackAndThrowsWhenItCannot)
{
    TestSupport::ScratchFolder pack;
    pack.makeFolder("bare");
    auto bare = Element::make(URL::fileURL(pack / "bare"));
    bare->addGroup("Layout");
    // Without a properties.json there is no schema to extend, and adding a group does not create
    // one.
    EXPECT_FALSE(fs::exists(pack / "bare/properties.json"));

    pack.write("e/properties.json", R"({"groups":[{"title":"Main","icon":"star","properties":[]}],"extra":1})");
    auto element = Element::make(URL::fileURL(pack / "e"));
    // The listener is set up before the edit, so the event cannot pass unnoticed.
    DevLive::Events properties(element->propertiesChanged());
    element->addGroup("Layout");
    ASSERT_TRUE(properties.waitFor(1));
    // Read only after the event. The assertion keeps the index below within range.
    ASSERT_EQ(element->propertyGroups().size(), 2u);
    EXPECT_EQ(element->propertyGroups()[1]->title(), "Layout");
    // Python's json reads the file: unknown keys kept, the new group last with an empty icon and list.
    const std::string check = "/usr/bin/python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                              "assert d['extra']==1 and d['groups'][1]=={'title':'Layout','icon':'','properties':[]}, d\" '"
        + (pack / "e/properties.json").string() + "'";
    // A failed Python assert ends the process with a non-zero status, so 0 means that the file
    // parsed and held the expected values.
    EXPECT_EQ(std::system(check.c_str()), 0);

    // A schema that cannot be replaced (a folder stands at its path now): the error reaches the caller,
    // and no temporary file is left behind.
    fs::remove(pack / "e/properties.json");
    // Writing a file below this path turns properties.json into a folder, which a plain file
    // cannot replace.
    pack.write("e/properties.json/blocker", "");
    EXPECT_THROW(element->addGroup("Other"), std::filesystem::filesystem_error);
    std::size_t entries = 0;
    // Everything except the blocking folder is counted, so one forgotten temporary file would give
    // 1.
    for (const auto& entry : fs::directory_iterator(pack / "e"))
        entries += entry.path().filename() != "properties.json" ? 1 : 0;
    EXPECT_EQ(entries, 0u);
}

// The host's own entry points: a source element answers empty and changes nothing, on disk or in its events.
TEST(DevElementAnswers, HostEntryPointsAnswerEmptyAndChangeNothing)
{
    TestSupport::ScratchFolder pack;
    pack.write("e/info.json", R"({"identifier":"com.example.e","title":"E"})");
    pack.write("e/templates/index.html", "<p>e</p>");
    auto element = Element::make(URL::fileURL(pack / "e"));
    std::vector<std::unique_ptr<DevLive::Events>> events;
    // The listeners stand before the host calls, so an event sent by any of those calls would be
    // counted.
    for (const auto* subject : { &element->infoChanged(), &element->templatesChanged(), &element->propertiesChanged() })
        events.push_back(std::make_unique<DevLive::Events>(*subject));
    TNElement::TNDevElementProtocol& host = *element;
    EXPECT_EQ(host.hostList1(), std::vector<std::string> {});
    EXPECT_EQ(host.hostList2(), std::vector<std::string> {});
    host.hostAction1();
    host.hostAction2();
    host.hostAction3();
    host.hostAction4();
    for (const auto& subject : events)
        EXPECT_EQ(subject->count(), 0);
    EXPECT_EQ(element->title(), "E");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(pack / "e"))
        ++entries;
    EXPECT_EQ(entries, 3u); // info.json, templates/, index.html
}
