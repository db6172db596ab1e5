/*
 * Builds pages from fixture folders and from wrappers made in memory, then checks what they hold
 * and which errors they raise. Creating a page also builds its whole tree of child pages, while
 * the page's own record, its attributes and its data folder wait for separate loader calls, so a
 * test has to call the loader before it looks at what that loader fills. Errors are compared by
 * case through a helper, or by text and path where the wording matters. Later tests cover plugin
 * kinds, ordering, identity and the lookup of a child by name.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/project/PluginIdentifier.h"
#include "TNProjectConverter/reader/Page.h"
#include "TNProjectConverter/reader/PackageEntries.h"
#include "TNProjectConverter/reader/ProjectError.h"
#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/PageAttributes.h"

#include "Platform/FileWrapper.h"
#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <unordered_set>

using LegacyFixtures::Form;
using Platform::FileWrapper;
using TNProjectConverter::Sandwich;
using TNProjectConverter::TN8Project::Page;
using TNProjectConverter::TN8Project::PageNestingError;
using TNProjectConverter::TN8Project::ProjectError;
using TNProjectConverter::TN8Project::ReadError;
using TNProjectConverter::TNZProject::PluginIdentifier;
using Case = ProjectError::Case;

namespace {

std::shared_ptr<FileWrapper> folder(Form form, const std::string& package, const std::string& path)
{
    return FileWrapper::read(LegacyFixtures::packages(form) + "/" + package + "/" + path);
}

// The second argument is the page's place inside the package. Child pages extend it, and errors
// quote it, so it is given relative to the package and not as a path on disk.
std::shared_ptr<Page> edgePage(Form form, const std::string& name)
{
    return Page::create(folder(form, "pages_edge", "Pages/" + name), "Pages/" + name);
}

// Loads each page's record first, because title() answers "Unknown" until loadSandwich() has run.
// The pages passed in are changed by this, and a page whose record cannot be read makes the helper
// throw.
std::vector<std::string> titles(const std::vector<std::shared_ptr<Page>>& pages)
{
    std::vector<std::string> result;
    for (const auto& page : pages) {
        page->loadSandwich();
        result.push_back(page->title());
    }
    return result;
}

// Turns a thrown ProjectError into its case so that it can be compared with EXPECT_EQ. Exceptions
// of other types pass through, and a body that throws nothing ends in the runtime_error, so
// success cannot be mistaken for a case.
template <typename Body>
ProjectError::Case projectErrorOf(Body&& body)
{
    try {
        body();
    } catch (const ProjectError& error) {
        return error.errorCase();
    }
    throw std::runtime_error("no ProjectError");
}

// An envelope property list built here (the records' layout is checked against the generator elsewhere).
Platform::Data envelopeBytes(const std::string& type, std::vector<std::string> subsandwiches)
{
    using Platform::PropertyList;
    PropertyList::Array names;
    for (auto& name : subsandwiches)
        names.emplace_back(PropertyList::Value(std::move(name)));
    // The three keys are written even when they hold nothing: a child pages record without
    // Subsandwiches makes page creation fail, which would hide what the caller wants to test.
    PropertyList::Dictionary filling;
    filling.emplace("Files", PropertyList(PropertyList::Value(PropertyList::Array {})));
    filling.emplace("Subsandwiches", PropertyList(PropertyList::Value(std::move(names))));
    filling.emplace("Dictionary", PropertyList(PropertyList::Value(PropertyList::Dictionary {})));
    PropertyList::Array fillings;
    fillings.emplace_back(PropertyList::Value(std::move(filling)));
    PropertyList::Dictionary root;
    root.emplace("Type", PropertyList(PropertyList::Value(type)));
    root.emplace("SandwichFillings", PropertyList(PropertyList::Value(std::move(fillings))));
    return PropertyList::writeBinary(PropertyList(PropertyList::Value(std::move(root))));
}
}

TEST(LegacyPage, CreationAndTheLoaders)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        // This error comes from creation itself, before a loader has been called.
        EXPECT_EQ(projectErrorOf([&] { edgePage(form, "FileAsPage"); }), Case::noFileWrappers);

        auto only = edgePage(form, "OnlyRecord");
        EXPECT_FALSE(only->archivedPluginData || only->childPagesSandwich || only->children);
        EXPECT_EQ(only->title(), "Unknown");
        only->loadSandwich();
        EXPECT_EQ(only->title(), "Only");
        // Absent attributes are not an error: the loader returns and leaves the field empty. An
        // absent data folder, by contrast, makes loadDataFolder() throw, and both of its fields
        // then stay unset.
        only->loadPageAttributesSandwich();
        EXPECT_FALSE(only->pageAttributesSandwich);
        EXPECT_EQ(projectErrorOf([&] { only->loadDataFolder(); }), Case::noFileWrappers);
        EXPECT_FALSE(only->dataSandwich || only->filesWrapper);
        // A UUID as text has 36 characters: 32 hexadecimal digits and 4 hyphens.
        EXPECT_EQ(only->id.size(), 36u);

        auto recordFolder = edgePage(form, "RecordFolder");
        EXPECT_EQ(projectErrorOf([&] { recordFolder->loadSandwich(); }), Case::invalidContentsPlistFile);
        // The failed load leaves the page usable, still with its fallback title.
        EXPECT_EQ(recordFolder->title(), "Unknown");

        auto noNames = edgePage(form, "NoNames");
        // An empty list and no list are kept apart: children is set but empty for NoNames, and
        // unset for NoChildRecord. Callers therefore have to test the optional before they use the
        // list.
        ASSERT_TRUE(noNames->children);
        EXPECT_TRUE(noNames->children->empty());
        EXPECT_FALSE(edgePage(form, "NoChildRecord")->children);

        auto order = edgePage(form, "Order");
        ASSERT_TRUE(order->children);
        // Comparing whole vectors checks the number of children and their order together.
        EXPECT_EQ(titles(*order->children), (std::vector<std::string> { "A", "C" }));
        // A child's entry is the parent's entry, then "ChildPages", then the child's name.
        EXPECT_EQ(order->children->at(0)->entry(), "Pages/Order/ChildPages/A");

        EXPECT_FALSE(edgePage(form, "DataArchiveFolder")->archivedPluginData);

        auto files = edgePage(form, "DataFiles");
        files->loadDataFolder();
        ASSERT_TRUE(files->filesWrapper);
        EXPECT_TRUE(files->filesWrapper->isDirectory());
        ASSERT_EQ(files->filesWrapper->fileWrappers().size(), 1u);
        // The same wrapper as in "Data", not a copy.
        EXPECT_EQ(files->filesWrapper->fileWrappers().at("a.png"), files->wrapper()->fileWrappers().at("Data")->fileWrappers().at("a.png"));
        EXPECT_EQ(files->dataSandwich->kind, Sandwich::Kind::html);

        auto emptyList = edgePage(form, "DataEmptyList");
        emptyList->loadDataFolder();
        // With nothing listed the loader still makes a folder wrapper, an empty one, so an unset
        // filesWrapper means that no data was loaded.
        ASSERT_TRUE(emptyList->filesWrapper);
        EXPECT_TRUE(emptyList->filesWrapper->fileWrappers().empty());
        EXPECT_EQ(projectErrorOf([&] { edgePage(form, "DataNoRecord")->loadDataFolder(); }), Case::noFileWrappers);
    }
}

TEST(LegacyPage, ASiteTreeWithRecordsAndData)
{
    auto home = Page::create(folder(Form::binary, "site", "Pages/Home"), "Pages/Home");
    // The literal is split to end the escape after two digits. Written in one piece, "\x02a" would
    // be read as the single byte 0x2A, because a hexadecimal escape takes in every hexadecimal
    // digit that follows.
    EXPECT_EQ(home->archivedPluginData, Platform::dataFromString("\x01\x02" "archived"));
    home->loadSandwich();
    home->loadPageAttributesSandwich();
    home->loadDataFolder();
    // The class name and the plugin type can differ on one page: here the class name is that of
    // styled text, while pluginType() gives the HTML type once the data folder is loaded.
    EXPECT_EQ(home->pluginClassName(), "TNStyledPlugin");
    ASSERT_TRUE(home->pageAttributesSandwich);
    EXPECT_EQ(home->pageAttributesSandwich->pageAttributesDict->filename, "index");
    EXPECT_EQ(home->pluginType(), "Tavrin HTML Code Data");

    auto about = Page::create(folder(Form::xml, "site", "Pages/About"), "Pages/About");
    ASSERT_TRUE(about->children);
    EXPECT_EQ(titles(*about->children), (std::vector<std::string> { "Team", "Jobs" }));
    const auto& team = about->children->at(0);
    // Team's own children are already there, since the one create call for About went down through
    // both levels.
    ASSERT_TRUE(team->children);
    EXPECT_EQ(titles(*team->children), std::vector<std::string> { "Ann" });
}

TEST(LegacyPage, AMissingKeyOfAChildPagesRecordIsReadError)
{
    // Each row holds a fixture name, the expected description and the expected path. The path
    // leads to the container that lacks the key, with indexes counted from 0: "SandwichFillings.1"
    // is the second filling, and an empty path is the top of the record.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases {
        { "MissingKey", "No value associated with key SandwichFillings in page MissingKey", "Path: " },
        { "MissingInList", "No value associated with key Subsandwiches in page MissingInList", "Path: SandwichFillings.1" },
        // Named by the grandchild whose record lacks the key; its parents pass it on.
        { "Grand", "No value associated with key Subsandwiches in page Grandchild", "Path: SandwichFillings.0" },
    };
    for (Form form : LegacyFixtures::bothForms) {
        for (const auto& [name, description, path] : cases) {
            SCOPED_TRACE(name + " " + LegacyFixtures::name(form));
            try {
                // Creation alone has to throw, because the records of child pages are decoded
                // while the tree is built.
                edgePage(form, name);
                ADD_FAILURE() << "created";
            } catch (const ReadError& error) {
                EXPECT_EQ(error.errorCase(), ReadError::Case::decodeFailure);
                EXPECT_EQ(error.description(), description);
                EXPECT_EQ(error.path(), path);
            }
        }
        // Other decoding errors pass unchanged, naming the record.
        try {
            edgePage(form, "Mistyped");
            ADD_FAILURE() << "created";
        } catch (const Platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), Platform::DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.source(), "Pages/Mistyped/ChildPages/Contents.plist");
        }
    }

    // A folder without a name is "Unknown".
    auto nameless = FileWrapper::directory({ { "ChildPages", FileWrapper::directory({ { "Contents.plist", FileWrapper::regularFile(Platform::dataFromString(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Type</key><string>Page</string></dict></plist>")) } }) } });
    // The record has a Type but no SandwichFillings, so creation fails and the message needs a
    // page name. With the preferred name cleared and no entry passed, there is none to take.
    nameless->setPreferredFilename(std::nullopt);
    try {
        Page::create(nameless);
        ADD_FAILURE() << "created";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.description(), "No value associated with key SandwichFillings in page Unknown");
    }
}

TEST(LegacyPage, PageTreesNestAtMostSoDeep)
{
    // A chain of pages thousands deep, built in memory: refused with the place where it stopped.
    auto makeChain = [](std::size_t levels) {
        auto page = FileWrapper::directory({ { "Contents.plist", FileWrapper::regularFile(envelopeBytes("Page", {})) } });
        // Each round puts the page so far, under the name "P", into the ChildPages of a new page.
        // makeChain(2) therefore gives three pages, one inside the other, with two steps from the
        // top to the innermost.
        for (std::size_t level = 0; level < levels; ++level) {
            auto childPages = FileWrapper::directory({ { "Contents.plist", FileWrapper::regularFile(envelopeBytes("Page", { "P" })) }, { "P", page } });
            // The outer pages get no record of their own. Creation does not need one; only
            // loadSandwich() would.
            page = FileWrapper::directory({ { "ChildPages", childPages } });
        }
        return page;
    };
    auto shallow = Page::create(makeChain(PageNestingError::maximumDepth), "Pages/Top");
    std::size_t depth = 0;
    // Counts steps down and not pages, so the result equals the number of levels given to
    // makeChain. The innermost page has no ChildPages, which ends the loop. A chain of exactly
    // maximumDepth steps must still be accepted.
    for (auto page = shallow; page->children && !page->children->empty(); page = page->children->front())
        ++depth;
    EXPECT_EQ(depth, PageNestingError::maximumDepth);

    try {
        // The 3000 levels have to stay above maximumDepth, or no error would come.
        Page::create(makeChain(3000), "Pages/Top");
        ADD_FAILURE() << "created";
    } catch (const PageNestingError& error) {
        // Only the beginning of the entry is compared, because its full length depends on where
        // the limit stops the descent.
        EXPECT_TRUE(error.entry().starts_with("Pages/Top/ChildPages/P/ChildPages/P/")) << error.entry();
    }
}

TEST(LegacyPage, PluginKinds)
{
    // Each row holds a fixture name, the pluginType() expected after both loaders have been tried,
    // and the identifier derived from that text.
    const std::vector<std::tuple<std::string, std::string, PluginIdentifier>> pages {
        { "Blog", "TNBlogPlugin", PluginIdentifier::blog },
        { "BlogHtml", "Tavrin HTML Code Data", PluginIdentifier::HTML },
        { "BlogOther", "TNBlogPlugin", PluginIdentifier::blog },
        { "BlogPage", "Page", PluginIdentifier::thirdParty },
        // No page record: nothing, whatever the data record says.
        { "DataOnly", "", PluginIdentifier::thirdParty },
    };
    for (const auto& [name, type, kind] : pages) {
        SCOPED_TRACE(name);
        auto page = edgePage(Form::xml, name);
        // Some of these pages lack a record, so a ProjectError is accepted here. The loaders have
        // separate try blocks so that a failure of the first does not skip the second, which
        // DataOnly depends on.
        try {
            page->loadSandwich();
        } catch (const ProjectError&) {
        }
        try {
            page->loadDataFolder();
        } catch (const ProjectError&) {
        }
        EXPECT_EQ(page->pluginType(), type);
        EXPECT_EQ(TNProjectConverter::TNZProject::pluginIdentifier(page->pluginType()), kind);
    }
    auto other = edgePage(Form::binary, "OtherKind");
    other->loadSandwich();
    // This record loads without an error and still supplies neither a title nor a class name, so
    // both fallbacks remain.
    EXPECT_EQ(other->title(), "Unknown");
    EXPECT_EQ(other->pluginClassName(), "Unknown");

    // Each row pairs the type text of a data record with the class name of the same kind. Both
    // spellings go through the same function and must give one identifier; a row without a class
    // name checks the type text alone.
    const std::vector<std::tuple<std::string, std::string, PluginIdentifier>> rows {
        { "Tavrin Contact Form Data", "TNContactFormPlugin", PluginIdentifier::contactForm },
        { "Tavrin File Sharing Data", "TNFileSharingPlugin", PluginIdentifier::fileSharing },
        { "Tavrin Blog Page Data", "TNBlogPlugin", PluginIdentifier::blog },
        { "Tavrin HTML Code Data", "TNHTMLPlugin", PluginIdentifier::HTML },
        { "Tavrin iFrame Data", "TNiFramePlugin", PluginIdentifier::iFrame },
        { "Tavrin Markdown Data", "TNMarkdownPlugin", PluginIdentifier::markdown },
        { "Tavrin Offsite Page Data", "TNOffsitePagePlugin", PluginIdentifier::offsite },
        { "Tavrin Photo Album Data", "TNPhotoPlugin", PluginIdentifier::photoAlbum },
        { "Tavrin Styled Text Page Data", "TNStyledPlugin", PluginIdentifier::styledText },
        { "com.yourhead.stacks", "", PluginIdentifier::stacks },
    };
    for (const auto& [dataType, className, kind] : rows) {
        EXPECT_EQ(TNProjectConverter::TNZProject::pluginIdentifier(dataType), kind) << dataType;
        if (!className.empty())
            EXPECT_EQ(TNProjectConverter::TNZProject::pluginIdentifier(className), kind) << className;
    }
    // Matching takes the whole text and minds case: a longer text that merely begins with a known
    // identifier, or a known class name in lower case, falls back to thirdParty.
    for (std::string_view text : { "", "com.yourhead.stacksDocument", "tnblogplugin", "folder", "Folder" })
        EXPECT_EQ(TNProjectConverter::TNZProject::pluginIdentifier(text), PluginIdentifier::thirdParty) << text;
}

TEST(LegacyPage, OrderAndIdentity)
{
    // An empty folder is enough to create a page. The record is then put in place directly,
    // without loadSandwich(), so the title can be chosen freely.
    auto titled = [](const char* title) {
        auto page = Page::create(FileWrapper::directory());
        page->sandwich = Sandwich {};
        auto record = std::make_shared<Sandwich::PageDict>();
        record->pageTitle = title;
        page->sandwich->pageDict = record;
        return page;
    };
    // Capitals sort before small letters: 'Z' is 0x5A and 'a' is 0x61. An order that ignored case
    // would turn this round.
    EXPECT_TRUE(*titled("Zebra") < *titled("apple"));
    EXPECT_FALSE(*titled("apple") < *titled("Zebra"));
    // A page without a record is sorted by its fallback title, so "Unknown" falls between "Tree"
    // and "Zoo".
    auto untitled = Page::create(FileWrapper::directory());
    EXPECT_TRUE(*titled("Tree") < *untitled);
    EXPECT_TRUE(*untitled < *titled("Zoo"));
    // Canonically equal titles are neither less nor greater, and the pages stay unequal.
    auto composed = titled("Caf\u00e9");
    auto decomposed = titled("Cafe\u0301");
    EXPECT_FALSE(*composed < *decomposed);
    EXPECT_FALSE(*decomposed < *composed);
    EXPECT_FALSE(*composed == *decomposed);

    auto one = Page::create(folder(Form::xml, "pages_edge", "Pages/OnlyRecord"));
    // Both pages share one wrapper, yet each gets an id of its own at creation. Equality follows
    // the id, so copying it makes the two equal, and equal pages must have equal hashes.
    auto two = Page::create(one->wrapper());
    EXPECT_FALSE(*one == *two);
    two->id = one->id;
    EXPECT_TRUE(*one == *two);
    EXPECT_EQ(std::hash<Page> {}(*one), std::hash<Page> {}(*two));
}

TEST(LegacyPackageNames, CanonicalLookupAndSafeNames)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        // Listed in NFC, written in NFD; names that would lead elsewhere find nothing.
        auto listed = Page::create(folder(form, "names", "Pages/Listed"), "Pages/Listed");
        ASSERT_TRUE(listed->children);
        EXPECT_EQ(titles(*listed->children), std::vector<std::string> { "Decomposed" });
        // Both spellings present: the exact one.
        auto both = Page::create(folder(form, "names", "Pages/Both"), "Pages/Both");
        EXPECT_EQ(titles(*both->children), std::vector<std::string> { "Composed" });

        // A listed page that is a link to a folder outside: no folder, and its canary is never read.
        auto pages = folder(form, "links", "Pages");
        // The lookup hands back the link itself and not its target. Page::create then refuses it
        // because a link has no children to read.
        auto linked = TNProjectConverter::TN8Project::childNamed(*pages, "Linked");
        ASSERT_TRUE(linked);
        EXPECT_TRUE(linked->isSymbolicLink());
        EXPECT_EQ(projectErrorOf([&] { Page::create(linked, "Pages/Linked"); }), Case::noFileWrappers);
    }

    using TNProjectConverter::TN8Project::childNamed;
    // The explicit length 3 keeps the null character and the "b"; without it the string would end
    // after "a". As this entry really exists, the failed lookup below shows that the name itself
    // is refused. The last entry differs by a trailing space and must not be taken for the one
    // before it.
    auto tree = FileWrapper::directory({ { "a", FileWrapper::regularFile({}) }, { std::string("a\0b", 3), FileWrapper::regularFile({}) },
        { "Cafe\u0301", FileWrapper::regularFile({}) }, { "Cafe\u0301 ", FileWrapper::regularFile({}) } });
    for (std::string_view name : { std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("../a"), std::string_view("/a"),
             std::string_view("a/"), std::string_view("a\0b", 3) })
        EXPECT_FALSE(childNamed(*tree, name)) << name;
    EXPECT_TRUE(childNamed(*tree, "a"));
    // The result is the wrapper stored in the tree, found although the two spellings use different
    // code points.
    EXPECT_EQ(childNamed(*tree, "Caf\u00e9"), tree->fileWrappers().at("Cafe\u0301"));
    // Canonical matching joins spellings of the same characters, but case still counts.
    EXPECT_FALSE(childNamed(*tree, "caf\u00e9"));
    // Asking a regular file for a child gives null and does not throw.
    EXPECT_FALSE(childNamed(*FileWrapper::regularFile({}), "a"));
}
