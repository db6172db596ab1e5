/*
 * Checks the two stages that turn legacy pages into new ones: first the page tree with titles,
 * kinds and filenames, then the content of a page as a map of nodes hanging from one root node. A
 * fixture package is read and each of its pages converted, with code pages split from their
 * children; importing content then works on a copy of a page and returns JSON. Both stages write
 * into one shared set of resources and one component store, so tests look there for the folders,
 * pictures and components a conversion left behind. Diagnostics are caught only while a collector
 * is alive, so it has to be created before the conversion it observes.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/project/CustomComponents.h"
#include "TNProjectConverter/project/Page.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/reader/LegacyReader.h"
#include "TNProjectConverter/reader/ProjectFile.h"
#include "TNProjectConverter/stacks/StackConverter.h"
#include "TNProjectConverter/stacks/StyledText.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"
#include "Platform/TaskHandle.h"
#include "Platform/URL.h"

#include "TNZelvoExtensions/DataHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

using namespace TNProjectConverter;
using namespace TNProjectConverter::TNZProject;
using Platform::JSON;

namespace {

// The package is read asynchronously; syncWait blocks until the result is there, so the tests can
// stay sequential.
TN8Project::File readPackage(const std::string& name)
{
    std::string path = LegacyFixtures::packages(LegacyFixtures::Form::binary) + "/" + name;
    return Platform::syncWait(TN8Project::from(Platform::URL::fileURL(path)));
}

// Collects diagnostic lines for as long as it lives. The sink is declared last on purpose: members
// are built in order and destroyed in reverse, so the mutex and the vector exist before the first
// line can arrive and until the sink is gone.
struct Lines {
    std::mutex lock;
    std::vector<std::string> lines;
    // The callback keeps a pointer to this object, which therefore must stay where it is; the
    // mutex member already rules out copying and moving.
    Platform::ScopedDiagnosticsSink sink { [this](std::string_view line) {
        std::lock_guard guard(lock);
        lines.emplace_back(line);
    } };
    // Matches any part of a line, so a test can give just the telling piece of a message.
    bool contains(std::string_view text)
    {
        std::lock_guard guard(lock);
        for (const auto& line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

// The converted top-level pages of the "conversion" package, split as the document splits them.
struct Converted {
    TN8Project::File legacy;
    SiteResources resources;
    // Handed to every page conversion, so components created by different pages collect in this
    // one store, where tests look them up by identifier.
    std::shared_ptr<CustomComponents> store = std::make_shared<CustomComponents>();
    std::shared_ptr<Resource> pageFiles;
    std::vector<Page> pages;

    explicit Converted(const std::string& package = "conversion")
        : legacy(readPackage(package))
    {
        // The root folder is stored and named as root before anything is added beneath it, since
        // the page-files folder refers to it by identifier.
        auto root = Resource::folder("root");
        resources.store(root);
        resources.root = root->identifier;
        pageFiles = resources.add(Resource::folder("page-files", root->identifier), root->identifier);
        // One legacy page can add two entries here, a code page and a folder for its children, so
        // positions in the new list do not match those in the legacy list.
        for (const auto& page : legacy.pages)
            Page::appendSplittingCode(pages, Page::fromLegacy(page, resources, store));
    }

    // Finds the nth page with this title, counting from 0 in tree order. Because && stops early,
    // nth falls only when a title matches: for ("About", 2) it goes 2, 1, 0 and the third "About"
    // is returned. The reference points into this object and must not outlive it. A missing page
    // throws, which ends the test as failed.
    const Page& page(std::string_view title, int nth = 0) const
    {
        for (const Page* page : all()) {
            if (page->title == title && nth-- == 0)
                return *page;
        }
        throw std::runtime_error("no page " + std::string(title));
    }
    // Lists each top-level page followed by its descendants. The pointers lead into the page tree,
    // so they hold only while that tree is neither changed nor destroyed; nothing alters it after
    // the constructor.
    std::vector<const Page*> all() const
    {
        std::vector<const Page*> result;
        for (const auto& page : pages) {
            auto more = page.allPages();
            result.insert(result.end(), more.begin(), more.end());
        }
        return result;
    }
    // Searches by name alone, wherever the folder sits, and gives the first match. The result is
    // null if there is none, so callers assert it and check the parent separately.
    std::shared_ptr<Resource> folderNamed(const std::string& name) const
    {
        for (const auto& resource : resources.resources()) {
            if (resource->kind == SiteResourceKind::folder && resource->name == name)
                return resource;
        }
        return nullptr;
    }
    // The given page stays as it was, because the import returns a copy whose wrapper holds the
    // JSON. Resources and components, however, are added to this object, so importing twice on one
    // Converted can leave traces of both runs.
    JSON imported(const Page& page, bool importPageContent, UntitledSVGCounter& counter)
    {
        Page copy = page.importingPageContent(resources, *pageFiles, importPageContent, counter);
        return Platform::parseJSON(*copy.wrapper->regularFileContents());
    }
    // Uses a new counter for each call, so the numbering of untitled SVGs starts again at 1. Pass
    // a counter to the other overload to inspect it afterwards.
    JSON imported(const Page& page, bool importPageContent = true)
    {
        UntitledSVGCounter counter;
        return imported(page, importPageContent, counter);
    }
};

JSON pageJSON(const Page& page) { return Platform::JSONEncoder {}.encodeToJSON(page); }

// Follows the root identifier into the node map. The result refers into the argument, so pass a
// JSON value that outlives it.
const JSON& rootNode(const JSON& content)
{
    const JSON& page = content["page"];
    return page["nodes"][page["rootNodeIdentifier"].get<std::string>()];
}

// Gives the identifiers of the nodes placed directly on the page, in page order; the nodes
// themselves are looked up in the page's "nodes" map.
std::vector<std::string> rootChildren(const JSON& content)
{
    return rootNode(content)["containers"]["content"]["references"].get<std::vector<std::string>>();
}

// Computes the hash with a separate implementation, so a mistake in the converter's own hashing
// cannot confirm itself. The text travels through a file, which keeps its quotes and braces away
// from the shell.
std::string pythonSHA256(const std::string& text)
{
    std::string path = LegacyFixtures::folder() + "/hash-input.txt";
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    // Closing flushes the buffered bytes; if Python started earlier it could hash a partial file.
    std::fclose(out);
    std::string command = "/usr/bin/python3 -c 'import hashlib,sys; print(hashlib.sha256(open(sys.argv[1],\"rb\").read()).hexdigest())' " + path;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[128] = {};
    // No output gives an empty string, which matches no hash, so a Python that fails to run shows
    // up as a failed test.
    std::string result = std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    pclose(pipe);
    // print ends its line with a newline that is not part of the hash.
    while (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result;
}

}

TEST(PageConversion, LegacyPagesByKind)
{
    // Created before the conversion, because the message about "Broken" is emitted while the pages
    // are converted.
    Lines lines;
    Converted c;

    const Page& index = c.page("index.php");
    EXPECT_EQ(index.kind, PageKind::code);
    EXPECT_EQ(index.code, "<p>{{index}}</p>");
    EXPECT_EQ(index.attributes.filename, "index.php");
    ASSERT_EQ(index.resources.size(), 1u); // the source is one of the plug-in files
    EXPECT_EQ(index.resources[0]->originalName, "Contents.html");

    const Page& about = c.page("About");
    EXPECT_EQ(about.kind, PageKind::code);
    // The title has no extension, so ".html" is added, whereas "index.php" above is kept as it is.
    EXPECT_EQ(about.attributes.filename, "About.html");
    const Page& themed = c.page("About", 2); // after the split folder "About"
    EXPECT_EQ(themed.kind, PageKind::page);
    EXPECT_EQ(themed.code, "<h1>Themed</h1>");
    EXPECT_EQ(themed.attributes.filename, "themed.html");

    const Page& broken = c.page("Broken");
    EXPECT_EQ(broken.kind, PageKind::code);
    // A source that cannot be read as text costs the page only its code; kind and filename are
    // still converted, and a diagnostic tells of the loss.
    EXPECT_FALSE(broken.code);
    EXPECT_EQ(broken.attributes.filename, "broken.html");
    EXPECT_TRUE(lines.contains("Page \"Broken\": its \"Contents.html\" is no UTF-8 text"));

    const Page& notes = c.page("notes.txt");
    // The Markdown extension is appended, not swapped in: "notes.txt" becomes "notes.txt.md".
    EXPECT_EQ(notes.attributes.filename, "notes.txt.md");
    EXPECT_EQ(notes.code, "# Notes");
    const Page& bare = c.page("bare");
    EXPECT_EQ(bare.attributes.filename, "bare.md");
    // Without a source the code is absent, which differs from an empty text.
    EXPECT_FALSE(bare.code);

    const Page& away = c.page("https://other.example/x");
    EXPECT_EQ(away.kind, PageKind::externalLink);
    EXPECT_EQ(away.externalPageURL, "https://other.example/x");

    const Page& dated = c.page("Dated");
    EXPECT_EQ(dated.uniqueID, "LEGACY-ID");
    JSON datedJSON = pageJSON(dated);
    // Checked apart from the value, since reading a double would also accept a number stored as an
    // integer.
    EXPECT_TRUE(datedJSON["createdDate"].is_number_float());
    EXPECT_DOUBLE_EQ(datedJSON["createdDate"].get<double>(), 10.5);
    EXPECT_EQ(c.page("Untitled Page").kind, PageKind::page);
}

TEST(PageConversion, CodePagesWithChildrenSplitAtAnyDepth)
{
    Converted c;
    // Top level: the HTML page "About" and a folder "About" holding its two children.
    const Page& about = c.page("About");
    // After the split a code page has no children; they move to a folder of the same title placed
    // directly after it.
    EXPECT_TRUE(about.children.empty());
    const Page& aboutFolder = c.page("About", 1);
    EXPECT_EQ(aboutFolder.kind, PageKind::folder);
    ASSERT_EQ(aboutFolder.children.size(), 2u);

    // Depth two: Parent › notes.txt (A, B) becomes Parent › notes.txt, notes.txt (folder) › A, B.
    const Page& parent = c.page("Parent");
    ASSERT_EQ(parent.children.size(), 2u);
    const Page& folder = parent.children[1];
    EXPECT_EQ(parent.children[0].kind, PageKind::code);
    EXPECT_TRUE(parent.children[0].children.empty());
    EXPECT_EQ(folder.kind, PageKind::folder);
    EXPECT_EQ(folder.title, "notes.txt");
    // The folder has no legacy counterpart, so its unique ID is its own new identifier.
    EXPECT_EQ(folder.uniqueID, folder.identifier);
    JSON written = pageJSON(folder);
    EXPECT_EQ(written["attributes"]["filename"], "");
    EXPECT_FALSE(written["attributes"].contains("excludeFromSitemap"));
    // The flag is set in memory although its key is left out of the JSON above, so a check of the
    // written form alone would miss it.
    EXPECT_TRUE(folder.attributes.excludeFromSitemap);
    // Fields without a value must be missing altogether, not written as null.
    for (const char* key : { "browserTitle", "themeName", "code", "externalPageURL" })
        EXPECT_FALSE(written.contains(key)) << key;
    std::vector<std::string> order;
    for (const Page* page : parent.allPages())
        order.push_back(page->title);
    // Each page comes before its children, and the code page before the folder split from it,
    // which is why "notes.txt" appears twice.
    EXPECT_EQ(order, (std::vector<std::string> { "Parent", "notes.txt", "notes.txt", "A", "B" }));
    // A page without children still lists itself.
    EXPECT_EQ(folder.children[0].allPages().size(), 1u);
}

TEST(PageConversion, PhotoAlbumPictures)
{
    Lines lines;
    Converted c;
    const Page& album = c.page("Untitled Page");
    auto gallery = c.folderNamed("Gallery - Untitled Page");
    ASSERT_TRUE(gallery);
    // The gallery belongs directly under the resources root, not in the page-files folder that
    // takes the pictures of styled text.
    EXPECT_EQ(gallery->parentIdentifier, c.resources.root);
    ASSERT_TRUE(album.pageData);
    // An empty tree already has its root node, so two nodes mean that the whole album was placed
    // as one node, however many pictures it holds.
    EXPECT_EQ(album.pageData->nodes.size(), 2u);
    // Disabled D1 skipped; "../A1" and "Nope" find nothing; A1 under "A1.jpg" with its caption; B1 as "b.png".
    std::vector<std::string> names;
    for (const auto& identifier : c.resources.children[gallery->identifier])
        names.push_back(c.resources.resource(identifier)->name);
    EXPECT_EQ(names, (std::vector<std::string> { "A1.jpg", "b.png" }));
    auto first = c.resources.resource(c.resources.children[gallery->identifier][0]);
    ASSERT_TRUE(first->metadata);
    EXPECT_EQ(first->metadata->caption, "C");
    // A skipped picture does not stop the album; each one leaves a line that says why.
    EXPECT_TRUE(lines.contains("album picture \"D1\" is disabled"));
    EXPECT_TRUE(lines.contains("album picture \"../A1\" has no file"));
}

TEST(PageContentImport, EdgeCases)
{
    Lines lines;
    Converted c;
    struct Row {
        const char* title;
        int nth;
    };
    // Root-only trees: a folder, a blog page, Markdown, an offsite page, an HTML page of kind code.
    for (Row row : { Row { "About", 1 }, Row { "Parent", 0 }, Row { "notes.txt", 0 }, Row { "https://other.example/x", 0 }, Row { "index.php", 0 } }) {
        SCOPED_TRACE(row.title);
        JSON content = c.imported(c.page(row.title, row.nth));
        // "page" is the sole top-level key, so a page without importable content brings no extra
        // sections along.
        EXPECT_EQ(content.size(), 1u);
        ASSERT_TRUE(content.contains("page"));
        EXPECT_EQ(content["page"]["nodes"].size(), 1u);
        EXPECT_EQ(rootNode(content)["containers"]["content"], JSON::parse(R"({"references": [], "layoutViewExpanded": true})"));
        for (const std::string key : { "identifier", "rootNodeIdentifier" }) {
            std::string identifier = content["page"][key];
            EXPECT_EQ(identifier.size(), 38u);
            EXPECT_TRUE(identifier.starts_with("tn"));
            EXPECT_EQ(identifier.find('-'), std::string::npos);
        }
    }

    // HTML of kind page: one node placing a new component titled with the page's title.
    JSON themed = c.imported(c.page("About", 2));
    auto children = rootChildren(themed);
    ASSERT_EQ(children.size(), 1u);
    const JSON& node = themed["page"]["nodes"][children[0]];
    // The placed node points to its component through elementId, so the same string must be a key
    // of the store.
    std::string component = node["elementId"];
    ASSERT_TRUE(c.store->components.contains(component));
    EXPECT_EQ(c.store->components.at(component).title, "About");
    // A node directly on the root carries no parent key at all; it is tied to the root only
    // through the root's list of references.
    EXPECT_FALSE(node.contains("parentIdentifier"));

    // A styled-text page with a readable "Contents.html" is a component page despite its archive.
    JSON both = c.imported(c.page("Both"));
    ASSERT_EQ(rootChildren(both).size(), 1u);
    EXPECT_EQ(c.store->components.at(both["page"]["nodes"][rootChildren(both)[0]]["elementId"]).title, "Both");
}

TEST(PageContentImport, StyledTextSegments)
{
    Converted c;
    JSON story = c.imported(c.page("Story"));
    auto children = rootChildren(story);
    // The picture stands between "A" and "B", so the text is cut there into typography, image,
    // typography.
    ASSERT_EQ(children.size(), 3u);
    const JSON& nodes = story["page"]["nodes"];
    EXPECT_EQ(nodes[children[0]]["elementId"], "com.dizadivevazezor.typography");
    EXPECT_EQ(nodes[children[1]]["elementId"], "com.dizadivevazezor.image");
    EXPECT_EQ(nodes[children[2]]["elementId"], "com.dizadivevazezor.typography");
    // Each text's hash is the SHA-256 of its stored compact document, as Python's hashlib computes it.
    for (auto [i, letter] : { std::pair { 0, "A" }, std::pair { 2, "B" } }) {
        const JSON& slate = nodes[children[i]]["context"]["values"]["content"]["ST"];
        // Written out by hand because the hash covers every byte: another key order or a single
        // added space would give the same document a different hash.
        std::string document = std::string(R"([{"children":[{"text":")") + letter + R"("}],"type":"paragraph"}])";
        EXPECT_EQ(slate["value"], document);
        EXPECT_EQ(slate["hash"], pythonSHA256(document));
    }
    // The picture went into the page-files folder.
    auto files = c.resources.children[c.pageFiles->identifier];
    ASSERT_EQ(files.size(), 1u);
    // The image node holds the identifier of the stored resource, not its name or its bytes.
    EXPECT_EQ(nodes[children[1]]["context"]["values"]["image"]["S"], files[0]);
}

TEST(PageContentImport, SegmentsAtAttachments)
{
    using Platform::AttributedText;
    SiteResources resources;
    auto root = Resource::folder("root");
    resources.store(root);
    resources.root = root->identifier;
    auto files = resources.add(Resource::folder("page-files", root->identifier), root->identifier);
    // Stored in the root under another name, so that the last row can find it only by its bytes.
    auto existing = Platform::FileWrapper::regularFile(Platform::dataFromString("same bytes"));
    existing->setPreferredFilename("old.png");
    auto kept = resources.add(Resource::file(existing), root->identifier);

    // Builds the attributes of one attachment. Either part may be left out: bytes become an
    // embedded file, the identifier points to a resource, and with neither the attachment is empty
    // but still present.
    auto attachment = [](std::optional<std::string> bytes, std::optional<std::string> resource) {
        auto object = std::make_shared<TNTextAttachment>();
        if (bytes) {
            // Imitates how an archive stores a file wrapper, as a record with its class chain and
            // named members, since the converter has to read the bytes from that form.
            Platform::ArchivedRecord record;
            record.classHierarchy = { "NSFileWrapper", "NSObject" };
            record.members.emplace("NSFileWrapperSerializedRepresentation", Platform::AnyValue::object(Platform::dataFromString(*bytes)));
            record.members.emplace("NSPreferredFilename", std::string("new.png"));
            object->wrapper = record;
        }
        object->resourceIdentifier = std::move(resource);
        AttributedText::Attributes attributes;
        attributes.attachment = Platform::AnyValue::object(std::shared_ptr<Platform::KeyedCodable>(object));
        return attributes;
    };
    struct Row {
        const char* name;
        AttributedText text;
        std::vector<std::string> expected; // "t:<text>" or "i:<resource>"
    };
    AttributedText leading;
    // U+FFFC is the placeholder character that marks an attachment's position in the text. At the
    // very start it must not produce an empty text segment before it.
    leading.append(u"\uFFFC", attachment(std::nullopt, "R-1"));
    leading.append("after");
    AttributedText adjacent("x");
    // An attachment with neither file nor identifier still takes its place, as an image with an
    // empty resource.
    adjacent.append(u"\uFFFC", attachment(std::nullopt, std::nullopt));
    adjacent.append(u"\uFFFC", attachment(std::nullopt, "R-2"));
    AttributedText equal;
    // The bytes decide over the identifier: they equal those of the stored file, so that resource
    // is reused and "R-ignored" is not.
    equal.append(u"\uFFFC", attachment("same bytes", "R-ignored"));
    const Row rows[] {
        { "leading attachment", leading, { "i:R-1", "t:after" } },
        { "two adjacent attachments", adjacent, { "t:x", "i:", "i:R-2" } },
        { "empty string", AttributedText(), {} },
        { "attachment equal to a resource", equal, { "i:" + kept->identifier } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PageData data = PageData::styledText(row.text, resources, *files);
        // Encoded as whole page content, so the rows are read with the same helpers as an imported
        // page.
        JSON content = Platform::JSONEncoder {}.encodeToJSON(PageContent { data });
        std::vector<std::string> got;
        for (const auto& child : rootChildren(content)) {
            const JSON& node = content["page"]["nodes"][child];
            EXPECT_FALSE(node.contains("parentIdentifier"));
            // An image gives its resource directly. A text node keeps its document as JSON inside
            // a string, so that string is parsed once more to reach the first text of the first
            // paragraph.
            const JSON& values = node["context"]["values"];
            if (node["elementId"] == "com.dizadivevazezor.image")
                got.push_back("i:" + values["image"]["S"].get<std::string>());
            else
                got.push_back("t:" + Platform::parseJSON(values["content"]["ST"]["value"].get<std::string>())[0]["children"][0]["text"].get<std::string>());
        }
        EXPECT_EQ(got, row.expected);
    }
}

TEST(PageContentImport, StacksPages)
{
    // Flag false: the root alone, while the page's folder (and what the conversion added) stays.
    {
        // This run has its own Converted, so what it adds to the resources cannot make the checks
        // of the second run pass.
        Converted c;
        JSON off = c.imported(c.page("My Stacks!"), false);
        EXPECT_EQ(off["page"]["nodes"].size(), 1u);
        // The folder name comes from the title: "My Stacks!" turns into lower case, the space into
        // a hyphen, and the exclamation mark is dropped.
        auto folder = c.folderNamed("my-stacks");
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->parentIdentifier, c.pageFiles->identifier);
    }
    Converted c;
    const Page& page = c.page("My Stacks!");
    // Kept outside the call so that the test can see afterwards how many numbers were used.
    UntitledSVGCounter counter;
    JSON on = c.imported(page, true, counter);
    // The page keeps its own identifier, while the root node takes the uid of the legacy top node
    // instead of a newly made one.
    EXPECT_EQ(on["page"]["identifier"], page.identifier);
    EXPECT_EQ(on["page"]["rootNodeIdentifier"], page.tn8Page->node->uid);
    const JSON& nodes = on["page"]["nodes"];
    // Keyed by element for easy lookup: of several nodes with the same element only the last
    // stays, and nodes without one share the empty key.
    std::map<std::string, JSON> byElement;
    for (const auto& [identifier, node] : nodes.items())
        byElement[node.value("elementId", "")] = node;
    EXPECT_FALSE(byElement.contains("com.elixir.stacks.foundry"));
    ASSERT_TRUE(byElement.contains("com.dizadivevazezor.grid")) << nodes.dump(1);
    // The column count is expected as the string "2", not as a number.
    EXPECT_EQ(byElement["com.dizadivevazezor.grid"]["context"]["values"]["columns"]["R"], JSON::parse(R"({"responsiveValues": {"base": {"S": "2"}}})"))
        << byElement["com.dizadivevazezor.grid"]["context"]["values"].dump();
    ASSERT_TRUE(byElement.contains("com.dizadivevazezor.svg")) << nodes.dump(1);
    // Every reference names a node of the map (the foundry's is pruned).
    for (const auto& [identifier, node] : nodes.items()) {
        for (const auto& [name, container] : node["containers"].items()) {
            for (const auto& reference : container["references"])
                EXPECT_TRUE(nodes.contains(reference.get<std::string>())) << reference;
        }
    }
    auto folder = c.folderNamed("my-stacks");
    ASSERT_TRUE(folder);
    std::vector<std::string> names;
    for (const auto& identifier : c.resources.children[folder->identifier])
        names.push_back(c.resources.resource(identifier)->name);
    // The drawing had no title of its own, so it was filed under the first number of the counter.
    EXPECT_EQ(names, (std::vector<std::string> { "Untitled SVG 1.svg" }));
    // Getting 2 here proves that exactly one number was taken during the import.
    EXPECT_EQ(counter.next(), 2);
}

TEST(PageConversion, StacksNodesByUidAndPrunedReferences)
{
    // Makes a bare legacy node with only the fields this test needs, so no package has to be read.
    auto stack = [](std::string uid, std::string slice, std::string title) {
        auto node = std::make_shared<ZelvoYHNode>();
        node->uid = std::move(uid);
        node->sliceUid = std::move(slice);
        node->userTitle = std::move(title);
        return node;
    };
    auto top = std::make_shared<ZelvoYHTopNode>();
    top->uid = "TOP";
    // Two children share the uid "U" to force a clash in a map keyed by uid, and the foundry child
    // is there to be pruned.
    top->children = { stack("U", "com.yourhead.stacks.two_columns", "First"), stack("U", "com.yourhead.stacks.two_columns", "Second"),
        stack("F", "com.elixir.stacks.foundry", "Gone") };
    auto legacy = std::make_shared<TN8Project::Page>(TN8Project::Page::MadeByCreate {}, Platform::FileWrapper::directory(), "Pages/S", 0);
    legacy->node = top;
    // The reader runs the attribute steps while it reads.
    StackConverter::buildSettingsContextsInline({ top, top->children[0], top->children[1], top->children[2] });
    Page page;
    page.identifier = "PAGE";
    page.tn8Page = legacy;
    SiteResources resources;
    auto folder = Resource::folder("s");
    resources.store(folder);
    resources.root = folder->identifier;
    UntitledSVGCounter counter;
    PageData data = page.stacksPageData(resources, *folder, counter);
    EXPECT_EQ(data.identifier, "PAGE");
    EXPECT_EQ(data.rootNodeIdentifier, "TOP");
    // Asserted because the lookup with at() further down would throw if the node were missing.
    ASSERT_TRUE(data.nodes.contains("U"));
    EXPECT_FALSE(data.nodes.contains("F"));
    JSON second = Platform::JSONEncoder {}.encodeToJSON(data.nodes.at("U"));
    // With equal uids the later child replaces the earlier one, so "Second" is what remains.
    EXPECT_EQ(second["context"]["values"]["title"]["S"], "Second");
    // Removing a node must also remove the references to it: a leftover "F" in the root's
    // container would point to nothing.
    for (const auto& [key, node] : data.nodes) {
        for (const auto& [name, container] : node.containers) {
            for (const auto& reference : container.references)
                EXPECT_TRUE(data.nodes.contains(reference)) << key << " " << name << " " << reference;
        }
    }
    // Without a legacy node: the empty tree.
    Page bare;
    // One node is the root alone, so even a page that has nothing to convert yields a complete
    // tree.
    EXPECT_EQ(bare.stacksPageData(resources, *folder, counter).nodes.size(), 1u);
}
