/*
 * Checks how an archived outline of folders and resources becomes a tree, a flat list of records
 * and, for single resources, a converted name. The path is decode, load the children, assign
 * parent identifiers, attach file wrappers by token, then flatten; each step works on what the one
 * before left in the root folder. The other tests feed in sample bytes whose type must be
 * recognised without help from a name, and an outline with a shared node and identifiers that
 * cannot serve as file names.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/archives/TNLegacySourceListNode.h"
#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/LegacyFolders.h"

#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace TNProjectConverter;
using Platform::FileWrapper;

namespace {

// The archived class names are tied to the C++ types before decoding, since the unarchiver must
// know what to build for each name it meets. The result can be null when the root object has
// another type, so the first test asserts it before use.
std::shared_ptr<TNLegacySourceListNode> outline(const std::string& name)
{
    Platform::KeyedUnarchiver unarchiver(LegacyFixtures::archive(name));
    unarchiver.setClass<TNLegacySourceListNode>(TNLegacySourceListNode::archivedName);
    unarchiver.setClass<TNSiteFolder>(TNSiteFolder::archivedName);
    unarchiver.setClass<TNSiteResource>(TNSiteResource::archivedName);
    static const std::vector<std::string> classes { "TNSourceListNode", "TNSiteFolder", "TNSiteResource", "NSArray", "NSString", "NSURL", "NSDate", "NSNumber" };
    return Platform::instanceOf<TNLegacySourceListNode>(*unarchiver.decodeTopLevelObject("root", classes));
}

// No filename is set on the wrapper, so an extension seen later comes from the bytes or from the
// legacy resource's own name.
std::shared_ptr<FileWrapper> file(std::string_view bytes)
{
    return FileWrapper::regularFile(Platform::dataFromString(bytes));
}

// A whole 1 x 1 picture, each chunk with its right checksum.
const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\x0bIDAT\x78\xda\x63\xf8\x0f\x04\0\x09\xfb\x03\xfd\x68\xfa\x1c\xcc\0\0\0\0IEND\xae\x42\x60\x82", 68);
// The length is given because the literal holds NUL bytes; without it the string would end at the
// first one, after four of the 22 bytes.
const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xD9", 22);
const std::string svg = R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"></svg>)";
// Without the namespace the bytes alone do not count as SVG: "plain" gets no extension, while
// "LOGO.SVG" is still SVG through its name.
const std::string svgWithoutNamespace = R"(<svg width="1" height="1"></svg>)";
// The second line is not valid UTF-8, so a PDF has to be recognised even though its content is not
// text.
const std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n";

// What `file --mime-type` says of the bytes.
std::string mimeType(const std::string& bytes)
{
    // mkstemp overwrites the six X in place, so this must be a writable array and not a pointer to
    // a literal.
    char path[] = "/tmp/legacy-mime-XXXXXX";
    int fd = mkstemp(path);
    ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    std::string command = std::string("file --brief --mime-type ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    // Zeroed, so a command that prints nothing yields an empty string instead of stray bytes.
    char buffer[128] = {};
    std::fgets(buffer, sizeof buffer, pipe);
    pclose(pipe);
    std::remove(path);
    std::string text(buffer);
    // If there is no newline, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find('\n'));
}

}

TEST(LegacyFolders, OutlineBecomesTheFolderTree)
{
    auto top = outline("rdb_outline");
    ASSERT_TRUE(top);
    TNSiteFolder root;
    root.loadChildren(*top);
    root.name = "Resources";
    // Runs after loadChildren because the folders and items that receive a parent identifier must
    // already be in the tree.
    root.assignParentIdentifiers();
    // Only "token-a" gets a file, so a.png ends up with a wrapper while r, whose token is not in
    // the map, stays without one.
    root.attachWrappers({ { "token-a", file(png) } });

    ASSERT_TRUE(root.children);
    ASSERT_EQ(root.children->size(), 2u); // A and the untitled folder; the node without object is skipped
    EXPECT_EQ(root.children->at(1)->name, "Untitled Folder");
    const auto& a = *root.children->at(0);
    EXPECT_EQ(a.identifier, "FOLDER-A");
    EXPECT_EQ(a.parentIdentifier, root.identifier);
    ASSERT_EQ(a.items.size(), 1u);
    EXPECT_EQ(a.items[0]->parentIdentifier, "FOLDER-A");
    EXPECT_TRUE(a.items[0]->wrapper);
    ASSERT_EQ(root.items.size(), 3u);
    EXPECT_EQ(root.items[0]->parentIdentifier, root.identifier);
    EXPECT_FALSE(root.items[0]->wrapper); // "token-r" has no content

    auto records = root.flattenedResources();
    std::vector<std::string> order;
    for (const auto& record : records)
        order.push_back(record->name);
    // A folder comes first, then its subfolders with their contents, and its own items last: A and
    // a.png precede r although r sits directly in the root.
    EXPECT_EQ(order, (std::vector<std::string> { "Resources", "A", "a.png", "Untitled Folder", "r", "photo.jpg", "other.jpg" }));
    EXPECT_FALSE(records[0]->parentIdentifier);
    // The root counts itself: root, A and the untitled folder.
    EXPECT_EQ(root.allFolders().size(), 3u);

    auto remote = records[5];
    EXPECT_EQ(remote->kind, TNZProject::SiteResourceKind::remoteResource);
    EXPECT_EQ(remote->publishedURL, remote->thumbnailURL);
    // The number and its address are written as neighbours in one flat array, not as an object
    // keyed by the number.
    EXPECT_EQ(Platform::JSONEncoder {}.encodeToJSON(*remote)["hostedImageURLs"], Platform::JSON::parse(R"([300,"https://images.example.com/p.jpg"])"));
    EXPECT_EQ(records[6]->kind, TNZProject::SiteResourceKind::internalResource);

    // An unnamed folder gets a new identifier at every reading.
    TNSiteFolder again;
    again.loadChildren(*outline("rdb_outline"));
    EXPECT_NE(again.children->at(1)->identifier, root.children->at(1)->identifier);
}

TEST(LegacyFolders, ContentGivesTheMissingExtension)
{
    // An empty content means the resource gets no wrapper at all, and an empty MIME type skips the
    // comparison with `file`. A name that already has an extension keeps it unchanged, capitals
    // included.
    const std::vector<std::tuple<std::optional<std::string>, std::string, std::string, bool, std::string>> cases {
        // name, content, converted name, isSVG, MIME type `file` gives the content
        { "picture", png, "picture.png", false, "image/png" },
        { "photo", jpeg, "photo.jpeg", false, "image/jpeg" },
        { "drawing", svg, "drawing.svg", true, "image/svg+xml" },
        { "plain", svgWithoutNamespace, "plain", false, "" },
        { "LOGO.SVG", svgWithoutNamespace, "LOGO.SVG", true, "" },
        { "paper", pdf, "paper.pdf", false, "application/pdf" },
        { std::nullopt, png, "Unknown.png", false, "image/png" },
        { std::nullopt, "", "Unknown", false, "" },
    };
    for (const auto& [name, content, converted, isSVG, mime] : cases) {
        SCOPED_TRACE(converted);
        TNSiteResource legacy;
        legacy.identifier = "R";
        legacy.name = name;
        legacy.isRemoteResource = false;
        if (!content.empty())
            legacy.wrapper = file(content);
        auto record = TNZProject::resourceFromLegacyResource(legacy);
        EXPECT_EQ(record->name, converted);
        // The original name also takes the added extension: "picture" gives "picture.png" in both
        // fields.
        EXPECT_EQ(record->originalName, converted);
        EXPECT_EQ(record->isSVG, isSVG);
        // Confirms with an independent tool that the sample bytes really are of the type the row
        // claims.
        if (!mime.empty())
            EXPECT_EQ(mimeType(content), mime);
    }
    EXPECT_FALSE(contentFileExtension(nullptr));
    // The same seven bytes in two orders: "%PDF-" counts only at the very start, and the invalid
    // UTF-8 pair after it does no harm.
    EXPECT_EQ(contentFileExtension(file(std::string("\xC3\x28%PDF-", 7)).get()), std::nullopt);
    EXPECT_EQ(contentFileExtension(file(std::string("%PDF-\xC3\x28", 7)).get()), "pdf");
}

TEST(LegacyFolders, HostileValuesAreMended)
{
    auto top = outline("rdb_hostile");
    TNSiteFolder root;
    try {
        root.loadChildren(*top);
        // Reached only if nothing was thrown; FAIL also leaves the test, so the checks below do
        // not run on a tree that was wrongly accepted.
        FAIL() << "a node reached from two places was walked";
    } catch (const LegacyTreeError& error) {
        // The path names the place where the walk stopped, here the third child of the root.
        EXPECT_EQ(error.path, "root.Children[2]");
    }
    // Identifiers that cannot name one file are replaced by fresh UUID texts.
    const auto& folder = *Platform::instanceOf<TNSiteFolder>(*top->children()[0]->representedObject());
    EXPECT_NE(folder.identifier, "../../escape");
    EXPECT_TRUE(isSafeFileNameComponent(folder.identifier));
    const auto& slash = *Platform::instanceOf<TNSiteResource>(*top->children()[1]->representedObject());
    EXPECT_NE(slash.identifier, "a/b");

    // The string with a NUL needs its length, or it would shrink to "a" and no longer test the
    // NUL. The last entry is refused for its length of 129 alone, as its characters are harmless.
    const std::vector<std::string> bad { "", ".", "..", "a/b", "a\\b", std::string("a\0b", 3), "tab\there", std::string(129, 'x') };
    for (const std::string& text : bad)
        EXPECT_FALSE(isSafeFileNameComponent(text)) << text;
    EXPECT_TRUE(isSafeFileNameComponent("5B1C6E2A-0D1F-4C7E-9E55-0123456789AB"));
}
