// Dragging resources out (the pasteboard entries and the promised file) and in (a resource made from another
// resource's promise).
#include "TNZelvoExtensions/PasteboardTypes.h"
#include "TNZelvoExtensions/TNResourceDragging.h"
#include "TNZelvoExtensions/TNResources.h"

#include <Platform/FileWrapper.h>
#include <Platform/MainExecutor.h>
#include <Platform/OperationQueue.h>
#include <Platform/Pasteboard.h>

#include <TestSupport/Diagnostics.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

using namespace TNZelvoExtensions;
using ResourcePtr = TNResource::ResourcePtr;
using TestSupport::ScratchFolder;
namespace fs = std::filesystem;

namespace {

ResourcePtr textResource(const std::string& name, const std::string& text)
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(name);
    resource->setWrapper(Platform::FileWrapper::regularFile(Platform::dataFromString(text)));
    return resource;
}

struct Outcome {
    std::optional<Platform::URL> file;
    std::exception_ptr error;
};

// Asks for the promised file and waits for the answer (delivered on a queue of the test's own).
Outcome receive(TNResource::PromiseProvider& provider, const fs::path& folder)
{
    auto queue = std::make_shared<Platform::OperationQueue>();
    std::promise<Outcome> answer;
    provider.receivePromisedFile(Platform::URL::fileURL(folder), queue, [&](std::optional<Platform::URL> file, std::exception_ptr error) {
        answer.set_value({ std::move(file), error });
    });
    return answer.get_future().get();
}

std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(folder))
        result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
}

}

TEST(TNResourceDragging, ThePasteboardGetsIdentifierAndNameAndNoFileIsWritten)
{
    ScratchFolder scratch;
    auto resource = textResource("notes.txt", "hello");
    auto provider = resource->pasteboardWriter();
    EXPECT_NE(provider, resource->pasteboardWriter()); // a new one per drag
    EXPECT_EQ(provider->fileType(), "public.jpeg");    // whatever the content
    EXPECT_EQ(provider->fileName(), "notes.txt");

    Platform::MemoryPasteboard pasteboard;
    provider->writeTo(pasteboard);
    EXPECT_EQ(pasteboard.types(), (std::vector<std::string> { std::string(TNResource::PromiseProvider::promisedFileType), std::string(PasteboardType::tnSiteResource), std::string(Platform::Pasteboard::string) }));
    EXPECT_EQ(Platform::stringFromData(*pasteboard.data(PasteboardType::tnSiteResource)), resource->identifier);
    EXPECT_EQ(Platform::stringFromData(*pasteboard.data(Platform::Pasteboard::string)), "notes.txt");
    EXPECT_FALSE(provider->pasteboardPropertyList("public.html"));
    EXPECT_TRUE(entries(scratch.path).empty());

    // Asked for, the file has the resource's own content and name.
    auto outcome = receive(*provider, scratch.path);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.file->fileSystemPath(), scratch / "notes.txt");
    EXPECT_EQ(TestSupport::readFile(scratch / "notes.txt"), "hello");
}

TEST(TNResourceDragging, AFolderIsWrittenAsATree)
{
    ScratchFolder scratch;
    auto folder = TNResource::folder("Site");
    auto sub = TNResource::folder("Images");
    folder->append(textResource("a.txt", "aye"));
    folder->append(sub);
    sub->append(textResource("b.txt", "bee"));

    auto outcome = receive(*folder->pasteboardWriter(), scratch.path);
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(entries(scratch / "Site"), (std::vector<std::string> { "Images", "a.txt" }));
    EXPECT_EQ(TestSupport::readFile(scratch / "Site/a.txt"), "aye");
    EXPECT_EQ(TestSupport::readFile(scratch / "Site/Images/b.txt"), "bee");
}

TEST(TNResourceDragging, NamesStayOneComponentAndFailuresReachTheReceiver)
{
    ScratchFolder scratch;
    scratch.makeFolder("in");
    struct Row {
        const char* description;
        ResourcePtr resource;
        const char* folder;
        std::optional<std::string> written; // none: the write fails
    };
    auto remote = TNResource::make();
    remote->kind = SiteResourceKind::remoteResource;
    remote->setName("remote.jpg");
    auto folderWithDots = TNResource::folder("Site");
    folderWithDots->append(textResource("..", "up"));
    const Row rows[] = {
        { "a slash becomes a dash", textResource("../../escape.txt", "x"), "in", "..-..-escape.txt" },
        { "dot-dot is refused", textResource("..", "x"), "in", std::nullopt },
        { "the empty name is refused", textResource("", "x"), "in", std::nullopt },
        { "a child named dot-dot fails the folder", folderWithDots, "in", std::nullopt },
        { "no content is no file", remote, "in", std::nullopt },
        { "a destination that does not exist", textResource("a.txt", "x"), "missing", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        TestSupport::CapturedLines captured;
        auto outcome = receive(*row.resource->pasteboardWriter(), scratch / row.folder);
        if (row.written) {
            EXPECT_FALSE(outcome.error);
            EXPECT_EQ(outcome.file->fileSystemPath(), scratch / row.folder / *row.written);
            EXPECT_TRUE(fs::exists(scratch / row.folder / *row.written));
            EXPECT_TRUE(captured.lines().empty());
        } else {
            EXPECT_TRUE(outcome.error);
            EXPECT_FALSE(outcome.file);
            EXPECT_EQ(captured.lines().size(), 1u) << captured.take();
        }
    }
    EXPECT_FALSE(fs::exists(scratch / "escape.txt"));
}

TEST(TNResourceDragging, APromiseRoundTripsIntoANewResource)
{
    auto main = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor installed(main);
    TNResources library;
    std::vector<std::string> events;
    auto changed = library.publishers().resourceChanged->sink([&](const ResourcePtr&) { events.push_back("changed"); });
    auto imageChanged = library.publishers().resourceImageChanged->sink([&](const ResourcePtr&) { events.push_back("image"); });

    auto source = textResource("Logo.SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    auto received = TNResource::fromFilePromise(source->pasteboardWriter());
    EXPECT_TRUE(received->isLoading());
    EXPECT_EQ(received->kind, SiteResourceKind::internalResource);
    library.rootResource()->append(received);
    events.clear();
    ASSERT_TRUE(main->runUntil([&] { return !received->isLoading(); }));

    EXPECT_EQ(events, (std::vector<std::string> { "changed", "image" }));
    EXPECT_EQ(received->name(), "Logo.SVG");
    EXPECT_EQ(received->originalName(), "Logo.SVG");
    EXPECT_TRUE(received->isSVG());
    EXPECT_EQ(received->typeIdentifier, "public.svg-image");
    EXPECT_EQ(Platform::stringFromData(received->wrapperFileContent()), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    EXPECT_EQ(received->wrapper()->preferredFilename(), received->preferredFilename());
    EXPECT_TRUE(received->wrapperIsDirty);
    EXPECT_FALSE(received->loadError());
    EXPECT_NE(received->timeStamp, TNResource::distantPast());

    // A promise whose write fails leaves its error and ends loading.
    auto empty = TNResource::make();
    empty->kind = SiteResourceKind::remoteResource;
    empty->setName("nothing.jpg");
    TestSupport::CapturedLines captured;
    auto failed = TNResource::fromFilePromise(empty->pasteboardWriter());
    ASSERT_TRUE(main->runUntil([&] { return !failed->isLoading(); }));
    EXPECT_TRUE(failed->loadError());
    EXPECT_EQ(failed->wrapper(), nullptr);
    EXPECT_EQ(failed->name(), "Untitled");
}
