/*
 * Exercises a pack that keeps a folder tree in memory and writes records into it as named
 * children, either as plain JSON or sealed with the pack's key. The PackWrapper tests build a pack
 * over a new or an existing root, call its setters or lookups, and then read the children straight
 * from the root wrapper, so the layout is checked apart from the code that wrote it. Sealed
 * children are opened with the key the pack was built with, once by a separate AES-GCM
 * implementation in Python. The last test covers the rule for child names that setChild and
 * childNamed share.
 */
#include "TNElement/PackChildren.h"
#include "TNElement/PackWrapper.h"

#include "PackTestSupport.h"

#include <TNZelvoExtensions/EncryptedDecoding.h>
#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/TNProjectFiles.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace TNElement;
using namespace TNElementTests;
using TNZelvoExtensions::TNGenericItem;
using TNZelvoExtensions::TNGenericNode;
using Node = TNGenericNode<TNGenericItem>;

namespace {

// A stand-in for the pack information, whose record belongs to the pack reader.
struct Info {
    std::string identifier;
    // decode() asks for both keys. With this default, Info { "first" } still encodes a version and
    // can be read back.
    int version = 1;

    static Info decode(const Platform::Decoder& decoder)
    {
        auto c = decoder.container();
        return { c.decode<std::string>("identifier"), c.decode<int>("version") };
    }
    void encode(Platform::Encoder& encoder) const
    {
        // The plain JSON test spells out identifier before version, so a change here must be
        // matched in its literal.
        auto c = encoder.container();
        c.encode("identifier", identifier);
        c.encode("version", version);
    }
};

// Returns the names in the order the folder iterates them, without sorting, so callers compare
// against that order.
std::vector<std::string> childNames(const Platform::FileWrapper& folder)
{
    std::vector<std::string> names;
    for (const auto& [name, child] : folder.fileWrappers())
        names.push_back(name);
    return names;
}

}

TEST(PackWrapper, NewPackHoldsTheEightEmptyFoldersAndNoFile)
{
    PackWrapper pack(randomKey());
    const auto& root = *pack.wrapper();
    EXPECT_TRUE(root.isDirectory());
    // This is byte order, not dictionary order: the capitals in componentAssets and
    // componentTemplates come before the s of components. The whole lists are compared, so one
    // extra child fails the test as surely as a missing one.
    std::vector<std::string> expected { "componentAssets", "componentTemplates", "components", "libraries", "projects", "resources", "templates", "themes" };
    EXPECT_EQ(childNames(root), expected);
    for (const auto& [name, child] : root.fileWrappers()) {
        EXPECT_TRUE(child->isDirectory()) << name;
        EXPECT_TRUE(child->fileWrappers().empty()) << name;
        EXPECT_EQ(child->preferredFilename(), name);
    }
}

TEST(PackWrapper, WrappingAnExistingRootAddsNothing)
{
    auto root = Platform::FileWrapper::directory();
    PackWrapper pack(root, randomKey());
    // Compares pointers, not contents: the pack has to work on the caller's own root, so that
    // later writes show up there.
    EXPECT_EQ(pack.wrapper(), root);
    EXPECT_TRUE(root->fileWrappers().empty());
}

TEST(PackWrapper, GenericNodeWithoutNodeWritesNull)
{
    PackWrapper pack(randomKey());
    // A null node still produces a child, whose content is the JSON literal null, instead of
    // leaving the name absent.
    pack.setGenericNode(nullptr, TNGenericItem::Kind::prefab, Sealing::plain);
    EXPECT_EQ(text(TNZelvoExtensions::childWrapperContent(*pack.wrapper(), "templateInfo")), "null");
}

TEST(PackWrapper, GenericNodeIsWrittenUnderTheInfoNameOfItsKind)
{
    // The child name can't be derived from the kind: prefab goes to templateInfo, resources loses
    // its plural s, and projects keeps it.
    const std::pair<TNGenericItem::Kind, const char*> rows[] {
        { TNGenericItem::Kind::resources, "resourceInfo" },
        { TNGenericItem::Kind::prefab, "templateInfo" },
        { TNGenericItem::Kind::projects, "projectsInfo" },
    };
    for (const auto& [kind, name] : rows) {
        auto key = randomKey();
        PackWrapper pack(key);
        auto root = Node::folder("Prefabs");
        root->append(Node::makeItem(TNGenericItem("hero", kind), "Hero"));
        pack.setGenericNode(root, kind, Sealing::sealed);
        auto read = TNZelvoExtensions::decode<Node::NodePtr>(TNZelvoExtensions::childWrapperContent(*pack.wrapper(), name), key);
        // Stops the test on a wrong size, because the next line indexes the first child.
        ASSERT_EQ(read->children().size(), 1u) << name;
        EXPECT_EQ(read->children()[0]->item->itemIdentifier, "hero");
    }
}

TEST(PackWrapper, GenericItemsAreLookedUpInTheFolderOfTheirKind)
{
    const std::pair<TNGenericItem::Kind, const char*> rows[] {
        { TNGenericItem::Kind::resources, "resources" },
        { TNGenericItem::Kind::prefab, "templates" },
        { TNGenericItem::Kind::projects, "projects" },
    };
    for (const auto& [kind, folder] : rows) {
        PackWrapper pack(randomKey());
        auto item = Platform::FileWrapper::regularFile(Platform::Data { 1, 2 });
        // The item is put in place by hand, since only the lookup is under test. A new pack
        // already has the folder, so the result of childWrapper can be dereferenced.
        setChild(*TNZelvoExtensions::childWrapper(*pack.wrapper(), folder), "item-1", item);
        EXPECT_EQ(pack.genericItemWrapper("item-1", kind), item) << folder;

        // The error has to carry the identifier and the kind that were asked for, so that a caller
        // can report which item is missing.
        try {
            pack.genericItemWrapper("other", kind);
            ADD_FAILURE() << "no error for " << folder;
        } catch (const PackWrapper::PackWrapperError& error) {
            EXPECT_EQ(error.kind(), PackWrapper::PackWrapperError::Kind::missingGenericItem);
            EXPECT_EQ(error.identifier(), "other");
            EXPECT_EQ(error.itemKind(), kind);
        }
    }
    // A root without the folders has no items either.
    PackWrapper bare(Platform::FileWrapper::directory(), randomKey());
    EXPECT_THROW(bare.genericItemWrapper("item-1", TNGenericItem::Kind::projects), PackWrapper::PackWrapperError);
    // A name that is no single path component is a format error, not a missing item. On the same
    // bare root, "item-1" gives PackWrapperError and ".." gives PackFormatError.
    EXPECT_THROW(bare.genericItemWrapper("..", TNGenericItem::Kind::projects), PackFormatError);
}

TEST(PackWrapper, PlainChildrenArePrettyJSONAndSealedOnesOpenToTheSameRecord)
{
    auto key = randomKey();
    PackWrapper plain(key);
    plain.setPackInfo(Info { "pack.one", 3 }, Sealing::plain);
    // Pins the exact layout: two spaces of indentation, a space after each colon and no newline at
    // the end.
    EXPECT_EQ(text(TNZelvoExtensions::childWrapperContent(*plain.wrapper(), "packInfo")), "{\n  \"identifier\": \"pack.one\",\n  \"version\": 3\n}");

    PackWrapper sealed(key);
    sealed.setPackInfo(Info { "pack.one", 3 }, Sealing::sealed);
    auto first = TNZelvoExtensions::childWrapperContent(*sealed.wrapper(), "packInfo");
    // Record, key and pack are the same as before, so only a new nonce can make the bytes differ.
    // AES-GCM loses its protection when one key meets the same nonce twice, hence the nonce held
    // in the key must not simply be reused.
    sealed.setPackInfo(Info { "pack.one", 3 }, Sealing::sealed);
    auto second = TNZelvoExtensions::childWrapperContent(*sealed.wrapper(), "packInfo");
    EXPECT_NE(first, second) << "each seal draws its own nonce";
    for (const auto& bytes : { first, second }) {
        auto info = TNZelvoExtensions::decode<Info>(bytes, key);
        EXPECT_EQ(info.identifier, "pack.one");
        // Sealing covers the very bytes the plain form holds, so the decrypted text equals the
        // pretty JSON to the last space.
        EXPECT_EQ(text(TNZelvoExtensions::decrypted(bytes, key)), text(TNZelvoExtensions::childWrapperContent(*plain.wrapper(), "packInfo")));
    }
}

TEST(PackWrapper, EveryWriterReplacesTheChildOfItsName)
{
    // Writes each child twice, changing either the content or the sealing, so that a writer which
    // added instead of replacing would leave a surplus child.
    PackWrapper pack(randomKey());
    pack.setPackInfo(Info { "first" }, Sealing::plain);
    pack.setPackInfo(Info { "second" }, Sealing::plain);
    pack.setTemplateDescriptions(Platform::Data { 'a' }, Sealing::plain);
    pack.setTemplateDescriptions(Platform::Data { 'b' }, Sealing::plain);
    TNZelvoExtensions::TNProjectFiles projects;
    pack.setProjectsInfo(projects, Sealing::plain);
    pack.setProjectsInfo(projects, Sealing::sealed);
    pack.setGenericNode(nullptr, TNGenericItem::Kind::prefab, Sealing::plain);
    pack.setGenericNode(Node::folder("Root"), TNGenericItem::Kind::prefab, Sealing::plain);

    const auto& root = *pack.wrapper();
    // Eight folders come with the new pack. The eight writes above leave only four files, one for
    // each of the setters used.
    EXPECT_EQ(root.fileWrappers().size(), 8u + 4u) << ::testing::PrintToString(childNames(root));
    EXPECT_EQ(TNZelvoExtensions::decode<Info>(TNZelvoExtensions::childWrapperContent(root, "packInfo"), pack.encryptionKey()).identifier, "second");
    EXPECT_EQ(text(TNZelvoExtensions::childWrapperContent(root, "template-descriptions.json")), "b");
    // The first write under this name stored null, so any other text shows that the folder node
    // took its place.
    EXPECT_NE(text(TNZelvoExtensions::childWrapperContent(root, "templateInfo")), "null");
}

TEST(PackWrapper, AFailedSealLeavesTheRootAsItWas)
{
    // Two key bytes and an empty nonce are no valid AES-GCM input, so sealing throws. Plain writes
    // don't use the key and still succeed.
    PackWrapper pack(TNZelvoExtensions::EncryptionKey { "00ff", "" });
    pack.setTemplateDescriptions(Platform::Data { 'a' }, Sealing::plain);
    EXPECT_ANY_THROW(pack.setTemplateDescriptions(Platform::Data { 'b' }, Sealing::sealed));
    EXPECT_ANY_THROW(pack.setPackInfo(Info { "x" }, Sealing::sealed));
    // Sealing has to finish before the root is touched: the old "a" survives the failed write of
    // "b", and packInfo, which was never there, is not left behind half made.
    EXPECT_EQ(text(TNZelvoExtensions::childWrapperContent(*pack.wrapper(), "template-descriptions.json")), "a");
    EXPECT_FALSE(TNZelvoExtensions::contains(*pack.wrapper(), "packInfo"));
}

TEST(PackWrapper, SealedChildOpensWithPythonCryptography)
{
    // Only a missing interpreter skips the test. The script also imports the cryptography package,
    // without which it exits with an error and the check of the exit status fails.
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    auto key = randomKey();
    PackWrapper pack(key);
    pack.setPackInfo(Info { "pack.python", 7 }, Sealing::sealed);
    TestSupport::ScratchFolder folder;
    auto packPath = folder / "Sample.zelvopack";
    pack.wrapper()->write(packPath);
    // Spells out the sealed layout: 12 bytes of nonce, then the ciphertext with the authentication
    // tag at its end, which is the form AESGCM.decrypt takes. None says that no associated data
    // was bound in, so adding some when sealing would break this read.
    auto script = folder.write("open.py",
        "import sys, json\n"
        "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
        "key = bytes.fromhex(sys.stdin.read().strip())\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "plain = AESGCM(key).decrypt(data[:12], data[12:], None)\n"
        "print(json.loads(plain)['identifier'])\n");
    // The key reaches the script through standard input, which keeps it out of the command line.
    auto keyFile = folder.write("key", key.key);
    auto out = folder / "out";
    std::string command = "/usr/bin/python3 " + script.string() + " " + (packPath / "packInfo").string() + " < " + keyFile.string() + " > " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(TestSupport::readFile(out), "pack.python\n");
}

TEST(PackChildren, OnlySinglePathComponentsAreChildNames)
{
    // Dots are harmless inside a name; only "." and ".." as whole names are refused, while a slash
    // or a NUL rules a name out wherever it stands. "...tnil" is what a record named ".." gives
    // once ".tnil" is appended. The NUL row passes its length of 3, as the literal alone would end
    // at "a" and be valid.
    const std::pair<std::string, bool> rows[] {
        { "x.css", true },
        { "...tnil", true },
        { ".hidden", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "x/..", false },
        { "../x.css", false },
        { "a/b", false },
        { std::string("a\0b", 3), false },
    };
    for (const auto& [name, valid] : rows) {
        EXPECT_EQ(isChildName(name), valid) << name;
        auto folder = Platform::FileWrapper::directory();
        if (valid) {
            setChild(*folder, name, Platform::FileWrapper::regularFile({}));
            EXPECT_NE(childNamed(*folder, name), nullptr) << name;
        } else {
            try {
                setChild(*folder, name, Platform::FileWrapper::regularFile({}));
                ADD_FAILURE() << "wrote " << name;
            } catch (const PackFormatError& error) {
                EXPECT_EQ(error.name(), name);
            }
            // The refusal has to come before any change to the folder. Reading is milder than
            // writing: the same bad name makes setChild throw, but childNamed answers null.
            EXPECT_TRUE(folder->fileWrappers().empty());
            EXPECT_EQ(childNamed(*folder, name), nullptr);
        }
    }
}
