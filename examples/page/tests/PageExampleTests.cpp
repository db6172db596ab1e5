// The main job end to end: the sample source pack built with the pack tool, loaded, and its sample page
// rendered and published with its Tailwind CSS under the pack's theme.
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string bin = std::string(ZELVO_BINARY_DIR) + "/bin/";

class ZelvoPageExample : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack", scratch / "sample-pack", fs::copy_options::recursive);
        ASSERT_EQ(std::system((bin + "ZelvoCLI --build-pack '" + folder + "/sample-pack' --output '" + folder + "/Sample.zelvopack' --build 7 >/dev/null 2>&1").c_str()), 0);
    }

    /// The example's exit status; its output in "out" and "err" of the scratch folder.
    int publish(const fs::path& pageFile)
    {
        return WEXITSTATUS(std::system((bin + "ZelvoPageExample '" + folder + "/Sample.zelvopack' '" + pageFile.string() + "' '" + folder + "/site' >'" + folder
                                           + "/out' 2>'" + folder + "/err'")
                                           .c_str()));
    }

    TestSupport::ScratchFolder scratch;
    const std::string folder = scratch.path.string();
};

TEST_F(ZelvoPageExample, PublishesTheSamplePageFromTheBuiltPack)
{
    ASSERT_EQ(publish(fs::path(ZELVO_SOURCE_DIR) / "examples/sample-page.json"), 0) << TestSupport::readFile(scratch / "err");
    EXPECT_EQ(TestSupport::readFile(scratch / "out"), (scratch / "site/index.html").string() + "\n");

    auto html = TestSupport::readFile(scratch / "site/index.html");
    for (const char* part : {
             "<meta name=\"generator-card\" content=\"sample\">", // a head template
             ".grid-cols-3 {", // Tailwind CSS of classes the page uses
             ".py-8 {",
             // The pack's theme, the base of the page's theme: colours, font sizes, radii and shadows.
             ".bg-blue-600 {\n  --tw-bg-opacity: 1;\n  background-color: rgb(37 99 235 / var(--tw-bg-opacity, 1));",
             ".text-white {",
             ".bg-slate-100 {",
             ".text-slate-500 {",
             ".text-xl {\n  font-size: 1.25rem;\n  line-height: 1.75rem;",
             ".rounded-lg {\n  border-radius: 0.5rem;",
             ".shadow {",
             "margin-block: 2rem;", // the banner's SCSS, compiled
             ".card-shadow {", // the card's CSS template
             "<section class=\"bg-blue-600 text-white py-8 text-center\">Built from the sample pack</section>",
             "<h2 class=\"text-xl font-bold\">A card</h2>",
             "<div class=\"rounded bg-slate-100 p-2 ring-2\">One</div>",
             "sample: Three slides", // the gallery's hook script with the pack's shared hook
         })
        EXPECT_NE(html.find(part), std::string::npos) << part;
    // Unused classes and colours stay out of the CSS.
    EXPECT_EQ(html.find(".p-8 {"), std::string::npos);
    EXPECT_EQ(html.find(".bg-blue-500 {"), std::string::npos);
}

TEST_F(ZelvoPageExample, ThemesThePackDoesNotHaveFailTheRun)
{
    struct Row {
        const char* description;
        const char* theme;
        const char* message;
    };
    for (const Row& row : {
             Row { "unknown base theme", R"({"baseThemeIdentifier": "ocean"})", "the pack has no theme \"ocean\"" },
             Row { "theme of the wrong type", R"({"colors": {}})", "the theme cannot be read" },
         }) {
        SCOPED_TRACE(row.description);
        scratch.write("page.json", std::string(R"({"theme": )") + row.theme + R"(, "elements": []})");
        EXPECT_EQ(publish(scratch / "page.json"), 1);
        EXPECT_NE(TestSupport::readFile(scratch / "err").find(row.message), std::string::npos) << TestSupport::readFile(scratch / "err");
        EXPECT_FALSE(fs::exists(scratch / "site/index.html"));
    }
}

}
