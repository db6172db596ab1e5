/*
 * Reads the resource library and the outline of site resources, from fixture packages and from
 * wrappers built in memory. The library becomes a flat list of resources; the outline reader then
 * takes the package's root record, that list and the document's URL, and returns a tree of folders
 * whose items carry a matching wrapper or none. The tests therefore read the list first and
 * flatten the tree into a map to find items by identifier. Further tests limit which file
 * references may be followed, and the last one checks how a project value copies and how errors
 * compare.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/project/LegacyFolders.h"
#include "TNProjectConverter/reader/ProjectError.h"
#include "TNProjectConverter/reader/ProjectFile.h"
#include "TNProjectConverter/reader/Resources.h"
#include "TNProjectConverter/records/DocumentRecords.h"

#include "Platform/Bookmark.h"
#include "Platform/FileWrapper.h"
#include "Platform/PropertyListCoding.h"

#include <TestSupport/Diagnostics.h>

#include <gtest/gtest.h>

using LegacyFixtures::Form;
using Platform::FileWrapper;
using TNProjectConverter::Sandwich;
using TNProjectConverter::TNSiteFolder;
using TNProjectConverter::TN8Project::ProjectError;
using TNProjectConverter::TN8Project::Resource;
using Case = ProjectError::Case;
namespace TN8Project = TNProjectConverter::TN8Project;

namespace {

std::string packagePath(Form form, const std::string& package) { return LegacyFixtures::packages(form) + "/" + package; }

std::shared_ptr<FileWrapper> package(Form form, const std::string& name) { return FileWrapper::read(packagePath(form, name)); }

// Needs a package whose Contents.plist is a regular file: at() throws when the entry is absent,
// and the contents are dereferenced directly. Decoding errors pass to the caller.
Sandwich rootRecord(const FileWrapper& package)
{
    return Platform::PropertyListDecoder {}.decode<Sandwich>(*package.fileWrappers().at("Contents.plist")->regularFileContents());
}

// Unlike a page, a resource has its title as soon as it is read, so no loader call is needed here.
std::vector<std::string> titles(const std::vector<Resource>& resources)
{
    std::vector<std::string> result;
    for (const auto& resource : resources)
        result.push_back(resource.title());
    return result;
}

// A body that throws nothing ends in the runtime_error, so a call that succeeds cannot satisfy a
// comparison with an error case.
template <typename Body>
Case projectErrorOf(Body&& body)
{
    try {
        body();
    } catch (const ProjectError& error) {
        return error.errorCase();
    }
    throw std::runtime_error("no ProjectError");
}

std::shared_ptr<FileWrapper> file(std::string_view bytes) { return FileWrapper::regularFile(Platform::dataFromString(bytes)); }

// Builds a resource folder in memory. The names written into the record and the children really
// present are separate arguments, so that a test can make them disagree.
std::shared_ptr<FileWrapper> resourceFolder(std::vector<std::string> files, FileWrapper::Children children)
{
    // The names go into the XML as they are, so they must not contain characters such as '&' or
    // '<'.
    std::string list;
    for (const auto& name : files)
        list += "<string>" + name + "</string>";
    children.emplace("Contents.plist", file("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Type</key><string>Resource</string>"
                                            "<key>SandwichFillings</key><array><dict><key>Files</key><array>" + list + "</array>"
                                            "<key>Subsandwiches</key><array/></dict></array></dict></plist>"));
    return FileWrapper::directory(std::move(children));
}

// Every site resource of a tree, by identifier.
void collect(const TNSiteFolder& folder, std::map<std::string, std::shared_ptr<TNProjectConverter::TNSiteResource>>& out)
{
    // Identifiers are taken to be unique in the tree: a later item with the same one would replace
    // the earlier entry.
    for (const auto& item : folder.items)
        out[item->identifier] = item;
    // Children are optional, and a folder without them ends the descent.
    if (folder.children)
        for (const auto& child : *folder.children)
            collect(*child, out);
}

}

TEST(LegacyResources, TheResourceLibrary)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        // r1, r2, r1, "gone", r3 (names no file it holds), r4 (no record): r1 twice, r2 once; "Resources"
        // is read beside "resources".
        auto list = TN8Project::readResources(*package(form, "site"));
        // The list follows the record, so a folder named twice is there twice and the order is
        // kept. Names that lead to no usable resource are left out and do not stop the reading.
        EXPECT_EQ(titles(list), (std::vector<std::string> { "a.png", "icon.gif", "a.png" }));
        EXPECT_EQ(list[0].id, "r1");
        // A resource takes its id from the name of its folder, so both readings of r1 are equal.
        EXPECT_TRUE(list[0] == list[2]);

        EXPECT_EQ(TN8Project::readResources(*package(form, "lower_only")).size(), 3u);
        // No resource folder and an empty list both mean an empty library. A file where the folder
        // belongs, or a folder without a record, is an error instead.
        EXPECT_TRUE(TN8Project::readResources(*package(form, "no_resources")).empty());
        EXPECT_TRUE(TN8Project::readResources(*package(form, "resources_empty_list")).empty());
        EXPECT_EQ(projectErrorOf([&] { TN8Project::readResources(*package(form, "resources_file")); }), Case::noFileWrappers);
        EXPECT_EQ(projectErrorOf([&] { TN8Project::readResources(*package(form, "resources_no_record")); }), Case::invalidContentsPlistFile);
        // A record that is there but cannot be decoded gives the decoder's own error, not a
        // ProjectError.
        EXPECT_THROW(TN8Project::readResources(*package(form, "resources_bad_record")), Platform::DecodingError);
    }
}

TEST(LegacyResources, OneResourceFolder)
{
    auto png = LegacyFixtures::readFile(LegacyFixtures::packages(Form::xml) + "/outside/picture.png");
    // The expected cases follow the steps of reading: the wrapper must be a folder, it must hold
    // its record as a regular file, and the first name in that record must be a file in the
    // folder.
    EXPECT_EQ(projectErrorOf([&] { Resource::read(file("x")); }), Case::noFileWrappers);
    EXPECT_EQ(projectErrorOf([&] { Resource::read(FileWrapper::directory()); }), Case::invalidContentsPlistFile);
    EXPECT_EQ(projectErrorOf([&] { Resource::read(FileWrapper::directory({ { "Contents.plist", FileWrapper::directory() } })); }), Case::invalidContentsPlistFile);
    EXPECT_EQ(projectErrorOf([&] { Resource::read(resourceFolder({}, {})); }), Case::invalidProjectFile);
    // The first name alone counts, and names match exactly.
    EXPECT_EQ(projectErrorOf([&] { Resource::read(resourceFolder({ "missing.png", "b.png" }, { { "b.png", file("b") } })); }), Case::invalidProjectFile);
    EXPECT_EQ(projectErrorOf([&] { Resource::read(resourceFolder({ "A.png" }, { { "a.png", file("a") } })); }), Case::invalidProjectFile);
    // An empty record file holds no record: the decoder's error.
    EXPECT_THROW(Resource::read(FileWrapper::directory({ { "Contents.plist", file("") } })), Platform::DecodingError);

    // With both names present, the first one gives the title and the picture.
    auto first = Resource::read(resourceFolder({ "a.png", "b.png" }, { { "a.png", FileWrapper::regularFile(png) }, { "b.png", file("b") } }));
    EXPECT_EQ(first.title(), "a.png");
    auto image = first.image();
    ASSERT_TRUE(image);
    // The width comes from decoding the real bytes of the fixture picture.
    EXPECT_EQ(image->pixelWidth(), 4);

    // Without a folder name: a fresh UUID text each time.
    auto nameless = resourceFolder({ "a.png" }, { { "a.png", file("not a picture") } });
    nameless->setPreferredFilename(std::nullopt);
    // Reading the same wrapper twice gives two different ids, so the results are unequal until one
    // id is copied to the other. Hashes have to follow the same rule.
    auto one = Resource::read(nameless);
    auto two = Resource::read(nameless);
    EXPECT_EQ(one.id.size(), 36u);
    EXPECT_FALSE(one == two);
    // Bytes that are no picture do not make the reading fail; image() is just empty.
    EXPECT_FALSE(one.image());
    two.id = one.id;
    EXPECT_TRUE(one == two);
    EXPECT_EQ(std::hash<Resource> {}(one), std::hash<Resource> {}(two));

    // The named entry may itself be a folder. It keeps its title and has no image.
    auto folderFile = Resource::read(resourceFolder({ "Site.bundle" }, { { "Site.bundle", FileWrapper::directory({ { "x", file("x") } }) } }));
    EXPECT_EQ(folderFile.title(), "Site.bundle");
    EXPECT_FALSE(folderFile.image());

    for (Form form : LegacyFixtures::bothForms) {
        auto list = TN8Project::readResources(*package(form, "site"));
        // The size is asserted before the list is indexed, so a short list ends the test here.
        ASSERT_EQ(list.size(), 3u);
        ASSERT_TRUE(list[0].image());
        EXPECT_EQ(list[0].image()->pixelWidth(), 3);
        ASSERT_TRUE(list[1].image());
        EXPECT_EQ(list[1].image()->pixelWidth(), 1);
        // A link to a picture outside the package: no picture, the link's name all the same.
        auto linked = TN8Project::readResources(*package(form, "links"));
        ASSERT_EQ(linked.size(), 1u);
        EXPECT_EQ(linked[0].title(), "outside.png");
        EXPECT_FALSE(linked[0].image());
    }
}

TEST(LegacyResources, OrderByTitle)
{
    // The resource is read under the name "f", and its wrapper is renamed afterwards. That works
    // because title() asks the wrapper for its name at the time of the call.
    auto named = [](std::optional<std::string> name) {
        auto payload = file("x");
        auto resource = Resource::read(resourceFolder({ "f" }, { { "f", payload } }));
        resource.resourceWrapper->setPreferredFilename(std::move(name));
        return resource;
    };
    // Titles compare by character code, so a capital 'Z' comes before a small 'a'.
    EXPECT_TRUE(named("Zebra.png") < named("apple.png"));
    // Digits are compared one by one and not as numbers: after "img", '1' is less than '2', so 10
    // comes before 2.
    EXPECT_TRUE(named("img10.png") < named("img2.png"));
    // A resource without a name is sorted by its placeholder title: 'M' is before 'N', and 'N' is
    // before 'p'.
    auto noName = named(std::nullopt);
    EXPECT_EQ(noName.title(), "NO FILENAME");
    EXPECT_TRUE(named("MyPhoto.png") < noName);
    EXPECT_TRUE(noName < named("photo.png"));
    auto a = named("same.png");
    auto b = named("same.png");
    // Equal titles leave both comparisons false while the resources stay unequal, because order
    // goes by title and equality by id. Equivalent in a sort therefore does not mean the same
    // resource.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a == b);
}

TEST(LegacyResourceDatabase, TheOutlineBecomesTheFolderTree)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        auto site = package(form, "site");
        auto resources = TN8Project::readResources(*site);
        // Capturing has to start before the outline is read, so that a message from the reading
        // would be seen. A usable outline reports nothing.
        TestSupport::CapturedLines captured;
        auto root = TN8Project::readResourceDatabase(rootRecord(*site), resources, Platform::URL::fileURL(packagePath(form, "site")));
        EXPECT_EQ(captured.take(), "");
        EXPECT_EQ(root->name, "Resources");
        // The top folder has no parent; the folders and items below it name the folder that holds
        // them.
        EXPECT_FALSE(root->parentIdentifier);
        ASSERT_TRUE(root->children);
        ASSERT_EQ(root->children->size(), 1u);
        const auto& images = root->children->at(0);
        EXPECT_EQ(images->name, "Images");
        EXPECT_EQ(images->parentIdentifier, root->identifier);
        ASSERT_TRUE(images->children);
        const auto& icons = images->children->at(0);
        EXPECT_EQ(icons->parentIdentifier, images->identifier);

        std::map<std::string, std::shared_ptr<TNProjectConverter::TNSiteResource>> items;
        collect(*root, items);
        // The item shares the wrapper of the resource list, so the two pointers are equal and no
        // copy is made.
        EXPECT_EQ(items.at("S-a")->wrapper, resources[0].resourceWrapper);
        EXPECT_EQ(items.at("S-a")->parentIdentifier, images->identifier);
        EXPECT_EQ(items.at("S-icon")->wrapper, resources[1].resourceWrapper);
        EXPECT_EQ(items.at("S-icon")->parentIdentifier, icons->identifier);
        // An item without a matching resource stays in the tree, with no wrapper. Dropping it
        // would lose its place in the outline.
        EXPECT_FALSE(items.at("S-nope")->wrapper);
        EXPECT_FALSE(items.at("S-loose")->wrapper);
        EXPECT_EQ(items.at("S-loose")->parentIdentifier, root->identifier);
    }
}

TEST(LegacyResourceDatabase, OtherShapesKeepAFreshRoot)
{
    for (Form form : LegacyFixtures::bothForms) {
        SCOPED_TRACE(LegacyFixtures::name(form));
        // An empty resource list is passed, so this helper checks the shape of the tree and not
        // the attaching of files.
        auto read = [&](const std::string& name) {
            return TN8Project::readResourceDatabase(rootRecord(*package(form, name)), {}, Platform::URL::fileURL(packagePath(form, name)));
        };
        TestSupport::CapturedLines captured;

        auto top = read("db_site_folder");
        // Here the outline brings its own top folder, whose identifier is kept and not replaced by
        // a new one. Its children refer to it by that identifier.
        EXPECT_EQ(top->identifier, "F-TOP");
        EXPECT_EQ(top->name, "Resources");
        ASSERT_TRUE(top->children);
        EXPECT_EQ(top->children->at(0)->parentIdentifier, "F-TOP");
        ASSERT_EQ(top->items.size(), 1u);
        EXPECT_FALSE(top->items[0]->wrapper);

        // These packages give no outline to build from. The result is still a usable root with the
        // usual name, a new UUID text of 36 characters, no children and no items.
        for (const char* name : { "db_represented", "db_no_node", "no_resources" }) {
            auto fresh = read(name);
            EXPECT_EQ(fresh->name, "Resources") << name;
            EXPECT_FALSE(fresh->children) << name;
            EXPECT_TRUE(fresh->items.empty()) << name;
            EXPECT_EQ(fresh->identifier.size(), 36u) << name;
        }
        // Checked before the next loop, so that a message from the quiet cases above cannot be
        // counted there.
        EXPECT_EQ(captured.take(), "");

        // A database that is there but unusable is said once, naming it.
        for (const char* name : { "db_random", "db_cycle", "db_shared" }) {
            auto fresh = read(name);
            EXPECT_FALSE(fresh->children) << name;
            auto lines = captured.lines();
            ASSERT_EQ(lines.size(), 1u) << name;
            EXPECT_NE(lines[0].find("Site Resources"), std::string::npos) << lines[0];
            // Emptied after each name, so that the count of one line covers a single database.
            captured.take();
        }
    }
}

TEST(LegacyResourceDatabase, FileReferencesAreConfined)
{
    const std::string outside = LegacyFixtures::packages(Form::binary) + "/outside";
    const std::string sitePath = packagePath(Form::binary, "site");
    auto site = package(Form::binary, "site");
    auto resources = TN8Project::readResources(*site);
    Sandwich root = rootRecord(*site);

    auto withReferences = [&](std::vector<std::pair<std::string, std::optional<Platform::Data>>> references) {
        // The document record is copied before it is changed. Sandwich holds it through a shared
        // pointer, so copying the Sandwich alone would let the new references reach root and every
        // later case.
        auto document = std::make_shared<Sandwich::DocumentDict>(*root.documentDict);
        std::map<std::string, TNProjectConverter::TNFileReference> table;
        for (auto& [identifier, bookmark] : references) {
            TNProjectConverter::TNFileReference reference;
            reference.identifier = identifier;
            reference.documentScopedBookmark = bookmark;
            // Each reference also carries a fallback bookmark to a file outside the package. If
            // the reader ever followed it, the cases below that expect no wrapper would fail.
            reference.fallbackAppScopedBookmark = Platform::bookmarkData(Platform::URL::fileURL(outside + "/canary.txt"));
            // The table key differs from the identifier on purpose of the check: "key-nope" holds
            // the reference "nope", so a match has to come from the identifier field.
            table.emplace("key-" + identifier, std::move(reference));
        }
        document->fileReferences = TNProjectConverter::TNFileReferences { std::nullopt, std::move(table) };
        Sandwich copy = root;
        copy.documentDict = document;
        return copy;
    };
    // Throws when the item is not in the tree, so a null result means that the item is there
    // without a file.
    auto wrapperOf = [](const std::shared_ptr<TNSiteFolder>& folder, const std::string& identifier) {
        std::map<std::string, std::shared_ptr<TNProjectConverter::TNSiteResource>> items;
        collect(*folder, items);
        return items.at(identifier)->wrapper;
    };
    auto bookmark = [](const std::string& path) { return Platform::bookmarkData(Platform::URL::fileURL(path)); };
    const auto documentURL = Platform::URL::fileURL(sitePath);

    // Inside the package: attached, and a reference wins over the resource of the same identifier.
    auto inside = TN8Project::readResourceDatabase(withReferences({ { "nope", bookmark(sitePath + "/Resources/r5/unlisted.png") },
                                                       { "r1", bookmark(sitePath + "/Resources/r2/icon.gif") } }),
        resources, documentURL);
    // No resource has the identifier "nope", so this wrapper can come only from the reference.
    ASSERT_TRUE(wrapperOf(inside, "S-nope"));
    EXPECT_EQ(wrapperOf(inside, "S-nope")->preferredFilename(), "unlisted.png");
    // Without references S-a holds the a.png of r1. The reference for r1 points to the icon of r2,
    // and that is what the item now gets.
    EXPECT_EQ(wrapperOf(inside, "S-a")->preferredFilename(), "icon.gif");
    EXPECT_NE(wrapperOf(inside, "S-a"), resources[0].resourceWrapper);

    // Outside: not by default; with its folder allowed, yes.
    auto outsideReference = withReferences({ { "nope", bookmark(outside + "/picture.png") } });
    // The last argument is left out, so no folder beyond the document itself is allowed.
    EXPECT_FALSE(wrapperOf(TN8Project::readResourceDatabase(outsideReference, resources, documentURL), "S-nope"));
    // The same reference is accepted once its folder is in the list, which shows that its place
    // was the reason for the refusal above.
    auto allowed = TN8Project::readResourceDatabase(outsideReference, resources, documentURL, { { outside } });
    ASSERT_TRUE(wrapperOf(allowed, "S-nope"));
    EXPECT_EQ(wrapperOf(allowed, "S-nope")->preferredFilename(), "picture.png");

    // A link, a folder, random bytes, only an application-scoped bookmark: nothing, even with every folder allowed.
    const std::string linksPath = packagePath(Form::binary, "links");
    for (auto& [name, data] : std::vector<std::pair<std::string, std::optional<Platform::Data>>> {
             { "link", bookmark(linksPath + "/Resources/r1/outside.png") },
             { "folder", bookmark(sitePath + "/Resources/r1") },
             { "random", Platform::Data { 1, 2, 3, 250 } },
             { "app scope only", std::nullopt },
         }) {
        SCOPED_TRACE(name);
        // Allowing "/" takes location out of the question, so each refusal has to come from what
        // the bookmark holds or leads to.
        auto tree = TN8Project::readResourceDatabase(withReferences({ { "nope", data } }), resources, Platform::URL::fileURL(linksPath), { { "/" } });
        EXPECT_FALSE(wrapperOf(tree, "S-nope"));
    }
}

TEST(LegacyProjectFile, PartialsAndFields)
{
    TN8Project::File project;
    // partials() is empty at two levels: when there is no shared data, and when there is data
    // whose partials are unset. A list that is set but has no elements is still a result.
    EXPECT_FALSE(project.partials());
    project.sharedStacksPluginData = TN8Project::StacksData {};
    EXPECT_FALSE(project.partials());
    project.sharedStacksPluginData->partials = std::vector<std::shared_ptr<TNProjectConverter::ZelvoYHPartial>> {};
    ASSERT_TRUE(project.partials());
    EXPECT_TRUE(project.partials()->empty());

    project.rootResource = std::make_shared<TNSiteFolder>();
    project.usedImageFilenames = std::vector<std::string> { "a.png" };
    // Copying the project copies its lists but shares what the pointers lead to. Replacing the
    // copy's pages leaves the first project untouched, while rootResource is the same object in
    // both.
    auto copy = project;
    copy.pages = { TN8Project::Page::create(FileWrapper::directory()) };
    copy.resources.clear();
    EXPECT_EQ(copy.rootResource, project.rootResource);
    EXPECT_EQ(copy.usedImageFilenames, project.usedImageFilenames);
    EXPECT_TRUE(project.pages.empty());

    // Equality looks at the case and ignores the text that goes with it. The hash must ignore that
    // text too, or equal errors would land in different buckets of an unordered container.
    EXPECT_TRUE(ProjectError(ProjectError::Case::noFileWrappers, "Pages/A") == ProjectError(ProjectError::Case::noFileWrappers, "Resources/b"));
    EXPECT_FALSE(ProjectError(ProjectError::Case::noFileWrappers, "x") == ProjectError(ProjectError::Case::invalidProjectFile, "x"));
    EXPECT_EQ(std::hash<ProjectError> {}(ProjectError(ProjectError::Case::noFileWrappers, "a")),
        std::hash<ProjectError> {}(ProjectError(ProjectError::Case::noFileWrappers, "b")));
}
