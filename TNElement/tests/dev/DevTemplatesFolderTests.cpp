/*
 * Checks how a templates folder sorts its files into lists by scope, for the element layout and
 * the shared layout, and how those lists follow the disk. Files are compared as sets of
 * "parent/name" strings, which leaves listing order out of most checks. The live tests subscribe
 * first, change the tree, then poll the lists, because one change on disk may be announced more
 * than once. The last test looks at the moment of the announcement itself, when the new files must
 * already be compiled.
 */
#include "TNElement/DevTemplatesFolder.h"

#include <TestSupport/Files.h>
#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <set>

using TNElement::Template;
using TNElement::Dev::TemplatesFolder;
namespace fs = std::filesystem;

namespace {

// Gives each file as its parent folder and its name, so that files of the same name in different
// scopes stay apart. "templates/page/one.html" becomes "page/one.html". Being a set, it would hide
// a file listed twice.
std::set<std::string> names(const std::vector<std::shared_ptr<TNElement::Dev::TemplateFile>>& files)
{
    std::set<std::string> names;
    for (const auto& file : files)
        names.insert(file->url().fileSystemPath().parent_path().filename().string() + "/" + file->filename());
    return names;
}

}

TEST(DevTemplatesFolder, SortsFilesIntoScopesByWhereTheyLie)
{
    TestSupport::ScratchFolder folder;
    folder.write("templates/index.html", "<p>{{a}}</p>");
    // The upper-case extension is not accepted at the top level: this file is missing from the
    // expected set.
    folder.write("templates/index.HTML", "<p>{{a}}</p>");
    folder.write("templates/notes.txt", "notes");
    // A folder named "each" is not a scope, so its file appears in no list; files of that scope
    // lie directly in the templates folder.
    folder.write("templates/each/inner.html", "<p>{{a}}</p>");
    folder.write("templates/page/anything.txt", "<p>{{a}}</p>");
    folder.write("templates/headEnd/meta.html", "<meta>");
    folder.write("templates/include/card.html", "<div>{{a}}</div>");
    folder.write("templates/backend/api.php", "<?php ?>");
    folder.write("templates/page/deeper/skipped.html", "<p></p>");

    auto templates = TemplatesFolder::make(Platform::URL::fileURL(folder / "templates"));
    // At the top level the extension decides, so notes.txt is left out, while page takes
    // anything.txt as it is. A scope folder is read one level deep: "deeper" is listed as an entry
    // of its own, and the file inside it is not.
    EXPECT_EQ(names(templates->templates()), (std::set<std::string> { "templates/index.html", "page/anything.txt", "headEnd/meta.html", "page/deeper" }));
    EXPECT_EQ(names(templates->includes()), std::set<std::string> { "include/card.html" });
    ASSERT_EQ(templates->includes().size(), 1u);
    EXPECT_EQ(templates->includes()[0]->name(), "card");
    EXPECT_TRUE(templates->includes()[0]->isInclude());
    EXPECT_EQ(names(templates->backendTemplates()), std::set<std::string> { "backend/api.php" });
    for (const auto& file : templates->templates()) {
        if (file->filename() == "anything.txt")
            EXPECT_TRUE(file->isPage());
        if (file->filename() == "index.html")
            EXPECT_TRUE(file->isEach());
    }
}

TEST(DevTemplatesFolder, RemovingAScopeFolderDropsItsFilesAndRecreatingItReadsThemAgain)
{
    TestSupport::ScratchFolder folder;
    folder.write("templates/index.html", "<p>{{a}}</p>");
    folder.write("templates/page/one.html", "<p>1</p>");
    folder.write("templates/page/two.html", "<p>2</p>");
    auto templates = TemplatesFolder::make(Platform::URL::fileURL(folder / "templates"));
    ASSERT_EQ(templates->templates().size(), 3u);
    TestSupport::Counter changes;
    auto subscription = templates->templatesChanged().sink([&] { changes.add(); });

    fs::remove_all(folder / "templates/page");
    ASSERT_TRUE(TestSupport::eventually([&] { return names(templates->templates()) == std::set<std::string> { "templates/index.html" }; }));
    EXPECT_TRUE(changes.waitUntilAtLeast(1));

    // The folder is filled under a dotted name and then renamed, so "page" arrives with its file
    // already inside.
    folder.write("templates/.staging/three.html", "<p>3</p>");
    fs::rename(folder / "templates/.staging", folder / "templates/page");
    // Besides index.html only the new file is listed; one.html and two.html must not come back
    // with the folder's name.
    EXPECT_TRUE(TestSupport::eventually([&] { return names(templates->templates()) == std::set<std::string> { "templates/index.html", "page/three.html" }; }));
}

TEST(DevTemplatesFolder, FollowsFilesAddedEditedAndRemoved)
{
    TestSupport::ScratchFolder folder;
    folder.makeFolder("templates/include");
    auto templates = TemplatesFolder::make(Platform::URL::fileURL(folder / "templates"));
    TestSupport::Counter changes;
    auto subscription = templates->templatesChanged().sink([&] { changes.add(); });

    folder.write("templates/style.css", "p { color: red; }");
    ASSERT_TRUE(TestSupport::eventually([&] { return templates->templates().size() == 1; }));
    folder.write("templates/include/card.html", "<div>{{a}}</div>");
    ASSERT_TRUE(TestSupport::eventually([&] { return templates->includes().size() == 1; }));

    // The earlier writes may have sent any number of events, so the next check counts from here.
    const int before = changes.value();
    folder.write("templates/include/card.html", "<div>{{#if a}}</div>");
    // The #if block is left open, so compilation fails. The file stays listed and carries its
    // error instead of disappearing.
    ASSERT_TRUE(TestSupport::eventually([&] { return templates->includes()[0]->error() != nullptr; }));
    EXPECT_TRUE(changes.waitUntilAtLeast(before + 1));

    fs::remove(folder / "templates/style.css");
    EXPECT_TRUE(TestSupport::eventually([&] { return templates->templates().empty(); }));
}

TEST(DevTemplatesFolder, SharedLayoutReadsItsSixScopeFoldersOnly)
{
    TestSupport::ScratchFolder folder;
    folder.write("templates/headStart/header.html", "<meta>");
    folder.write("templates/bodyEnd/footer.html", "<p>{{a}}</p>");
    folder.write("templates/loose.html", "<p></p>");
    folder.write("templates/page/p.html", "<p></p>");
    folder.write("templates/include/i.html", "<p></p>");
    auto shared = TemplatesFolder::make(Platform::URL::fileURL(folder / "templates"), TemplatesFolder::Layout::shared);
    // The loose file, page and include are not read in this layout, which leaves two of the five
    // files.
    ASSERT_EQ(names(shared->templates()), (std::set<std::string> { "bodyEnd/footer.html", "headStart/header.html" }));
    // Unlike the set above, these two lines depend on the order of the vector: bodyEnd first, then
    // headStart.
    auto footer = shared->templates()[0];
    auto header = shared->templates()[1];
    EXPECT_EQ(header->name(), "header");
    EXPECT_TRUE(header->isHeadStart() && header->isHTML() && !header->isPage());
    EXPECT_TRUE(footer->isBodyEnd() && footer->isHTML() && !footer->isPage());
    EXPECT_TRUE(shared->includes().empty());

    TestSupport::Counter changes;
    auto subscription = shared->templatesChanged().sink([&] { changes.add(); });
    fs::remove_all(folder / "templates/bodyEnd");
    EXPECT_TRUE(TestSupport::eventually([&] { return names(shared->templates()) == std::set<std::string> { "headStart/header.html" }; }));
    EXPECT_TRUE(changes.waitUntilAtLeast(1));
}

TEST(DevTemplatesFolder, FilesArrivingInOneListingAreAnnouncedOnceAfterAllCompiled)
{
    for (auto layout : { TemplatesFolder::Layout::element, TemplatesFolder::Layout::shared }) {
        SCOPED_TRACE(layout == TemplatesFolder::Layout::element ? "element" : "shared");
        TestSupport::ScratchFolder folder;
        folder.makeFolder("templates/headStart");
        auto templates = TemplatesFolder::make(Platform::URL::fileURL(folder / "templates"), layout);
        // Holds, for each announcement, how many files could deliver a template at that moment.
        TestSupport::Recorder<std::size_t> compiledWhenAnnounced;
        // Reads the folder from inside its own callback, so the lists must already be up to date
        // when the signal is sent.
        auto subscription = templates->templatesChanged().sink([&] {
            std::size_t compiled = 0;
            for (const auto& file : templates->templates()) {
                // compiledTemplate() throws while a file has no template. Such a file is skipped
                // and lowers the count, which is how an announcement made too early would show.
                try {
                    file->compiledTemplate();
                    ++compiled;
                } catch (const TNElement::Dev::TemplateFileError&) {
                }
            }
            compiledWhenAnnounced.add(compiled);
        });

        // A scope folder that arrives with three files, as a checkout or a copy brings it.
        folder.write(".staging/a.html", "<p>{{a}}</p>");
        folder.write(".staging/b.html", "<p>{{b}}</p>");
        folder.write(".staging/c.html", "<p>{{c}}</p>");
        // The rename brings in the three files in one step. Announcing them one at a time would
        // record a first count below 3.
        fs::rename(folder / ".staging", folder / "templates/bodyEnd");
        ASSERT_TRUE(compiledWhenAnnounced.waitForCount(1));
        // A later change shows that nothing else was sent in between.
        folder.write("templates/headStart/later.html", "<meta>");
        // Three files in bodyEnd and one in headStart make 4.
        ASSERT_TRUE(compiledWhenAnnounced.waitFor([](const auto& items) { return items.size() >= 2 && items.back() == 4; }));
        EXPECT_EQ(compiledWhenAnnounced.items()[0], 3u);
        EXPECT_EQ(compiledWhenAnnounced.items()[1], 4u);
    }
}
