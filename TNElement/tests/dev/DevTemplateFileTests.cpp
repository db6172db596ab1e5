/*
 * Checks a single template file: what it answers from its name and scope, and how its compiled
 * template, its error and its change signal react to saves. Two kinds of bad save differ. Text
 * with a syntax error replaces the template with an error and is announced, while bytes that are
 * not UTF-8 set an error but keep the old template and stay silent.
 */
#include "TNElement/DevTemplateFile.h"

#include <TestSupport/Files.h>
#include <TestSupport/Waiting.h>

#include <TNZelvoIL/TNTemplate.h>

#include <gtest/gtest.h>

#include <fstream>

using TNElement::Template;
using TNElement::Dev::TemplateFile;
using TNElement::Dev::TemplateFileError;
namespace fs = std::filesystem;

namespace {

// Turns the stored exception into a code by rethrowing it, since an exception_ptr cannot be
// inspected directly. No error gives nullopt.
std::optional<TemplateFileError::Code> errorCode(const TemplateFile& file)
{
    auto error = file.error();
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const TemplateFileError& fileError) {
        return fileError.code();
    } catch (...) {
        return TemplateFileError::Code::badTemplate; // any other error: the transpiler's
    }
}

// Saved as editors do: a new file renamed over the old one.
void save(const TestSupport::ScratchFolder& folder, const std::string& name, const std::string& bytes)
{
    // The bytes are complete before the watched name changes hands, so a reader finds the old
    // content or the new, not a part. This lets the tests count events exactly.
    std::ofstream(folder / (name + ".tmp"), std::ios::binary) << bytes;
    fs::rename(folder / (name + ".tmp"), folder / name);
}

}

TEST(DevTemplateFile, AnswersByFileNameAndScope)
{
    TestSupport::ScratchFolder folder;
    folder.write("header.html", "<p>{{title}}</p>");
    auto file = TemplateFile::make(Platform::URL::fileURL(folder / "header.html"), Template::FileScope::headStart);
    EXPECT_EQ(file->name(), "header");
    EXPECT_EQ(file->filename(), "header.html");
    EXPECT_TRUE(file->isHTML());
    EXPECT_FALSE(file->isCSS());
    EXPECT_TRUE(file->isHeadStart());
    EXPECT_FALSE(file->isPage());
    EXPECT_FALSE(file->error());
    EXPECT_NO_THROW(file->compiledTemplate());

    auto backend = TemplateFile::make(Platform::URL::fileURL(folder / "header.html"), Template::FileScope::backend);
    // The same file in the backend scope answers no to these five questions, so the scope given to
    // make() decides and not the path.
    EXPECT_FALSE(backend->isEach() || backend->isPage() || backend->isInclude() || backend->isHeadStart() || backend->isBodyEnd());
}

TEST(DevTemplateFile, SyntaxErrorClearsTheTemplateAndTheFixRestoresItWithOneEvent)
{
    TestSupport::ScratchFolder folder;
    folder.write("index.html", "<p>{{a}}</p>");
    auto file = TemplateFile::make(Platform::URL::fileURL(folder / "index.html"), Template::FileScope::each);
    ASSERT_NO_THROW(file->compiledTemplate());
    TestSupport::Counter changes;
    auto subscription = file->templateChanged().sink([&] { changes.add(); });

    // An #if block closed by /each does not compile.
    save(folder, "index.html", "<p>{{#if a}}x{{/each}}</p>");
    ASSERT_TRUE(changes.waitUntilAtLeast(1));
    EXPECT_TRUE(file->error());
    try {
        file->compiledTemplate();
        // Reached when no exception came; without it the test would pass with a stale template.
        ADD_FAILURE() << "a template after a failed compilation";
    } catch (const TemplateFileError& error) {
        EXPECT_EQ(error.code(), TemplateFileError::Code::badTemplate);
    }

    save(folder, "index.html", "<p>{{a}}</p>");
    ASSERT_TRUE(changes.waitUntilAtLeast(2));
    EXPECT_FALSE(file->error());
    EXPECT_NO_THROW(file->compiledTemplate());
    // One event for the broken save and one for the repair, with nothing extra in between.
    EXPECT_EQ(changes.value(), 2);
}

TEST(DevTemplateFile, SaveThatIsNoUTF8KeepsTheTemplateAndSendsNothing)
{
    TestSupport::ScratchFolder folder;
    folder.write("index.html", "<p>{{a}}</p>");
    auto file = TemplateFile::make(Platform::URL::fileURL(folder / "index.html"), Template::FileScope::each);
    auto before = file->compiledTemplate();
    TestSupport::Counter changes;
    auto subscription = file->templateChanged().sink([&] { changes.add(); });

    // "<p>" in UTF-16LE with a byte-order mark.
    save(folder, "index.html", std::string("\xff\xfe<\0p\0>\0", 8));
    // The error is polled because this save sends no event to wait for. Once it is visible the
    // save has been handled, so the count of zero below means something.
    ASSERT_TRUE(TestSupport::eventually([&] { return errorCode(*file) == TemplateFileError::Code::badEncoding; }));
    EXPECT_EQ(file->compiledTemplate(), before);
    EXPECT_EQ(changes.value(), 0);
}

TEST(DevTemplateFile, AFolderDeliversNothing)
{
    TestSupport::ScratchFolder folder;
    folder.makeFolder("sub");
    auto file = TemplateFile::make(Platform::URL::fileURL(folder / "sub"), Template::FileScope::page);
    EXPECT_FALSE(file->error());
    // No error was recorded, but nothing was compiled either, and asking for the template still
    // throws.
    EXPECT_THROW(file->compiledTemplate(), TemplateFileError);
}
