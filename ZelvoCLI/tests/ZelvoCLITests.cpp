// Runs the pack tool as a user would and compares its output, status and the files it leaves.
#include <TNElement/Pack.h>
#include <TNElement/PackKey.h>
#include <TNElement/PackLoader.h>

#include <TestSupport/Files.h>

#include <Platform/URL.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Given to the tool through its environment and to the loader in loadWithTheTestKey; the two must
// match for a built pack to load.
const std::string testKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";
const std::string testNonce = "00112233445566778899aabb";

// A status of -1 means that the tool could not be started or was ended by a signal, as distinct
// from its own exit codes.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// is closed, escaped and reopened: it's becomes 'it'\''s'. Empty text becomes '', which keeps an
// empty argument in place.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

/// Runs ZelvoCLI in `folder` with the test key; `prefix` is shell text run first (limits, traps).
Outcome run(const fs::path& folder, const std::vector<std::string>& arguments, const std::string& prefix = "")
{
    // popen carries one stream only, so standard error goes through a file.
    auto errors = folder / ".stderr";
    // `prefix` acts on the same shell that exec then replaces with the tool, so its limits and
    // ignored signals carry over and pclose returns the tool's own status.
    std::string command = "cd " + quoted(folder.string()) + " && " + prefix + " ZELVO_PACK_KEY=" + testKey + " ZELVO_PACK_NONCE=" + testNonce + " exec "
        + quoted(std::string(ZELVO_BINARY_DIR) + "/bin/ZelvoCLI");
    for (const auto& argument : arguments)
        command += " " + quoted(argument);
    command += " 2>" + quoted(errors.string());
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    std::array<char, 4096> buffer;
    for (std::size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        outcome.out.append(buffer.data(), count);
    int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.err = TestSupport::readFile(errors);
    // Removed before returning, or it would show up when a test compares the folder's contents.
    fs::remove(errors);
    return outcome;
}

/// A source pack of elements "a" ("A") and "b" ("B"), and a broken "c" when asked.
fs::path sourcePack(const TestSupport::ScratchFolder& scratch, bool broken = false)
{
    // The raw strings are cut around the name and title, so "a" gives the identifier com.example.a
    // and the title A. The broken "c" has a template but no info.json, which makes its conversion
    // fail.
    scratch.write("src/info.json", R"({"identifier": "com.example.cli", "name": "CLI"})");
    for (std::string name : { "a", "b" }) {
        std::string title = name == "a" ? "A" : "B";
        scratch.write("src/components/" + name + "/info.json", R"({"identifier": "com.example.)" + name + R"(", "title": ")" + title + R"(", "group": "G"})");
        scratch.write("src/components/" + name + "/templates/index.html", "<p>" + name + "</p>");
    }
    if (broken)
        scratch.write("src/components/c/templates/index.html", "<p>c</p>");
    return scratch / "src";
}

/// Every file below a folder with its bytes, to show a folder untouched.
std::map<std::string, std::string> contents(const fs::path& folder)
{
    // A missing path gives an empty map and a plain file a single entry under the empty name, so
    // both compare like folders do.
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    if (!fs::is_directory(folder)) {
        files[""] = TestSupport::readFile(folder);
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        auto name = fs::relative(entry.path(), folder).string();
        // Folders get a marker instead of bytes, so that an empty folder added or removed also
        // changes the map.
        files[name] = entry.is_regular_file() ? TestSupport::readFile(entry.path()) : std::string("<folder>");
    }
    return files;
}

// The exact standard output for the pack of sourcePack. It fits only when the source is passed as
// a path ending in "src", since the tool prints the last path element, and `output` must be
// spelled as on the command line.
std::string success(const std::string& buildNumber, const std::string& output)
{
    return "Building pack from: src\nBuild number: " + buildNumber + "\n  • Converting component: A\n    ✓ A\n  • Converting component: B\n    ✓ B\n"
        + "Writing pack to: " + output + "\n✓ Pack build completed successfully\n";
}

const std::string usage = "Usage: ZelvoCLI --build-pack <devpack-path> --output <output-path> [--build <number>]\n";

// Null when nothing could be loaded, so callers assert the pointer before using it.
std::shared_ptr<TNElement::Pack> loadWithTheTestKey(const fs::path& pack)
{
    auto packs = TNElement::PackLoader().loadPacksFrom({ { Platform::URL::fileURL(pack, Platform::URL::DirectoryHint::isDirectory), TNZelvoExtensions::EncryptionKey { testKey, testNonce } } });
    return packs.empty() ? nullptr : packs[0];
}

}

// The rows share one folder and run in order, so each successful row writing "o.pack" replaces the
// pack of the row before. This covers replacement as well as parsing.
TEST(ZelvoCLI, ArgumentsAsTyped)
{
    TestSupport::ScratchFolder scratch;
    sourcePack(scratch);
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
        int status;
    };
    const std::string missing = usage + "✗ Error: Missing required argument: --build-pack or --output\n";
    // Bad build numbers do not fail the run but build number 1: 9223372036854775808 is one above
    // the largest value, while -9223372036854775808 is the smallest and is kept.
    const std::vector<Row> rows = {
        { "nothing", {}, "", missing, 1 },
        { "--build-pack last", { "--output", "o.pack", "--build-pack" }, "", missing, 1 },
        { "no --output", { "--build-pack", "src" }, "", missing, 1 },
        { "a missing source", { "--build-pack", "nope", "--output", "o.pack" }, "", "✗ Error: Invalid or non-existent path: nope\n", 1 },
        { "+7", { "--build-pack", "src", "--output", "o.pack", "--build", "+7" }, success("7", "o.pack"), "", 0 },
        { "-5", { "--build-pack", "src", "--output", "o.pack", "--build", "-5" }, success("-5", "o.pack"), "", 0 },
        { "abc", { "--build-pack", "src", "--output", "o.pack", "--build", "abc" }, success("1", "o.pack"), "", 0 },
        { "empty", { "--build-pack", "src", "--output", "o.pack", "--build", "" }, success("1", "o.pack"), "", 0 },
        { "a lone sign", { "--build-pack", "src", "--output", "o.pack", "--build", "+" }, success("1", "o.pack"), "", 0 },
        { "out of range", { "--build-pack", "src", "--output", "o.pack", "--build", "9223372036854775808" }, success("1", "o.pack"), "", 0 },
        { "the lowest", { "--build-pack", "src", "--output", "o.pack", "--build", "-9223372036854775808" }, success("-9223372036854775808", "o.pack"), "", 0 },
        { "--build last", { "--build-pack", "src", "--output", "o.pack", "--build" }, success("1", "o.pack"), "", 0 },
        { "reversed, repeated, unknown", { "--build", "3", "--x", "--output", "o.pack", "--build-pack", "src", "--output", "p.pack", "--build", "4" }, success("3", "o.pack"), "", 0 },
        // An option's argument is the next element, even one that looks like an option.
        { "an argument like an option", { "--build-pack", "src", "--output", "--build", "9" }, success("9", "--build"), "", 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto outcome = run(scratch.path, row.arguments);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, row.err);
        EXPECT_EQ(outcome.status, row.status);
    }
    // The relative output was written relative to the current folder.
    auto pack = loadWithTheTestKey(scratch / "o.pack");
    ASSERT_TRUE(pack);
    // The last row to write "o.pack" is the reversed one, where the first "--build" (3) and the
    // first "--output" win. A row added after it that writes "o.pack" changes this number.
    EXPECT_EQ(pack->build(), 3);
    // In the last row "--build" is both the argument of "--output" and the first match for the
    // option itself, so the pack gets that name and the build number 9.
    EXPECT_TRUE(fs::exists(scratch / "--build/packInfo"));
}

// Covers three points of failure: one component, the source as a whole, and the write after a good
// conversion.
TEST(ZelvoCLI, FailedConversionsWriteNothing)
{
    TestSupport::ScratchFolder scratch;
    sourcePack(scratch, true);
    scratch.write("file.txt", "not a pack");

    auto outcome = run(scratch.path, { "--build-pack", "src", "--output", "o.pack" });
    // One bad component fails the pack although A and B succeeded, and the "Writing pack to" line
    // never appears. Without an info.json the component is shown by its folder name, "c".
    EXPECT_EQ(outcome.out, "Building pack from: src\nBuild number: 1\n  • Converting component: A\n    ✓ A\n  • Converting component: B\n    ✓ B\n  • Converting component: c\n");
    EXPECT_EQ(outcome.err, "    ✗ c: Missing component info\n  ✗ Pack loading/conversion failed for: CLI\n✗ Error: Pack conversion failed\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_FALSE(fs::exists(scratch / "o.pack"));

    // A plain file exists, so it passes the path check and the build line is printed; the failure
    // comes from loading it.
    outcome = run(scratch.path, { "--build-pack", "file.txt", "--output", "o.pack" });
    EXPECT_EQ(outcome.out, "Building pack from: file.txt\nBuild number: 1\n");
    EXPECT_EQ(outcome.err, "  ✗ Pack loading/conversion failed for: file\n✗ Error: Pack conversion failed\n");
    EXPECT_EQ(outcome.status, 1);

    // Without "c" the source converts, so the next run gets as far as writing.
    fs::remove_all(scratch / "src/components/c");
    outcome = run(scratch.path, { "--build-pack", "src", "--output", "missing/o.pack" });
    EXPECT_NE(outcome.out.find("Writing pack to: missing/o.pack\n"), std::string::npos) << outcome.out;
    // Only the start is compared, as the rest of the message comes from the failed write.
    EXPECT_EQ(outcome.err.rfind("✗ Error: Failed to write pack: ", 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.status, 1);
    // The tool does not create the output's parent folder.
    EXPECT_FALSE(fs::exists(scratch / "missing"));
}

TEST(ZelvoCLI, RefusesOutputsThatWouldTouchTheSourceOrAnotherItem)
{
    TestSupport::ScratchFolder scratch;
    // Passed as an absolute path below, because the rows start the tool in different folders.
    auto source = sourcePack(scratch);
    scratch.write("notes/a.txt", "keep");
    scratch.write("file.txt", "keep");
    fs::create_directory_symlink(source, scratch / "link");
    struct Row {
        const char* what;
        fs::path folder;
        std::string output;
    };
    // The link is resolved to the source before comparing, so it is refused like the source
    // itself. The last two rows lie outside the source and are refused because no pack is there.
    const std::vector<Row> rows = {
        { "empty", scratch.path, "" },
        { "\".\" inside the source", source, "." },
        { "the source", scratch.path, "src" },
        { "a link to the source", scratch.path, "link" },
        { "its parent", scratch.path, "." },
        { "inside it", scratch.path, "src/components/out.pack" },
        { "a folder that is no pack", scratch.path, "notes" },
        { "a file", scratch.path, "file.txt" },
    };
    // Taken once after setup and compared after each row, so a row that leaves something behind
    // fails at once.
    auto before = contents(scratch.path);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto outcome = run(row.folder, { "--build-pack", source.string(), "--output", row.output });
        // Refusal comes before the first progress line.
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("✗ Error: Refusing to write the pack to '" + row.output + "': ", 0), 0u) << outcome.err;
        // The first line feed is also the last character, so the message is exactly one line.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(contents(scratch.path), before);
    }
}

// Builds the same source three times to one path: a first pack, a replacement, and a write made to
// fail.
TEST(ZelvoCLI, ReplacesAPackWholeOrNotAtAll)
{
    TestSupport::ScratchFolder scratch;
    sourcePack(scratch);
    // Large enough that the pack holds a file past the size limit set below.
    scratch.write("src/components/a/templates/index.html", "<p>" + std::string(4000, 'a') + "</p>");
    ASSERT_EQ(run(scratch.path, { "--build-pack", "src", "--output", "o.pack", "--build", "1" }).status, 0);
    auto first = contents(scratch / "o.pack");
    // The output now exists, and is accepted because it is a folder holding "packInfo".
    ASSERT_EQ(run(scratch.path, { "--build-pack", "src", "--output", "o.pack", "--build", "2" }).status, 0);
    // Serves twice: it must differ from the first build, and it is what the failed third build has
    // to leave in place.
    auto second = contents(scratch / "o.pack");
    // Fresh nonces: two builds of one source differ byte for byte, and both load.
    EXPECT_NE(first, second);
    auto pack = loadWithTheTestKey(scratch / "o.pack");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->build(), 2);
    EXPECT_EQ(pack->elements().size(), 2u);

    // A write that fails after the conversion (file size limit) keeps the old pack and leaves nothing beside it.
    auto outcome = run(scratch.path, { "--build-pack", "src", "--output", "o.pack", "--build", "3" }, "ulimit -f 1; trap '' XFSZ;");
    // The ignored XFSZ signal stays ignored across exec, so writing past the limit returns an
    // error the tool can report with status 1. Otherwise the signal would end the process and the
    // status would be -1.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("✗ Error: Failed to write pack: ", 0), 0u) << outcome.err;
    EXPECT_EQ(contents(scratch / "o.pack"), second);
    // Looks for leftovers whose names contain ".o.pack"; the pack itself has no leading dot and
    // does not match.
    for (const auto& entry : fs::directory_iterator(scratch.path))
        EXPECT_EQ(entry.path().filename().string().find(".o.pack"), std::string::npos) << entry.path();
}

TEST(ZelvoCLI, BuildsTheSamplePack)
{
    TestSupport::ScratchFolder scratch;
    // Works on a copy, so the run reads and writes only inside the scratch folder.
    fs::copy(fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack", scratch / "sample-pack", fs::copy_options::recursive);
    auto outcome = run(scratch.path, { "--build-pack", "sample-pack", "--output", "Sample.zelvopack", "--build", "+7" });
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("Building pack from: sample-pack\nBuild number: 7\n", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find("Writing pack to: Sample.zelvopack\n✓ Pack build completed successfully\n"), std::string::npos);
    std::size_t converting = 0;
    // Each search starts one character past the last match, which counts every converted component
    // once.
    for (std::size_t at = 0; (at = outcome.out.find("  • Converting component: ", at)) != std::string::npos; ++at)
        ++converting;
    EXPECT_EQ(converting, 3u);
    // The key must not appear on either stream.
    EXPECT_EQ((outcome.out + outcome.err).find(testKey), std::string::npos);

    // Loading the pack back shows that "+7" was stored as 7 and that all three components became
    // elements.
    auto pack = loadWithTheTestKey(scratch / "Sample.zelvopack");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->build(), 7);
    EXPECT_EQ(pack->elements().size(), 3u);
}
