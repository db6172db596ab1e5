// Resources made from folders on disk, wrappers, web addresses, photo descriptions, photo-library records and
// other resources.
#include "TNZelvoExtensions/TNResource.h"
#include "TNZelvoExtensions/TNResources.h"
#include "TNZelvoExtensions/URLHelpers.h"

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <Platform/MainExecutor.h>

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace TNZelvoExtensions;
using ResourcePtr = TNResource::ResourcePtr;
using TestSupport::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// Keeps the order of the list, so comparing the result also checks the order of the resources.
std::vector<std::string> names(const TNResource::Children& resources)
{
    std::vector<std::string> result;
    for (const auto& resource : resources)
        result.push_back(resource->name());
    return result;
}

// "(none)" tells a resource without a wrapper apart from one whose file is empty. Errors from
// reading the content pass through.
std::string content(const ResourcePtr& resource)
{
    return resource->wrapper() ? Platform::stringFromData(resource->wrapperFileContent()) : "(none)";
}

Platform::URL fileURL(const fs::path& path)
{
    return Platform::URL::fileURL(path);
}

}

// Follows one folder from import to a library: first the shape and fields of the tree, then what
// the library announces and remembers as the tree is attached, removed and attached again.
TEST(TNResourceCreation, AFolderBecomesItsFilesThenItsFoldersWithoutFinderMetadata)
{
    ScratchFolder scratch;
    scratch.write("site/.DS_Store", "finder");
    scratch.write("site/b.txt", "bee");
    scratch.write("site/a.png", "not really a picture");
    scratch.write("site/sub/c.txt", "sea");
    auto folderURL = fileURL(scratch / "site");

    auto folder = TNResource::fromResourceURL(folderURL);
    EXPECT_EQ(folder->kind, SiteResourceKind::folder);
    EXPECT_EQ(folder->name(), "site");
    EXPECT_EQ(folder->wrapper(), nullptr);
    // The order in which a directory lists its files is not fixed, so the expected order is taken
    // from the same listing function rather than written out. The subfolder goes last, since files
    // come before folders.
    std::vector<std::string> expected;
    for (const auto& file : files(folderURL)) {
        if (file.lastPathComponent() != ".DS_Store")
            expected.push_back(file.lastPathComponent());
    }
    expected.push_back("sub");
    ASSERT_EQ(names(folder->children()), expected); // the two files in listing order, then the folder
    for (const auto& child : folder->children()) {
        EXPECT_EQ(child->parent(), folder);
        EXPECT_EQ(child->parentIdentifier, folder->identifier);
    }
    // b.txt may be first or second in the listing, so its index is looked up from the expected
    // names.
    auto text = folder->children()[expected[0] == "b.txt" ? 0 : 1];
    EXPECT_EQ(text->kind, SiteResourceKind::internalResource);
    EXPECT_EQ(text->originalName(), "b.txt");
    EXPECT_EQ(text->typeIdentifier, "public.plain-text");
    EXPECT_TRUE(text->wrapperIsDirty);
    EXPECT_EQ(content(text), "bee");
    EXPECT_EQ(text->wrapper()->preferredFilename(), text->preferredFilename());
    EXPECT_EQ(text->timeStamp, getFileModificationDate(fileURL(scratch / "site/b.txt")));
    // Index 2 is the subfolder, after the two files; its own child shows that the import descends.
    EXPECT_EQ(names(folder->children()[2]->children()), std::vector<std::string> { "c.txt" });

    // Attached, removed and attached again through a library.
    TNResources library;
    int addedLists = 0;
    std::size_t addedCount = 0;
    // Counts the lists separately from their length, to show that attaching a whole tree is
    // announced once and not once per resource.
    auto token = library.publishers().resourcesAdded->sink([&](const TNResourcePublishers::Resources& added) {
        ++addedLists;
        addedCount = added.size();
    });
    library.rootResource()->append(folder);
    EXPECT_EQ(addedLists, 1);
    // The five are site, a.png, b.txt, sub and c.txt; .DS_Store was left out on import.
    EXPECT_EQ(addedCount, 5u); // the folder followed by its four descendants
    folder->removeFromParent();
    // Removing the folder records the resources below it as well, each under its preferred
    // filename.
    for (const auto& resource : folder->allResources())
        EXPECT_TRUE(library.removedResources.contains(resource->preferredFilename())) << resource->name();
    library.rootResource()->append(folder);
    // Attaching the same tree again takes its names back out of the removed set, so nothing in it
    // still counts as deleted.
    EXPECT_TRUE(library.removedResources.empty());
}

// Inside a folder the metadata file is skipped silently; named directly it is an error, as there
// is nothing else to return.
TEST(TNResourceCreation, FinderMetadataIsRefused)
{
    ScratchFolder scratch;
    auto path = scratch.write(".DS_Store", "finder");
    try {
        TNResource::fromResourceURL(fileURL(path));
        FAIL() << "made a resource";
    } catch (const TNResource::ResourceError& error) {
        EXPECT_EQ(error.kind(), TNResource::ResourceError::Kind::InvalidResourceURL);
    }
    // A path that does not exist also throws, but the exact type is left open here.
    EXPECT_THROW(TNResource::fromResourceURL(fileURL(scratch / "missing.txt")), std::exception);
}

// Two links lead back to a folder already being imported, one directly and one from a level below.
// Neither may appear in the result, while links that lead elsewhere are followed.
TEST(TNResourceCreation, ALinkCycleIsImportedOnce)
{
    ScratchFolder scratch;
    scratch.write("site/a.txt", "a");
    scratch.write("site/inner/b.txt", "b");
    fs::create_directory_symlink(scratch / "site", scratch / "site/self");
    // A relative target is resolved from the directory holding the link, so ".." from site/inner
    // leads to site and closes a second loop.
    fs::create_directory_symlink("..", scratch / "site/inner/up");
    scratch.write("other/c.txt", "c");
    fs::create_directory_symlink(scratch / "other", scratch / "site/elsewhere"); // not a cycle: entered
    fs::create_symlink(scratch / "other/c.txt", scratch / "site/linked.txt");    // a file through a link

    auto folder = TNResource::fromResourceURL(fileURL(scratch / "site"));
    auto all = folder->allDescendants();
    std::vector<std::string> everything = names(all);
    // Sorted because listing order is not fixed. The six names contain neither "self" nor "up",
    // and c.txt appears once, reached through elsewhere.
    std::sort(everything.begin(), everything.end());
    EXPECT_EQ(everything, (std::vector<std::string> { "a.txt", "b.txt", "c.txt", "elsewhere", "inner", "linked.txt" }));
    // The resource takes the link's name but the target's bytes: linked.txt reads "c", the content
    // of other/c.txt.
    for (const auto& resource : all) {
        if (resource->name() == "linked.txt")
            EXPECT_EQ(content(resource), "c");
    }
}

// Each address is sorted by host and path into a kind, and the identifier is cut from it. Kinds
// that need more data start a refresh at once, which is why the test supplies an executor and runs
// it until loading ends.
TEST(TNResourceCreation, WebAddressesByKind)
{
    // Has to be installed before the first resource is made. The scoped object is declared after
    // the executor and so is destroyed before it.
    auto main = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor installed(main);
    // No key or token is set: the refreshes these start fail before any traffic and end loading.
    struct Row {
        const char* description;
        const char* url;
        SiteResourceKind kind;
        SiteResourceSmartFolderKind smartFolderKind;
        // Video and playlist rows expect a fixed placeholder title, while the plain picture is
        // named after the last piece of its path.
        const char* name;
        // Where the identifier comes from varies by address: the v parameter of a watch link, the
        // list parameter of a playlist, or the last piece of the path, as in channels/staff/12345,
        // which gives 12345.
        std::optional<std::string> resourceId;
        bool loading;
    };
    const Row rows[] = {
        { "a web picture", "https://example.com/pictures/cat.jpg", SiteResourceKind::remoteResource, SiteResourceSmartFolderKind::none, "cat.jpg", std::nullopt, false },
        { "a watch link", "https://www.youtube.com/watch?v=abc123", SiteResourceKind::youtube, SiteResourceSmartFolderKind::none, "YouTube video", "abc123", true },
        { "a short link", "https://youtu.be/xyz789", SiteResourceKind::youtube, SiteResourceSmartFolderKind::none, "YouTube video", "xyz789", true },
        { "a YouTube playlist", "https://www.youtube.com/playlist?list=PL42", SiteResourceKind::smartFolder, SiteResourceSmartFolderKind::youtubePlaylist, "YouTube playlist", "PL42", true },
        { "a showcase", "https://vimeo.com/showcase/777", SiteResourceKind::smartFolder, SiteResourceSmartFolderKind::vimeoPlaylist, "Vimeo playlist", "777", true },
        { "a Vimeo video", "https://vimeo.com/channels/staff/12345", SiteResourceKind::vimeo, SiteResourceSmartFolderKind::none, "Vimeo video", "12345", true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto url = *Platform::URL::parse(row.url);
        auto resource = TNResource::fromResourceURL(url);
        EXPECT_EQ(resource->kind, row.kind);
        EXPECT_EQ(resource->smartFolderKind, row.smartFolderKind);
        EXPECT_EQ(resource->name(), row.name);
        EXPECT_EQ(resource->resourceId, row.resourceId);
        // Read before the loop below runs, while a started refresh still counts as loading.
        EXPECT_EQ(resource->isLoading(), row.loading);
        EXPECT_EQ(resource->publishedURL, url);
        EXPECT_NE(resource->timeStamp, TNResource::distantPast());
        // A web picture serves as its own thumbnail. The other kinds have none at this point,
        // since the refresh has not delivered anything.
        EXPECT_EQ(resource->thumbnailURL, row.kind == SiteResourceKind::remoteResource ? std::optional(url) : std::nullopt);
        // Runs the main loop until the refresh has ended, so no work of one row is left over for
        // the next. For the plain picture the condition holds from the start.
        EXPECT_TRUE(main->runUntil([&] { return !resource->isLoading(); }));
    }
}

// The same import from a wrapper already read into memory. It differs from the import by URL in
// the order of the children and in needing a modification date from the wrapper.
TEST(TNResourceCreation, DirectoryWrappersBecomeFoldersAndInMemoryFilesAreRefused)
{
    ScratchFolder scratch;
    scratch.write("only/.DS_Store", "finder");
    // A directory holding nothing but skipped metadata still becomes a folder, just an empty one,
    // and is not treated as an error.
    auto lonely = TNResource::fromWrapper(Platform::FileWrapper::read(scratch / "only"), "only");
    EXPECT_EQ(lonely->kind, SiteResourceKind::folder);
    EXPECT_TRUE(lonely->children().empty());

    scratch.write("pack/z.svg", "<svg/>");
    scratch.write("pack/m.txt", "em");
    scratch.write("pack/deeper/n.txt", "en");
    auto folder = TNResource::fromWrapper(Platform::FileWrapper::read(scratch / "pack"), "pack");
    // Children come in name order with folders mixed in, so "deeper" precedes the files, unlike
    // the import by URL. The files were written in the order z, m, which rules out creation order.
    EXPECT_EQ(names(folder->children()), (std::vector<std::string> { "deeper", "m.txt", "z.svg" }));
    auto svg = folder->children()[2];
    EXPECT_TRUE(svg->isSVG());
    EXPECT_EQ(svg->typeIdentifier, "public.svg-image");
    EXPECT_EQ(svg->wrapper()->preferredFilename(), svg->preferredFilename());
    EXPECT_EQ(svg->parentIdentifier, folder->identifier);
    // Index 0 is the folder "deeper", and its file still has its content after the nested
    // conversion.
    EXPECT_EQ(content(folder->children()[0]->children()[0]), "en");

    // Bytes made in memory carry no modification date.
    EXPECT_ANY_THROW(TNResource::fromWrapper(Platform::FileWrapper::regularFile(Platform::dataFromString("x")), "x.txt"));
}

// Traces each value of a photo description to the field it fills, then feeds in descriptions with
// missing or mistyped values, which have to give a usable resource and not an exception.
TEST(TNResourceCreation, UnsplashKeyPaths)
{
    auto photo = Platform::parseJSON(R"({
        "id": "u1", "description": "A quiet lake",
        "user": {"name": "Ada", "links": {"html": "https://photos.example/@ada"}},
        "links": {"html": "https://photos.example/p/u1"},
        "urls": {"thumb": "https://img.example/t", "small": "https://img.example/s", "regular": "https://img.example/r",
                 "full": "https://img.example/f", "raw": "https://img.example/raw"}})");
    auto resource = TNResource::fromUnsplashImageDict(photo);
    EXPECT_EQ(resource->kind, SiteResourceKind::remoteResource);
    // The one description supplies three fields: the name, the original name and the comments.
    EXPECT_EQ(resource->name(), "A quiet lake");
    EXPECT_EQ(resource->originalName(), "A quiet lake");
    EXPECT_EQ(resource->comments, "A quiet lake");
    EXPECT_EQ(resource->authorName, "Ada");
    EXPECT_EQ(resource->authorWebpage->absoluteString(), "https://photos.example/@ada");
    EXPECT_EQ(resource->imageWebpage->absoluteString(), "https://photos.example/p/u1");
    EXPECT_EQ(resource->thumbnailURL->absoluteString(), "https://img.example/t");
    // The published address is the "regular" picture and the thumbnail is "thumb"; the other sizes
    // are reachable through the hosted list below.
    EXPECT_EQ(resource->publishedURL->absoluteString(), "https://img.example/r");
    EXPECT_EQ(resource->resourceId, "u1");
    using Size = TNResource::ImageSize;
    // Each size is paired with the last piece of its address. The words do not line up: medium
    // takes "regular", large takes "full" and full takes "raw".
    const std::map<Size, std::string> sizes { { Size::thumbnail, "t" }, { Size::small, "s" }, { Size::medium, "r" }, { Size::large, "f" }, { Size::full, "raw" } };
    // Compared first because the loop checks just the sizes it knows; an additional entry would
    // otherwise go unnoticed.
    ASSERT_EQ(resource->hostedImageURLs->size(), sizes.size());
    for (const auto& [size, last] : sizes)
        EXPECT_EQ(resource->hostedImageURLs->at(size).absoluteString(), "https://img.example/" + last);

    struct Row {
        const char* description;
        const char* json;
        const char* name;
        // Number of picture addresses expected. A key that is absent or not text adds no entry, so
        // {"thumb": 3} counts as 0.
        std::size_t sizes;
    };
    // The name falls back step by step: description, then author, then the empty text. In the
    // third row "user" is text instead of an object, so no author can be found in it either.
    const Row rows[] = {
        { "no description: the author's name", R"({"user":{"name":"Ada"},"urls":{"thumb":"https://img.example/t"}})", "Ada", 1 },
        { "neither: the empty text", R"({"urls":{"small":"https://img.example/s","raw":"https://img.example/raw"}})", "", 2 },
        { "values of the wrong type leave their fields", R"({"description":7,"user":"Ada","urls":{"thumb":3}})", "", 0 },
        { "not an object at all", "[1,2]", "", 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto made = TNResource::fromUnsplashImageDict(Platform::parseJSON(std::string_view(row.json)));
        EXPECT_EQ(made->name(), row.name);
        // The list is dereferenced even where 0 is expected, so it has to exist, though empty, for
        // input that is not an object.
        EXPECT_EQ(made->hostedImageURLs->size(), row.sizes);
        EXPECT_EQ(made->kind, SiteResourceKind::remoteResource);
    }
}

// A photo-library record first becomes a resource that merely points at its file; conversion then
// takes in the bytes and drops the pointers. A failed conversion has to leave the resource as it
// was.
TEST(TNResourceCreation, PhotosRecordsAndTheirConversion)
{
    struct Row {
        const char* description;
        // Members left out of a row's braces keep their defaults, so each row states just what its
        // case needs.
        TNResource::PhotosMediaObject object;
        const char* name;
    };
    // The first row has both a name and a URL, which shows that the record's own name wins. The
    // test creates none of these files: making the resource succeeds without them.
    const Row rows[] = {
        { "its own name", { .identifier = "m1", .url = Platform::URL::fileURL("/photos/IMG_1.jpg"), .name = "Holiday" }, "Holiday" },
        { "the file's name", { .url = Platform::URL::fileURL("/photos/IMG_2.jpg") }, "IMG_2.jpg" },
        { "neither", {}, "Unknown" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto resource = TNResource::fromPhotosMediaObject(row.object);
        EXPECT_EQ(resource->kind, SiteResourceKind::photos);
        EXPECT_EQ(resource->name(), row.name);
        EXPECT_EQ(resource->originalName(), row.name);
        EXPECT_EQ(resource->url, row.object.url);
        // These records carry no modification date, and the time stamp is still expected to be
        // set.
        EXPECT_NE(resource->timeStamp, TNResource::distantPast());
    }

    ScratchFolder scratch;
    auto path = scratch.write("IMG_3.txt", "pixels");
    // A fixed value, distinct from the time at which the file was just written, so equality below
    // shows that the record's date was used.
    auto date = Platform::Date { 1000 };
    auto resource = TNResource::fromPhotosMediaObject({ .identifier = "m3", .url = fileURL(path), .thumbnailURL = Platform::URL::parse("https://thumbs.example/3"),
        .modificationDate = date, .keywords = std::vector<std::string> { "sea" }, .comments = "calm" });
    EXPECT_EQ(resource->timeStamp, date);
    EXPECT_EQ(resource->keywords, std::vector<std::string> { "sea" });
    EXPECT_EQ(resource->comments, "calm");
    EXPECT_EQ(resource->resourceId, "m3");

    // The record names a file that was not written, so conversion fails while reading. Kind and
    // URL are checked afterwards, because changing them before the read succeeded would lose the
    // way back to the photo.
    auto missing = TNResource::fromPhotosMediaObject({ .url = fileURL(scratch / "gone.jpg") });
    EXPECT_ANY_THROW(missing->convertToSiteResource());
    EXPECT_EQ(missing->kind, SiteResourceKind::photos);
    EXPECT_TRUE(missing->url);

    resource->convertToSiteResource();
    EXPECT_EQ(resource->kind, SiteResourceKind::internalResource);
    EXPECT_EQ(content(resource), "pixels");
    EXPECT_TRUE(resource->wrapperIsDirty);
    // Once the bytes are held in the wrapper, both addresses are cleared and the content no longer
    // depends on the library's file.
    EXPECT_FALSE(resource->url);
    EXPECT_FALSE(resource->thumbnailURL);
    resource->convertToSiteResource(); // an internal resource: nothing changes
    EXPECT_EQ(content(resource), "pixels");
}

// Copies a two-level tree in both modes. Structure, names and content have to match the source,
// while identifiers match just when they are retained, and parent links must stay inside the copy.
TEST(TNResourceCreation, DuplicatesWithAndWithoutIdentifiers)
{
    ScratchFolder scratch;
    scratch.write("site/a.txt", "aye");
    scratch.write("site/sub/b.txt", "bee");
    auto source = TNResource::fromResourceURL(fileURL(scratch / "site"));
    // Set on the source so that the empty statuses checked on the copies mean something. Index 0
    // is a.txt, since files come before folders.
    source->children()[0]->changedStatuses["seen"] = true;

    for (bool retaining : { false, true }) {
        SCOPED_TRACE(retaining ? "retaining identifiers" : "new identifiers");
        auto copy = TNResource::duplicating(*source, retaining);
        auto originals = source->allDescendants();
        auto copies = copy->allDescendants();
        // Fatal on a mismatch, because the loop below walks both lists with one index and relies
        // on their equal length and order.
        ASSERT_EQ(names(copies), names(originals));
        EXPECT_EQ(copy->identifier == source->identifier, retaining);
        // The top of the copy stands alone, attached to no parent even when the identifiers are
        // kept.
        EXPECT_FALSE(copy->parentIdentifier);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            EXPECT_EQ(copies[i]->identifier == originals[i]->identifier, retaining);
            // The stored parent identifier has to be that of the copied parent. With new
            // identifiers, one carried over from the source would point at the wrong tree.
            EXPECT_EQ(copies[i]->parentIdentifier, copies[i]->parent()->identifier);
            // Enough for this tree: a.txt and sub have the copy as parent, b.txt has it as
            // grandparent. The grandparent is looked up just when the first comparison fails.
            EXPECT_TRUE(copies[i]->parent() == copy || copies[i]->parent()->parent() == copy);
            EXPECT_TRUE(copies[i]->changedStatuses.empty());
        }
        auto text = copy->children()[0];
        EXPECT_EQ(content(text), "aye");
        // Compares the wrapper objects, not their bytes: the content is equal, but the copy has a
        // wrapper of its own, so replacing one leaves the other alone.
        EXPECT_NE(text->wrapper(), source->children()[0]->wrapper());
        EXPECT_TRUE(text->wrapperIsDirty);
        EXPECT_EQ(text->wrapper()->preferredFilename(), text->preferredFilename());
        EXPECT_EQ(text->typeIdentifier, source->children()[0]->typeIdentifier);
    }

    // Content that cannot be read leaves the copy without content.
    auto sealed = TNResource::duplicating(*source->children()[0], false);
    // Setting a key makes readers expect an envelope, but the content is the plain "aye". Its 3
    // bytes cannot hold even a nonce and a tag, which take 28, so reading fails.
    sealed->encryptionKey = EncryptionKey { std::string(64, '0'), std::string(24, '0') };
    auto copy = TNResource::duplicating(*sealed, false);
    // The duplicate is still made, without a wrapper, and the read error does not reach the
    // caller. Code that copies encrypted resources has to check for this null.
    EXPECT_EQ(copy->wrapper(), nullptr);
}
