/*
 * Exercises the tree of site resources, which holds records by identifier and, for each parent, a
 * list of child identifiers. Adding a file compares it with those present and gives back the
 * earlier record when the contents are equal; removing empty folders takes records and list
 * entries out together. The last test covers single records: their extension, raw-value
 * enumerations, JSON form and package file name.
 */
#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/SiteResources.h"

#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

using namespace TNProjectConverter::TNZProject;
using Platform::FileWrapper;

namespace {

// The wrapper gets its name before the record is made from it, so a record can take its extension
// from there, as the package file name test expects.
std::shared_ptr<Resource> fileWith(std::string_view bytes, std::string name)
{
    auto wrapper = FileWrapper::regularFile(Platform::dataFromString(bytes));
    wrapper->setPreferredFilename(std::move(name));
    return Resource::file(wrapper);
}

Platform::JSON json(const Resource& record) { return Platform::JSONEncoder {}.encodeToJSON(record); }

}

TEST(SiteResources, AddKeepsOneRecordPerContent)
{
    SiteResources tree;
    // Only the identifier is set; no record is stored for this root, and adding below it works all
    // the same.
    tree.root = "ROOT";
    auto first = fileWith("same bytes", "a.png");
    auto second = fileWith("same bytes", "b.png");
    auto other = fileWith("other bytes", "c.png");
    EXPECT_EQ(tree.add(first, "ROOT"), first);
    // An equal file gives the first record back; the new record stays out of the tree.
    EXPECT_EQ(tree.add(second, "FOLDER"), first);
    EXPECT_FALSE(second->parentIdentifier);
    EXPECT_FALSE(tree.resource(second->identifier));
    // Looked up with count, since the index operator would itself create the list.
    EXPECT_FALSE(tree.children.count("FOLDER"));
    EXPECT_EQ(tree.add(other, "ROOT"), other);

    // The same record twice is found as its own equal.
    EXPECT_EQ(tree.add(first, "ROOT"), first);
    // Children keep the order in which they were added, and the repeated file is listed once.
    EXPECT_EQ(tree.children["ROOT"], (std::vector<std::string> { first->identifier, other->identifier }));

    // No content: stored without comparing; folders are never compared.
    auto empty = Resource::file(nullptr);
    auto emptyToo = Resource::file(nullptr);
    EXPECT_EQ(tree.add(empty, "ROOT"), empty);
    EXPECT_EQ(tree.add(emptyToo, "ROOT"), emptyToo);
    auto folder = Resource::folder("F");
    EXPECT_EQ(tree.add(folder, "ROOT"), folder);
    EXPECT_EQ(tree.add(folder, "ROOT"), folder);
    // A folder added twice is listed twice, unlike a file: the comparison that would find it again
    // is left out for folders.
    EXPECT_EQ(std::count(tree.children["ROOT"].begin(), tree.children["ROOT"].end(), folder->identifier), 2);

    // An unknown parent still gets a list; no parent adds nothing.
    auto elsewhere = fileWith("elsewhere", "e.txt");
    EXPECT_EQ(tree.add(elsewhere, "NOWHERE"), elsewhere);
    EXPECT_EQ(tree.children["NOWHERE"], (std::vector<std::string> { elsewhere->identifier }));
    EXPECT_EQ(tree.add(fileWith("x", "x"), std::nullopt), nullptr);
}

TEST(SiteResources, EqualDigestsOfDifferentBytesStayTwo)
{
    // Two contents whose cached digests agree (as for a colliding pair): the bytes decide.
    Platform::FileWrapper::Attributes attributes;
    // The date equals the one stored with the digest below, so the cached digest counts as current
    // and is not worked out from the bytes.
    attributes[Platform::FileAttributeKey::modificationDate] = Platform::Date { 1000 };
    // Both contents are 13 bytes long, so their size cannot tell them apart either.
    auto a = Resource::file(FileWrapper::regularFile(Platform::dataFromString("first content"), attributes));
    auto b = Resource::file(FileWrapper::regularFile(Platform::dataFromString("other content"), attributes));
    // The loop goes over copies of the shared pointers, so the writes reach the records
    // themselves.
    for (const auto& record : { a, b }) {
        record->checksumData = Platform::Data(16, 0x42);
        record->checksumModifiedDate = Platform::Date { 1000 };
    }
    // Without this the test could pass merely because the digests differ.
    ASSERT_EQ(a->checksum(), b->checksum());
    SiteResources tree;
    EXPECT_EQ(tree.add(a, "ROOT"), a);
    EXPECT_EQ(tree.add(b, "ROOT"), b);
    EXPECT_EQ(tree.resources().size(), 2u);
}

TEST(SiteResources, RemovesEmptyFoldersPassAfterPass)
{
    // With no root set the removal does nothing, so even an empty folder stays.
    SiteResources noRoot;
    auto lone = Resource::folder("lone");
    noRoot.add(lone, "X");
    noRoot.removeEmptyFolders();
    EXPECT_TRUE(noRoot.resource(lone->identifier));

    SiteResources tree;
    auto root = Resource::folder("Resources");
    tree.store(root);
    tree.root = root->identifier;
    // The root is kept though it has no children.
    tree.removeEmptyFolders();
    EXPECT_TRUE(tree.resource(root->identifier));

    auto a = Resource::folder("A");
    auto b = Resource::folder("B");
    auto file = fileWith("keep me", "k.txt");
    // The tree is root with A and C, A with B, and C with a file. B is empty from the start, and A
    // becomes so only once B is gone, so one look at each folder in this order would leave A
    // behind.
    tree.add(a, root->identifier);
    tree.add(b, a->identifier);
    auto c = Resource::folder("C");
    tree.add(c, root->identifier);
    tree.add(file, c->identifier);
    tree.removeEmptyFolders();
    EXPECT_FALSE(tree.resource(a->identifier));
    EXPECT_FALSE(tree.resource(b->identifier));
    EXPECT_TRUE(tree.resource(c->identifier));
    // A removed folder's identifier must leave its parent's list too, or the list would name a
    // record that no longer exists.
    EXPECT_EQ(tree.children[root->identifier], (std::vector<std::string> { c->identifier }));
}

TEST(Resource, ExtensionsKindsSizesAndJSON)
{
    auto named = Resource::folder("photo.PNG");
    EXPECT_EQ(named->fileExtension(), "PNG");
    // The original name comes before the name, and its lack of an extension is final: "PNG" from
    // the name is not used instead. The file name set next comes before both.
    named->originalName = "noextension";
    EXPECT_EQ(named->fileExtension(), "");
    named->filename = "first.svg";
    EXPECT_EQ(named->fileExtension(), "svg");

    // A raw number without a matching case gives no value rather than a nearest one, as with 250
    // among the image sizes.
    EXPECT_FALSE(siteResourceKind(3));
    EXPECT_EQ(siteResourceKind(5), SiteResourceKind::unsplash);
    EXPECT_FALSE(imageSize(250));
    EXPECT_EQ(imageSize(300), ImageSize::medium);

    // The record draws its identifier when it is made, so the fixed source is needed for that one
    // call and is taken away right after.
    TNProjectConverter::setIdentifierSource([] { return std::string("00000000-0000-0000-0000-000000000001"); });
    auto record = Resource::folder("F");
    TNProjectConverter::setIdentifierSource(nullptr);
    // A fixed time makes the whole text comparable.
    record->timeStamp = Platform::Date { 10 };
    EXPECT_EQ(Platform::serializeJSON(json(*record)),
        R"({"identifier":"00000000-0000-0000-0000-000000000001","kind":0,"name":"F","expanded":false,"timeStamp":10.0,"changedStatuses":{},"hostedImageURLs":[]})");
    record->hostedImageURLs = std::vector<std::pair<ImageSize, Platform::URL>> { { ImageSize::medium, *Platform::URL::parse("https://example.com/U") } };
    // The pairs are written as one flat array, size then address, and not as an object or as
    // nested arrays.
    EXPECT_EQ(json(*record)["hostedImageURLs"], Platform::JSON::parse(R"([300,"https://example.com/U"])"));

    // Package file names take only a plain extension.
    auto file = fileWith("x", "name.png");
    EXPECT_EQ(file->packageFileName(), file->identifier + ".png");
    auto odd = fileWith("x", "name.p/ng");
    // One name's extension has a slash and the other's a space; neither reaches the file name,
    // which is then the bare identifier.
    odd->originalName = "name.a b";
    EXPECT_EQ(odd->packageFileName(), odd->identifier);
}
