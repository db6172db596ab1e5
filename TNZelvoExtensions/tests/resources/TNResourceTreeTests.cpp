/*
 * Checks the tree that folders and files form: walking and searching it, sorting, merging, moving
 * resources between folders, and keeping the library's index and announcements in step with it.
 * The trees are built from folder and file with append, and names turns a child list into strings
 * so that order can be compared at a glance. A resource sits in one place at a time, so inserting
 * it elsewhere takes it out of its former folder. Tests that use a TNResources library work
 * through its root resource, which counts as an entry of the index.
 */
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/TNResource.h"
#include "TNZelvoExtensions/TNResources.h"

#include <Platform/Diagnostics.h>
#include <Platform/FileWrapper.h>

#include <gtest/gtest.h>

using namespace TNZelvoExtensions;
using Children = TNResource::Children;

namespace {

// The time stamp matters to the date sorts; the other tests leave it at 0.
std::shared_ptr<TNResource> file(std::string name, double timeStamp = 0)
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(std::move(name));
    resource->timeStamp = Platform::Date { timeStamp };
    return resource;
}

std::vector<std::string> names(const Children& resources)
{
    std::vector<std::string> out;
    for (const auto& resource : resources)
        out.push_back(resource->name());
    return out;
}

// Collects diagnostic lines for as long as it exists. The sink captures this, so an object must
// stay where it was created; a moved one would still write to the old address. The vector comes
// first because members are destroyed in reverse order, which ends the sink before its target
// goes.
struct Lines {
    std::vector<std::string> lines;
    Platform::ScopedDiagnosticsSink sink { [this](std::string_view line) { lines.emplace_back(line); } };
};

}

TEST(TNResourceTree, Walks)
{
    // [file A, folder F (file B), file C]
    auto root = TNResource::folder("root");
    auto f = TNResource::folder("F");
    root->append(file("A"));
    root->append(f);
    f->append(file("B"));
    root->append(file("C"));

    struct Row {
        const char* walk;
        Children result;
        std::vector<std::string> expected;
    };
    // Two orders are in play. allResources leaves folders out and lists a folder's own files
    // before going deeper, giving A, C, B. allDescendants keeps folders and goes depth first in
    // child order, giving A, F, B, C. Neither lists the starting folder, yet a lone file does list
    // itself. The upward walks start at the root, and of the two only resourceHierarchy includes
    // the resource itself.
    Row rows[] = {
        { "allResources", root->allResources(), { "A", "C", "B" } },
        { "allDescendants", root->allDescendants(), { "A", "F", "B", "C" } },
        { "allChildFolders", root->allChildFolders(), { "F" } },
        { "resourceHierarchy", f->children()[0]->resourceHierarchy(), { "root", "F", "B" } },
        { "allParents", f->children()[0]->allParents(), { "root", "F" } },
        { "allResources of a lone file", root->children()[0]->allResources(), { "A" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.walk);
        EXPECT_EQ(names(row.result), row.expected);
    }
    auto b = f->children()[0];
    EXPECT_EQ(root->resource(b->identifier, TNResource::IncludeFolders::no), b);
    // With folders excluded a matching identifier still gives null, so a caller can't tell a
    // folder from an unknown identifier.
    EXPECT_EQ(root->resource(f->identifier, TNResource::IncludeFolders::no), nullptr);
    EXPECT_EQ(root->resource(f->identifier, TNResource::IncludeFolders::yes), f);
    EXPECT_EQ(root->childFolderNamed("F"), f);
    EXPECT_EQ(root->childFolderNamed("f"), nullptr);
    EXPECT_TRUE(b->isDescendedFrom(root));
    // A resource counts as descended from itself, which matters to code that uses this check to
    // rule out a move.
    EXPECT_TRUE(b->isDescendedFrom(b));
    EXPECT_FALSE(root->isDescendedFrom(b));
    EXPECT_TRUE(b->parentIdsExistWithin({}));
    EXPECT_FALSE(b->parentIdsExistWithin({ root->identifier }));
    EXPECT_FALSE(b->parentIdsExistWithin({ "x", "x" }));
    EXPECT_TRUE(b->parentIdsExistWithin({ "x", "y" }));
}

TEST(TNResourceTree, Sorts)
{
    struct Row {
        const char* description;
        std::function<void(TNResource&)> sort;
        std::vector<std::string> expected;
    };
    // "Alpha" and "alpha" are equal keys and keep the order in which they were appended.
    // Descending keeps that order too, so it is not the ascending list read backwards: Alpha stays
    // ahead of alpha in both. The date rows go by the stamps 1 to 4 and ignore the names.
    Row rows[] = {
        { "alphabetically, equal keys keep their order", [](TNResource& r) { r.sortAlphabetically(); }, { "Alpha", "alpha", "beta", "E\u0301mile" } },
        { "alphabetically reversed", [](TNResource& r) { r.sortAlphabetically(TNResource::SortDirection::descending); }, { "E\u0301mile", "beta", "Alpha", "alpha" } },
        { "oldest first", [](TNResource& r) { r.sortOldestFirst(); }, { "alpha", "Alpha", "beta", "E\u0301mile" } },
        { "newest first", [](TNResource& r) { r.sortNewestFirst(); }, { "E\u0301mile", "beta", "Alpha", "alpha" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Sorting changes the folder in place, so each row needs a fresh one with the same
        // starting order.
        auto folder = TNResource::folder("F");
        folder->append(file("beta", 3));
        folder->append(file("Alpha", 2));
        folder->append(file("alpha", 1));
        folder->append(file("E\u0301mile", 4)); // decomposed: sorts after the ASCII letters by its NFC form
        row.sort(*folder);
        EXPECT_EQ(names(folder->children()), row.expected) << "";
    }
}

// A folder merged into a parent that already has a child folder of that name is dissolved into it,
// and no second Images appears.
TEST(TNResourceTree, MergingAFolderIntoItsNamesake)
{
    auto target = TNResource::folder("Site");
    auto images = TNResource::folder("Images");
    target->append(images);
    images->append(file("X"));

    auto incoming = TNResource::folder("Images");
    for (auto name : { "1", "2", "3" })
        incoming->append(file(name));
    auto newFolder = TNResource::folder("Docs");
    incoming->append(newFolder);

    target->mergeResource(incoming, TNResource::notFound);
    // The files end up in front of X in reverse, as if put at index 0 one by one: 1, X, then 2, 1,
    // X, then 3, 2, 1, X. The folder Docs has no namesake there and goes to the end.
    EXPECT_EQ(names(images->children()), (std::vector<std::string> { "3", "2", "1", "X", "Docs" }));
    EXPECT_EQ(names(target->children()), (std::vector<std::string> { "Images" }));

    // Without a namesake the index decides: 0 puts Z in front, and notFound appends Last.
    target->mergeResource(file("Z"), 0);
    target->mergeResource(file("Last"), TNResource::notFound);
    EXPECT_EQ(names(target->children()), (std::vector<std::string> { "Z", "Images", "Last" }));

    // Resources of these three kinds take no children through a merge; the call leaves them empty.
    for (auto kind : { SiteResourceKind::smartFolder, SiteResourceKind::internalResource, SiteResourceKind::remoteResource }) {
        auto other = TNResource::make();
        other->kind = kind;
        other->mergeResource(file("n"), TNResource::notFound);
        EXPECT_TRUE(other->children().empty());
    }
}

// Attaching a prepared subtree sends a single list for the whole of it, not one per level. A
// folder comes before its contents, so a listener can handle a parent before its children.
TEST(TNResourceTree, OneAddedListForANestedFolderFolderFirstDepthFirst)
{
    TNResources library;
    std::vector<std::vector<std::string>> added;
    auto token = library.publishers().resourcesAdded->sink([&](const Children& list) { added.push_back(names(list)); });
    auto outer = TNResource::folder("outer");
    auto inner = TNResource::folder("inner");
    outer->append(inner);
    inner->append(file("a"));
    outer->append(file("b"));
    library.rootResource()->append(outer);
    EXPECT_EQ(added, (std::vector<std::vector<std::string>> { { "outer", "inner", "a", "b" } }));
    // The root, outer, inner, a and b.
    EXPECT_EQ(library.resourceIndex().size(), 5u);
}

TEST(TNResourceTree, RemovingAndReattachingKeepsIndexAndRemovedNamesInStep)
{
    TNResources library;
    auto folder = TNResource::folder("F");
    auto one = file("one.png");
    auto two = file("two.png");
    folder->append(one);
    folder->append(two);
    library.rootResource()->append(folder);
    // The set of removed names is compared exactly below, so the test starts from a cleared state.
    library.clearDirtyState();
    ASSERT_EQ(library.resourceIndex().size(), 4u);

    folder->removeFromParent();
    // Removal records the stored file names, not the identifiers, and covers the folder and
    // everything inside it. The index falls from four entries to the root alone.
    EXPECT_EQ(library.removedResources,
        (std::set<std::string> { folder->preferredFilename(), one->preferredFilename(), two->preferredFilename() }));
    EXPECT_EQ(library.resourceIndex().size(), 1u);
    EXPECT_EQ(folder->parentIdentifier, library.rootIdentifier()) << "a detached resource keeps its parent identifier";

    library.rootResource()->append(folder);
    // Reattaching must take the names off the list again, since those resources are in use once
    // more.
    EXPECT_TRUE(library.removedResources.empty());
    EXPECT_EQ(library.resourceIndex().size(), 4u);

    // Not a child: nothing changes, nothing is announced, nothing is forgotten.
    int changes = 0;
    auto token = library.publishers().resourceChanged->sink([&](const auto&) { ++changes; });
    // The file belongs to the folder F, not directly to the root, so the root has nothing to
    // remove.
    library.rootResource()->remove(one);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(library.removedResources.empty());
    EXPECT_EQ(library.resource(one->identifier), one);
}

TEST(TNResourceTree, InsertMovesAResourceInsteadOfCopyingIt)
{
    auto root = TNResource::folder("R");
    auto a = TNResource::folder("A");
    auto b = TNResource::folder("B");
    root->append(a);
    root->append(b);
    auto x = file("x");
    a->append(x);
    b->append(file("b1"));
    b->append(file("b2"));
    b->append(file("b3"));

    // A position of -1 means the end. Inserting also empties x's place in A, so no separate
    // removal is needed.
    b->insert(x, -1);
    EXPECT_TRUE(a->children().empty());
    EXPECT_EQ(names(b->children()), (std::vector<std::string> { "b1", "b2", "b3", "x" }));
    EXPECT_EQ(x->parent(), b);

    // Moving within the same folder: the index counts after the resource left its place.
    b->insert(x, 0);
    EXPECT_EQ(names(b->children()), (std::vector<std::string> { "x", "b1", "b2", "b3" }));
    // Once x has left its place three children remain, so 99 is cut down to 3, the end.
    b->insert(x, 99); // clamped
    EXPECT_EQ(names(b->children()), (std::vector<std::string> { "b1", "b2", "b3", "x" }));

    // Both resources leave B, the second being b1, and they arrive in A in the order of the list.
    a->insert(Children { x, b->children()[0] }, 0);
    EXPECT_EQ(names(a->children()), (std::vector<std::string> { "x", "b1" }));
    EXPECT_EQ(names(b->children()), (std::vector<std::string> { "b2", "b3" }));

    auto y = file("y");
    // The sibling lands directly behind x, not at the end of the folder.
    a->children()[0]->appendSibling(y);
    EXPECT_EQ(names(a->children()), (std::vector<std::string> { "x", "y", "b1" }));
    // A root has no parent to hold a sibling, so the call does nothing and its own children stay
    // at two.
    root->appendSibling(file("nowhere"));
    EXPECT_EQ(root->children().size(), 2u);
}

// Attaching a resource below itself would close a ring, and walks up or down the tree would not
// end. Such a request is dropped with one diagnostic line and leaves the tree as it was.
TEST(TNResourceTree, AnAncestorAttachedBelowItselfIsRefused)
{
    Lines lines;
    auto root = TNResource::folder("R");
    auto a = TNResource::folder("A");
    auto b = TNResource::folder("B");
    root->append(a);
    a->append(b);
    // This and the next three calls try the ways in: append, insert of one, insert of a list, and
    // a folder into itself. They account for the four lines counted below.
    b->append(root);
    b->insert(a, 0);
    b->insert(Children { a }, 0);
    a->append(a);
    EXPECT_TRUE(b->children().empty());
    EXPECT_EQ(a->parent(), root);
    EXPECT_TRUE(root->isRootNode());
    EXPECT_EQ(lines.lines.size(), 4u);
    // Still just A and B, so no refused call detached anything on the way.
    EXPECT_EQ(root->allDescendants().size(), 2u);
}

TEST(TNResourceTree, DuplicatesPairByContentAndEmptyResourcesPairWithNothing)
{
    auto mine = TNResource::folder("mine");
    auto theirs = TNResource::folder("theirs");
    // Every wrapper is named x and the resource names differ, so a pair can come about through the
    // bytes alone.
    auto withContent = [](std::string name, std::string content) {
        auto resource = file(std::move(name));
        resource->setWrapper(regularFileWrapper(Platform::dataFromString(content), "x"));
        return resource;
    };
    auto a = withContent("a", "same");
    auto b = withContent("b", "other");
    auto empty1 = file("e1");
    mine->append(a);
    mine->append(b);
    mine->append(empty1);
    auto a2 = withContent("a2", "same");
    theirs->append(a2);
    theirs->append(file("e2"));
    // The result maps a resource of mine to its equal in theirs. Of the candidates a finds a2 and
    // b finds nothing; e1 and e2 both lack content, which does not count as being equal.
    auto pairs = mine->duplicateResources(theirs);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs.at(a), a2);
}

// The answer depends on the folder a resource lies in, not on its own kind: the smart folder can
// be moved within R, but the video inside it can't.
TEST(TNResourceTree, ReorderingInsideSmartFoldersIsNotAllowed)
{
    auto root = TNResource::folder("R");
    auto smart = TNResource::make();
    smart->kind = SiteResourceKind::smartFolder;
    root->append(smart);
    auto video = file("v");
    smart->append(video);
    EXPECT_TRUE(root->allowsReordering());
    EXPECT_TRUE(smart->allowsReordering());
    EXPECT_FALSE(video->allowsReordering());
}
