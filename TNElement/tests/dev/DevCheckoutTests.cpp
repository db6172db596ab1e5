/*
 * Switches a git work tree between two branches while live dev objects are open on it, and checks
 * that they end up equal to objects opened afresh on the new tree. Two writers produce versions 1
 * and 2 of an element and of the pack around it, and each version is committed on its own branch.
 * Agreement is judged by state, not by counting announcements: helpers compare compiled templates
 * and turn assets, collections and packs into text, and these comparisons are polled. The live
 * objects have to be opened before the checkout and the fresh ones after it.
 */
#include "TNElement/DevAssets.h"
#include "TNElement/DevCollections.h"
#include "TNElement/DevComponents.h"
#include "TNElement/DevPack.h"
#include "TNElement/DevPackContext.h"
#include "TNElement/DevSharedFolder.h"
#include "TNElement/DevThemes.h"
#include "TNElement/DevTemplatesFolder.h"

#include "DevLiveFixture.h"

#include <TNZelvoIL/TNTemplate.h>

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using Platform::URL;
namespace fs = std::filesystem;

namespace {

void run(const fs::path& folder, const std::string& command)
{
    // Name and mail address are passed on the command line, so a commit works without any git
    // configuration on the machine. The folder stands in single quotes and must not contain one
    // itself. The call returns only when git has finished, so the tree is complete afterwards.
    const std::string line = "cd '" + folder.string() + "' && git -c user.email=dev@example.com -c user.name=dev "
        + command + " >/dev/null 2>&1";
    // ASSERT_EQ needs a function that returns void, and a failure leaves only this function, not
    // the calling test.
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

// One element tree; `version` changes the content of every file, and some names, so that a checkout from
// one version to the other changes 500 files.
void writeElement(const TestSupport::ScratchFolder& folder, int version, const std::string& element = "element")
{
    // Apart from include 7, a file present in both versions differs by one digit and keeps its
    // length, so its size alone does not give the change away.
    const std::string v = std::to_string(version);
    folder.write(element + "/templates/index.html", "<div class=\"p-" + v + "\">{{title}}</div>");
    // Version 1 writes p5 to p44 and version 2 writes p10 to p49. The checkout therefore removes
    // five files, adds five and changes the 35 in between.
    for (int i = 0; i < 40; ++i)
        folder.write(element + "/templates/page/p" + std::to_string(i + version * 5) + ".html", "<p>" + v + "{{a}}</p>");
    // Include 7 shrinks to a lone opening tag in version 2, so a malformed template takes part in
    // the comparison.
    for (int i = 0; i < 30; ++i)
        folder.write(element + "/templates/include/inc" + std::to_string(i) + ".html", i == 7 && version == 2 ? "{{#if}}" : "<b>" + v + "</b>");
    for (int i = 0; i < 29; ++i)
        folder.write(element + "/templates/headEnd/h" + std::to_string(i) + ".html", "<meta name=\"v" + v + "\">");
    // Two files a turn make 300 assets; with the 100 templates above and the 100 collection files
    // below, one version has 500 files.
    for (int i = 0; i < 150; ++i) {
        folder.write(element + "/assets/page/a" + std::to_string(i) + ".css", ".a" + std::to_string(i) + "{--v:" + v + "}");
        folder.write(element + "/assets/site/s" + std::to_string(i) + ".txt", "site " + v);
    }
    for (int i = 0; i < 50; ++i) {
        const std::string c = element + "/collections/c" + std::to_string(i);
        folder.write(c + "/info.json", R"({"identifier":"c)" + std::to_string(i) + R"(","title":"v)" + v + R"("})");
        folder.write(c + "/defaults.json", R"({"items":[{"v":)" + v + "}]}");
    }
}

// Compares position by position, so both lists need the same order. For errors only their presence
// counts, not their text.
bool sameTemplateLists(const std::vector<std::shared_ptr<TNElement::Dev::TemplateFile>>& a, const std::vector<std::shared_ptr<TNElement::Dev::TemplateFile>>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i]->url() != b[i]->url() || a[i]->scope() != b[i]->scope() || bool(a[i]->error()) != bool(b[i]->error()))
            return false;
        std::shared_ptr<const TNZelvoIL::TNTemplate> left, right;
        // Asking for the compiled form may throw, and the pointers not yet assigned then stay
        // null. If the left one throws, the right one is not asked and both are null, which counts
        // as equal below; the check above has already made sure that both files have an error or
        // neither has.
        try {
            left = a[i]->compiledTemplate();
            right = b[i]->compiledTemplate();
        } catch (const std::exception&) {
        }
        if (bool(left) != bool(right) || (left && *left != *right))
            return false;
    }
    return true;
}

bool sameTemplates(const TNElement::Dev::TemplatesFolder& a, const TNElement::Dev::TemplatesFolder& b)
{
    return sameTemplateLists(a.templates(), b.templates()) && sameTemplateLists(a.includes(), b.includes())
        && sameTemplateLists(a.backendTemplates(), b.backendTemplates());
}

std::string assetsText(const TNElement::Dev::AssetsFolder& assets)
{
    std::string text;
    for (const auto& list : { assets.pageAssets(), assets.siteAssets() })
        for (const auto& asset : list) {
            // The path is part of the text, so two folders compare equal only when they look at
            // the same place on disk.
            text += asset->url().path() + "=";
            if (auto wrapper = asset->wrapper())
                text.append(wrapper->regularFileContents()->begin(), wrapper->regularFileContents()->end());
            text += "\n";
        }
    return text;
}

std::string collectionsText(const TNElement::Dev::CollectionsFolder& collections)
{
    std::string text;
    for (const auto& collection : collections.collections()) {
        text += collection->url().path() + "=" + collection->identifier() + "/" + collection->title() + "/";
        // The defaults are encoded again from their decoded form, so the layout of the file on
        // disk plays no part in the comparison.
        if (auto defaults = collection->defaults())
            text += Platform::JSONEncoder().encodeToString(*defaults);
        text += "\n";
    }
    return text;
}

}

// A checkout of another branch changes 500 files at once; afterwards every live object equals a fresh
// reading of the same tree, and nothing deadlocks (the test also runs under ThreadSanitizer).
TEST(DevCheckout, LiveObjectsEndEqualToAFreshReading)
{
    TestSupport::ScratchFolder folder;
    run(folder.path, "init -q -b one");
    writeElement(folder, 1);
    run(folder.path, "add -A");
    run(folder.path, "commit -q -m one");
    run(folder.path, "checkout -q -b two");
    // Without this removal p5 to p9 would stay on branch two, because the writer only adds and
    // overwrites files.
    run(folder.path, "rm -r -q element");
    writeElement(folder, 2);
    run(folder.path, "add -A");
    run(folder.path, "commit -q -m two");
    // The live objects below must start from version 1, so the tree goes back before they are
    // opened.
    run(folder.path, "checkout -q one");

    auto context = TNElement::Dev::PackContext::make(URL::fileURL(folder.path));
    const auto element = folder / "element";
    auto templates = TNElement::Dev::TemplatesFolder::make(URL::fileURL(element / "templates"), TNElement::Dev::TemplatesFolder::Layout::element, context);
    auto assets = TNElement::Dev::AssetsFolder::make(URL::fileURL(element / "assets"), context);
    auto collections = TNElement::Dev::CollectionsFolder::make(URL::fileURL(element / "collections"), context);
    // The index, 40 page and 29 headEnd templates make 70; the 30 includes have a list of their
    // own.
    ASSERT_EQ(templates->templates().size(), 70u);
    ASSERT_EQ(collections->collections().size(), 50u);

    run(folder.path, "checkout -q two");

    // With a context of their own, the fresh objects can't agree with the live ones merely by
    // sharing state through it.
    auto freshContext = TNElement::Dev::PackContext::make(URL::fileURL(folder.path));
    auto freshTemplates = TNElement::Dev::TemplatesFolder::make(URL::fileURL(element / "templates"), TNElement::Dev::TemplatesFolder::Layout::element, freshContext);
    auto freshAssets = TNElement::Dev::AssetsFolder::make(URL::fileURL(element / "assets"), freshContext);
    auto freshCollections = TNElement::Dev::CollectionsFolder::make(URL::fileURL(element / "collections"), freshContext);
    ASSERT_NE(freshAssets->pageAssets()[0]->wrapper(), nullptr);
    // Makes sure that the fresh side has really read version 2; otherwise two old states could
    // agree and the comparison would prove nothing.
    ASSERT_EQ(freshCollections->collections()[0]->title(), "v2");

    const auto timeout = std::chrono::minutes(3);
    // Each attempt compares the complete state again, since the live objects may still be partway
    // through the changes.
    EXPECT_TRUE(TestSupport::eventually([&] { return sameTemplates(*templates, *freshTemplates); }, timeout));
    EXPECT_TRUE(TestSupport::eventually([&] { return assetsText(*assets) == assetsText(*freshAssets); }, timeout));
    EXPECT_TRUE(TestSupport::eventually([&] { return collectionsText(*collections) == collectionsText(*freshCollections); }, timeout));
}

namespace {

// What a pack shows of itself, as text: its elements with their templates, assets and collections, its
// shared templates and packaging rules, its themes.
std::string packText(const TNElement::Dev::Pack& pack)
{
    std::string text = pack.identifier() + "|" + pack.name() + "\n";
    if (auto components = pack.componentsFolder()) {
        // Templates of an element are not written into this text; samePackTemplates compares them
        // in compiled form.
        for (const auto& [url, element] : components->devComponents()) {
            text += url.path() + "\n";
            if (auto assets = element->assetsFolder())
                text += assetsText(*assets);
            if (auto collections = element->collectionsFolder())
                text += collectionsText(*collections);
        }
    }
    // Shared templates enter by name and packages by number only. Both differ between the
    // versions: the fonts file changes its name, and one package becomes two.
    for (const auto& file : pack.sharedTemplates())
        text += "shared " + file->filename() + "\n";
    text += std::to_string(pack.assetPackages().size()) + " packages\n";
    for (const auto& [name, theme] : pack.themes())
        text += "theme " + name + "=" + theme->title() + "/" + (theme->themeData() ? Platform::stringFromData(*theme->themeData()) : "-") + "\n";
    return text;
}

bool samePackTemplates(const TNElement::Dev::Pack& a, const TNElement::Dev::Pack& b)
{
    auto left = a.componentsFolder(), right = b.componentsFolder();
    // A pack without a components folder equals only another pack without one.
    if (!left || !right)
        return !left && !right;
    // Local copies keep both iterators valid while the live pack goes on changing its own
    // elements.
    auto l = left->devComponents(), r = right->devComponents();
    if (l.size() != r.size())
        return false;
    // Elements are paired by position, and the equal sizes keep the second iterator in range.
    // Their addresses are not compared here but are part of packText.
    for (auto i = l.begin(), j = r.begin(); i != l.end(); ++i, ++j) {
        auto lt = i->second->templatesFolder(), rt = j->second->templatesFolder();
        if (bool(lt) != bool(rt) || (lt && !sameTemplates(*lt, *rt)))
            return false;
    }
    return true;
}

void writePackParts(const TestSupport::ScratchFolder& folder, int version)
{
    const std::string v = std::to_string(version);
    folder.write("info.json", R"({"identifier": "com.example.checkout", "name": "Checkout )" + v + R"("})");
    // The version is part of the name here and in the next line, so the checkout removes one file
    // and adds another instead of editing one.
    folder.write("components/shared/templates/headEnd/fonts" + v + ".html", "<link href=\"" + v + "\">");
    folder.write("components/shared/assets/lib" + v + ".js", "lib" + v + "()");
    // Version 2 adds a package with an empty file list, which raises the number of packages from 1
    // to 2.
    folder.write("components/shared/assets.json", R"([{"kind": "js", "files": [{"id": "lib", "path": "lib)" + v + R"(.js"}]})" + (version == 2 ? std::string(R"(, {"kind": "css", "files": []})") : "") + "]");
    folder.write("themes/light/info.json", R"({"title": "Light )" + v + R"("})");
    folder.write("themes/light/theme.json", "{\"v\": " + v + "}");
    // The dark theme exists in version 2 only and comes without an info.json, yet it has to be
    // listed.
    if (version == 2)
        folder.write("themes/dark/theme.json", "{}");
}

}

// The same checkout at pack level: the open pack ends equal to a pack opened afresh on the new tree.
TEST(DevCheckout, OpenPackEndsEqualToAFreshOpen)
{
    TestSupport::ScratchFolder folder;
    run(folder.path, "init -q -b one");
    writeElement(folder, 1, "components/element");
    writePackParts(folder, 1);
    run(folder.path, "add -A");
    run(folder.path, "commit -q -m one");
    run(folder.path, "checkout -q -b two");
    // The info.json of the pack is not removed; the writer overwrites it, so for the open pack it
    // is an edit in place.
    run(folder.path, "rm -r -q components themes");
    writeElement(folder, 2, "components/element");
    writePackParts(folder, 2);
    run(folder.path, "add -A");
    run(folder.path, "commit -q -m two");
    run(folder.path, "checkout -q one");

    auto pack = TNElement::Dev::Pack::open(URL::fileURL(folder.path, URL::DirectoryHint::isDirectory));
    ASSERT_EQ(pack->components().size(), 1u);
    ASSERT_EQ(pack->themes().size(), 1u);

    // Taken before the checkout, so the measured time includes git's own work, the opening of the
    // fresh pack and the comparisons.
    const auto start = std::chrono::steady_clock::now();
    run(folder.path, "checkout -q two");
    auto fresh = TNElement::Dev::Pack::open(URL::fileURL(folder.path, URL::DirectoryHint::isDirectory));
    // These two checks prove that the fresh pack shows version 2: light and dark themes, and the
    // new name.
    ASSERT_EQ(fresh->themes().size(), 2u);
    ASSERT_EQ(fresh->name(), "Checkout 2");

    const auto timeout = std::chrono::minutes(3);
    // The texts in the message are built again after a failure, so they can be newer than the ones
    // last compared.
    EXPECT_TRUE(TestSupport::eventually([&] { return packText(*pack) == packText(*fresh); }, timeout)) << packText(*pack) << "\n---\n" << packText(*fresh);
    EXPECT_TRUE(TestSupport::eventually([&] { return samePackTemplates(*pack, *fresh); }, timeout));
    // A timeout above does not end the test, and the figure is then the time until polling gave
    // up.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Shown, not judged: the time from the checkout until the open pack equals the fresh one.
    RecordProperty("convergedMilliseconds", std::to_string(elapsed.count()));
    std::printf("pack-level checkout converged after %lld ms\n", static_cast<long long>(elapsed.count()));
}
