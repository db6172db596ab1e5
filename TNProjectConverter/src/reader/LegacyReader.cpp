/*
 * Reads a legacy project package into a File, in timed phases that each depend on the ones before.
 * The package's records give the page folders, which become a page tree and a flattened list; the
 * later phases walk that list to load records, convert stacks and build settings contexts. The
 * shared stacks data is read before the conversion because it fills the decoding context the pages
 * use. Failures in a single page's loading tasks are swallowed, while a broken package record,
 * shared stacks archive or default attributes record ends the read with an exception.
 */
#include "TNProjectConverter/reader/LegacyReader.h"

#include "TNProjectConverter/project/LegacyFolders.h"
#include "TNProjectConverter/reader/PackageEntries.h"
#include "TNProjectConverter/reader/ProjectError.h"
#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/SiteAttributes.h"
#include "TNProjectConverter/stacks/StackConverter.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"
#include "TNProjectConverter/stacks/ZelvoYHPartial.h"

#include "TNZelvoIL/Context.h"

#include "Platform/CanonicalText.h"
#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/PropertyListCoding.h"
#include "Platform/Task.h"
#include "Platform/UUID.h"
#include "Platform/WhenAll.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>

namespace TNProjectConverter::TN8Project {

namespace {

constexpr std::string_view contentsName = "Contents.plist";

using Clock = std::chrono::steady_clock;

Sandwich decodeRecord(const Platform::Data& bytes, const std::string& fileEntry)
{
    return Platform::PropertyListDecoder { fileEntry }.decode<Sandwich>(bytes);
}

// One phase's line, and the start of the next phase.
class PhaseClock {
public:
    // Both clocks start at construction. The Reader holds this as a member, so timing begins when
    // the Reader is built.
    PhaseClock()
        : total_(Clock::now())
        , phase_(Clock::now())
    {
    }
    void line(std::string_view label)
    {
        print(label, phase_);
        // Restarted after printing, so the output itself is not charged to the next phase.
        phase_ = Clock::now();
    }
    void total() { print("Total Time", total_); }

private:
    static void print(std::string_view label, Clock::time_point since)
    {
        auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since).count();
        Platform::printLine(std::string(label) + " " + timingText(elapsed));
    }
    Clock::time_point total_;
    Clock::time_point phase_;
};

// The callable is taken by value and so lives in the coroutine's frame. The callers' lambdas
// capture their own parameters by reference, which holds because each caller awaits this task
// before it ends. Only exceptions derived from std::exception are swallowed.
template <typename Work>
Platform::Task<void> dropping(Work work)
{
    try {
        work();
    } catch (const std::exception&) {
        // A page's own failure leaves its field absent; the read goes on.
    }
    co_return;
}

// With no tasks it finishes at once and never calls whenAll.
Platform::Task<void> runAll(std::vector<Platform::Task<void>> tasks)
{
    if (!tasks.empty())
        co_await Platform::whenAll(std::move(tasks));
}

// The page pointer is passed by value so the coroutine owns a share of the page for as long as the
// load runs; the two loaders below do the same.
Platform::Task<void> loadRecords(std::shared_ptr<Page> page)
{
    co_await dropping([&] { page->loadSandwich(); });
}

Platform::Task<void> loadAttributes(std::shared_ptr<Page> page)
{
    co_await dropping([&] { page->loadPageAttributesSandwich(); });
}

Platform::Task<void> loadData(std::shared_ptr<Page> page)
{
    co_await dropping([&] { page->loadDataFolder(); });
}

// The context is held by reference, so it must outlive the task; the Reader passes its own member
// and awaits all conversions before moving on. Pages without a stacks archive return early and
// keep no node. The assignment to the node happens only after the read has succeeded.
Platform::Task<void> convertStacks(std::shared_ptr<Page> page, const StacksDecodingContext& context)
{
    if (!page->dataSandwich || !page->dataSandwich->stacksDict || !page->dataSandwich->stacksDict->stacks3)
        co_return;
    // A page archive that does not read (or lists a node twice) leaves the page without a node.
    co_await dropping([&] { page->node = StackConverter::readTopNode(*page->dataSandwich->stacksDict->stacks3, context); });
}

// Lists each top node directly before its own descendants and keeps the order of the tops. The
// tops are dereferenced, so callers filter out null ones first.
std::vector<std::shared_ptr<ZelvoYHNode>> nodeList(const std::vector<std::shared_ptr<ZelvoYHNode>>& tops)
{
    std::vector<std::vector<std::shared_ptr<ZelvoYHNode>>> lists;
    lists.reserve(tops.size());
    for (const auto& top : tops) {
        std::vector<std::shared_ptr<ZelvoYHNode>> list { top };
        auto descendants = top->allDescendants();
        list.insert(list.end(), descendants.begin(), descendants.end());
        lists.push_back(std::move(list));
    }
    return joinNodeLists(lists);
}

}

// Gives milliseconds in the shortest form that reads back to the same double, always recognizable
// as a floating-point number: 1,500,000 ns gives "1.5" and 2,000,000 ns gives "2", which becomes
// "2.0".
std::string timingText(std::int64_t nanoseconds)
{
    double milliseconds = static_cast<double>(nanoseconds) / 1'000'000.0;
    std::array<char, 64> buffer {};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), milliseconds);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    // An exponent also marks the text as floating point, so 1 ns stays "1e-06" and gets no suffix.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

// Formats names as a bracketed, quoted list: a.png and b.png give ["a.png", "b.png"], and no names
// give [].
std::string imageNamesLine(const std::vector<std::string>& names)
{
    std::string line = "[";
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index)
            line += ", ";
        line += '"';
        for (char c : names[index]) {
            // Quotes and backslashes inside a name are escaped so that the closing quote stays
            // unambiguous.
            if (c == '"' || c == '\\')
                line += '\\';
            line += c;
        }
        line += '"';
    }
    return line + "]";
}

bool isUsedImageName(std::string_view text)
{
    // ".jepg" as the older reader had it, and ".jpeg", which it meant.
    static constexpr std::array<std::string_view, 8> suffixes { ".webp", ".avif", ".jpg", ".jepg", ".jpeg", ".png", ".gif", ".tiff" };
    // The comparison is case-sensitive and looks at the end only: "photo.png" counts, "photo.PNG"
    // and "photo.png?x" do not.
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view suffix) { return text.ends_with(suffix); });
}

// Walks depth first with each parent before its children: A with children B and C, followed by D,
// gives A, B, C, D. The result shares the page objects with the tree, so a change made through the
// list shows in the tree.
std::vector<std::shared_ptr<Page>> flattenPages(const std::vector<std::shared_ptr<Page>>& pages)
{
    std::vector<std::shared_ptr<Page>> out;
    for (const auto& page : pages) {
        out.push_back(page);
        if (page->children) {
            auto below = flattenPages(*page->children);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    return out;
}

// Plain concatenation: order is kept and duplicates are not removed.
std::vector<std::shared_ptr<ZelvoYHNode>> joinNodeLists(const std::vector<std::vector<std::shared_ptr<ZelvoYHNode>>>& lists)
{
    std::vector<std::shared_ptr<ZelvoYHNode>> out;
    for (const auto& list : lists)
        out.insert(out.end(), list.begin(), list.end());
    return out;
}

// A missing file raises ProjectError with the file's path in the package; a file that is there but
// does not decode raises the decoder's own error.
Sandwich decodeContentsPlist(const Platform::FileWrapper& folder, const std::string& folderEntry)
{
    std::string fileEntry = entryPath(folderEntry, contentsName);
    const auto* bytes = regularFileNamed(folder, contentsName);
    if (!bytes)
        throw ProjectError(ProjectError::Case::invalidContentsPlistFile, fileEntry);
    return decodeRecord(*bytes, fileEntry);
}

Sandwich readDefaultPageAttributes(const Platform::FileWrapper& package)
{
    constexpr std::string_view name = "DefaultPageAttributes";
    auto folder = childNamed(package, name);
    if (!folder)
        throw ProjectError(ProjectError::Case::noDefaultPageAttributes, std::string(name));
    std::string fileEntry = entryPath(name, contentsName);
    // Folder and file problems share one error case and differ in the entry named: a plain file
    // called DefaultPageAttributes reports that name, a folder without the plist reports the
    // plist's path.
    const auto* bytes = folder->isDirectory() ? regularFileNamed(*folder, contentsName) : nullptr;
    if (!bytes)
        throw ProjectError(ProjectError::Case::invalidDefaultPageAttributesContentsPlistFile, folder->isDirectory() ? fileEntry : std::string(name));
    return decodeRecord(*bytes, fileEntry);
}

// The context is both input and output: a resolver found in the archive is copied back into it,
// and the caller needs that for converting the pages afterwards.
StacksData readStacksData(std::shared_ptr<Platform::FileWrapper> folder, StacksDecodingContext& context, const std::string& entry)
{
    StacksData data;
    // Random on each read, so the id cannot be used to match data between two reads.
    data.id = Platform::UUID::random().uuidString();
    data.wrapper = folder;
    std::string fileEntry = entryPath(entry, contentsName);
    // A null folder, a plain file and a folder without the plist all end in the same error.
    const Platform::Data* bytes = folder && folder->isDirectory() ? regularFileNamed(*folder, contentsName) : nullptr;
    if (!bytes)
        throw ProjectError(ProjectError::Case::noStacksContentsPlistFile, entry);
    data.sandwich = decodeRecord(*bytes, fileEntry);
    // Without an archive, partials stay unset and the context is left as it was. An archive that
    // holds no partials gives an empty list instead.
    if (!data.sandwich.stacksDict || !data.sandwich.stacksDict->partialData)
        return data;
    const Platform::Data& partialData = *data.sandwich.stacksDict->partialData;

    // A working copy that both unarchivers below point to, which is how the state left by decoding
    // the resolver reaches the partials.
    auto shared = std::make_shared<StacksDecodingContext>(context);
    // Each top-level object gets a fresh unarchiver. The class mapping and the context are set
    // before it is returned, as both must be in place when decoding starts.
    auto open = [&] {
        auto unarchiver = std::make_unique<Platform::KeyedUnarchiver>(partialData, fileEntry);
        StackConverter::mapStackClasses(*unarchiver);
        unarchiver->setContext(shared);
        return unarchiver;
    };
    const auto& admitted = StackConverter::admittedClasses();
    try {
        // The resolver first, so that site images inside the partials resolve through this package's table.
        (void)open()->decodeTopLevelObject("resolver", admitted);
        // The resolver was decoded for its effect on the shared context, not for its result. This
        // copy hands that effect to the caller; it is made once, before the partials are decoded.
        context = *shared;

        std::vector<std::shared_ptr<ZelvoYHPartial>> partials;
        auto stored = open()->decodeTopLevelObject("partials", admitted);
        const auto* array = stored ? stored->as<Platform::AnyValue::Array>() : nullptr;
        if (stored && !array)
            throw Platform::DecodingError(Platform::DecodingError::Kind::typeMismatch, { Platform::CodingKey::key("partials") }, "Expected a set of partials");
        for (std::size_t index = 0; array && index < array->size(); ++index) {
            // The path names the failing element: a wrong third item is reported at index 2 under
            // "partials".
            Platform::CodingPath at { Platform::CodingKey::key("partials"), Platform::CodingKey::index(index) };
            auto partial = Platform::instanceOf<ZelvoYHPartial>((*array)[index]);
            if (!partial)
                throw Platform::DecodingError(Platform::DecodingError::Kind::typeMismatch, at, "Expected a partial");
            // Checked before the filter below, so a malformed tree in an external or template
            // partial also fails the read.
            if (partial->topNode) {
                at.push_back(Platform::CodingKey::key("topNode"));
                StackConverter::checkNodeTree(*partial->topNode, at);
            }
            if (!partial->isExternal() && !partial->isTemplate())
                partials.push_back(std::move(partial));
        }
        // Stable, so partials that compare equal stay in archive order.
        std::stable_sort(partials.begin(), partials.end(), [](const auto& a, const auto& b) { return *a < *b; });
        data.partials = std::move(partials);
    } catch (const Platform::DecodingError& error) {
        // An error that already names its source keeps it; others, such as the mismatches thrown
        // above, get this file's entry.
        throw error.source() ? error : error.withSource(fileEntry);
    }
    return data;
}

namespace {

// One read: the phases in order, each ending with its line.
class Reader {
public:
    Reader(std::shared_ptr<Platform::FileWrapper> package, Platform::URL documentURL, ReferenceAccess access, NodeBatching batching)
        : package_(std::move(package))
        , documentURL_(std::move(documentURL))
        , access_(std::move(access))
        , batching_(batching)
    {
    }

    // Can run only once per Reader, since the results are moved out of the members at the end. The
    // order is binding: readSharedPlugin fills the decoding context before convertStacksData uses
    // it, and createContexts needs the nodes that the conversion makes.
    Platform::Task<File> read()
    {
        readWrapper();
        clock_.line("Wrapper Time");
        readPages();
        clock_.line("Read Pages Time");
        co_await readPageProperties();
        clock_.line("Read Page Properties Time");
        readSharedPlugin();
        clock_.line("Shared Plugin Time");
        co_await readStacksData();
        clock_.line("Read Stacks Data Time");
        co_await convertStacksData();
        clock_.line("Convert Stacks Data Time");
        co_await createContexts();
        clock_.line("Context Creation Time");
        // Resources come first because the database step takes them as input. It also reads the
        // root record, which is moved away only when the File is filled.
        resources_ = readResources(*package_);
        rootFolder_ = readResourceDatabase(rootRecord_, resources_, documentURL_, access_);
        clock_.line("Resources Time");
        defaultAttributes_ = readDefaultPageAttributes(*package_);
        clock_.line("Default Attributes Time");
        co_await createPartialContexts();
        clock_.line("Partials Context Creation Time");
        clock_.total();

        File file;
        file.wrapper = package_;
        file.sandwich = std::move(rootRecord_);
        file.defaultAttributesSandwich = std::move(defaultAttributes_);
        file.pages = std::move(pages_);
        file.resources = std::move(resources_);
        file.rootResource = std::move(rootFolder_);
        file.sharedPluginDataWrapper = std::move(sharedFolder_);
        file.sharedStacksPluginData = std::move(stacksData_);
        file.usedImageFilenames = std::move(usedImageNames_);
        co_return file;
    }

private:
    void readWrapper()
    {
        if (!package_->isDirectory())
            throw ProjectError(ProjectError::Case::noFileWrappers, "");
        rootRecord_ = decodeContentsPlist(*package_);
        std::string pagesEntry = "Pages";
        auto pagesFolder = childNamed(*package_, pagesEntry);
        // Both spellings of the folder are accepted. pagesEntry follows the one tried, so later
        // paths use the name actually found.
        if (!pagesFolder) {
            pagesEntry = "pages";
            pagesFolder = childNamed(*package_, pagesEntry);
        }
        if (!pagesFolder)
            throw ProjectError(ProjectError::Case::noPagesWrapper, "Pages");
        if (!pagesFolder->isDirectory())
            throw ProjectError(ProjectError::Case::noPagesWrappers, pagesEntry);
        std::string fileEntry = entryPath(pagesEntry, contentsName);
        const auto* bytes = regularFileNamed(*pagesFolder, contentsName);
        if (!bytes)
            throw ProjectError(ProjectError::Case::noPagesContentsPlistFile, fileEntry);
        pagesRecord_ = decodeRecord(*bytes, fileEntry);
        // The record's name list sets the page order. A listed name without a matching child is
        // skipped without an error.
        for (const auto& name : pagesRecord_.subsandwichNames) {
            if (auto folder = childNamed(*pagesFolder, name))
                pageFolders_.emplace_back(std::move(folder), entryPath(pagesEntry, name));
        }
    }

    void readPages()
    {
        for (auto& [folder, entry] : pageFolders_)
            pages_.push_back(Page::create(folder, entry));
        flattened_ = flattenPages(pages_);
        // Marks at most one page, the first match in flattened order, and subpages can match too.
        // Canonical comparison treats an accented letter stored as one code point and as letter
        // plus combining mark as the same name.
        if (pagesRecord_.pagesDict && pagesRecord_.pagesDict->homePage) {
            const std::string& home = *pagesRecord_.pagesDict->homePage;
            for (const auto& page : flattened_) {
                const auto& name = page->wrapper()->preferredFilename();
                if (name && Platform::canonicallyEqual(*name, home)) {
                    page->isIndex = true;
                    break;
                }
            }
        }
    }

    // Two independent tasks per page, so 3 pages give 6 tasks, and a failed attribute load does
    // not discard the page's main record.
    Platform::Task<void> readPageProperties()
    {
        std::vector<Platform::Task<void>> tasks;
        tasks.reserve(flattened_.size() * 2);
        for (const auto& page : flattened_) {
            tasks.push_back(loadRecords(page));
            tasks.push_back(loadAttributes(page));
        }
        co_await runAll(std::move(tasks));
    }

    // Shared data is optional: without the folder or its stacks child, stacksData_ stays empty. A
    // stacks child that is present must read correctly, as its errors are not caught here.
    void readSharedPlugin()
    {
        sharedFolder_ = childNamed(*package_, "SharedPluginData");
        if (!sharedFolder_ || !sharedFolder_->isDirectory())
            return;
        // The call is qualified because the member function of the same name would otherwise hide
        // the free one.
        if (auto stacks = childNamed(*sharedFolder_, "YHStacksPlugin"))
            stacksData_ = TN8Project::readStacksData(stacks, decoding_);
    }

    // Loads each page's own data folder; the shared stacks data was read in the step before.
    Platform::Task<void> readStacksData()
    {
        std::vector<Platform::Task<void>> tasks;
        for (const auto& page : flattened_)
            tasks.push_back(loadData(page));
        co_await runAll(std::move(tasks));
    }

    Platform::Task<void> convertStacksData()
    {
        std::vector<Platform::Task<void>> tasks;
        // All tasks refer to the same decoding_ member, so it must not be changed until they have
        // finished.
        for (const auto& page : flattened_)
            tasks.push_back(convertStacks(page, decoding_));
        co_await runAll(std::move(tasks));
    }

    Platform::Task<void> createContexts()
    {
        std::vector<std::shared_ptr<ZelvoYHNode>> tops;
        // Pages without stacks, or whose archive did not read, have no node and are left out, as
        // nodeList needs non-null tops.
        for (const auto& page : flattened_) {
            if (page->node)
                tops.push_back(page->node);
        }
        co_await StackConverter::buildSettingsContexts(nodeList(tops), batching_.inlineBelow);
    }

    // The used image names are gathered here from the partials' nodes alone; the pages' nodes are
    // not searched.
    Platform::Task<void> createPartialContexts()
    {
        std::vector<std::shared_ptr<ZelvoYHNode>> tops;
        if (stacksData_ && stacksData_->partials) {
            for (const auto& partial : *stacksData_->partials) {
                if (partial->topNode)
                    tops.push_back(partial->topNode);
            }
        }
        auto nodes = nodeList(tops);
        co_await StackConverter::buildSettingsContexts(nodes, batching_.inlineBelow);

        std::vector<std::string> names;
        for (const auto& node : nodes) {
            if (!node->context)
                continue;
            for (const auto& value : node->context->allContextValues()) {
                // Values that hold something other than a string give a null pointer and are
                // passed over. A name used twice is listed twice.
                if (const auto* text = value.payload<std::string>(); text && isUsedImageName(*text))
                    names.push_back(*text);
            }
        }
        Platform::printLine(imageNamesLine(names));
        usedImageNames_ = std::move(names);
    }

    std::shared_ptr<Platform::FileWrapper> package_;
    Platform::URL documentURL_;
    ReferenceAccess access_;
    NodeBatching batching_;
    PhaseClock clock_;
    StacksDecodingContext decoding_;

    Sandwich rootRecord_;
    Sandwich pagesRecord_;
    // Each folder with its path inside the package.
    std::vector<std::pair<std::shared_ptr<Platform::FileWrapper>, std::string>> pageFolders_;
    std::vector<std::shared_ptr<Page>> pages_;
    // The same page objects as in pages_, including subpages. The File receives only the tree.
    std::vector<std::shared_ptr<Page>> flattened_;
    std::shared_ptr<Platform::FileWrapper> sharedFolder_;
    std::optional<StacksData> stacksData_;
    std::vector<Resource> resources_;
    std::shared_ptr<TNSiteFolder> rootFolder_;
    Sandwich defaultAttributes_;
    std::vector<std::string> usedImageNames_;
};

}

// Ties the default batching value to the converter's own threshold: changing one without the other
// stops the build.
static_assert(NodeBatching {}.inlineBelow == StackConverter::inlineSettingsThreshold);

Platform::Task<File> from(std::shared_ptr<Platform::FileWrapper> wrapper, Platform::URL documentURL, ReferenceAccess access, NodeBatching batching)
{
    // Lives in this coroutine's frame, which keeps it alive while its read() is suspended.
    Reader reader(std::move(wrapper), std::move(documentURL), std::move(access), batching);
    co_return co_await reader.read();
}

// The package is loaded before the Reader exists, so that time is not part of the printed total.
Platform::Task<File> from(Platform::URL url, ReferenceAccess access, NodeBatching batching)
{
    auto wrapper = Platform::FileWrapper::read(url);
    co_return co_await from(std::move(wrapper), std::move(url), std::move(access), batching);
}

}
