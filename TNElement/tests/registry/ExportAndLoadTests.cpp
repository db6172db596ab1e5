/*
 * Follows developer packs through export, writing and loading. The fixture lays out pack folders
 * in a scratch directory, Converter turns them into a Pack and reports its progress through a
 * callback, writePack stores the result sealed, and PackLoader reads it back. The key given to the
 * export has to match the one used for loading: a location with an empty key opens packs sealed
 * with packKey(), while packs sealed with testKey() are loaded with that key named. The last test
 * has Node open and reseal a part, which checks the sealed format against a second implementation.
 */
#include "RegistryFixture.h"

#include "TNElement/Pack.h"
#include "TNElement/PackKey.h"
#include "TNElement/PackLoader.h"
#include "TNElement/TNDevConverter.h"
#include "TNElement/TNDevError.h"
#include "TNElement/TNDevPack.h"
#include "TNElement/ThemeTailwindVersion.h"

#include <TNZelvoExtensions/OperationQueueSettings.h>

#include <TestSupport/Diagnostics.h>

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <Platform/Operation.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>

using TNElement::TNDev::Converter;
using Kind = TNElement::Dev::ConverterCallbackType;
using namespace RegistryFixture;

namespace {

/// The reports of one export as words: "add a", "done a", "failed b", "packFailed".
class Reports {
public:
    // The returned function refers to this object, so the Reports must outlive every use of it.
    // Callbacks with different prefixes write to one list, which keeps the order of reports across
    // them visible.
    Converter::Callback callback(std::string prefix = "")
    {
        return [this, prefix](Kind kind, const Converter::Payload& payload) {
            std::string word;
            // The payload depends on the kind: packFailed carries the developer pack, the other
            // kinds a component. std::get throws if a component is expected and the payload holds
            // something else.
            if (kind == Kind::packFailed) {
                EXPECT_TRUE(std::holds_alternative<std::shared_ptr<TNElement::TNDev::Pack>>(payload));
                word = "packFailed";
            } else {
                const auto& component = std::get<Converter::Component>(payload);
                // The word ends with the element's folder name, so a finished element in
                // .../components/a gives "done a".
                word = std::string(kind == Kind::addComponent ? "add " : kind == Kind::componentCompleted ? "done " : "failed ")
                    + component.element->url.lastPathComponent();
                // An error comes with componentFailed and with no other component report.
                EXPECT_EQ(kind == Kind::componentFailed, component.error != nullptr);
            }
            // Taken only for the append; the word is built from local data and needs no lock.
            std::lock_guard lock(mutex_);
            words_.push_back(prefix + word);
        };
    }
    // Returns a copy made under the lock, so the caller can compare it without holding anything.
    std::vector<std::string> words() const
    {
        std::lock_guard lock(mutex_);
        return words_;
    }

private:
    // Mutable because the const words() has to lock it too.
    mutable std::mutex mutex_;
    std::vector<std::string> words_;
};

// The 64 digits read as hex give the 32 bytes that AES-256 needs, which the Node test relies on.
// The key must also differ from packKey(), or the row with a wrong explicit key would load.
TNZelvoExtensions::EncryptionKey testKey()
{
    return { std::string(64, 'a'), std::string(24, 'b') };
}

// Lets a plain function run as an operation on a queue.
class Body final : public Platform::Operation {
public:
    explicit Body(std::function<void()> body) : body_(std::move(body)) { }
    void main() override { body_(); }

private:
    std::function<void()> body_;
};

// Writes the pack in sealed form and hands the path back, so that the call can stand inside
// folderURL(...).
std::filesystem::path writePack(TNElement::Pack& pack, const std::filesystem::path& path)
{
    pack.makeFileWrapper(TNElement::Sealing::sealed)->write(path);
    return path;
}

}

// Each row lays out a pack of good and broken elements, exports it and compares the full list of
// reports, so a missing, extra or misplaced report fails. The result must hold either a pack or an
// error, never both.
TEST(TNDevConverter, ReportsAsTheExportGoes)
{
    struct Row {
        const char* what;
        std::vector<std::string> good;
        std::vector<std::string> broken;
        bool hasFolder;
        std::vector<std::string> reports;
        bool succeeds;
    };
    // The expected order is by element name and not by creation: in "the first fails" the good b
    // is written before the broken a, yet a is reported first. A pack without elements is a
    // success with no reports at all.
    const std::vector<Row> rows = {
        { "two elements", { "a", "b" }, {}, true, { "add a", "done a", "add b", "done b" }, true },
        { "the second fails", { "a" }, { "b" }, true, { "add a", "done a", "add b", "failed b", "packFailed" }, false },
        // After a failure nothing more is reported of the elements the conversion still goes over.
        { "the first fails", { "b" }, { "a" }, true, { "add a", "failed a", "packFailed" }, false },
        { "no folder", {}, {}, false, { "packFailed" }, false },
        { "no elements", {}, {}, true, {}, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TestSupport::ScratchFolder scratch;
        auto folder = pack(scratch, "p", row.good);
        for (const auto& name : row.broken)
            brokenElement(scratch, "p", name);
        // The entry decoded with a null bookmark stands for a pack without a folder. For that row
        // the folder made above is simply not used.
        auto entry = row.hasFolder ? TNElement::TNDev::Pack::make(folderURL(folder))
                                   : TNElement::TNDev::Pack::decode(Platform::Decoder(Platform::JSON::parse(R"({"identifier":"x","bookmark":null,"enabled":true})")));
        Converter converter;
        Reports reports;
        converter.setCallback(reports.callback());
        auto result = converter.exportPack(entry, 7, testKey());
        EXPECT_EQ(reports.words(), row.reports);
        EXPECT_EQ(result.pack != nullptr, row.succeeds);
        EXPECT_EQ(result.error == nullptr, row.succeeds);
        // The build number passed to exportPack ends up in the pack's info.
        if (result.pack)
            EXPECT_EQ(result.pack->info().build, 7);
    }
}

// No callback is set on this converter, so both failures, a broken element and an entry without a
// URL, must come back through the result alone.
TEST(TNDevConverter, FailuresCarryTheirErrorAndNeedNoCallback)
{
    TestSupport::ScratchFolder scratch;
    auto folder = pack(scratch, "p", { "a" });
    brokenElement(scratch, "p", "b");
    Converter converter;
    auto result = converter.exportPack(TNElement::TNDev::Pack::make(folderURL(folder)), 1, testKey());
    EXPECT_FALSE(result.pack);
    EXPECT_EQ(TNElement::elementErrorDescription(result.error), "Missing component info");

    auto entry = TNElement::TNDev::Pack::decode(Platform::Decoder(Platform::JSON::parse(R"({"identifier":"x","bookmark":null,"enabled":true})")));
    EXPECT_EQ(TNElement::elementErrorDescription(converter.exportPack(entry, 1, testKey()).error), "noURL");
}

TEST(TNDevConverter, ACallbackReplacedDuringAnExportTakesTheLaterReports)
{
    TestSupport::ScratchFolder scratch;
    auto folder = pack(scratch, "p", { "a" });
    brokenElement(scratch, "p", "b");
    Converter converter;
    Reports reports;
    auto first = reports.callback("1: ");
    auto second = reports.callback("2: ");
    // The callback replaces itself while it is running. It does so at each add report, twice in
    // this export, and the second time changes nothing. first and second are locals that outlive
    // the export, so the references to them stay valid.
    converter.setCallback([&](Kind kind, const Converter::Payload& payload) {
        first(kind, payload);
        if (kind == Kind::addComponent)
            converter.setCallback(second);
    });
    converter.exportPack(TNElement::TNDev::Pack::make(folderURL(folder)), 1, testKey());
    // The conversion keeps the callback it started with; the export's own report goes to the new one.
    EXPECT_EQ(reports.words(), (std::vector<std::string> { "1: add a", "1: done a", "1: add b", "1: failed b", "2: packFailed" }));
}

// The full path on the larger sample: export, write, load with the same key. The build number, the
// identifier and the number of elements must come through unchanged.
TEST(TNDevConverter, TheSamplePackExportsWritesAndLoads)
{
    TestSupport::ScratchFolder scratch;
    auto entry = TNElement::TNDev::Pack::make(folderURL(samplePack(scratch)));
    Converter converter;
    auto result = converter.exportPack(entry, 7, testKey());
    ASSERT_TRUE(result.pack) << TNElement::elementErrorDescription(result.error);
    auto written = writePack(*result.pack, scratch / "Sample.zelvopack");

    auto packs = TNElement::PackLoader().loadPacksFrom({ { folderURL(written), testKey() } });
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]->build(), 7);
    EXPECT_EQ(packs[0]->identifier(), "com.example.sample");
    std::vector<std::string> elements;
    for (const auto& [identifier, element] : packs[0]->elements())
        elements.push_back(identifier);
    EXPECT_EQ(elements.size(), 3u);
    // The name comes from the file on disk, while the identifier comes from the content.
    EXPECT_EQ(packs[0]->name(), "Sample.zelvopack");
}

// A pack that cannot be loaded is left out and costs one printed line; the others keep the order
// of their locations.
TEST(PackLoader, LoadsInOrderAndLeavesOutWhatFails)
{
    TestSupport::ScratchFolder scratch;
    Converter converter;
    // Sealed with the built-in key, so the locations below that name no key can open it.
    auto built = converter.exportPack(TNElement::TNDev::Pack::make(folderURL(pack(scratch, "p", { "a" }))), 2, TNElement::packKey());
    ASSERT_TRUE(built.pack);
    auto good = folderURL(writePack(*built.pack, scratch / "good.zelvopack"));
    auto other = folderURL(writePack(*built.pack, scratch / "other.zelvopack"));
    // A tampered sealed part: the pack is refused whole.
    auto corrupt = writePack(*built.pack, scratch / "corrupt.zelvopack");
    {
        // Opening for both reading and writing keeps the existing content, so a single byte can be
        // changed in place.
        std::fstream info(corrupt / "packInfo", std::ios::in | std::ios::out | std::ios::binary);
        info.seekg(20);
        char byte = 0;
        info.read(&byte, 1);
        // A file stream has one position for reading and writing, and the read moved it to 21. The
        // seek brings it back to 20 and is also required between a read and a write.
        info.seekp(20);
        // Flipping one bit always gives a different byte. Offset 20 lies behind the 12-byte nonce,
        // in the ciphertext, so the authentication of the part has to fail.
        byte ^= 1;
        info.write(&byte, 1);
    }
    auto missing = folderURL(scratch / "missing.zelvopack");

    struct Row {
        const char* what;
        std::vector<TNElement::PackLoader::PackLocation> locations;
        std::vector<std::string> names;
        std::size_t failureLines;
    };
    // failureLines counts the locations that do not load: in "all fail" the missing and the
    // corrupt pack give one line each. The last row names the built-in key once by default and
    // once explicitly, and both open the pack.
    const std::vector<Row> rows = {
        { "nothing", {}, {}, 0 },
        { "good, corrupt, other", { { good, {} }, { folderURL(corrupt), {} }, { other, {} } }, { "good.zelvopack", "other.zelvopack" }, 1 },
        { "all fail", { { missing, {} }, { folderURL(corrupt), {} } }, {}, 2 },
        // A location's own key is the only one tried, even where the built-in one would open the pack.
        { "a wrong explicit key", { { good, testKey() } }, {}, 1 },
        { "the same pack twice", { { good, {} }, { good, TNElement::packKey() } }, { "good.zelvopack", "good.zelvopack" }, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Made anew for each row and before the load, so that only this row's lines are counted.
        TestSupport::CapturedLines lines;
        auto packs = TNElement::PackLoader().loadPacksFrom(row.locations);
        std::vector<std::string> names;
        for (const auto& pack : packs)
            names.push_back(pack->name());
        EXPECT_EQ(names, row.names);
        auto printed = lines.lines();
        EXPECT_EQ(printed.size(), row.failureLines);
        for (const auto& line : printed) {
            // rfind with position 0 can match only at the start, so this tests for the prefix.
            EXPECT_EQ(line.rfind("FAILED TO LOAD PACK! ", 0), 0u) << line;
            // A failure line may describe the problem but must contain neither key, whichever one
            // was tried.
            EXPECT_EQ(line.find(TNElement::packKey().key), std::string::npos);
            EXPECT_EQ(line.find(testKey().key), std::string::npos);
        }
        // True only for the row that loads one pack twice: each location gives an object of its
        // own, and none is shared.
        if (row.names.size() == 2 && row.names[0] == row.names[1])
            EXPECT_NE(packs[0], packs[1]);
    }
}

// Calls the loader from inside an operation that already occupies packLoaderQueue. A loader that
// waited for work stuck behind that operation would never return, and the test would hang.
TEST(PackLoader, LoadsFromAnOperationOfItsOwnQueue)
{
    TestSupport::ScratchFolder scratch;
    Converter converter;
    auto built = converter.exportPack(TNElement::TNDev::Pack::make(folderURL(pack(scratch, "p", { "a" }))), 2, TNElement::packKey());
    ASSERT_TRUE(built.pack);
    auto good = folderURL(writePack(*built.pack, scratch / "good.zelvopack"));

    std::size_t loaded = 0;
    auto operation = std::make_shared<Body>([&] { loaded = TNElement::PackLoader().loadPacksFrom({ { good, {} }, { good, {} } }).size(); });
    // Waiting for the end makes it valid for the body to refer to the local loaded, and guarantees
    // that the count is written before it is read below.
    TNZelvoExtensions::packLoaderQueue().addOperations({ std::shared_ptr<Platform::Operation>(operation) }, Platform::OperationQueue::WaitUntilFinished::yes);
    EXPECT_EQ(loaded, 2u);
}

// Loads one export under two file names and asks the loaded pack for its name, groups and asset
// packages.
TEST(PackLoader, ALoadedPackAnswersAsAPack)
{
    TestSupport::ScratchFolder scratch;
    auto folder = pack(scratch, "p", { "a", "b" });
    // A hidden element is listed in no group.
    scratch.write("p/components/c/info.json", R"({"identifier": "com.example.c", "title": "C", "group": "Other", "hidden": true})");
    scratch.write("p/components/c/templates/index.html", "<p>c</p>");
    Converter converter;
    auto built = converter.exportPack(TNElement::TNDev::Pack::make(folderURL(folder)), 1, TNElement::packKey());
    ASSERT_TRUE(built.pack) << TNElement::elementErrorDescription(built.error);

    // Both names must answer "Demo.zelvopack", so the ending of the file on disk does not show in
    // the name.
    for (const char* file : { "Demo.zelvopack", "Demo.pack" }) {
        SCOPED_TRACE(file);
        auto packs = TNElement::PackLoader().loadPacksFrom({ { folderURL(writePack(*built.pack, scratch / file)), {} } });
        ASSERT_EQ(packs.size(), 1u);
        const auto& loaded = *packs[0];
        EXPECT_EQ(loaded.name(), "Demo.zelvopack");
        auto groups = loaded.componentGroups();
        // Asserted before the lookup, since operator[] would add an empty group for a missing
        // name. The visible a and b are in "Basics"; the group of the hidden c does not appear.
        ASSERT_EQ(groups.count("Basics"), 1u);
        EXPECT_EQ(groups["Basics"].size(), 2u);
        EXPECT_EQ(groups.count("Other"), 0u);
        EXPECT_TRUE(loaded.assetPackages().empty());
    }

    // A theme that says v4 is processed with v4.
    TNElement::PackTheme theme;
    // A theme that names no version is processed with v3.
    EXPECT_EQ(TNElement::tailwindVersion(theme), TNTailwind::TailwindVersion::v3);
    theme.tailwindVersion = "v4";
    EXPECT_EQ(TNElement::tailwindVersion(theme), TNTailwind::TailwindVersion::v4);
}

// Node's own AES-GCM opens a sealed part the writer made, and a part Node seals loads: the envelope is
// nonce ‖ ciphertext ‖ tag under the pack key, nothing of this engine's own.
TEST(PackLoader, SealedPartsMatchNodesCrypto)
{
    TestSupport::ScratchFolder scratch;
    Converter converter;
    auto built = converter.exportPack(TNElement::TNDev::Pack::make(folderURL(pack(scratch, "p", { "a" }))), 5, testKey());
    ASSERT_TRUE(built.pack);
    auto written = writePack(*built.pack, scratch / "node.zelvopack");
    // The script takes the key from the environment and the file from its argument. It reads the
    // first 12 bytes as nonce and the last 16 as tag; final() throws if the tag does not match,
    // which ends Node with an error. It prints the identifier and the build before setting the
    // build to 6, then seals the changed info under a fresh nonce and writes it over the same
    // file.
    auto script = scratch.write("reseal.js", R"(
const crypto = require("crypto");
const fs = require("fs");
const key = Buffer.from(process.env.PACK_KEY, "hex");
const file = process.argv[2];
const sealed = fs.readFileSync(file);
const decipher = crypto.createDecipheriv("aes-256-gcm", key, sealed.subarray(0, 12));
decipher.setAuthTag(sealed.subarray(sealed.length - 16));
const info = JSON.parse(Buffer.concat([decipher.update(sealed.subarray(12, sealed.length - 16)), decipher.final()]).toString("utf8"));
process.stdout.write(info.identifier + " " + info.build);
info.build = 6;
const nonce = crypto.randomBytes(12);
const cipher = crypto.createCipheriv("aes-256-gcm", key, nonce);
const body = Buffer.concat([cipher.update(Buffer.from(JSON.stringify(info), "utf8")), cipher.final()]);
fs.writeFileSync(file, Buffer.concat([nonce, body, cipher.getAuthTag()]));
)");
    // The paths are quoted so that spaces in them survive the shell; the key consists of hex
    // digits and needs no quotes.
    std::string command = "PACK_KEY=" + testKey().key + " node '" + script.string() + "' '" + (written / "packInfo").string() + "'";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256];
    // fread does not terminate the buffer, so exactly count bytes are appended. A count of zero
    // ends the loop once Node has closed its output.
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, count);
    // Also waits for Node to exit, so packInfo is completely rewritten before the loader opens it.
    // The status is nonzero if Node cannot be started or the script throws.
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(output, "com.example.pack 5");

    auto packs = TNElement::PackLoader().loadPacksFrom({ { folderURL(written), testKey() } });
    ASSERT_EQ(packs.size(), 1u);
    // The export gave build 5, so a 6 can only come from the part Node sealed. The element still
    // loads because only packInfo was replaced.
    EXPECT_EQ(packs[0]->build(), 6);
    EXPECT_EQ(packs[0]->elements().size(), 1u);
}
