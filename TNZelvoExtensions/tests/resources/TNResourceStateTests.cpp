/*
 * Checks how a resource behaves in memory: who hears of a change and at which moment, how loading
 * is awaited, when checksum and image size are computed or kept, and what is derived for display.
 * Most tests build resources with named, subscribe with callbacks that write into local variables,
 * change the resource and compare what was recorded. The waiting test pumps its own main loop, the
 * page test swaps the process-wide URL opener and restores it, and the last test serves pictures
 * from a loopback server.
 */
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/TNResource.h"
#include "TNZelvoExtensions/WebLinks.h"

#include <Platform/FileWrapper.h>
#include <Platform/Image.h>
#include <Platform/JSONCoding.h>
#include <Platform/MainExecutor.h>
#include <Platform/Task.h>
#include <Platform/TaskHandle.h>

#include <TestSupport/LoopbackServer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <TestSupport/Files.h>

using namespace TNZelvoExtensions;
using TestSupport::ScratchFolder;
using Platform::Data;
using Change = Platform::KeyObserverRegistry::Change;

namespace {

std::shared_ptr<TNResource> named(std::string name, SiteResourceKind kind = SiteResourceKind::internalResource)
{
    auto resource = TNResource::make();
    resource->kind = kind;
    resource->setName(std::move(name));
    return resource;
}

}

TEST(TNResourceState, DerivedKeysHearEveryWriteOfIsLoadingAndName)
{
    auto resource = named("a.png");
    std::vector<std::string> heard;
    // Declared after heard, so the observers are destroyed before the vector they write to.
    std::vector<Platform::AnyCancellable> tokens;
    for (const char* key : { "preview", "displayName" })
        tokens.push_back(resource->keyObservers().observe(key, [&](std::string_view key, Change change) {
            // Recording just the didChange phase counts a write once per key.
            if (change == Change::didChange)
                heard.emplace_back(key);
        }));
    resource->setIsLoading(false); // unchanged: still announced
    // The order is not that of registration, since preview was observed first.
    EXPECT_EQ(heard, (std::vector<std::string> { "displayName", "preview" }));
    heard.clear();
    resource->setName("b.png");
    // The preview depends on isLoading and the wrapper but not on the name, so a rename reaches
    // displayName alone.
    EXPECT_EQ(heard, (std::vector<std::string> { "displayName" }));
    heard.clear();
    resource->setWrapper(regularFileWrapper(Data { 1 }, "x"));
    EXPECT_TRUE(heard.empty()) << "an ordinary wrapper assignment notifies nobody";
    resource->setWrapperAnnounced(regularFileWrapper(Data { 2 }, "x"));
    EXPECT_EQ(heard, (std::vector<std::string> { "preview" }));
    // The declared dependencies must match what was heard above: both a loading write and a rename
    // announced displayName.
    EXPECT_EQ(TNResource::keyPathsForValuesAffectingValue("displayName"), (std::set<std::string> { "isLoading", "name" }));
}

// Subscribers are called before the new value is stored. Code in a sink must therefore use the
// value it is handed, because reading isLoading() back at that moment gives the previous one.
TEST(TNResourceState, IsLoadingSubscribersSeeTheOldValueDuringDelivery)
{
    auto resource = named("a.png");
    std::vector<std::pair<bool, bool>> seen; // delivered, stored
    auto token = resource->isLoadingPublisher().sink([&](bool value) { seen.emplace_back(value, resource->isLoading()); });
    resource->setIsLoading(true);
    // The first pair is the current value, delivered on subscribing. The second comes from
    // setIsLoading(true): true is delivered while false is still stored.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>> { { false, false }, { true, false } }));
    EXPECT_EQ(resource->displayName(), "Loading\u2026");
    resource->setIsLoading(false);
    EXPECT_EQ(resource->displayName(), "a.png");
}

TEST(TNResourceState, NameChangesReachTheLibraryOnlyOutsideDecodingAndWithPublishers)
{
    auto folder = TNResource::folder("F");
    auto child = named("c.png");
    auto grandchild = named("g.png");
    child->setChildren({ grandchild });
    folder->setChildren({ child });
    int changed = 0;
    TNResourcePublishers publishers;
    auto token = publishers.resourceChanged->sink([&](const std::shared_ptr<TNResource>&) { ++changed; });
    // No publishers have been set on this tree yet, so the rename has nowhere to go.
    grandchild->setName("x");
    EXPECT_EQ(changed, 0);
    // One call on the top folder is enough, as the publishers are handed down through child to
    // grandchild.
    folder->setPublishers(publishers);
    EXPECT_EQ(grandchild->publishers(), publishers) << "publishers reach grandchildren";
    grandchild->setName("y");
    EXPECT_EQ(changed, 1);
    auto decoded = Platform::JSONDecoder {}.decode<std::shared_ptr<TNResource>>(std::string(R"({"identifier":"I","kind":1,"name":"n"})"));
    EXPECT_EQ(changed, 1);
}

TEST(TNResourceState, ChildrenAssignmentsSendTheirDifferenceEvenWhenEmpty)
{
    auto folder = TNResource::folder("F");
    auto a = named("a"), b = named("b"), c = named("c");
    std::vector<Platform::CollectionDifference<std::shared_ptr<TNResource>>> differences;
    auto token = folder->childrenChangedPublisher.sink([&](const auto& difference) { differences.push_back(difference); });
    // From an empty list to a, b gives two insertions. Assigning the same list again still sends a
    // difference, an empty one, and moving to b, c sends the removal of a and the insertion of c,
    // with b in neither list.
    folder->setChildren({ a, b });
    folder->setChildren({ a, b });
    folder->setChildren({ b, c });
    // Must stop the test on failure, because the following lines index into the vector.
    ASSERT_EQ(differences.size(), 3u);
    EXPECT_EQ(differences[0].insertions.size(), 2u);
    EXPECT_TRUE(differences[1].isEmpty());
    ASSERT_EQ(differences[2].removals.size(), 1u);
    EXPECT_EQ(differences[2].removals[0].element, a);
    ASSERT_EQ(differences[2].insertions.size(), 1u);
    EXPECT_EQ(differences[2].insertions[0].element, c);
}

// A child doesn't keep its parent alive. The inner block drops the parent, after which parent()
// gives null while the identifier remains, so the link can still be named. Clearing the parent
// explicitly removes the identifier as well.
TEST(TNResourceState, AParentReleasedLaterLeavesItsIdentifier)
{
    auto child = named("c");
    {
        auto parent = TNResource::folder("P");
        child->setParent(parent);
        EXPECT_EQ(child->parentIdentifier, parent->identifier);
    }
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(child->parentIdentifier);
    child->setParent(nullptr);
    EXPECT_FALSE(child->parentIdentifier);
}

// Runs the coroutine and callback forms of waiting on a loop that this thread pumps itself. Work
// queued for the main executor advances only while runUntil is running, so each wait has to be
// followed by a pump.
TEST(TNResourceState, WaitUntilLoadedOnAPumpedMainLoop)
{
    auto loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope(loop);

    // An empty list has nothing to wait for and must finish instead of hanging.
    auto empty = Platform::spawn(TNResource::waitUntilLoaded(TNResource::Children {}));
    EXPECT_TRUE(loop->runUntil([&] { return empty.isFinished(); }));

    auto idle = named("idle");
    auto loading = named("loading");
    loading->setIsLoading(true);
    auto notLoading = Platform::spawn(idle->waitUntilLoaded());
    EXPECT_TRUE(loop->runUntil([&] { return notLoading.isFinished(); }));

    std::atomic<bool> done = false;
    // Written before done in the callback, so once the loop sees done as true this value is
    // already settled.
    std::atomic<bool> doneOnMain = false;
    TNResource::waitUntilLoaded(TNResource::Children { idle, loading }, [&] {
        doneOnMain = Platform::isMainThread();
        done = true;
    });
    // The predicate never holds, so this simply pumps for 50 ms and gives a premature callback the
    // chance to show itself.
    loop->runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(done) << "still loading";
    // The join happens while nobody pumps the loop, so execute must not wait for the main loop to
    // run the work. The change comes from another thread, yet the callback still has to arrive on
    // the main one.
    std::thread([&] { loop->execute([&] { loading->setIsLoading(false); }); }).join();
    EXPECT_TRUE(loop->runUntil([&] { return done.load(); }));
    EXPECT_TRUE(doneOnMain);
}

// The digest is stored along with the file date it was computed for, and is reused while that date
// matches. Planting a false digest shows which path was taken: getting the sevens back means
// nothing was recomputed.
TEST(TNResourceState, ChecksumIsRenewedOnlyWhenTheDateChanges)
{
    ScratchFolder folder;
    auto file = folder.write("a.bin", "one");
    auto resource = named("a.bin");
    resource->setWrapper(Platform::FileWrapper::read(file));
    auto first = resource->checksum();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 16u);
    // Same date, different stored digest: the stored one is kept.
    resource->checksumData = Data(16, 7);
    EXPECT_EQ(resource->checksum(), Data(16, 7));
    // A new date renews it.
    resource->checksumModifiedDate = Platform::Date { 1 };
    EXPECT_EQ(resource->checksum(), first);
    // Bytes made in memory have no date: computed on every call.
    resource->setWrapper(regularFileWrapper(Platform::dataFromString("one"), "a"));
    resource->checksumData = Data(16, 7);
    EXPECT_EQ(resource->checksum(), first);
    // Computing from memory also clears the remembered date, so it can't vouch for a digest that
    // came from other bytes.
    EXPECT_FALSE(resource->checksumModifiedDate);
    resource->setWrapper(nullptr);
    EXPECT_FALSE(resource->checksum()) << "no wrapper: none";
    EXPECT_EQ(resource->checksumData, first) << "and the stored digest stays";
}

TEST(TNResourceState, EditorImageFormatAndKindDisplayName)
{
    struct Row {
        const char* description;
        SiteResourceKind kind;
        SiteResourceSmartFolderKind smart;
        std::string name;
        std::optional<std::string> typeIdentifier;
        TNResource::ImageType format;
        std::optional<std::string> kindName;
    };
    using K = SiteResourceKind;
    using S = SiteResourceSmartFolderKind;
    using T = TNResource::ImageType;
    // A jpeg extension wins over a conflicting png type, a.webp gives png even without a type, and
    // a.bmp gives png by its image type; the rest fall back to jpeg. The kind name of a file is
    // its extension in capitals. Note the two kinds of nothing: README has no kind name at all,
    // while a smart folder of no kind has an empty one.
    Row rows[] = {
        { "jpeg whatever the type", K::internalResource, S::none, "a.jpeg", "public.png", T::jpeg, "JPEG" },
        { "alpha-preserving", K::internalResource, S::none, "a.webp", std::nullopt, T::png, "WEBP" },
        { "bmp: an image type", K::internalResource, S::none, "a.bmp", "com.microsoft.bmp", T::png, "BMP" },
        { "no type, unknown extension", K::internalResource, S::none, "a.xyz", std::nullopt, T::jpeg, "XYZ" },
        { "non-image type", K::internalResource, S::none, "a.pdf", "com.adobe.pdf", T::jpeg, "PDF" },
        { "no extension at all", K::internalResource, S::none, "README", std::nullopt, T::jpeg, std::nullopt },
        { "folder", K::folder, S::none, "Images", std::nullopt, T::jpeg, "folder" },
        { "unsplash", K::unsplash, S::none, "p", std::nullopt, T::jpeg, "Unsplash" },
        { "youtube", K::youtube, S::none, "v", std::nullopt, T::jpeg, "YouTube" },
        { "vimeo", K::vimeo, S::none, "v", std::nullopt, T::jpeg, "Vimeo" },
        { "smart folder of no kind", K::smartFolder, S::none, "s", std::nullopt, T::jpeg, "" },
        { "vimeo playlist", K::smartFolder, S::vimeoPlaylist, "s", std::nullopt, T::jpeg, "Vimeo Playlist" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto resource = named(row.name, row.kind);
        resource->smartFolderKind = row.smart;
        resource->typeIdentifier = row.typeIdentifier;
        EXPECT_EQ(resource->editorImageFormat(), row.format);
        EXPECT_EQ(resource->resourceKindDisplayName(), row.kindName);
    }
}

// getPublishedURL returns the stored address and, when a resourceId is present, also opens a page
// built from that id. The two results are independent: the first call returns an address and opens
// nothing.
TEST(TNResourceState, PublishedPagesOpenWithTheIdEncoded)
{
    std::vector<std::string> opened;
    setURLOpener([&](const Platform::URL& url) { opened.push_back(url.absoluteString()); });
    auto video = named("v", SiteResourceKind::youtube);
    video->publishedURL = Platform::URL::parse("https://example.test/v");
    EXPECT_EQ(video->getPublishedURL(), video->publishedURL);
    EXPECT_TRUE(opened.empty()) << "no resourceId: nothing opens";
    // The id goes into a query value, so & and = must be escaped as %26 and %3D. Left as they are,
    // they would start a second parameter named list.
    video->resourceId = "abc&list=evil";
    video->getPublishedURL();
    auto playlist = named("p", SiteResourceKind::smartFolder);
    playlist->smartFolderKind = SiteResourceSmartFolderKind::vimeoPlaylist;
    playlist->resourceId = "42";
    playlist->getPublishedURL();
    // The opener captures the local vector by reference and would outlive it if it stayed
    // installed after the test.
    setURLOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string> { "https://www.youtube.com/watch?v=abc%26list%3Devil", "https://vimeo.com/showcase/42" }));
}

TEST(TNResourceState, ImageSizeComesFromTheHeaderAndIsEmptiedWithTheContentInfo)
{
    // Four bytes per pixel, so 30 by 20 pixels take 2400 bytes.
    std::vector<std::uint8_t> pixels(30 * 20 * 4, 200);
    auto resource = named("a.png");
    resource->setWrapper(regularFileWrapper(Platform::Image(30, 20, pixels).pngData(), "a.png"));
    // The size isn't computed on reading: it stays empty until ensureImageSizeLoaded fills it, and
    // invalidateContentInfo empties it again.
    EXPECT_FALSE(resource->cgImageSize());
    resource->ensureImageSizeLoaded();
    EXPECT_EQ(resource->cgImageSize(), (Platform::Size { 30, 20 }));
    // Equal results from two calls show that the source is kept and not created anew.
    EXPECT_EQ(resource->cgImageSourceRef(), resource->cgImageSourceRef());
    resource->invalidateContentInfo();
    EXPECT_FALSE(resource->cgImageSize());

    auto remote = named("r.png", SiteResourceKind::remoteResource);
    ScratchFolder folder;
    Data png = Platform::Image(30, 20, pixels).pngData();
    auto file = folder.write("r.png", std::string(png.begin(), png.end()));
    // The address points to an existing, valid PNG, so the missing picture below comes from the
    // file scheme and not from bad content.
    remote->publishedURL = Platform::URL::fileURL(file);
    EXPECT_FALSE(remote->cgImageSourceRef()) << "a remote resource is loaded from the web only";
}

TEST(TNResourceState, ARemoteResourceLoadsItsPictureFromTheWeb)
{
    std::vector<std::uint8_t> pixels(30 * 20 * 4, 90);
    Data png = Platform::Image(30, 20, pixels).pngData();
    // The handler captures png by reference, so the bytes are declared before the server and
    // outlive it.
    TestSupport::LoopbackServer server([&](const TestSupport::HTTPRequest& request) {
        if (request.target == "/missing.png")
            return TestSupport::HTTPReply::make(404, "not here", "text/plain");
        return TestSupport::HTTPReply::make(200, std::string(png.begin(), png.end()), "image/png");
    });
    auto remote = named("r.png", SiteResourceKind::remoteResource);
    remote->publishedURL = Platform::URL::parse(server.url("/r.png"));
    remote->ensureImageSizeLoaded();
    EXPECT_EQ(remote->cgImageSize(), (Platform::Size { 30, 20 }));

    auto missing = named("m.png", SiteResourceKind::remoteResource);
    missing->publishedURL = Platform::URL::parse(server.url("/missing.png"));
    EXPECT_FALSE(missing->cgImageSourceRef()) << "an error status gives no picture";
}
