// The import mode end to end: the fixture generator's sample project converted, written, checked by the
// independent package checker, loaded back, rendered with the import pack's elements and published; every
// published file compared with examples/import-expected/.
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

int run(const std::string& command) { return std::system(command.c_str()); }

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct Imported {
    TestSupport::ScratchFolder scratch;
    fs::path site;
    fs::path project;

    Imported()
    {
        const std::string bin = std::string(ZELVO_BINARY_DIR) + "/bin/";
        const fs::path source = ZELVO_SOURCE_DIR;
        fs::copy(source / "examples/import-pack", scratch / "import-pack", fs::copy_options::recursive);
        EXPECT_EQ(run("/usr/bin/python3 " + quoted(source / "TNProjectConverter/tests/fixtures/legacy_packages.py") + " " + quoted(scratch / "legacy")
                      + " binary import_sample"),
            0);
        EXPECT_EQ(run(bin + "ZelvoCLI --build-pack " + quoted(scratch / "import-pack") + " --output " + quoted(scratch / "Import.zelvopack")
                      + " --build 1 >/dev/null 2>&1"),
            0);
        EXPECT_EQ(run(bin + "ZelvoPageExample --import " + quoted(scratch / "legacy/import_sample") + " " + quoted(scratch / "Import.zelvopack") + " "
                      + quoted(scratch / "out") + " --seeded-identifiers >" + quoted(scratch / "stdout") + " 2>" + quoted(scratch / "stderr")),
            0)
            << TestSupport::readFile(scratch / "stderr");
        site = scratch / "out/site";
        project = scratch / "out/project";
    }

    std::string page(const std::string& name) const { return TestSupport::readFile(site / name); }
};

std::string checkerOutput(const fs::path& package)
{
    fs::path out = package.parent_path() / "checker.txt";
    std::system(("/usr/bin/python3 '" + std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/check_package.py' '" + package.string()
                    + "' >'" + out.string() + "' 2>&1")
                    .c_str());
    auto text = TestSupport::readFile(out);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}

TEST(ImportExample, PublishesTheImportedPages)
{
    Imported imported;
    EXPECT_EQ(TestSupport::readFile(imported.scratch / "stdout"), imported.site.string() + "\n");
    EXPECT_EQ(checkerOutput(imported.project), "ok");

    // Styled text: bold and italic in the renderer's markup, the link, the picture byte for byte.
    std::string story = imported.page("story.html");
    for (const char* part : { "<strong>bold words</strong>", "<em>italic words</em>", "<a href=\"https://example.com/docs\"", "<img " })
        EXPECT_NE(story.find(part), std::string::npos) << part;

    // The picture is the legacy one byte for byte (as the generator made it).
    const fs::path fixtures = fs::path(ZELVO_SOURCE_DIR) / "TNProjectConverter/tests/fixtures";
    ASSERT_EQ(run("/usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import legacy_packages as p; "
                  "open(sys.argv[2], \"wb\").write(p.png(6, 4, (30, 90, 200)))' "
            + quoted(fixtures) + " " + quoted(imported.scratch / "story.png")),
        0);
    auto image = story.find("<img ");
    ASSERT_NE(image, std::string::npos);
    auto source = story.find("src=\"", image) + 5;
    std::string picture = story.substr(source, story.find('"', source) - source);
    EXPECT_TRUE(TestSupport::readFile(imported.site / picture) == TestSupport::readFile(imported.scratch / "story.png")) << picture;

    // Stacks: a two-column grid holding the text and the image, the header's text, the SVG file.
    std::string stacks = imported.page("stacks.html");
    for (const char* part : { "grid-cols-2", "Left column text", "Stacks header", ".svg\"" })
        EXPECT_NE(stacks.find(part), std::string::npos) << part;
    EXPECT_LT(stacks.find("grid-cols-2"), stacks.find("Left column text"));

    // The gallery's three pictures; the HTML page's body holds the legacy HTML byte for byte.
    std::string gallery = imported.page("gallery.html");
    std::size_t pictures = 0;
    for (auto at = gallery.find("<figure>"); at != std::string::npos; at = gallery.find("<figure>", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 3u);
    EXPECT_NE(imported.page("welcome.html").find("<section class=\"welcome\"><p>Curly {{ braces }} stay as written.</p></section>\n"), std::string::npos);

    // Every picture a page names exists in the output; the styled text's equals the legacy file.
    for (const auto& entry : fs::directory_iterator(imported.site)) {
        if (entry.path().extension() != ".html")
            continue;
        std::string html = TestSupport::readFile(entry.path());
        for (auto at = html.find("src=\""); at != std::string::npos; at = html.find("src=\"", at + 1)) {
            std::string source = html.substr(at + 5, html.find('"', at + 5) - at - 5);
            EXPECT_TRUE(fs::exists(imported.site / source)) << entry.path().filename() << ": " << source;
        }
        // Page CSS: the Tailwind classes used and the pack's page-scope CSS; no editing markup left.
        if (html.find("<main") != std::string::npos) {
            EXPECT_NE(html.find(".max-w-3xl {"), std::string::npos) << entry.path().filename();
            EXPECT_NE(html.find("font-family: system-ui"), std::string::npos) << entry.path().filename();
        }
        for (const char* editing : { "<TNElementContainer", "<TNStyledText", "NO DEFAULT VALUE" })
            EXPECT_EQ(html.find(editing), std::string::npos) << entry.path().filename() << ": " << editing;
    }

    // With identifiers counted from 1, every published file equals its expected file.
    const fs::path expected = fs::path(ZELVO_SOURCE_DIR) / "examples/import-expected";
    std::vector<std::string> made, wanted;
    for (const auto& entry : fs::recursive_directory_iterator(imported.site)) {
        if (entry.is_regular_file())
            made.push_back(fs::relative(entry.path(), imported.site).string());
    }
    for (const auto& entry : fs::recursive_directory_iterator(expected)) {
        if (entry.is_regular_file())
            wanted.push_back(fs::relative(entry.path(), expected).string());
    }
    std::sort(made.begin(), made.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(made, wanted);
    for (const auto& name : made) {
        if (fs::exists(expected / name)) {
            EXPECT_TRUE(TestSupport::readFile(imported.site / name) == TestSupport::readFile(expected / name)) << name;
        }
    }
}
