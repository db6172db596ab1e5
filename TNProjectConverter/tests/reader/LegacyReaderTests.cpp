/*
 * Reads whole legacy packages from the fixtures and checks the pages, stacks nodes, shared
 * partials and used image names that come out. The reader prints one line per phase, and the tests
 * use these both as output to compare and as a gauge of how far a failing read got. A common
 * helper runs the read, collects the lines and keeps either the file or the error. Further tests
 * vary how node work is batched, read two packages at once from several threads, and call the
 * small list and text functions directly.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/project/LegacyFolders.h"
#include "TNProjectConverter/reader/LegacyReader.h"
#include "TNProjectConverter/reader/ProjectError.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"
#include "TNProjectConverter/stacks/ZelvoYHPartial.h"

#include "TNZelvoIL/Context.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/TaskHandle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <mutex>
#include <thread>

using LegacyFixtures::Form;
using namespace TNProjectConverter;
using TN8Project::ProjectError;
using Case = ProjectError::Case;

namespace {

// The labels in the order in which the lines are printed. The empty one at index 9 stands for the
// list of image names, which has no label.
const std::vector<std::string> labels {
    "Wrapper Time", "Read Pages Time", "Read Page Properties Time", "Shared Plugin Time", "Read Stacks Data Time",
    "Convert Stacks Data Time", "Context Creation Time", "Resources Time", "Default Attributes Time", "",
    "Partials Context Creation Time", "Total Time",
};

// The outcome of one read: the file or the error, never both, and the lines printed up to that
// point.
struct Read {
    std::optional<TN8Project::File> file;
    std::exception_ptr error;
    std::vector<std::string> lines;

    // The lines with their numbers cut off ("Wrapper Time 1.25" → "Wrapper Time"); line 10 as it is.
    std::vector<std::string> labelsPrinted() const
    {
        std::vector<std::string> out;
        // A line that starts with "[" becomes the empty label, so the result can be compared with
        // the whole list above.
        for (const auto& line : lines)
            out.push_back(line.starts_with("[") ? std::string() : line.substr(0, line.rfind(' ')));
        return out;
    }
    // Rethrows the stored error to let the catch clause test its type, and returns null when there
    // is no error or one of another type.
    template <typename E>
    const E* errorAs() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const E& caught) {
            // The copy outlives the catch clause. There is one per type and thread, so the pointer
            // is good until the next call for the same type on that thread.
            static thread_local std::optional<E> kept;
            kept.emplace(caught);
            return &*kept;
        } catch (...) {
        }
        return nullptr;
    }
};

std::string packagePath(const std::string& name, Form form = Form::binary) { return LegacyFixtures::packages(form) + "/" + name; }

// Runs the read to its end and never lets the reader's exceptions out, so that a caller can look
// at the lines printed before a failure.
Read read(const std::string& name, Form form = Form::binary, TN8Project::NodeBatching batching = {})
{
    Read result;
    // Lines may arrive from pool threads while the caller waits, so adding one takes the lock.
    std::mutex mutex;
    // In force for this call only; the sink writes into the local result and must not outlast it.
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) {
        std::lock_guard lock(mutex);
        result.lines.emplace_back(line);
    });
    try {
        result.file = Platform::syncWait(TN8Project::from(Platform::URL::fileURL(packagePath(name, form)), {}, batching));
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

std::vector<std::string> pageTitles(const std::vector<std::shared_ptr<TN8Project::Page>>& pages)
{
    std::vector<std::string> out;
    for (const auto& page : pages)
        out.push_back(page->title());
    return out;
}

std::vector<std::string> nodeTitles(const std::vector<std::shared_ptr<ZelvoYHNode>>& nodes)
{
    std::vector<std::string> out;
    for (const auto& node : nodes)
        out.push_back(node->userTitle.value_or("?"));
    // (none)
    return out;
}

// Searches child pages as well and returns the first match. A missing title throws, which ends the
// test with the title in the message instead of a null page.
std::shared_ptr<TN8Project::Page> pageTitled(const TN8Project::File& file, const std::string& title)
{
    for (const auto& page : TN8Project::flattenPages(file.pages))
        if (page->title() == title)
            return page;
    throw std::runtime_error("no page " + title);
}

}

TEST(LegacyReader, MinimalPackage)
{
    for (Form form : LegacyFixtures::bothForms) {
        auto result = read("minimal", form);
        ASSERT_TRUE(result.file) << LegacyFixtures::name(form);
        const auto& file = *result.file;
        EXPECT_EQ(pageTitles(file.pages), (std::vector<std::string> { "A", "C" })) << "B has no folder, D is not listed";
        EXPECT_FALSE(file.pages[0]->isIndex);
        EXPECT_TRUE(file.pages[1]->isIndex);
        // Compares all twelve lines, so a phase that is left out, doubled or moved fails here.
        EXPECT_EQ(result.labelsPrinted(), labels);
        EXPECT_EQ(result.lines[9], "[]");
        EXPECT_TRUE(file.resources.empty());
        ASSERT_TRUE(file.rootResource);
        EXPECT_EQ(file.rootResource->name, "Resources");
        // Without shared plugin data there is no list of partials at all, whereas the list of used
        // image names is there and empty.
        EXPECT_FALSE(file.partials());
        EXPECT_FALSE(file.sharedPluginDataWrapper);
        ASSERT_TRUE(file.usedImageFilenames);
        EXPECT_TRUE(file.usedImageFilenames->empty());
        EXPECT_EQ(file.defaultAttributesSandwich.kind, Sandwich::Kind::pageAttributes);
        EXPECT_EQ(file.sandwich.kind, Sandwich::Kind::document);
        for (const auto& line : result.lines) {
            if (!line.starts_with("["))
                EXPECT_NE(line.find('.'), std::string::npos) << line;
        }
    }
}

// Each package breaks at one step. The error tells which check refused it, and the number of lines
// tells after which phase.
TEST(LegacyReader, FailureLadder)
{
    struct Row {
        const char* package;
        std::optional<Case> error; // none: another error type (below)
        // Lines printed before the failure, which places it among the labels: 3 means that the
        // first three phases were done and the read stopped in "Shared Plugin Time"; 8 means that
        // it stopped at the default attributes.
        std::size_t linesBefore;
    } rows[] = {
        { "fail_package_file", Case::noFileWrappers, 0 },
        { "fail_no_record", Case::invalidContentsPlistFile, 0 },
        { "fail_record_folder", Case::invalidContentsPlistFile, 0 },
        { "fail_no_pages", Case::noPagesWrapper, 0 },
        { "fail_pages_file", Case::noPagesWrappers, 0 },
        { "fail_pages_record_folder", Case::noPagesContentsPlistFile, 0 },
        { "fail_child_record", std::nullopt, 1 },
        { "fail_stacks_plugin", Case::noStacksContentsPlistFile, 3 },
        { "fail_resources_file", Case::noFileWrappers, 7 },
        { "fail_no_defaults", Case::noDefaultPageAttributes, 8 },
        { "fail_defaults_lower_case", Case::noDefaultPageAttributes, 8 },
        { "fail_defaults_no_record", Case::invalidDefaultPageAttributesContentsPlistFile, 8 },
    };
    for (const Row& row : rows) {
        auto result = read(row.package);
        EXPECT_FALSE(result.file) << row.package;
        EXPECT_EQ(result.lines.size(), row.linesBefore) << row.package;
        // Rows without a case expect the reader's other error type, which reports a record that
        // does not decode.
        if (row.error) {
            const auto* error = result.errorAs<ProjectError>();
            ASSERT_TRUE(error) << row.package;
            EXPECT_EQ(error->errorCase(), *row.error) << row.package << " " << error->entry();
        } else {
            const auto* error = result.errorAs<TN8Project::ReadError>();
            ASSERT_TRUE(error) << row.package;
            EXPECT_EQ(error->errorCase(), TN8Project::ReadError::Case::decodeFailure);
        }
    }
    // A path that does not exist fails with the file system's own error, so it is awaited directly
    // here and not looked up among the reader's cases.
    EXPECT_THROW(Platform::syncWait(TN8Project::from(Platform::URL::fileURL(packagePath("no such package")))), std::filesystem::filesystem_error);
}

// The package has one page for each situation: a full tree, stacks on a child page, no stacks, and
// archives that are refused. A refused archive leaves its page without a node but does not fail
// the read.
TEST(LegacyReader, StacksPagesAndTheirNodes)
{
    auto result = read("stacks");
    ASSERT_TRUE(result.file) << (result.error ? "failed" : "");
    const auto& file = *result.file;
    EXPECT_EQ(result.labelsPrinted(), labels);

    auto tree = pageTitled(file, "Tree")->node;
    ASSERT_TRUE(tree);
    // The descendants leave out the top node, so it is put in front to check the whole order.
    std::vector<std::shared_ptr<ZelvoYHNode>> list { tree };
    for (auto& node : tree->allDescendants())
        list.push_back(node);
    EXPECT_EQ(nodeTitles(list), (std::vector<std::string> { "R", "A", "B", "C", "E", "D" }));
    for (const auto& node : list) {
        ASSERT_TRUE(node->context) << *node->userTitle;
        // Each node's own title comes back from its context, so a context given to the wrong node
        // would show.
        EXPECT_EQ(node->context->value<std::string>("title"), *node->userTitle);
    }
    auto deep = pageTitled(file, "Deep");
    ASSERT_TRUE(deep->node) << "a child page's stacks are read like a top-level page's";
    EXPECT_TRUE(deep->isIndex) << "the home page met in pre-order";
    EXPECT_TRUE(deep->node->children[0]->context);
    EXPECT_FALSE(pageTitled(file, "Broken")->node) << "an archive that does not read";
    EXPECT_FALSE(pageTitled(file, "Plain")->node);
    EXPECT_FALSE(pageTitled(file, "Ladder")->node) << "a node listed twice refuses the archive";

    auto site = pageTitled(file, "Site")->node;
    ASSERT_TRUE(site);
    // The cast gives null if the reader made a plain node here, and the check after it catches
    // that.
    auto image = std::dynamic_pointer_cast<ZelvoYHSiteImageNode>(site->allDescendants().back());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->resourceId, "R9") << "pages resolve through the package's resolver";
}

// The attribute steps of phases 7 and 10 all on the pool (one batch from the first node on) or all inline give
// the same contexts and the same image names.
TEST(LegacyReader, NodeBatchingGivesTheSameRead)
{
    // Flattens all contexts of a file into one list: pages first, then partials, each top node
    // followed by its descendants. A missing top node is skipped, but a node without a context
    // still adds an empty dictionary, so the later entries stay in line.
    auto contexts = [](const TN8Project::File& file) {
        std::vector<std::shared_ptr<ZelvoYHNode>> tops;
        for (const auto& page : TN8Project::flattenPages(file.pages))
            tops.push_back(page->node);
        for (const auto& partial : file.partials().value_or(std::vector<std::shared_ptr<ZelvoYHPartial>> {}))
            tops.push_back(partial->topNode);
        std::vector<Platform::AnyValue::Dictionary> values;
        for (const auto& top : tops) {
            if (!top)
                continue;
            values.push_back(top->context ? top->context->allKeyValues() : Platform::AnyValue::Dictionary {});
            for (const auto& node : top->allDescendants())
                values.push_back(node->context ? node->context->allKeyValues() : Platform::AnyValue::Dictionary {});
        }
        return values;
    };
    // The number is the node count from which work goes to the pool: 0 sends all of it there, and
    // the largest possible value none.
    auto pooled = read("stacks", Form::binary, { 0 });
    auto inlined = read("stacks", Form::binary, { std::numeric_limits<std::size_t>::max() });
    ASSERT_TRUE(pooled.file && inlined.file);
    auto expected = contexts(*inlined.file);
    // Two empty lists would also be equal, so the package must really hold contexts.
    EXPECT_GT(expected.size(), 10u);
    EXPECT_EQ(contexts(*pooled.file), expected);
    // The names are compared in order, so work finishing in a different order on the pool must not
    // change the list.
    EXPECT_EQ(pooled.file->usedImageFilenames, inlined.file->usedImageFilenames);
}

TEST(LegacyReader, SharedPartialsAndUsedImageNames)
{
    auto result = read("stacks");
    ASSERT_TRUE(result.file);
    const auto& file = *result.file;
    auto partials = file.partials();
    ASSERT_TRUE(partials);
    std::vector<std::string> partialTitles;
    for (const auto& partial : *partials)
        partialTitles.push_back(partial->title);
    // Capitals stand before small letters; an order that ignores case would put "apple" before
    // "Zebra".
    EXPECT_EQ(partialTitles, (std::vector<std::string> { "", "Site", "Zebra", "apple" }));
    // The file's list and the one in the shared stacks data must agree.
    EXPECT_EQ(file.sharedStacksPluginData->partials, partials);

    // Index 1 is "Site" in the order just checked.
    auto sitePartial = (*partials)[1];
    auto image = std::dynamic_pointer_cast<ZelvoYHSiteImageNode>(sitePartial->topNode->children.at(0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->resourceId, "R9") << "the resolver is read before the partials";
    EXPECT_TRUE(sitePartial->topNode->context);

    // Zebra: a.png, b.PNG; apple: c.gif and d.txt, a.png. Page nodes' names are never listed.
    EXPECT_EQ(result.lines[9], R"(["a.png", "c.gif", "a.png"])");
    // The name "a.png" is listed twice, so duplicates are kept, and "b.PNG" is left out because
    // the ending is compared with its case.
    EXPECT_EQ(*file.usedImageFilenames, (std::vector<std::string> { "a.png", "c.gif", "a.png" }));

    auto jpeg = read("photo_jpeg");
    ASSERT_TRUE(jpeg.file);
    // The ending "jepg" is taken as spelled.
    EXPECT_EQ(*jpeg.file->usedImageFilenames, (std::vector<std::string> { "photo.jpeg", "x.jepg" }));
}

// Covers the ways in which the shared stacks data can be missing, broken or merely without
// partials. The rows fall into three groups: a reader error, a decoding error, or a read that
// succeeds.
TEST(LegacyReader, SharedStacksDataVariants)
{
    struct Row {
        const char* package;
        std::optional<Case> error;
        // True when the record is there but its content does not decode.
        bool decodingError;
        // An absent list and a list of size 0 are different results.
        std::optional<std::size_t> partials; // none: absent
    } rows[] = {
        { "shared_file", Case::noStacksContentsPlistFile, false, {} },
        { "shared_empty", Case::noStacksContentsPlistFile, false, {} },
        { "shared_no_record", Case::noStacksContentsPlistFile, false, {} },
        { "shared_record_folder", Case::noStacksContentsPlistFile, false, {} },
        { "shared_lower_case", Case::noStacksContentsPlistFile, false, {} },
        { "shared_bad_record", std::nullopt, true, {} },
        { "shared_not_archive", std::nullopt, true, {} },
        { "shared_wrong_class", std::nullopt, true, {} },
        { "shared_listed_twice", std::nullopt, true, {} },
        { "shared_no_filling", std::nullopt, false, std::nullopt },
        { "shared_no_partial_data", std::nullopt, false, std::nullopt },
        { "shared_only_external", std::nullopt, false, 0u },
    };
    for (const Row& row : rows) {
        auto result = read(row.package);
        if (row.error) {
            const auto* error = result.errorAs<ProjectError>();
            ASSERT_TRUE(error) << row.package;
            EXPECT_EQ(error->errorCase(), *row.error) << row.package;
            // The folder is checked in the fourth phase, so three lines are out by then.
            EXPECT_EQ(result.lines.size(), 3u) << row.package;
            continue;
        }
        if (row.decodingError) {
            const auto* error = result.errorAs<Platform::DecodingError>();
            ASSERT_TRUE(error) << row.package;
            // The error names the record inside the package, not just the key.
            EXPECT_EQ(error->source(), "SharedPluginData/YHStacksPlugin/Contents.plist") << row.package;
            continue;
        }
        ASSERT_TRUE(result.file) << row.package;
        ASSERT_TRUE(result.file->sharedStacksPluginData) << row.package;
        // Turns the list into its size but keeps absence as no value, so the 0 of
        // "shared_only_external" is not mixed up with the missing lists above it.
        EXPECT_EQ(result.file->partials() ? std::optional<std::size_t>(result.file->partials()->size()) : std::nullopt, row.partials) << row.package;
    }
    // Shared plugin data without a stacks folder is no error: the wrapper is kept and the stacks
    // data stays empty.
    auto other = read("no_shared_stacks");
    ASSERT_TRUE(other.file);
    EXPECT_TRUE(other.file->sharedPluginDataWrapper);
    EXPECT_FALSE(other.file->sharedStacksPluginData);
}

// Both packages hold an image that resolves to an identifier of its own. Were the resolver shared
// between reads, an image of one would at times get the other's.
TEST(LegacyReader, TwoPackagesAtOnceResolveEachTheirOwn)
{
    // Raised from several threads at once, so it is atomic; the checks run after the threads are
    // joined.
    std::atomic<int> wrong { 0 };
    // Set before the first thread starts and in force until all are joined.
    Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        // The number is captured by value, since the loop changes it while the thread runs.
        threads.emplace_back([&, thread] {
            // Threads 0 and 2 read the first package, 1 and 3 the second, each 20 times, so 80
            // reads overlap in changing pairs.
            const char* name = thread % 2 ? "resolver_two" : "resolver_one";
            const char* expected = thread % 2 ? "R-TWO" : "R-ONE";
            for (int round = 0; round < 20; ++round) {
                auto file = Platform::syncWait(TN8Project::from(Platform::URL::fileURL(packagePath(name))));
                auto image = std::dynamic_pointer_cast<ZelvoYHSiteImageNode>(file.pages.at(0)->node->allDescendants().back());
                if (!image || image->resourceId != expected)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(LegacyReader, ListsAndLineTexts)
{
    // The argument is in millionths of the printed unit. A whole number still gets ".0", and very
    // small values change to exponent form, as 10 does.
    EXPECT_EQ(TN8Project::timingText(3'000'000), "3.0");
    EXPECT_EQ(TN8Project::timingText(500'000), "0.5");
    EXPECT_EQ(TN8Project::timingText(10), "1e-05");
    EXPECT_EQ(TN8Project::timingText(1'234'567), "1.234567");
    EXPECT_EQ(TN8Project::imageNamesLine({}), "[]");
    // Quotes and backslashes in a name are escaped, so the line can still be split into its names.
    EXPECT_EQ(TN8Project::imageNamesLine({ "a.png", "q\"\\.gif" }), R"(["a.png", "q\"\\.gif"])");
    // The ending decides, with its case: "b.PNG" is refused, while ".gif" with nothing before the
    // dot and a whole address are taken.
    struct Row {
        const char* text;
        bool taken;
    } rows[] = { { "a.png", true }, { "b.PNG", false }, { ".gif", true }, { "https://x.example/p.webp", true }, { "photo.jpeg", true },
        { "photo.jepg", true }, { "c.tiff", true }, { "d.txt", false }, { "x.avif", true }, { "y.jpg", true } };
    for (const Row& row : rows)
        EXPECT_EQ(TN8Project::isUsedImageName(row.text), row.taken) << row.text;

    EXPECT_TRUE(TN8Project::joinNodeLists({}).empty());
    auto a = std::make_shared<ZelvoYHNode>(), b = std::make_shared<ZelvoYHNode>(), c = std::make_shared<ZelvoYHNode>();
    // The lists are joined in order and an empty one adds nothing. Shared pointers compare by
    // address, so these must be the same nodes and not copies.
    EXPECT_EQ(TN8Project::joinNodeLists({ { a, b }, {}, { c } }), (std::vector<std::shared_ptr<ZelvoYHNode>> { a, b, c }));
    EXPECT_TRUE(TN8Project::flattenPages({}).empty());
}

// The package includes the "Ladder" page, whose archive lists a node twice and is refused. The
// limit covers the whole read and is wide, so it catches a walk that runs away rather than a slow
// machine.
TEST(LegacyReader, LadderArchiveReadsInTime)
{
    // The steady clock is not moved by changes to the system time.
    auto start = std::chrono::steady_clock::now();
    auto result = read("stacks");
    EXPECT_TRUE(result.file);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
