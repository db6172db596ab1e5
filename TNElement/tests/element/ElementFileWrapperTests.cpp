/*
 * Checks the wrapper that writes the children of an element folder and reads them back, in plain
 * and in sealed form. Each writer takes a sealing mode, and the key given to the constructor
 * serves both for sealing and for opening. The tests compare the stored bytes as well as the
 * decoded values. They also cover refused identifiers, hooks that are not text, and writes that
 * fail and must leave the folder unchanged.
 */
#include "ElementFixture.h"

#include "TNElement/Collection.h"
#include "TNElement/PackChildren.h"

#include <TNZelvoExtensions/EncryptedDecoding.h>

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElementTests;

namespace {

// The names come in the folder's own iteration order and are not sorted here, so the expected
// lists depend on that order being alphabetical.
std::vector<std::string> childNames(const Platform::FileWrapper& folder)
{
    std::vector<std::string> names;
    for (const auto& [name, child] : folder.fileWrappers())
        names.push_back(name);
    return names;
}

std::string plainJSON(const ElementFileWrapper& folder, std::string_view child)
{
    auto bytes = TNZelvoExtensions::childWrapperContent(*folder.wrapper(), child);
    try {
        return text(TNZelvoExtensions::decrypted(bytes, folder.encryptionKey()));
    } catch (const std::exception&) {
        return text(bytes);
    }
}

}

TEST(ElementFileWrapper, NewFolderIsNamedAfterTheIdentifierAndHoldsTheFourEmptyFolders)
{
    ElementFileWrapper folder("com.example.card", randomKey());
    EXPECT_EQ(folder.wrapper()->preferredFilename(), "com.example.card");
    EXPECT_EQ(childNames(*folder.wrapper()), (std::vector<std::string> { "assets", "collections", "libraries", "templates" }));
    for (const auto& [name, child] : folder.wrapper()->fileWrappers()) {
        EXPECT_TRUE(child->isDirectory()) << name;
        EXPECT_TRUE(child->fileWrappers().empty()) << name;
    }
    // The identifier becomes the name of a folder, so a step to the parent, a separator and an
    // empty name are refused at construction.
    for (const char* unsafe : { "..", "a/b", "" })
        EXPECT_THROW(ElementFileWrapper(unsafe, randomKey()), PackFormatError) << unsafe;
}

TEST(ElementFileWrapper, EveryChildWriterReadsBackEqualPlainAndSealed)
{
    // Each child written plain and sealed; both read back (sealed or plain) to the same JSON, and the
    // plain child is pretty JSON.
    auto collections = collectionsJSON();
    // The child name must be the filename that the row's writer uses, because the stored bytes are
    // looked up by it. The reader decodes those bytes and encodes the value again, so plain and
    // sealed copies can be compared as text.
    struct Row {
        const char* child;
        std::function<void(ElementFileWrapper&, Sealing)> write;
        std::function<std::string(const Platform::Data&, const TNZelvoExtensions::EncryptionKey&)> read;
    };
    auto compact = [](auto value) { return Platform::JSONEncoder().encodeToString(value); };
    // Some of these lambdas hold references to the local helper and the collections text, so the
    // rows may not outlive this test.
    const Row rows[] {
        { "templateInfo", [](ElementFileWrapper& w, Sealing s) { w.setTemplateInfo(decodeJSON<TemplateInfo>(R"({"templates": [{"filename": "a", "type": "css", "scope": "page", "containers": []}]})"), s); },
            [&](const Platform::Data& d, const auto& k) { return compact(TNZelvoExtensions::decode<TemplateInfo>(d, k)); } },
        { "assetsInfo", [](ElementFileWrapper& w, Sealing s) { w.setAssetInfo(decodeJSON<AssetInfo>(R"({"assets": [{"filename": "a.css"}]})"), s); },
            [&](const Platform::Data& d, const auto& k) { return compact(TNZelvoExtensions::decode<AssetInfo>(d, k)); } },
        { "libraryInfo", [](ElementFileWrapper& w, Sealing s) { w.setLibraryInfo(decodeJSON<LibraryInfo>(R"({"custom": [], "standard": [{"libraryName": "fontawesome"}]})"), s); },
            [&](const Platform::Data& d, const auto& k) { return compact(TNZelvoExtensions::decode<LibraryInfo>(d, k)); } },
        { "collectionsInfo", [&](ElementFileWrapper& w, Sealing s) { w.setCollectionInfo(decodeJSON<CollectionInfo>(collections), s); },
            [&](const Platform::Data& d, const auto& k) { return compact(TNZelvoExtensions::decode<CollectionInfo>(d, k)); } },
        { "propertyInfo", [](ElementFileWrapper& w, Sealing s) { w.setPropertyInfo(*decodeJSON<std::shared_ptr<const PropertyInfo>>(propertyInfoJSON), s); },
            [&](const Platform::Data& d, const auto& k) { return compact(TNZelvoExtensions::decode<std::shared_ptr<const PropertyInfo>>(d, k)); } },
        { "aiPropertyInfo", [](ElementFileWrapper& w, Sealing s) { w.setAIPropertyInfo(decodeJSON<MCPCuratedCatalog>(catalogueJSON), s); },
            [&](const Platform::Data& d, const auto& k) { return compact(TNZelvoExtensions::decode<MCPCuratedCatalog>(d, k)); } },
        { "defaultValues", [](ElementFileWrapper& w, Sealing s) { w.setDefaultValues(*decodeJSON<std::shared_ptr<TNZelvoIL::Context>>(defaultValuesJSON), s); },
            [&](const Platform::Data& d, const auto& k) { return compact(TNZelvoExtensions::decode<std::shared_ptr<TNZelvoIL::Context>>(d, k)); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.child);
        auto key = randomKey();
        // Both folders get the same key, which lets one reader call handle either form and lets
        // the sealed bytes be opened directly.
        ElementFileWrapper plain("card", key), sealed("card", key);
        row.write(plain, Sealing::plain);
        row.write(sealed, Sealing::sealed);
        auto plainBytes = TNZelvoExtensions::childWrapperContent(*plain.wrapper(), row.child);
        auto sealedBytes = TNZelvoExtensions::childWrapperContent(*sealed.wrapper(), row.child);
        // Pretty JSON begins with a brace, a line break and an indent of two spaces, which are
        // exactly these four characters.
        EXPECT_EQ(text(plainBytes).substr(0, 4), "{\n  ") << "pretty JSON";
        // Sealing has to wrap the very text that the plain form stores, not another layout of the
        // same value.
        EXPECT_EQ(text(TNZelvoExtensions::decrypted(sealedBytes, key)), text(plainBytes));
        EXPECT_EQ(row.read(plainBytes, key), row.read(sealedBytes, key));

        // A second write replaces the child.
        row.write(sealed, Sealing::sealed);
        // The constructor's four folders and the one child make five. Had the second write been
        // added under another name, there would be six.
        EXPECT_EQ(sealed.wrapper()->fileWrappers().size(), 5u);
    }
}

TEST(ElementFileWrapper, HooksReadSealedAndPlainAndAbsentWhenNotText)
{
    auto key = randomKey();
    for (auto sealing : bothSealings) {
        ElementFileWrapper folder("card", key);
        folder.setHooks("export const ready = true;", sealing);
        EXPECT_EQ(folder.hooks(), "export const ready = true;") << sealingName(sealing);
    }

    ElementFileWrapper binary("card", key);
    // The byte 0xff never occurs in UTF-8, so the file exists but cannot be read as text, and
    // hooks() answers with no value. A missing file is a different case and throws, as checked
    // below.
    binary.setFile(ElementFileWrapper::hooksFilename, Platform::Data { 0xff, 0xfe, 0x00 }, Sealing::plain);
    EXPECT_EQ(binary.hooks(), std::nullopt);

    ElementFileWrapper none("card", key);
    EXPECT_THROW(none.hooks(), TNZelvoExtensions::FileWrapperError);

    try {
        // The byte 0xc3 opens a two byte sequence, but 0x28 is a plain parenthesis and cannot
        // continue it. The error is caught by hand because its kind is checked too.
        none.setHooks(std::string("\xc3\x28"), Sealing::plain);
        ADD_FAILURE() << "invalid UTF-8 was written";
    } catch (const ElementFileWrapper::ElementFileWrapperError& error) {
        EXPECT_EQ(error.kind(), ElementFileWrapper::ElementFileWrapperError::Kind::unableToEncodeHooks);
    }
    // The refusal must come before anything is stored, so no hooks file may be left behind.
    EXPECT_FALSE(TNZelvoExtensions::contains(*none.wrapper(), "hooks.js"));
}

TEST(ElementFileWrapper, AFailedSealLeavesTheFolderAsItWas)
{
    // Sealing with this key throws, while the plain write needs no encryption and succeeds, which
    // gives the folder a first state to keep.
    ElementFileWrapper folder("card", TNZelvoExtensions::EncryptionKey { "00ff", "" });
    folder.setHooks("a", Sealing::plain);
    EXPECT_ANY_THROW(folder.setHooks("b", Sealing::sealed));
    EXPECT_ANY_THROW(folder.setAIPropertyInfo(MCPCuratedCatalog {}, Sealing::sealed));
    // The first hooks survive and no new child appears, so a writer must finish sealing before it
    // replaces or adds anything.
    EXPECT_EQ(folder.hooks(), "a");
    EXPECT_FALSE(TNZelvoExtensions::contains(*folder.wrapper(), "aiPropertyInfo"));
}
