/*
 * Checks the starter element that is written into a pack's components folder: its exact bytes, the
 * refusals, and its arrival in a pack that is already open. The first two tests look at the disk
 * alone, and the last one subscribes to an open pack and waits for the insertion. One test
 * installs a write hook that applies beyond the single call, so it has to be taken out again once
 * the failure has been provoked.
 */
#include "DevLiveFixture.h"

#include "TNElement/DevComponents.h"
#include "TNElement/DevPack.h"
#include "TNElement/DevProperties.h"
#include "TNElement/DevStarterElement.h"
#include "TNElement/TNDevError.h"
#include "dev/DevWriting.h"

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

using TNElement::Dev::StarterElement;
using Platform::URL;
namespace fs = std::filesystem;

namespace {

URL folderURL(const fs::path& path)
{
    return URL::fileURL(path, URL::DirectoryHint::isDirectory);
}

// Stands in for a full disk partway through an element. It throws for properties.json and lets
// other targets pass, so the writer has to clean up after itself.
void failOnProperties(const fs::path& target)
{
    if (target.filename() == "properties.json")
        throw fs::filesystem_error("injected", target, std::make_error_code(std::errc::no_space_on_device));
}

}

TEST(DevStarterElement, WritesTheThreeFilesByteForByte)
{
    TestSupport::ScratchFolder scratch;
    scratch.makeFolder("p/components");
    StarterElement::write(folderURL(scratch / "p"), "My Card", "card", "Media");

    const auto element = scratch / "p/components/card";
    const auto properties = TestSupport::readFile(element / "properties.json");
    // Sixteen lines of indent and text, joined by line feeds, none after the last.
    const std::pair<int, const char*> lines[] = { { 4, "{" }, { 8, "\"groups\": [{" }, { 12, "\"title\": \"Personal Details\"," },
        { 12, "\"properties\": [{" }, { 16, "\"title\": \"Age\"," }, { 16, "\"id\": \"age\"," }, { 16, "\"format\": \"{{value}} years old\"," },
        { 16, "\"slider\": {" }, { 20, "\"default\": 26," }, { 20, "\"min\": 10," }, { 20, "\"max\": 100," }, { 20, "\"round\": true" },
        { 16, "}" }, { 12, "}]" }, { 8, "}]" }, { 4, "}" } };
    std::string table;
    // The line feed goes in front of each line but the first, when table is still empty. The text
    // therefore starts with four spaces and a brace and ends without a line feed.
    for (const auto& [spaces, text] : lines)
        table += (table.empty() ? "" : "\n") + std::string(spaces, ' ') + text;
    EXPECT_EQ(properties, table);
    // The sixteen lines hold 401 characters with their indent, and 15 line feeds join them: 401 +
    // 15 = 416.
    EXPECT_EQ(properties.size(), 416u);
    const auto html = TestSupport::readFile(element / "templates/index.html");
    EXPECT_EQ(html.size(), 60u);
    // The placeholder {{age}} is the id of the slider in properties.json, so the two files have to
    // change together.
    EXPECT_EQ(html, "<div class=\"text-brand-500 p-4\">Hello you, I'm {{age}}</div>");
    EXPECT_EQ(TestSupport::readFile(element / "info.json"), "{\n  \"identifier\": \"card\",\n  \"title\": \"My Card\",\n  \"group\": \"Media\"\n}");

    // The schema reads as one group with one rounded slider.
    auto schema = TNElement::Dev::Properties::read(std::string_view(properties));
    ASSERT_EQ(schema.groups.size(), 1u);
    EXPECT_EQ(schema.groups[0].title, "Personal Details");
    ASSERT_EQ(schema.groups[0].properties.size(), 1u);

    // The walk is recursive and counts folders too, so a temporary file left at any depth would
    // raise the number.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(element))
        ++entries;
    EXPECT_EQ(entries, 4u); // three files and "templates"
}

TEST(DevStarterElement, RefusesWhatItCannotWriteWhole)
{
    TestSupport::ScratchFolder scratch;
    scratch.makeFolder("p/components");
    StarterElement::write(folderURL(scratch / "p"), "Card", "card", "");
    // The edit marks the file, so that an overwrite by the refused second call would show.
    DevLive::writeInPlace(scratch / "p/components/card/info.json", "edited");

    EXPECT_THROW(StarterElement::write(folderURL(scratch / "p"), "Card", "card", ""), TNElement::Dev::DevPackError);
    EXPECT_EQ(TestSupport::readFile(scratch / "p/components/card/info.json"), "edited");
    EXPECT_THROW(StarterElement::write(std::nullopt, "Card", "other", ""), TNElement::TNDevError);
    // Joined to the components folder, "../x" would land in p/x, which is why that path is checked
    // next.
    EXPECT_THROW(StarterElement::write(folderURL(scratch / "p"), "Card", "../x", ""), TNElement::Dev::DevPathError);
    EXPECT_FALSE(fs::exists(scratch / "p/x"));

    TNElement::Dev::setWriteHookForTesting(failOnProperties);
    EXPECT_THROW(StarterElement::write(folderURL(scratch / "p"), "Card", "broken", ""), fs::filesystem_error);
    // Without this reset, later writes of a properties.json in the same process would fail too.
    TNElement::Dev::setWriteHookForTesting(nullptr);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch / "p/components"))
        left.push_back(entry.path().filename().string());
    // Neither a half-written "broken" nor a staging folder may remain. With a single name
    // expected, the unspecified order of directory_iterator does not matter.
    EXPECT_EQ(left, std::vector<std::string> { "card" });
}

TEST(DevStarterElement, AppearsInTheOpenPack)
{
    TestSupport::ScratchFolder scratch;
    scratch.write("p/info.json", R"({"identifier": "p", "features": ["tailwind"]})");
    scratch.makeFolder("p/components");
    auto pack = TNElement::Dev::Pack::open(folderURL(scratch / "p"));
    TestSupport::Recorder<TNElement::ElementChanges> changes;
    auto sub = pack->componentsDidChange().sink([&](const TNElement::ElementChanges& list) { changes.add(list); });

    StarterElement::write(folderURL(scratch / "p"), "Card", "card", "Media");
    // The element's files must arrive as one list with one insertion, not as a change for each
    // file.
    ASSERT_TRUE(changes.waitForCount(1));
    ASSERT_EQ(changes.items()[0].size(), 1u);
    EXPECT_EQ(changes.items()[0][0].kind, TNElement::Dev::ElementChange::Kind::insertion);
    // The map is keyed by the element's identifier, and at() throws if the element is not there,
    // which fails the test.
    auto element = pack->components().at("card");
    EXPECT_EQ(element->group(), "Media");
    EXPECT_EQ(pack->componentGroups().at("Media").size(), 1u);
    sub.cancel();
}
