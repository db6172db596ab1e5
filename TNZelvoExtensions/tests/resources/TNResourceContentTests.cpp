/*
 * Checks how a resource reads its content: decrypting, decoding text, counting bytes and keeping a
 * temporary copy on disk. Encrypted input is sealed by a separate Node script, so agreement with
 * the reader rests on the envelope layout and not on shared code. Other tests swap the wrapper or
 * delete the temporary file between calls, to show which results follow the new content and which
 * are remembered.
 */
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/TNResource.h"
#include "TNZelvoExtensions/TNZelvoEncryption.h"

#include <Platform/FileWrapper.h>
#include <Platform/URLError.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <TestSupport/Files.h>

using namespace TNZelvoExtensions;
using TestSupport::ScratchFolder;
using Platform::Data;

namespace {

// 64 hex digits make the 32 bytes that AES-256 needs. The Node script and the resource under test
// take the same text.
constexpr const char* keyHex = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The wrapper is called "content" whatever the resource's name, so a result that depends on a
// name, such as the extension of the temporary copy, shows that the resource's own name was used.
std::shared_ptr<TNResource> fileResource(std::string name, Data bytes)
{
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName(std::move(name));
    resource->setWrapper(regularFileWrapper(std::move(bytes), "content"));
    return resource;
}

// Seals with Node's crypto, independently of our envelope code.
Data sealedByNode(const ScratchFolder& folder, const std::string& plain)
{
    folder.write("plain.txt", plain);
    // The script writes a 12-byte nonce, the ciphertext and then the 16-byte tag. The nonce is
    // random, so the sealed bytes differ from run to run and tests can rely just on their length
    // and on what they open to.
    folder.write("seal.js", R"(
const fs = require('fs'), crypto = require('crypto');
const [keyHex, inFile, outFile] = process.argv.slice(2);
const key = Buffer.from(keyHex, 'hex'), nonce = crypto.randomBytes(12);
const cipher = crypto.createCipheriv('aes-256-gcm', key, nonce);
const ciphertext = Buffer.concat([cipher.update(fs.readFileSync(inFile)), cipher.final()]);
fs.writeFileSync(outFile, Buffer.concat([nonce, ciphertext, cipher.getAuthTag()]));
)");
    std::string command = "node " + (folder / "seal.js").string() + " " + keyHex + " " + (folder / "plain.txt").string() + " " + (folder / "sealed.bin").string();
    int status = std::system(command.c_str());
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. If Node fails and leaves no file, the result is empty and the caller's
    // length check stops the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(folder / "sealed.bin", std::ios::binary);
    return Data(std::istreambuf_iterator<char>(in), {});
}

// A body that throws nothing yields unknown, so comparing with badURL fails in that case too.
// Exceptions of other types pass through to the test.
Platform::URLError::Code urlErrorCode(const std::function<void()>& body)
{
    try {
        body();
    } catch (const Platform::URLError& error) {
        return error.code();
    }
    return Platform::URLError::Code::unknown;
}

}

TEST(TNResourceContent, EnvelopesSealedByNodeOpenThroughEveryReader)
{
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not on PATH";
    ScratchFolder folder;
    const std::string plain = "Grüße aus dem Archiv\n";
    Data sealed = sealedByNode(folder, plain);
    // 28 is the 12-byte nonce plus the 16-byte tag. In UTF-8 the text has 23 bytes for its 21
    // characters, as two of them take two bytes, so the envelope has 51.
    ASSERT_EQ(sealed.size(), plain.size() + 28);

    // Read from disk, so the wrapper's size attribute holds the sealed size.
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::internalResource;
    resource->setName("notes.txt");
    resource->setWrapper(Platform::FileWrapper::read(folder / "sealed.bin"));
    resource->encryptionKey = EncryptionKey { keyHex, "" };
    EXPECT_EQ(resource->wrapperFileContent(), Data(plain.begin(), plain.end()));
    EXPECT_EQ(resource->stringContents(), plain);
    // Must be the plain size, 23, and not the 51 in the wrapper's size attribute; with a key set
    // the attribute cannot be the answer.
    EXPECT_EQ(resource->fileByteCount(), std::int64_t(plain.size()));

    auto wrongKey = TNResource::make();
    wrongKey->setWrapper(regularFileWrapper(sealed, "x"));
    // The right length but the wrong value, so the failure comes from checking the tag and not
    // from parsing the key.
    wrongKey->encryptionKey = EncryptionKey { std::string(64, 'f'), "" };
    try {
        wrongKey->wrapperFileContent();
        FAIL() << "a wrong key opened the envelope";
    } catch (const CryptoError& error) {
        EXPECT_EQ(error.kind(), CryptoError::Kind::authenticationFailure);
    }
    std::exception_ptr error;
    // This overload hands the error back through its argument and returns nothing, where the plain
    // one throws.
    EXPECT_FALSE(wrongKey->stringContents(error));
    EXPECT_TRUE(error);
    EXPECT_THROW(wrongKey->fileByteCount(), CryptoError);
}

TEST(TNResourceContent, ReadersWithoutContentFailWithBadURL)
{
    auto remote = TNResource::make();
    remote->kind = SiteResourceKind::remoteResource;
    EXPECT_EQ(urlErrorCode([&] { remote->wrapperFileContent(); }), Platform::URLError::Code::badURL);
    EXPECT_EQ(urlErrorCode([&] { remote->stringContents(); }), Platform::URLError::Code::badURL);
    EXPECT_EQ(urlErrorCode([&] { remote->fileByteCount(); }), Platform::URLError::Code::badURL);
    // A directory wrapper is present but has no bytes of its own, and it must fail just like
    // having no wrapper.
    remote->setWrapper(Platform::FileWrapper::directory());
    EXPECT_EQ(urlErrorCode([&] { remote->wrapperFileContent(); }), Platform::URLError::Code::badURL);

    // The byte 0xFF occurs in no UTF-8 text, so decoding fails, and it is reported with the same
    // code as absent content.
    auto binary = fileResource("a.txt", Data { 0xff, 0xfe, 0x00 });
    EXPECT_EQ(urlErrorCode([&] { binary->stringContents(); }), Platform::URLError::Code::badURL);
    try {
        binary->image();
        FAIL();
    } catch (const TNResource::ResourceError& error) {
        EXPECT_EQ(error.kind(), TNResource::ResourceError::Kind::BadImage);
    }
}

TEST(TNResourceContent, TextAndByteCountFollowANewWrapper)
{
    auto resource = fileResource("a.txt", Platform::dataFromString("first"));
    // Both readers run once before the wrapper is replaced, so a value remembered from the first
    // wrapper would show up below as "first" or 5.
    EXPECT_EQ(resource->stringContents(), "first");
    EXPECT_EQ(resource->fileByteCount(), 5);
    resource->setWrapper(regularFileWrapper(Platform::dataFromString("second!"), "content"));
    EXPECT_EQ(resource->stringContents(), "second!");
    EXPECT_EQ(resource->fileByteCount(), 7);

    // A size attribute is taken without reading the bytes.
    auto attributed = Platform::FileWrapper::regularFile(Platform::dataFromString("abc"), { { Platform::FileAttributeKey::size, std::int64_t(99) } });
    resource->setWrapper(attributed);
    EXPECT_EQ(resource->fileByteCount(), 99);
}

TEST(TNResourceContent, TheTemporaryCopyIsWrittenOnceOwnerOnlyAndRemoved)
{
    auto resource = fileResource("photo.JPG", Platform::dataFromString("bytes"));
    auto first = resource->temporaryWrapperContentURL();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pathExtension(), "JPG");
    struct stat info { };
    ASSERT_EQ(::stat(first->fileSystemPath().c_str(), &info), 0);
    // The mask drops the file-type bits from the mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Deleted behind the resource's back. The next call returns the remembered URL without writing
    // again, so the file stays absent.
    std::filesystem::remove(first->fileSystemPath());
    auto second = resource->temporaryWrapperContentURL();
    EXPECT_EQ(second, first);
    EXPECT_FALSE(std::filesystem::exists(first->fileSystemPath())) << "written once only";

    resource->setWrapper(regularFileWrapper(Platform::dataFromString("new"), "content"));
    // Removing the files also forgets the URL, so the next call writes a fresh copy under a
    // different path.
    resource->removeTemporaryFiles();
    auto third = resource->temporaryWrapperContentURL();
    ASSERT_TRUE(third);
    EXPECT_NE(third, first);
    EXPECT_TRUE(std::filesystem::exists(third->fileSystemPath()));
    resource->removeTemporaryFiles();
    EXPECT_FALSE(std::filesystem::exists(third->fileSystemPath()));

    auto noExtension = fileResource("README", Platform::dataFromString("x"));
    // Without an extension in the name, no copy is offered.
    EXPECT_FALSE(noExtension->temporaryWrapperContentURL());
}

TEST(TNResourceContent, DestructionRemovesTheTemporaryCopy)
{
    // Declared outside the block so that the path can still be checked once the resource, whose
    // last owner ends with the block, is gone.
    std::optional<Platform::URL> copy;
    {
        auto resource = fileResource("a.png", Platform::dataFromString("x"));
        copy = resource->temporaryWrapperContentURL();
        ASSERT_TRUE(copy);
        EXPECT_TRUE(std::filesystem::exists(copy->fileSystemPath()));
    }
    EXPECT_FALSE(std::filesystem::exists(copy->fileSystemPath()));
}
