/*
 * Builds real folders on disk, one standing for a pack and one for the rest of the machine, joins
 * them with symbolic links, and checks what gets through. The first test hands one PackContext to
 * the template, hook, asset and collection readers and expects each to return only the pack's own
 * entries, then swaps a file for a link while the hooks object is alive. The second asks the
 * context directly, path by path.
 */
#include "TNElement/DevAssets.h"
#include "TNElement/DevCollections.h"
#include "TNElement/DevPackContext.h"
#include "TNElement/DevSharedHooks.h"
#include "TNElement/DevTemplatesFolder.h"

#include "DevLiveFixture.h"

#include <gtest/gtest.h>

using TNElement::Dev::PackContext;
using Platform::URL;
namespace fs = std::filesystem;

// Links inside the pack are followed like their targets; links that lead out of it are never read, so
// a pack cannot pull other files of the machine into a render or a built pack.
TEST(DevLinkConfinement, LinksLeadingOutOfThePackAreNotRead)
{
    TestSupport::ScratchFolder outside;
    outside.write("secret.html", "<p>secret</p>");
    outside.write("secret-folder/leak.html", "<p>leak</p>");
    outside.write("collection/info.json", R"({"identifier":"leak"})");
    TestSupport::ScratchFolder pack;
    pack.write("element/templates/index.html", "<p>own</p>");
    pack.write("shared/hooks/a.js", "A");
    pack.write("element/assets/page/own.css", "p{}");
    pack.write("element/collections/own/info.json", R"({"identifier":"own"})");
    fs::create_symlink(outside / "secret.html", pack / "element/templates/evil.html");
    fs::create_symlink(outside / "secret-folder", pack / "element/templates/page");
    // A relative target resolves from the folder holding the link, so this reaches the index.html
    // beside it.
    fs::create_symlink("index.html", pack / "element/templates/alias.html"); // inside: followed
    fs::create_symlink(outside / "secret.html", pack / "shared/hooks/b.js");
    fs::create_symlink(outside / "secret.html", pack / "element/assets/page/evil.css");
    fs::create_symlink(outside / "collection", pack / "element/collections/evil");
    // The target would lie inside the pack but does not exist, so this entry tests a missing
    // target rather than an outside one; the names expected below leave it out.
    fs::create_symlink(pack / "missing", pack / "element/templates/dangling.html");

    auto context = PackContext::make(URL::fileURL(pack.path));
    auto templates = TNElement::Dev::TemplatesFolder::make(URL::fileURL(pack / "element/templates"), TNElement::Dev::TemplatesFolder::Layout::element, context);
    std::vector<std::string> names;
    for (const auto& file : templates->templates())
        names.push_back(file->filename());
    // The comparison covers order as well as content, and an entry from the linked page folder
    // would show up as an extra name.
    EXPECT_EQ(names, (std::vector<std::string> { "alias.html", "index.html" }));

    auto hooks = TNElement::Dev::Shared::Hooks::make(URL::fileURL(pack / "shared/hooks"), context);
    EXPECT_EQ(hooks->cachedJS(), "A");

    auto assets = TNElement::Dev::AssetsFolder::make(URL::fileURL(pack / "element/assets"), context);
    // Stops the test here on a wrong count, so that indexing element 0 below cannot run on an
    // empty list.
    ASSERT_EQ(assets->pageAssets().size(), 1u);
    EXPECT_EQ(assets->pageAssets()[0]->filename(), "own.css");

    auto collections = TNElement::Dev::CollectionsFolder::make(URL::fileURL(pack / "element/collections"), context);
    ASSERT_EQ(collections->collections().size(), 1u);
    EXPECT_EQ(collections->collections()[0]->identifier(), "own");

    // A file replaced later by a link leading out is not read again either.
    auto replacement = pack / "shared/hooks/.a.js.link";
    // The link is made under a temporary name and then renamed over a.js, because create_symlink
    // fails if the path already exists.
    fs::create_symlink(outside / "secret.html", replacement);
    fs::rename(replacement, pack / "shared/hooks/a.js");
    pack.write("shared/hooks/c.js", "C"); // a later change to wait for
    // Equality with "C" proves two things at once: the old "A" has been dropped, and nothing from
    // the linked file was joined to it.
    ASSERT_TRUE(TestSupport::eventually([&] { return hooks->cachedJS() == "C"; }));
}

TEST(DevLinkConfinement, AdmitsByWhereAnEntryReallyLies)
{
    TestSupport::ScratchFolder outside;
    TestSupport::ScratchFolder pack;
    pack.write("a/file.txt", "x");
    outside.write("b/file.txt", "y");
    fs::create_symlink(pack / "a", pack / "inner");
    fs::create_symlink(outside / "b", pack / "outer");
    auto context = PackContext::make(URL::fileURL(pack.path));
    struct Row {
        const char* entry;
        bool admitted;
    };
    // For example, inner/file.txt resolves to a/file.txt within the pack and is admitted, while
    // outer/file.txt resolves into the other folder although its last component is an ordinary
    // file.
    const Row rows[] = {
        { "a/file.txt", true },
        { "inner/file.txt", true },
        { "outer", false },
        { "outer/file.txt", false }, // below a linked folder
        { "missing.txt", true }, // nothing to read
    };
    for (const auto& row : rows)
        EXPECT_EQ(context.admits(URL::fileURL(pack / row.entry)), row.admitted) << row.entry;
}
