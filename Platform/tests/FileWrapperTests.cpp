/*
 * Runs FileWrapper against a real file system, then in memory. The disk tests build a tree with
 * plain std::filesystem calls and read it through FileWrapper, or write a FileWrapper tree and
 * inspect the result with those plain calls, so an error in reading cannot hide the same error in
 * writing. They share a fixture that gives each test its own temporary folder; listing that folder
 * after a write shows what the write left beside its target. The last two tests use no folder and
 * check the naming of children and the objects attached to a wrapper.
 */
#include "Platform/FileWrapper.h"

#include <cmath>
#include <fstream>
#include <TestSupport/Files.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Platform;
using TestSupport::readFile;
namespace fs = std::filesystem;

namespace {

// gtest builds a new fixture object for each test, so root is not shared and a test can expect the
// folder to hold only what it put there itself.
class FileWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the pattern must end in them and must sit in a
        // writable string; after the call the string holds the name of the folder that was made.
        std::string pattern = (fs::temp_directory_path() / "FileWrapperTest-XXXXXX").string();
        // A fatal failure in SetUp makes gtest skip the test body. Without that a test would run
        // with an empty root, and root / "pack" would be a relative path in the working directory.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the links some tests
    // make in here do not widen what is deleted.
    void TearDown() override { fs::remove_all(root); }

    static void writeFile(const fs::path& path, std::string_view text)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes are on file before the caller reads them. Opening truncates an existing file,
        // which lets a test write one path repeatedly.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Names in the folder, to see that no temporary item was left behind.
    std::vector<std::string> namesIn(const fs::path& folder) const
    {
        // The iterator skips only "." and "..", so a temporary item whose name starts with a dot
        // is listed too. It does not descend into subfolders.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no specified order; sorting makes the result comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
};

std::string text(const Data* data) { return data ? stringFromData(*data) : "<none>"; }

}

TEST_F(FileWrapperTest, ReadsFilesFoldersAndLinksWithAttributes)
{
    // The tree read back below is pack with three children: the file a.txt, the folder sub with
    // b.json in it, and a relative link to a.txt.
    fs::create_directories(root / "pack" / "sub");
    writeFile(root / "pack" / "a.txt", "hello");
    writeFile(root / "pack" / "sub" / "b.json", "{}");
    fs::create_symlink("a.txt", root / "pack" / "link");
    ::chmod((root / "pack" / "a.txt").c_str(), 0640);

    // Reads through a file URL with explicit options, where most later reads pass a bare path and
    // no options.
    auto pack = FileWrapper::read(URL::fileURL(root / "pack"), FileWrapper::ReadingOptions::immediate);
    ASSERT_TRUE(pack->isDirectory());
    EXPECT_EQ(pack->preferredFilename(), "pack");
    // The three are a.txt, sub and link. b.json belongs to sub, so it is not counted here.
    ASSERT_EQ(pack->fileWrappers().size(), 3u);

    const auto& a = pack->fileWrappers().at("a.txt");
    EXPECT_TRUE(a->isRegularFile());
    EXPECT_EQ(text(a->regularFileContents()), "hello");
    EXPECT_EQ(a->preferredFilename(), "a.txt");
    // std::get throws if the variant holds another type, so this pins the stored type as a 64-bit
    // integer as well as the value, the 5 bytes of "hello".
    EXPECT_EQ(std::get<std::int64_t>(a->fileAttributes().at(FileAttributeKey::size)), 5);
    // The value is the permission bits alone. The mode that stat gives for this regular file would
    // be 0100640, with the file type in the upper bits.
    EXPECT_EQ(std::get<std::int64_t>(a->fileAttributes().at(FileAttributeKey::posixPermissions)), 0640);
    struct stat info {};
    ::stat((root / "pack" / "a.txt").c_str(), &info);
    auto date = std::get<Date>(a->fileAttributes().at(FileAttributeKey::modificationDate));
    // Seconds since 1970 near 1.7e9 leave a double steps of about 2.4e-7, so nanoseconds cannot
    // survive exactly; the comparison allows one microsecond.
    EXPECT_NEAR(date.timeIntervalSince1970(), double(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9, 1e-6);

    const auto& link = pack->fileWrappers().at("link");
    EXPECT_TRUE(link->isSymbolicLink());
    // The destination is the text stored in the link, not a path resolved against pack.
    EXPECT_EQ(link->symbolicLinkDestination(), "a.txt");
    // The link is not followed: its target exists and holds "hello", yet the link's own wrapper
    // has no contents.
    EXPECT_EQ(link->regularFileContents(), nullptr);

    const auto& sub = pack->fileWrappers().at("sub");
    EXPECT_TRUE(sub->isDirectory());
    EXPECT_EQ(text(sub->fileWrappers().at("b.json")->regularFileContents()), "{}");
    // A folder has no size entry at all, rather than an entry of 0, so callers must check before
    // using at().
    EXPECT_FALSE(sub->fileAttributes().contains(FileAttributeKey::size));
}

TEST_F(FileWrapperTest, ContentsAreExactlyTheFileWhateverItsSize)
{
    // Sizes around the read buffers, and a file whose size the system gives as 0 while it has contents:
    // the contents are the whole file and hold no spare room (a package holds thousands of files).
    for (std::size_t size : { std::size_t(0), std::size_t(1), std::size_t(4095), std::size_t(4096), std::size_t(65537), std::size_t(200000) }) {
        // The letters repeat with period 26, and 4096 leaves a remainder of 14 when divided by 26.
        // A block of that size read twice or skipped would shift the letters and fail the
        // comparison.
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = char('a' + i % 26);
        writeFile(root / "file", bytes);
        auto file = FileWrapper::read(root / "file");
        // This matters for size 0: an empty regular file has contents of length 0, not a null
        // pointer.
        ASSERT_NE(file->regularFileContents(), nullptr);
        EXPECT_EQ(stringFromData(*file->regularFileContents()), bytes) << size;
        EXPECT_EQ(file->regularFileContents()->capacity(), size) << size;
    }
    auto status = FileWrapper::read("/proc/self/status");
    ASSERT_TRUE(status->isRegularFile());
    // rfind with position 0 can match only at the start, so this is a test for the prefix "Name:".
    EXPECT_EQ(text(status->regularFileContents()).rfind("Name:", 0), 0u);
    // The size attribute must agree with the bytes read, not with the 0 that the system reports
    // for this file.
    EXPECT_EQ(std::get<std::int64_t>(status->fileAttributes().at(FileAttributeKey::size)), std::int64_t(status->regularFileContents()->size()));
}

TEST_F(FileWrapperTest, AFolderListedInSeveralPartsIsReadWhole)
{
    // Far more entries than one listing call returns, each folder holding a file of its own.
    const std::string stem(100, 'n');
    fs::create_directories(root / "big");
    // Indexes 0, 3, 6 up to 297 become folders, 100 in all, and the other 200 become files. The
    // names are 101 to 103 bytes long and add up to 30,790 bytes, which is what makes the listing
    // long.
    for (int index = 0; index < 300; ++index) {
        auto name = stem + std::to_string(index);
        if (index % 3 == 0) {
            fs::create_directories(root / "big" / name);
            writeFile(root / "big" / name / "inner", name);
        } else {
            writeFile(root / "big" / name, name);
        }
    }
    auto big = FileWrapper::read(root / "big");
    ASSERT_EQ(big->fileWrappers().size(), 300u);
    for (int index = 0; index < 300; ++index) {
        auto name = stem + std::to_string(index);
        // Stops at a missing name, so that at() below does not throw and the message gives the
        // index.
        ASSERT_TRUE(big->fileWrappers().contains(name)) << index;
        const auto& item = big->fileWrappers().at(name);
        // Each file holds its own or its folder's name, so entries mixed up between two parts of
        // the listing show as wrong text even when the count is right.
        EXPECT_EQ(text(index % 3 == 0 ? item->fileWrappers().at("inner")->regularFileContents() : item->regularFileContents()), name) << index;
    }
}

TEST_F(FileWrapperTest, ReadingFailsWithTheSystemError)
{
    // Opening a pipe for reading normally waits for a writer. None exists here, so a reader that
    // simply opened it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    // Inside a folder the item's kind comes from the folder listing: a pipe there is refused, not opened.
    fs::create_directories(root / "folder");
    // A readable neighbour: one refused item makes the read of the whole folder fail, and no
    // partial tree is returned.
    writeFile(root / "folder" / "a.txt", "a");
    ASSERT_EQ(::mkfifo((root / "folder" / "pipe").c_str(), 0600), 0);
    struct Row {
        const char* description;
        std::function<void()> read;
        std::errc expected;
        fs::path path; // the item the error names
    };
    // The error names the item that failed, not the item asked for: reading "folder" reports
    // "folder/pipe". A web URL has no file path, so its row expects an empty one.
    const Row rows[] = {
        { "missing", [&] { FileWrapper::read(root / "missing"); }, std::errc::no_such_file_or_directory, root / "missing" },
        { "named pipe", [&] { FileWrapper::read(root / "pipe"); }, std::errc::not_supported, root / "pipe" },
        { "named pipe in a folder", [&] { FileWrapper::read(root / "folder"); }, std::errc::not_supported, root / "folder" / "pipe" },
        { "web URL", [&] { FileWrapper::read(*URL::parse("https://example.com/a")); }, std::errc::invalid_argument, {} },
    };
    for (const auto& row : rows) {
        try {
            row.read();
            ADD_FAILURE() << row.description << ": read";
        } catch (const fs::filesystem_error& error) {
            // Two error codes are equal only if both category and number match, so the error must
            // carry the generic category that make_error_code gives for std::errc.
            EXPECT_EQ(error.code(), std::make_error_code(row.expected)) << row.description;
            EXPECT_EQ(error.path1(), row.path) << row.description;
        }
    }
}

TEST_F(FileWrapperTest, WritesATreeThatReadsBackTheSame)
{
    // The tree covers an empty file, a nested folder, an item with its own permissions and a link
    // whose target lies inside the tree.
    auto tree = FileWrapper::directory({
        { "index.html", FileWrapper::regularFile(dataFromString("<p>")) },
        { "empty", FileWrapper::regularFile({}) },
        { "assets", FileWrapper::directory({ { "run.sh", FileWrapper::regularFile(dataFromString("#!/bin/sh"), { { FileAttributeKey::posixPermissions, std::int64_t(0755) } }) } }) },
        { "latest", FileWrapper::symbolicLink("assets/run.sh") },
    });
    tree->write(URL::fileURL(root / "site"));

    // The written folder is the only name in root, so nothing temporary stays beside it.
    EXPECT_EQ(namesIn(root), std::vector<std::string> { "site" });
    EXPECT_EQ(readFile(root / "site" / "index.html"), "<p>");
    EXPECT_EQ(fs::file_size(root / "site" / "empty"), 0u);
    EXPECT_EQ(fs::read_symlink(root / "site" / "latest"), "assets/run.sh");
    // perms::all is 0777, so the set-id and sticky bits are left out of the comparison.
    EXPECT_EQ(fs::status(root / "site" / "assets" / "run.sh").permissions() & fs::perms::all, fs::perms(0755));

    auto back = FileWrapper::read(root / "site");
    EXPECT_EQ(back->fileWrappers().size(), 4u);
    EXPECT_EQ(text(back->fileWrappers().at("assets")->fileWrappers().at("run.sh")->regularFileContents()), "#!/bin/sh");
}

TEST_F(FileWrapperTest, WritingReplacesWhatWasThereWhole)
{
    struct Row {
        const char* description;
        // Puts the old item at the target path before the wrapper is written there.
        std::function<void(const fs::path&)> existing;
        std::shared_ptr<FileWrapper> wrapper;
        std::vector<std::string> expectedNames; // of the written item, or its text for a file
    };
    auto folder = [] {
        return FileWrapper::directory({ { "new.txt", FileWrapper::regularFile(dataFromString("new")) } });
    };
    // The rows pair a new file or folder with an old item of the same kind and of another kind.
    // Since new.txt must be the only name afterwards, a write that merged into the old folder and
    // kept "deep" would fail.
    const Row rows[] = {
        { "file over file", [](const fs::path& p) { writeFile(p, "old"); }, FileWrapper::regularFile(dataFromString("new")), { "new" } },
        { "folder over folder with items", [](const fs::path& p) { fs::create_directories(p / "deep"); writeFile(p / "deep" / "old.txt", "old"); }, folder(), { "new.txt" } },
        { "folder over file", [](const fs::path& p) { writeFile(p, "old"); }, folder(), { "new.txt" } },
        { "file over folder", [](const fs::path& p) { fs::create_directories(p / "deep"); }, FileWrapper::regularFile(dataFromString("new")), { "new" } },
        { "folder over link", [this](const fs::path& p) { fs::create_directories(root / "kept"); fs::create_directory_symlink(root / "kept", p); }, folder(), { "new.txt" } },
    };
    for (const auto& row : rows) {
        fs::path target = root / "target";
        // The previous row leaves a file or a folder here, and the next row's setup needs the path
        // to be free.
        fs::remove_all(target);
        row.existing(target);
        row.wrapper->write(target);
        if (row.wrapper->isDirectory())
            EXPECT_EQ(namesIn(target), row.expectedNames) << row.description;
        else
            EXPECT_EQ(readFile(target), row.expectedNames[0]) << row.description;
        auto names = namesIn(root);
        // Only the last row makes "kept", the folder its link points to. It is setup and not a
        // leftover, so it is dropped before the comparison; for the other rows this removes
        // nothing.
        names.erase(std::remove(names.begin(), names.end(), "kept"), names.end());
        EXPECT_EQ(names, std::vector<std::string> { "target" }) << row.description << ": left items behind";
    }
    EXPECT_TRUE(fs::is_directory(root / "kept")) << "a replaced link's destination is not touched";
}

TEST_F(FileWrapperTest, FailedWriteLeavesTheOldItemAndNoTemporary)
{
    writeFile(root / "target", "old");
    auto bad = FileWrapper::directory();
    auto child = FileWrapper::regularFile(dataFromString("x"));
    // Followed literally, this name would put the file at root/escape, beside the target. Adding
    // the child is accepted; the refusal comes when the tree is written.
    child->setPreferredFilename("../escape");
    bad->addFileWrapper(child);
    EXPECT_THROW(bad->write(root / "target"), fs::filesystem_error);
    EXPECT_EQ(readFile(root / "target"), "old");
    // Shows both that no temporary item remains and that no "escape" file was made.
    EXPECT_EQ(namesIn(root), std::vector<std::string> { "target" });

    // Missing parent folders are not created by a write; it fails instead.
    EXPECT_THROW(FileWrapper::regularFile({})->write(root / "no" / "such" / "folder"), fs::filesystem_error);
}

TEST(FileWrapper, DirectoryChildren)
{
    auto named = FileWrapper::regularFile(dataFromString("1"));
    named->setPreferredFilename("own name");
    // One child has no name of its own and the other has a name that differs from its key, so the
    // checks below can tell the two apart.
    auto folder = FileWrapper::directory({ { "key", FileWrapper::regularFile({}) }, { "other", named } });
    // A child without a name takes the key it was added under.
    EXPECT_EQ(folder->fileWrappers().at("key")->preferredFilename(), "key");
    EXPECT_EQ(named->preferredFilename(), "own name") << "a child's own name is kept";

    // Adding under a taken name never replaces the child already there.
    EXPECT_EQ(folder->addRegularFile(dataFromString("2"), "key"), "2__key");
    // "key" and "2__key" are both taken by now, so the number in front goes on to 3.
    EXPECT_EQ(folder->addRegularFile(dataFromString("3"), "key"), "3__key");
    EXPECT_EQ(text(folder->fileWrappers().at("key")->regularFileContents()), "");
    // The lookup goes by the child object and returns the key it is held under, "other", not its
    // preferred name "own name".
    EXPECT_EQ(folder->keyForFileWrapper(*named), "other");
    folder->removeFileWrapper(*named);
    EXPECT_FALSE(folder->keyForFileWrapper(*named));
    // Left are "key", "2__key" and "3__key"; only "other" went away.
    EXPECT_EQ(folder->fileWrappers().size(), 3u);

    EXPECT_THROW(named->addRegularFile({}, "x"), std::logic_error);
    // This child has no preferred name, so there is nothing to derive a key from.
    EXPECT_THROW(folder->addFileWrapper(FileWrapper::regularFile({})), std::logic_error);
}

TEST(FileWrapper, AssociatedObjectsBelongToTheObject)
{
    // The address of this variable is the key, not its value. Being static, the address stays the
    // same and belongs to no other object.
    static const int tag = 0;
    auto wrapper = FileWrapper::regularFile({});
    EXPECT_EQ(wrapper->associatedObject(&tag), nullptr);
    wrapper->setAssociatedObject(&tag, std::string("value"));
    EXPECT_EQ(std::any_cast<std::string>(*wrapper->associatedObject(&tag)), "value");
    // Storing an empty any removes the entry: the lookup then gives null, not a pointer to an
    // empty any.
    wrapper->setAssociatedObject(&tag, std::any());
    EXPECT_EQ(wrapper->associatedObject(&tag), nullptr);
}
