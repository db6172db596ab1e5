// The main job end to end: the sample source pack built with the pack tool, loaded, and its sample page
// rendered and published with its Tailwind CSS.
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(ZelvoPageExample, PublishesTheSamplePageFromTheBuiltPack)
{
    TestSupport::ScratchFolder scratch;
    fs::copy(fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack", scratch / "sample-pack", fs::copy_options::recursive);
    const std::string bin = std::string(ZELVO_BINARY_DIR) + "/bin/";
    const std::string folder = scratch.path.string();
    ASSERT_EQ(std::system((bin + "ZelvoCLI --build-pack '" + folder + "/sample-pack' --output '" + folder + "/Sample.zelvopack' --build 7 >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((bin + "ZelvoPageExample '" + folder + "/Sample.zelvopack' '" + ZELVO_SOURCE_DIR + "/examples/sample-page.json' '" + folder
                              + "/site' >'" + folder + "/out' 2>'" + folder + "/err'")
                              .c_str()),
        0)
        << TestSupport::readFile(scratch / "err");
    EXPECT_EQ(TestSupport::readFile(scratch / "out"), (scratch / "site/index.html").string() + "\n");

    auto html = TestSupport::readFile(scratch / "site/index.html");
    for (const char* part : {
             "<meta name=\"generator-card\" content=\"sample\">", // a head template
             ".grid-cols-3 {", // Tailwind CSS of classes the page uses, under the default theme
             ".py-8 {",
             "margin-block: 2rem;", // the banner's SCSS, compiled
             ".card-shadow {", // the card's CSS template
             "<section class=\"bg-blue-600 text-white py-8 text-center\">Built from the sample pack</section>",
             "<h2 class=\"text-xl font-bold\">A card</h2>",
             "<div class=\"rounded bg-slate-100 p-2 ring-2\">One</div>",
             "sample: Three slides", // the gallery's hook script with the pack's shared hook
         })
        EXPECT_NE(html.find(part), std::string::npos) << part;
    // Unused classes stay out of the CSS.
    EXPECT_EQ(html.find(".p-8 {"), std::string::npos);
}
