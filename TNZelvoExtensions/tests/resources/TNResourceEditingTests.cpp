// Editing a resource's content in another application: the editable copy, its watcher, and content
// replacement on a pumped main loop.
#include "TNZelvoExtensions/FileMonitor.h"
#include "TNZelvoExtensions/TNResource.h"
#include "TNZelvoExtensions/TNResources.h"
#include "TNZelvoExtensions/VolatileFileURL.h"

#include <Platform/FileWrapper.h>
#include <Platform/MainExecutor.h>

#include <TestSupport/Diagnostics.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace TNZelvoExtensions;
using ResourcePtr = TNResource::ResourcePtr;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void writeInPlace(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// As many editors save: a new file beside the old one, renamed over it.
void writeByRename(const fs::path& path, const std::string& text)
{
    auto temporary = path.parent_path() / (".saving-" + path.filename().string());
    writeInPlace(temporary, text);
    fs::rename(temporary, path);
}

struct EditingTest : ::testing::Test {
    std::shared_ptr<Platform::MainLoopExecutor> main = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor installed { main };
    TestSupport::CapturedLines lines; // the watcher's own lines stay out of the test's output
    TNResources library;
    std::vector<std::string> events;
    Platform::AnyCancellable changed = library.publishers().resourceChanged->sink([this](const ResourcePtr&) { events.push_back("changed"); });
    Platform::AnyCancellable imageChanged = library.publishers().resourceImageChanged->sink([this](const ResourcePtr&) { events.push_back("image"); });
    ResourcePtr resource = textResource("notes.txt", "first");

    static ResourcePtr textResource(const std::string& name, const std::string& text)
    {
        auto resource = TNResource::make();
        resource->kind = SiteResourceKind::internalResource;
        resource->setName(name);
        resource->setWrapper(Platform::FileWrapper::regularFile(Platform::dataFromString(text)));
        return resource;
    }

    void SetUp() override
    {
        library.rootResource()->append(resource);
        events.clear();
    }

    std::string content() const { return Platform::stringFromData(resource->wrapperFileContent()); }
    fs::path copyPath() const { return resource->editingFileURL->url().fileSystemPath(); }
    bool contentBecomes(const std::string& text) { return main->runUntil([&] { return content() == text; }, 10s); }
};

}

TEST_F(EditingTest, SavedChangesOfTheCopyReplaceTheContent)
{
    resource->monitorForExternalEditing();
    ASSERT_TRUE(resource->editingFileURL);
    ASSERT_TRUE(resource->fileMonitor);
    EXPECT_EQ(copyPath().filename(), "notes.txt.txt");
    EXPECT_EQ(TestSupport::readFile(copyPath()), "first");
    struct stat info {};
    ASSERT_EQ(::stat(copyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644);
    // Watching begins without touching the content.
    main->runUntil([] { return false; }, 300ms);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(resource->wrapperIsDirty);

    struct Row {
        const char* description;
        void (*save)(const fs::path&, const std::string&);
        const char* text;
    };
    const Row rows[] = {
        { "saved in place", writeInPlace, "second" },
        { "saved by a rename over the copy", writeByRename, "third" },
        { "in place again, on the new file", writeInPlace, "fourth" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        events.clear();
        resource->wrapperIsDirty = false;
        resource->setIsLoading(true);
        auto before = resource->cacheBustingString;
        row.save(copyPath(), row.text);
        ASSERT_TRUE(contentBecomes(row.text));
        // The watcher may also have read the file between its truncation and the write: each replacement
        // still sends its pair.
        ASSERT_FALSE(events.empty());
        ASSERT_EQ(events.size() % 2, 0u);
        for (std::size_t i = 0; i < events.size(); i += 2)
            EXPECT_EQ((std::vector<std::string> { events[i], events[i + 1] }), (std::vector<std::string> { "changed", "image" }));
        EXPECT_NE(resource->cacheBustingString, before);
        EXPECT_TRUE(resource->wrapperIsDirty);
        EXPECT_FALSE(resource->isLoading());
        EXPECT_EQ(resource->wrapper()->preferredFilename(), resource->preferredFilename());
    }

    // Starting again while editing keeps the copy and its watcher.
    auto copy = resource->editingFileURL;
    auto monitor = resource->fileMonitor;
    resource->monitorForExternalEditing();
    EXPECT_EQ(resource->editingFileURL, copy);
    EXPECT_EQ(resource->fileMonitor, monitor);
}

TEST_F(EditingTest, QuickSavesEndWithTheLastBytes)
{
    resource->monitorForExternalEditing();
    ASSERT_TRUE(resource->fileMonitor);
    for (int i = 0; i < 20; ++i)
        writeInPlace(copyPath(), "save " + std::to_string(i) + std::string(i * 1000, '.'));
    const std::string last = "save 19" + std::string(19000, '.');
    ASSERT_TRUE(contentBecomes(last));
    // Older saves still on their way through the caches must not land after it.
    main->runUntil([] { return false; }, 500ms);
    EXPECT_EQ(content(), last);
}

TEST_F(EditingTest, DeletingTheCopyEndsEditing)
{
    resource->monitorForExternalEditing();
    ASSERT_TRUE(resource->fileMonitor);
    auto folder = resource->editingFileURL->tmpURL().fileSystemPath();
    fs::remove(copyPath());
    ASSERT_TRUE(main->runUntil([&] { return !resource->fileMonitor && !resource->editingFileURL; }, 10s));
    EXPECT_EQ(content(), "first");
    // The private folder goes in the background once nothing holds it.
    EXPECT_TRUE(main->runUntil([&] { return !fs::exists(folder); }, 10s));

    // A new start makes a new copy.
    resource->monitorForExternalEditing();
    ASSERT_TRUE(resource->editingFileURL);
    EXPECT_NE(resource->editingFileURL->tmpURL().fileSystemPath(), folder);
}

TEST_F(EditingTest, NoEditingWithoutContentOrExtension)
{
    struct Row {
        const char* description;
        ResourcePtr resource;
    };
    auto withoutContent = TNResource::make();
    withoutContent->kind = SiteResourceKind::internalResource;
    withoutContent->setName("empty.txt");
    const Row rows[] = {
        { "no extension", textResource("README", "text") },
        { "no content", withoutContent },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        row.resource->monitorForExternalEditing();
        EXPECT_FALSE(row.resource->editingFileURL);
        EXPECT_FALSE(row.resource->fileMonitor);
    }

    // A name that is a path stays inside the private folder.
    auto nested = textResource("../../../x.txt", "text");
    nested->monitorForExternalEditing();
    ASSERT_TRUE(nested->editingFileURL);
    auto path = nested->editingFileURL->url().fileSystemPath();
    EXPECT_EQ(path.parent_path(), nested->editingFileURL->tmpURL().fileSystemPath());
    EXPECT_EQ(path.filename(), "..-..-..-x.txt.txt");
    EXPECT_EQ(TestSupport::readFile(path), "text");
}

TEST_F(EditingTest, RemovingTemporaryFilesEndsEditingOnlyWithATemporaryCopy)
{
    resource->monitorForExternalEditing();
    ASSERT_TRUE(resource->fileMonitor);
    resource->removeTemporaryFiles();
    EXPECT_TRUE(resource->fileMonitor);

    ASSERT_TRUE(resource->temporaryWrapperContentURL());
    resource->removeTemporaryFiles();
    EXPECT_FALSE(resource->fileMonitor);
    EXPECT_FALSE(resource->editingFileURL);
}

TEST_F(EditingTest, ReplacingContentDirectly)
{
    bool done = false;
    auto before = resource->cacheBustingString;
    resource->replaceContent(Platform::dataFromString("replaced"), [&] { done = true; });
    ASSERT_TRUE(main->runUntil([&] { return done; }));
    EXPECT_EQ(content(), "replaced");
    EXPECT_EQ(events, (std::vector<std::string> { "changed", "image" }));
    EXPECT_NE(resource->cacheBustingString, before);

    // Outside a library nothing is sent; the picture size is read again only when asked.
    auto loose = textResource("loose.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\"/>");
    loose->ensureImageSizeLoaded();
    events.clear();
    loose->updateResourceWrapperData(Platform::dataFromString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"2\"/>"));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(loose->cgImageSize());
    EXPECT_TRUE(loose->wrapperIsDirty);
    EXPECT_FALSE(loose->isLoading());
}
