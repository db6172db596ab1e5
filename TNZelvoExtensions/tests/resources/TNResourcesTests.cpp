/*
 * Exercises the resource library through its JSON form: tests build or decode a library, inspect
 * the tree it makes, and encode it again to compare texts. The JSON holds a flat map of resources,
 * the root's identifier and lists of children by parent, and the tree comes from joining the
 * three. Inconsistent lists are reported as diagnostic lines that a scoped sink collects, while a
 * missing root or missing lists throw. File contents are restored separately from a folder wrapper
 * after decoding. One test needs python3 to be installed.
 */
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/TNResource.h"
#include "TNZelvoExtensions/TNResources.h"

#include <Platform/Diagnostics.h>
#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <TestSupport/Files.h>

using namespace TNZelvoExtensions;
using TestSupport::ScratchFolder;

namespace {

// Goes through the general encoder and then serializes, which makes it the reference text that
// encodedText and writeMetadataTo are compared with.
std::string encoded(const TNResources& library)
{
    Platform::JSON json;
    Platform::Encoder encoder(json);
    library.encode(encoder);
    return Platform::serializeJSON(json);
}

std::shared_ptr<TNResources> decoded(std::string_view text)
{
    return Platform::JSONDecoder {}.decode<std::shared_ptr<TNResources>>(text);
}

// Gathers standard output until end of file. A pipe that fails to open gives an empty string and
// the exit status is dropped, so a caller has to judge by the text alone.
std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n;
    // The pipe is tested first so that a null one never reaches fread.
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    if (pipe)
        ::pclose(pipe);
    return output;
}

// Builds one member of the resources object, key included. Nothing is escaped, so arguments must
// be plain text: record("A", 0, "A") gives "A":{"identifier":"A","kind":0,"name":"A"}. No
// parentIdentifier is written, so the children lists alone place these resources.
std::string record(const std::string& id, int kind, const std::string& name)
{
    return "\"" + id + "\":{\"identifier\":\"" + id + "\",\"kind\":" + std::to_string(kind) + ",\"name\":\"" + name + "\"}";
}

}

TEST(TNResources, ANewLibraryEncodesItsRootAloneAndRoundTrips)
{
    TNResources library;
    const auto& r = library.rootIdentifier();
    // The comparison is on text, so the order of the members and their default values count as
    // much as the content.
    EXPECT_EQ(encoded(library),
        R"({"resources":{")" + r + R"(":{"identifier":")" + r
            + R"(","kind":0,"smartFolderKind":0,"name":"Resources","expanded":true,"timeStamp":-63114076800,"changedStatuses":{},"hostedImageURLs":[]}},"root":")"
            + r + R"(","children":{")" + r + R"(":[]}})");
    auto again = decoded(encoded(library));
    EXPECT_EQ(encoded(*again), encoded(library));
}

TEST(TNResources, ALibraryWrittenByPythonDecodesInOrderAndPythonReadsOursBack)
{
    ScratchFolder folder;
    // The list for L2 mixes files and a folder in an order that follows neither the names nor the
    // resources map, so a decoder that sorted the children would be noticed.
    folder.write("write.py", R"(
import json, sys
def rec(i, kind, name, parent=None):
    r = {"identifier": i, "kind": kind, "name": name}
    if parent: r["parentIdentifier"] = parent
    return r
res = [rec("ROOT", 0, "Resources"), rec("L1", 0, "Level 1", "ROOT"), rec("L2", 0, "Level 2", "L1"),
       rec("L3", 0, "Level 3", "L2"), rec("f3", 1, "c.png", "L2"), rec("f1", 1, "z.png", "L2"), rec("f2", 1, "a.png", "L2"),
       rec("top", 1, "top.txt", "ROOT")]
lib = {"resources": {r["identifier"]: r for r in res}, "root": "ROOT",
       "children": {"ROOT": ["top", "L1"], "L1": ["L2"], "L2": ["f3", "L3", "f1", "f2"], "L3": []}}
json.dump(lib, open(sys.argv[1], "w"))
)");
    // Asserted because the steps below need lib.json.
    ASSERT_EQ(std::system(("python3 " + (folder / "write.py").string() + " " + (folder / "lib.json").string()).c_str()), 0);
    std::ifstream in(folder / "lib.json");
    auto library = decoded(std::string(std::istreambuf_iterator<char>(in), {}));
    auto l2 = library->resource("L2");
    ASSERT_TRUE(l2);
    std::vector<std::string> order;
    for (const auto& child : l2->children()) {
        order.push_back(child->identifier);
        EXPECT_EQ(child->parent(), l2);
        EXPECT_EQ(child->parentIdentifier, "L2");
    }
    // Sorted by name, f2 (a.png) would come before f3 (c.png) and f1 (z.png); the listed order
    // must win.
    EXPECT_EQ(order, (std::vector<std::string> { "f3", "L3", "f1", "f2" }));
    EXPECT_EQ(library->rootResource()->children().size(), 2u);
    // The path is made from the enclosing folders' names, so "Level 1" becomes "level-1"; the
    // root's name and the file's own name are left out.
    EXPECT_EQ(library->resource("f1")->path(), "level-1/level-2");
    // L3 lies three levels below the root and still reports the library's publishers.
    EXPECT_EQ(library->resource("L3")->publishers(), library->publishers());

    library->writeMetadataTo(Platform::URL::fileURL(folder / "ours.json"));
    // Python compares lists in order and dictionaries without order, so the children must match in
    // sequence while the resources may be written in another one. Of each resource just the name
    // and parent are compared, because our writer adds fields that the script never wrote.
    folder.write("compare.py", R"(
import json, sys
a = json.load(open(sys.argv[1])); b = json.load(open(sys.argv[2]))
same = a["root"] == b["root"] and a["children"] == b["children"] and set(a["resources"]) == set(b["resources"])
same = same and all(b["resources"][k]["name"] == v["name"] and b["resources"][k].get("parentIdentifier") == v.get("parentIdentifier") for k, v in a["resources"].items())
print("same" if same else "differ")
)");
    EXPECT_EQ(run("python3 " + (folder / "compare.py").string() + " " + (folder / "lib.json").string() + " " + (folder / "ours.json").string()), "same\n");
}

TEST(TNResources, InconsistentChildrenAreSkippedLineByLine)
{
    // The children field is the JSON for that member, lines is the number of diagnostics expected,
    // and rootChildren gives the identifiers left under R, in order.
    struct Row {
        const char* description;
        std::string children;
        std::size_t lines;
        std::vector<std::string> rootChildren;
    };
    // R, A and B are folders and f is a file. A resource that no list mentions adds no diagnostic,
    // as B shows in the last row, where zero lines are expected.
    const std::string resources = "{" + record("R", 0, "Resources") + "," + record("A", 0, "A") + "," + record("B", 0, "B") + "," + record("f", 1, "f.png") + "}";
    // The first valid placement holds and a conflicting one is dropped with one line. In "listed
    // twice" f stays under R and the entry under A is skipped. In the two-folder loop one of the
    // two links goes, and the root stays empty because nothing was listed under it.
    Row rows[] = {
        { "unknown parent", R"({"R":["A"],"nope":["f"]})", 1, { "A" } },
        { "unknown child", R"({"R":["A","nope"]})", 1, { "A" } },
        { "listed twice", R"({"R":["A","f"],"A":["f"]})", 1, { "A", "f" } },
        { "the root as a child", R"({"R":["A"],"A":["R"]})", 1, { "A" } },
        { "a loop between two folders", R"({"R":[],"A":["B"],"B":["A"]})", 1, {} },
        { "a folder inside itself", R"({"R":["A"],"A":["A"]})", 1, { "A" } },
        { "a file's children are read", R"({"R":["f"],"f":["A"]})", 0, { "f" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        std::vector<std::string> lines;
        // Declared after the vector it writes to, so it is destroyed first. A new pair for each
        // row keeps the counts from adding up.
        Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
        auto library = decoded(R"({"resources":)" + resources + R"(,"root":"R","children":)" + row.children + "}");
        EXPECT_EQ(lines.size(), row.lines);
        std::vector<std::string> rootChildren;
        for (const auto& child : library->rootResource()->children())
            rootChildren.push_back(child->identifier);
        EXPECT_EQ(rootChildren, row.rootChildren);
        // With four resources and no loop, a resource has at most three ancestors.
        for (const auto& resource : library->resources())
            EXPECT_LT(resource->allParents().size(), 4u) << "no walk loops";
    }
    // Unlike a bad entry in a list, an unknown root or an absent children member leaves no tree to
    // build, so decoding throws.
    EXPECT_THROW(decoded(R"({"resources":)" + resources + R"(,"root":"missing","children":{}})"), Platform::DecodingError);
    EXPECT_THROW(decoded(R"({"resources":)" + resources + R"(,"root":"R"})"), Platform::DecodingError);
    // A resource listed under another key than its identifier is indexed by its identifier.
    {
        std::vector<std::string> lines;
        Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
        auto library = decoded(R"({"resources":{)" + record("R", 0, "Resources") + R"(,"K":{"identifier":"I","kind":1,"name":"i"}},"root":"R","children":{"R":["I"]}})");
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_TRUE(library->resource("I"));
        // The second pass checks that the child link survives being written under the identifier
        // "I" in place of the key "K".
        EXPECT_EQ(decoded(encoded(*library))->rootResource()->children().size(), 1u);
    }
    // A file's children are read but not written back.
    auto library = decoded(R"({"resources":)" + resources + R"(,"root":"R","children":{"R":["f"],"f":["A"]}})");
    // The entry for f in the resources map continues with a brace, so this pattern can match only
    // a list of children.
    EXPECT_EQ(encoded(*library).find("\"f\":["), std::string::npos);
}

TEST(TNResources, RestoreWrappers)
{
    auto library = decoded(R"({"resources":{)" + record("R", 0, "Resources") + "," + record("P", 1, "p.png") + "," + record("Q", 1, "q.txt")
        + R"(},"root":"R","children":{"R":["P","Q"]}})");
    auto p = library->resource("P");
    auto q = library->resource("Q");
    EncryptionKey key { std::string(64, 'a'), "" };
    // The entry is named after the identifier P plus an extension, while the resource itself is
    // called p.png. Q gets no entry.
    auto folder = Platform::FileWrapper::directory({ { "P.png", regularFileWrapper(Platform::dataFromString("png"), "P.png") } });
    library->restoreWrappers(*folder, key);
    ASSERT_TRUE(p->wrapper());
    EXPECT_EQ(p->encryptionKey, key);
    EXPECT_FALSE(q->wrapper()) << "its file is missing";
    // The key is set on a file resource even when its contents were not found.
    EXPECT_EQ(q->encryptionKey, key);
    EXPECT_FALSE(library->rootResource()->wrapper());

    auto notAFolder = regularFileWrapper(Platform::dataFromString("x"), "x");
    // A try block is used because the kind of the error has to be checked as well as its type.
    try {
        library->restoreWrappers(*notAFolder, std::nullopt);
        FAIL();
    } catch (const TNResourceError& error) {
        EXPECT_EQ(error.kind(), TNResourceError::Kind::loading);
    }
    EXPECT_TRUE(p->wrapper()) << "nothing changed";
    // The failed call passed no key, so the old one still being here shows that the throw came
    // before any change.
    EXPECT_EQ(p->encryptionKey, key);
}

TEST(TNResources, TheTextWrittenResourceByResourceIsTheEncodedTree)
{
    TNResources library;
    // Quotes, angle brackets, a non-ASCII letter and a newline are places where two writers could
    // escape differently.
    auto folder = TNResource::folder("Fotos \"und\" <mehr> \u00fc\n");
    library.rootResource()->append(folder);
    library.rootResource()->append(TNResource::folder("Empty"));
    auto file = TNResource::make();
    file->kind = SiteResourceKind::internalResource;
    file->setName("a\tb \U0001F600.jpg");
    file->typeIdentifier = "public.jpeg";
    file->timeStamp = Platform::Date { 700000000.25 };
    file->checksumData = Platform::Data(16, 7);
    file->changedStatuses = { { "published", true } };
    file->keywords = std::vector<std::string> { "k1", "k2" };
    folder->append(file);
    // A resource left at its defaults covers the optional fields being absent, next to the file
    // above that sets many of them.
    folder->append(TNResource::make());

    EXPECT_EQ(library.encodedText(), encoded(library));
    EXPECT_EQ(decoded(library.encodedText())->encodedText(), library.encodedText());

    // The byte FF cannot occur in UTF-8. The tree shares this file object, so the new name reaches
    // the library, and both writers must refuse it.
    file->setName("bad \xFF byte");
    EXPECT_THROW(encoded(library), Platform::EncodingError);
    EXPECT_THROW(library.encodedText(), Platform::EncodingError);
}

TEST(TNResources, WriteMetadataReplacesTheFileWhole)
{
    ScratchFolder folder;
    auto path = folder.write("library.json", "old");
    TNResources library;
    library.writeMetadataTo(Platform::URL::fileURL(path));
    std::ifstream in(path);
    auto text = std::string(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text, encoded(library));
    // The folder may hold library.json and nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1) << "no temporary left";
}
