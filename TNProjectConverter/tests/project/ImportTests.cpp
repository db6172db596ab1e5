#include "support/LegacyFixtures.h"

#include "TNProjectConverter/project/CustomComponents.h"
#include "TNProjectConverter/project/Document.h"
#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/LegacyFolders.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/reader/LegacyReader.h"
#include "TNProjectConverter/reader/ProjectFile.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"
#include "TNProjectConverter/stacks/ZelvoYHPartial.h"

#include "TNTailwind/ZelvoTheme.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"
#include "Platform/TaskHandle.h"
#include "Platform/URL.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unistd.h>

using namespace TNProjectConverter;
using namespace TNProjectConverter::TNZProject;
using Platform::JSON;
namespace fs = std::filesystem;

namespace {

std::string packagePath(const std::string& name) { return LegacyFixtures::packages(LegacyFixtures::Form::binary) + "/" + name; }

// Blocks until the asynchronous reader has finished, so the tests can treat reading as a plain
// call.
TN8Project::File readPackage(const std::string& name)
{
    return Platform::syncWait(TN8Project::from(Platform::URL::fileURL(packagePath(name))));
}

std::string checkerPath() { return std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/check_package.py"; }

// Runs the independent package checker; its output, "ok" when the package is sound.
std::string check(const fs::path& package)
{
    // The path is quoted for the shell, and stderr is merged into the output so that a Python
    // traceback shows up in the failed comparison with "ok".
    std::string command = "/usr/bin/python3 " + checkerPath() + " '" + package.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    // The script's output ends in a line break, which would keep it from equalling "ok".
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Makes a fresh folder per call and returns a path inside it that does not exist yet. The process
// id keeps test processes running side by side apart, and the counter does so for calls within one
// process. Tests rely on the folder being otherwise empty: they scan it to see that nothing landed
// beside the package.
fs::path scratch(const std::string& name)
{
    static std::atomic<int> counter = 0;
    fs::path folder = fs::path(LegacyFixtures::folder()) / ("written-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(folder);
    return folder / name;
}

// One finished import in three views: file is the converted package in memory, path is where it
// was written, and data is the data.json read back from there. Assertions on data therefore cover
// the written form and not just the objects.
struct Written {
    TNZProject::File file;
    fs::path path;
    JSON data;

    JSON read(const fs::path& relative) const { return Platform::parseJSON(LegacyFixtures::readFile((path / relative).string())); }
    std::vector<std::string> names(const fs::path& relative) const
    {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(path / relative))
            result.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare with fixed
        // lists. The order is by byte value: "Site Resources" comes before "data.json".
        std::sort(result.begin(), result.end());
        return result;
    }
};

// Read, import, write, check: every package these tests write passes the checker.
Written importAndWrite(const std::string& package, bool importPageContent = true)
{
    // data stays empty at first, because it can be read only once the package has been written
    // below.
    Written written { TN8Project::toTNZ(readPackage(package), importPageContent), scratch(package + ".new"), {} };
    written.file.wrapper()->write(written.path);
    EXPECT_EQ(check(written.path), "ok") << package;
    written.data = written.read("data.json");
    return written;
}

// Returns the first record with that name, or null if there is none. The pointer leads into data,
// so data has to outlive it; callers pass the JSON held by their Written and not a temporary.
const JSON* resourceNamed(const JSON& data, const std::string& name)
{
    for (const auto& [key, record] : data["siteResources"]["resources"].items()) {
        if (record["name"] == name)
            return &record;
    }
    return nullptr;
}

// Collects diagnostic lines for as long as it lives, so it has to be created before the import
// whose messages a test wants to see.
struct Lines {
    std::mutex lock;
    std::vector<std::string> lines;
    // Declared last on purpose: members are destroyed in reverse order, so the sink is gone before
    // the lines and the mutex its callback uses.
    Platform::ScopedDiagnosticsSink sink { [this](std::string_view line) {
        std::lock_guard guard(lock);
        lines.emplace_back(line);
    } };
    bool contains(std::string_view text)
    {
        std::lock_guard guard(lock);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

}

TEST(Import, EmptyProject)
{
    Written w = importAndWrite("conversion_empty");
    EXPECT_EQ(w.names(""), (std::vector<std::string> { "Document Data", "Page Data", "Site Resources", "data.json" }));
    EXPECT_EQ(w.data["version"], 9.0);
    EXPECT_EQ(w.data["site"]["title"], "My Website");
    EXPECT_EQ(w.data["site"]["defaultFileExtension"], "html");
    EXPECT_EQ(w.data["social"], JSON::parse(R"({"useSocialTags": true})"));
    EXPECT_EQ(w.data["customComponents"], JSON::parse(R"({"components": {}})"));
    EXPECT_EQ(w.data["rootPage"]["title"], "root");
    EXPECT_EQ(w.data["rootPage"]["kind"], "folder");
    // A root without pages still writes its children, as an empty array and not as a missing key.
    EXPECT_EQ(w.data["rootPage"]["children"], JSON::array());
    EXPECT_EQ(resourceNamed(w.data, "page-files"), nullptr); // removed as an empty folder
    EXPECT_TRUE(w.names("Page Data").empty());
    EXPECT_TRUE(w.names("Document Data").empty());
}

TEST(Import, PagesOfEveryKind)
{
    Written w = importAndWrite("conversion");
    // One page file per page below the root (the checker matched the names); the split folder among them.
    std::vector<std::string> titles;
    for (const auto& page : w.data["rootPage"]["children"])
        titles.push_back(page["title"]);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "About"), 3); // code page, its split folder, the themed page
    // The album's folder holds its two pictures; the styled text's picture and the SVG went into page-files.
    ASSERT_TRUE(resourceNamed(w.data, "Gallery - Untitled Page"));
    // ASSERT and not EXPECT, because the SVG's record is dereferenced further down.
    ASSERT_TRUE(resourceNamed(w.data, "A1.jpg"));
    ASSERT_TRUE(resourceNamed(w.data, "Untitled SVG 1.svg"));
    ASSERT_TRUE(resourceNamed(w.data, "my-stacks"));
    // Every internal resource with content has its file, named by identifier and extension only.
    const JSON* svg = resourceNamed(w.data, "Untitled SVG 1.svg");
    EXPECT_TRUE(fs::exists(w.path / "Site Resources" / ((*svg)["identifier"].get<std::string>() + ".svg")));

    // A second import numbers its SVG from 1 again.
    Written again = importAndWrite("conversion");
    EXPECT_TRUE(resourceNamed(again.data, "Untitled SVG 1.svg"));
    EXPECT_FALSE(resourceNamed(again.data, "Untitled SVG 2.svg"));
    // No identifier source is seeded here, so two imports of one package must differ in their
    // document identifier.
    EXPECT_NE(again.data["identifier"], w.data["identifier"]);

    // Flag false: the stacks page's tree is the root alone, its folder stays.
    Written off = importAndWrite("conversion", false);
    EXPECT_TRUE(resourceNamed(off.data, "Untitled SVG 1.svg"));
}

TEST(Import, SharedStacksData)
{
    Written w = importAndWrite("conversion_shared");
    // The list also shows what is absent: of the shared images only A.png is carried, while the
    // folder "Other" comes along with its content.
    EXPECT_EQ(w.names("Document Data"), (std::vector<std::string> { "A.png", "Other", "content.json" }));
    JSON content = w.read("Document Data/content.json");
    // The shared content is tied to its document by carrying the document's own identifier.
    EXPECT_EQ(content["id"], w.data["identifier"]);
    EXPECT_TRUE(content["nodes"].is_object());
    EXPECT_TRUE(fs::exists(w.path / "Document Data" / "Other" / "keep.txt"));
}

TEST(Import, SharedStacksDataVariants)
{
    struct Row {
        const char* name;
        // Absent and empty mean different things: without a list both images stay, with an empty
        // list none does, and with a list just the named ones stay.
        std::optional<std::vector<std::string>> used;
        bool partials;
        std::vector<std::string> expected;
    };
    const Row rows[] {
        { "used [A]", std::vector<std::string> { "A.png" }, true, { "A.png", "Other", "content.json" } },
        { "no used list", std::nullopt, true, { "A.png", "B.png", "Other", "content.json" } },
        { "empty used list", std::vector<std::string> {}, true, { "Other", "content.json" } },
        { "no partials", std::vector<std::string> { "A.png" }, false, { "A.png", "Other" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto legacy = readPackage("conversion_shared");
        legacy.usedImageFilenames = row.used;
        auto document = Document::fromLegacy(legacy).importPageContents(true);
        // Dropping the partials after the import and before the conversion leaves the shared
        // images to be filtered as usual, but no "content.json" is written and no "part" folder is
        // made.
        if (!row.partials)
            document.stacksPartials.reset();
        document = document.convertStacksPartials();
        std::vector<std::string> names;
        // The names are compared in iteration order without sorting, so the expected lists put
        // capitals before "content.json".
        for (const auto& [name, child] : document.globalPluginData->fileWrappers())
            names.push_back(name);
        EXPECT_EQ(names, row.expected);
        std::vector<std::string> folders;
        for (const auto& record : document.siteResources->resources()) {
            // Only the two folder names of interest are collected, in record order, so
            // "partial-files" has to come before the "part" folder.
            if (record->kind == SiteResourceKind::folder && (record->name == "partial-files" || record->name == "part"))
                folders.push_back(record->name);
        }
        EXPECT_EQ(folders, row.partials ? (std::vector<std::string> { "partial-files", "part" }) : (std::vector<std::string> { "partial-files" }));
    }

    // An empty partial list writes "content.json" with no nodes; no stacks folder changes nothing.
    auto legacy = readPackage("conversion_shared");
    auto document = Document::fromLegacy(legacy);
    // A present but empty list is not the same as the reset() in the loop above: it still counts
    // as having partials, so "content.json" is written.
    document.stacksPartials = std::vector<std::shared_ptr<ZelvoYHPartial>> {};
    document = document.convertStacksPartials();
    const auto& children = document.globalPluginData->fileWrappers();
    ASSERT_TRUE(children.contains("content.json"));
    EXPECT_EQ(Platform::parseJSON(*children.at("content.json")->regularFileContents()),
        (JSON { { "id", document.identifier }, { "nodes", JSON::object() } }));

    auto plain = Document::fromLegacy(readPackage("minimal")).convertStacksPartials();
    EXPECT_TRUE(plain.globalPluginData->fileWrappers().empty());
    for (const auto& record : plain.siteResources->resources())
        EXPECT_NE(record->name, "partial-files");
}

TEST(Import, LinksAndHostileNamesStayInside)
{
    Lines lines;
    fs::path canary = fs::path(LegacyFixtures::packages(LegacyFixtures::Form::binary)) / "outside" / "canary.txt";
    // Read before the import, so that the comparison at the end would notice a write that went
    // through one of the links.
    auto before = LegacyFixtures::readFile(canary.string());
    Written w = importAndWrite("conversion_hostile");
    EXPECT_TRUE(lines.contains("the link \"Escape\" is left out"));
    EXPECT_TRUE(lines.contains("the link \"Inner/Deeper\" is left out"));
    // The folder that held the second link is kept, though leaving the link out makes it empty.
    // Only the link itself is dropped.
    EXPECT_EQ(w.names("Document Data"), (std::vector<std::string> { "Inner" }));
    EXPECT_TRUE(fs::is_empty(w.path / "Document Data" / "Inner"));
    // Everything written lies inside the package; the canary beside it is untouched.
    for (const auto& entry : fs::recursive_directory_iterator(w.path.parent_path()))
        EXPECT_TRUE(entry.path().string().starts_with(w.path.string())) << entry.path();
    EXPECT_EQ(LegacyFixtures::readFile(canary.string()), before);

    // A child name that is not one safe component is refused and nothing is written.
    TNZProject::File file = w.file;
    auto record = Resource::file(Platform::FileWrapper::regularFile(Platform::dataFromString("x")));
    // Resource files are named after the identifier, so this one would lead out of "Site
    // Resources" if it were used as a path.
    record->identifier = "../evil";
    file.document.siteResources->store(record);
    fs::path target = scratch("refused.new");
    EXPECT_THROW(file.wrapper()->write(target), PackageNameError);
    // Neither the package nor a partly written folder may remain, so both the target and its
    // parent are checked.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(target.parent_path()));
}

TEST(Import, DocumentEdgeCases)
{
    // No pages: the root alone, "Page Data" empty; no store: no "customComponents"; a resource whose
    // wrapper is a folder gets no file; "I.png" by identifier and extension.
    Document document;
    auto root = Resource::folder("root");
    // store() only records the resource. The root has no parent, so it is made the root by
    // identifier on the next line, while the other resources go through add() with a parent.
    document.siteResources->store(root);
    document.siteResources->root = root->identifier;
    auto folderContent = Resource::file(Platform::FileWrapper::directory());
    document.siteResources->add(folderContent, root->identifier);
    auto picture = Platform::FileWrapper::regularFile(Platform::dataFromString("png bytes"));
    // The display name gives only the extension here: the written file is called "I.png", not
    // "Display Name.png".
    picture->setPreferredFilename("Display Name.png");
    auto image = Resource::file(picture);
    image->identifier = "I";
    document.siteResources->add(image, root->identifier);
    document.customComponents.reset();
    // The root page is given content of its own to show that it still gets no file in "Page Data".
    document.rootPage.wrapper = Platform::FileWrapper::regularFile(Platform::dataFromString("{}"));
    auto package = TNZProject::File { document }.wrapper();
    const auto& children = package->fileWrappers();
    EXPECT_TRUE(children.at("Page Data")->fileWrappers().empty());
    std::vector<std::string> files;
    for (const auto& [name, child] : children.at("Site Resources")->fileWrappers())
        files.push_back(name);
    EXPECT_EQ(files, (std::vector<std::string> { "I.png" }));
    JSON data = Platform::parseJSON(*children.at("data.json")->regularFileContents());
    EXPECT_FALSE(data.contains("customComponents"));
    EXPECT_TRUE(children.at("Document Data")->fileWrappers().empty());

    // Duplicate legacy folders' lists and the split are covered by the page tests; two imports share nothing.
    auto legacy = readPackage("minimal");
    auto first = TN8Project::toTNZ(legacy, true);
    auto second = TN8Project::toTNZ(legacy, true);
    EXPECT_NE(first.document.identifier, second.document.identifier);
    // Compares the two trees by identity: an edit to one import's resources must not show up in
    // the other.
    EXPECT_NE(first.document.siteResources, second.document.siteResources);
}

TEST(Import, ReaderPackagesPassTheChecker)
{
    Lines lines;
    for (const char* name : { "stacks", "minimal", "photo_jpeg", "conversion_resources" }) {
        SCOPED_TRACE(name);
        Written w = importAndWrite(name);
        // Only this package has contents worth naming; for the other three, passing the checker
        // inside importAndWrite is the test.
        if (std::string(name) == "conversion_resources") {
            // Two equal files stay two records (the legacy tree is taken as it is), each with its file named by
            // identifier and extension; a record without file has none; the empty folder is gone.
            EXPECT_EQ(w.names("Site Resources"), (std::vector<std::string> { "S-a.png", "S-copy.png" }));
            EXPECT_FALSE(resourceNamed(w.data, "Empty"));
        }
    }
}

TEST(Import, LegacyDocumentEdgeCases)
{
    // No pages, no document filling, an empty folder, two records of one identifier.
    TN8Project::File legacy;
    auto root = std::make_shared<TNSiteFolder>();
    auto empty = std::make_shared<TNSiteFolder>();
    // The children are set as a whole list, while the items are appended one by one, and the
    // converted order below depends on which of the two a record came from.
    root->children = std::vector { empty };
    for (const char* name : { "first.png", "second.png" }) {
        auto item = std::make_shared<TNSiteResource>();
        item->identifier = "SAME";
        item->name = name;
        root->items.push_back(item);
    }
    root->assignParentIdentifiers();
    // Converted once before rootResource is set, to show that a file with neither pages nor
    // resources still gives a usable root page.
    auto document = Document::fromLegacy(legacy);
    EXPECT_TRUE(document.rootPage.children.empty());
    EXPECT_EQ(document.rootPage.title, "root");
    legacy.rootResource = root;
    document = Document::fromLegacy(legacy);
    const auto& tree = *document.siteResources;
    EXPECT_EQ(tree.root, root->identifier);
    // An empty folder keeps an entry with an empty list at this stage; the removal of empty
    // folders seen in written packages has not happened yet.
    EXPECT_EQ(tree.children.at(empty->identifier), std::vector<std::string> {});
    // Records are held by identifier, so of two sharing "SAME" the later one wins the lookup,
    // while the child list below still names it twice.
    EXPECT_EQ(tree.resource("SAME")->name, "second.png");
    // Subfolders come first, then the items, and last the folder for page resources, which the
    // conversion adds itself.
    EXPECT_EQ(tree.children.at(root->identifier),
        (std::vector<std::string> { empty->identifier, "SAME", "SAME", document.pageResourcesFolder->identifier }));
    EXPECT_FALSE(document.privacySettings.showPrivacyMessage || document.privacySettings.anonymiseThirdPartyRequests
        || document.privacySettings.rememberPrivacyMessageDismissed);
    // With no legacy document the new-record default of true applies.
    EXPECT_TRUE(document.socialSettings.useSocialTags);
    EXPECT_FALSE(document.localizationSettings.siteLanguage || document.localizationSettings.siteDirection);
    EXPECT_TRUE(document.globalPluginData->fileWrappers().empty());
    EXPECT_FALSE(document.stacksPartials);
    EXPECT_FALSE(document.stacksPartialsUsedImages);

    // The shared data's own "Contents.plist" is not carried.
    auto shared = Document::fromLegacy(readPackage("conversion_shared"));
    EXPECT_FALSE(shared.globalPluginData->fileWrappers().contains("Contents.plist"));
    // Before convertStacksPartials runs, the shared data still has its legacy layout with the
    // plugin's own folder.
    EXPECT_TRUE(shared.globalPluginData->fileWrappers().contains("YHStacksPlugin"));
}

TEST(Import, SharedPartialsEdgeCases)
{
    // Builds a node with just the fields the conversion is tested on; children defaults to an
    // empty list, so leaves can be written in one call.
    auto node = [](std::string uid, std::string slice, std::vector<std::shared_ptr<ZelvoYHNode>> children = {}) {
        auto made = std::make_shared<ZelvoYHNode>();
        made->uid = std::move(uid);
        made->sliceUid = std::move(slice);
        made->children = std::move(children);
        return made;
    };
    // top may be null, which is how the partial without a top node is made below.
    auto partial = [](std::string uid, std::string title, std::shared_ptr<ZelvoYHPartialTopNode> top) {
        auto made = std::make_shared<ZelvoYHPartial>();
        made->uid = std::move(uid);
        made->title = std::move(title);
        made->topNode = std::move(top);
        return made;
    };
    auto topNode = [](std::string uid, std::vector<std::shared_ptr<ZelvoYHNode>> children) {
        auto top = std::make_shared<ZelvoYHPartialTopNode>();
        top->uid = std::move(uid);
        top->children = std::move(children);
        return top;
    };
    // Top › A (C), B, foundry: A, B, C and the top node come through; the foundry converts to nothing.
    auto first = partial("P-1", "Same Title", topNode("TOP", { node("A", "com.yourhead.stacks.two_columns", { node("C", "stack") }),
                                                      node("B", "stack"), node("F", "com.elixir.stacks.foundry") }));
    auto second = partial("P-2", "Same Title", topNode("TOP2", {}));
    auto bare = partial("P-3", "No Top", nullptr);

    auto document = Document::fromLegacy(readPackage("conversion_shared")).importPageContents(true);
    // The partial without a top node sits between the other two, so the test also shows that the
    // conversion goes on after it.
    document.stacksPartials = std::vector { first, bare, second };
    document = document.convertStacksPartials();

    JSON content = Platform::parseJSON(*document.globalPluginData->fileWrappers().at("content.json")->regularFileContents());
    // Nodes are written flat and keyed by uid, so C appears beside its parent A and not inside it.
    // F is missing, and so is anything from P-3. TOP2 is there although it has no children.
    std::vector<std::string> nodes;
    for (const auto& [key, value] : content["nodes"].items())
        nodes.push_back(key);
    EXPECT_EQ(nodes, (std::vector<std::string> { "A", "B", "C", "TOP", "TOP2" }));

    // One folder per partial with a top node, under "partial-files": two of the same name, none for "No Top".
    const auto& tree = *document.siteResources;
    std::shared_ptr<Resource> partialFiles;
    // The folder is looked up by name because its identifier is generated during the conversion.
    for (const auto& record : tree.resources()) {
        if (record->kind == SiteResourceKind::folder && record->name == "partial-files")
            partialFiles = record;
    }
    ASSERT_TRUE(partialFiles);
    std::vector<std::string> folders;
    for (const auto& identifier : tree.children.at(partialFiles->identifier))
        folders.push_back(tree.resource(identifier)->name);
    // The folder name is the title in lower case with a hyphen for the space. Equal titles are not
    // merged or numbered, so each partial keeps a folder of its own.
    EXPECT_EQ(folders, (std::vector<std::string> { "same-title", "same-title" }));
}

namespace {

// Identifiers counted from 1 and a fixed copyright, so that whole imports compare with expected files.
struct Reproducible {
    // Raised before use, so the first identifier ends in 000000000001. With its 36 characters and
    // the terminator, the text fits the 40-byte buffer.
    int next = 0;
    Reproducible()
    {
        // The callback captures this, so the object must stay in place and clear the source in its
        // destructor.
        setIdentifierSource([this] {
            char text[40];
            std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", ++next);
            return std::string(text);
        });
        setCopyrightSource({ [] { return 2031; }, [] { return std::string("Site Owner"); } });
    }
    ~Reproducible()
    {
        setIdentifierSource({});
        setCopyrightSource({});
    }
};

// Moments of the run (creation dates, file times) become 0; the theme is its own document's.
JSON withoutMoments(JSON value)
{
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (key == "createdDate" || key == "timeStamp" || key == "checksumModifiedDate")
                member = 0;
            else
                member = withoutMoments(member);
        }
    } else if (value.is_array()) {
        for (auto& member : value)
            member = withoutMoments(member);
    }
    return value;
}

// Compares with TNProjectConverter/tests/fixtures/expected/<name>; a mismatch leaves what was made in the build
// folder's "import-made", to look at and take over.
void expectFile(const JSON& actual, const std::string& name, const fs::path&)
{
    std::string expectedPath = std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/expected/" + name;
    // The comparison is on text, so an expected file needs the same two-space indentation, key
    // order and final line break.
    std::string made = actual.dump(2) + "\n";
    // Stays empty if there is no expected file yet. That counts as a mismatch, so a new fixture
    // can be taken from the output folder after a first failing run.
    std::string expected;
    if (fs::exists(expectedPath))
        expected = Platform::stringFromData(LegacyFixtures::readFile(expectedPath));
    if (made != expected) {
        fs::path out = fs::path(ZELVO_BINARY_DIR) / "import-made" / name;
        fs::create_directories(out.parent_path());
        FILE* file = std::fopen(out.c_str(), "wb");
        std::fwrite(made.data(), 1, made.size(), file);
        std::fclose(file);
        ADD_FAILURE() << name << " differs; what was made is in " << out;
    }
}

// Searches depth first, the page itself before its children, and returns the first match or an
// empty string. Titles can repeat, as "About" does in this fixture, so pass one that finds the
// page you mean.
std::string pageIdentifier(const JSON& page, const std::string& title)
{
    if (page["title"] == title)
        return page["identifier"];
    for (const auto& child : page["children"]) {
        if (auto found = pageIdentifier(child, title); !found.empty())
            return found;
    }
    return {};
}

}

TEST(Import, WholeImportsAsExpectedFiles)
{
    {
        // Has to exist before the import starts. Each block makes its own, so numbering begins
        // again at 1 and one import's identifiers do not shift when another block changes.
        Reproducible seeded;
        Written w = importAndWrite("conversion_empty");
        JSON data = withoutMoments(w.data);
        // The theme is checked against the encoding of the document's own theme and then erased,
        // so theme changes do not touch the expected file.
        EXPECT_EQ(data["theme"], Platform::JSONEncoder {}.encodeToJSON(*w.file.document.theme));
        data.erase("theme");
        expectFile(data, "import-empty.json", w.path);
    }
    {
        Reproducible seeded;
        Written w = importAndWrite("conversion");
        JSON data = withoutMoments(w.data);
        data.erase("theme");
        expectFile(data, "import-conversion.json", w.path);
        for (const auto& [title, name] : { std::pair { "My Stacks!", "import-stacks-page.json" }, std::pair { "Story", "import-story-page.json" },
                 std::pair { "Untitled Page", "import-album-page.json" }, std::pair { "Both", "import-component-page.json" } }) {
            SCOPED_TRACE(title);
            // Page files are named by identifier, so the title is first resolved through the page
            // tree. The untouched w.data serves for that as well as the stripped copy would.
            std::string identifier = pageIdentifier(w.data["rootPage"], title);
            // Without an identifier the path would become "Page Data/.json" and the read below
            // would hide the real cause.
            ASSERT_FALSE(identifier.empty());
            expectFile(w.read(fs::path("Page Data") / (identifier + ".json")), name, w.path);
        }
    }
    {
        Reproducible seeded;
        Written w = importAndWrite("conversion_shared");
        expectFile(w.read("Document Data/content.json"), "import-shared-content.json", w.path);
    }
}
