// The envelope is plain AES-GCM: an independent implementation (Node's crypto module) must open what
// we seal and seal what we open.
#include "TNZelvoExtensions/TNZelvoEncryption.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>
#include <TestSupport/Files.h>

using namespace TNZelvoExtensions;
using Platform::Data;
namespace fs = std::filesystem;

namespace {

// slice(2) skips the paths of node and the script. The slices mirror our layout: 12 bytes of
// nonce, then ciphertext, then the last 16 bytes as tag. final() throws if the tag does not match,
// node then exits with a non-zero status, and run reports it.
constexpr const char* openScript = R"(
const fs = require('fs'), crypto = require('crypto');
const [keyHex, inFile, outFile] = process.argv.slice(2);
const key = Buffer.from(keyHex, 'hex'), envelope = fs.readFileSync(inFile);
const decipher = crypto.createDecipheriv(`aes-${key.length * 8}-gcm`, key, envelope.subarray(0, 12));
decipher.setAuthTag(envelope.subarray(envelope.length - 16));
fs.writeFileSync(outFile, Buffer.concat([decipher.update(envelope.subarray(12, envelope.length - 16)), decipher.final()]));
)";

// The reverse of openScript. The ciphertext is built in its own statement because getAuthTag() may
// only be called after final().
constexpr const char* sealScript = R"(
const fs = require('fs'), crypto = require('crypto');
const [keyHex, inFile, outFile] = process.argv.slice(2);
const key = Buffer.from(keyHex, 'hex'), nonce = crypto.randomBytes(12);
const cipher = crypto.createCipheriv(`aes-${key.length * 8}-gcm`, key, nonce);
const ciphertext = Buffer.concat([cipher.update(fs.readFileSync(inFile)), cipher.final()]);
fs.writeFileSync(outFile, Buffer.concat([nonce, ciphertext, cipher.getAuthTag()]));
)";

// Gives each test its own temporary folder, through which run exchanges files with a node process.
class TNZelvoEncryptionWithNode : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, but TearDown still runs, with
        // folder_ empty.
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "node is not on PATH: the interoperability check with Node's crypto module is skipped";
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/zelvo-envelope-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }

    void TearDown() override
    {
        // Empty after a skip or a failed mkdtemp, when there is nothing to remove.
        if (!folder_.empty())
            fs::remove_all(folder_);
    }

    // Runs the script on `input`; the key travels as hex text on the command line (a test key).
    Data run(const char* script, const std::string& keyHex, const Data& input)
    {
        fs::path scriptFile = folder_ / "peer.js", inFile = folder_ / "in.bin", outFile = folder_ / "out.bin";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before node reads it. The next line relies on the same.
        std::ofstream(scriptFile) << script;
        std::ofstream(inFile, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        // A test calls run nine times in one folder. Without this, a failed script could leave the
        // result of the previous call to be read as its own.
        fs::remove(outFile);
        // Nothing is quoted for the shell, so the folder name and key text must stay free of
        // spaces and special characters.
        std::string command = "node " + scriptFile.string() + " " + keyHex + " " + inFile.string() + " " + outFile.string();
        int status = std::system(command.c_str());
        // WEXITSTATUS has a meaning only after a normal exit, hence the order of the two checks.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return Platform::dataFromString(TestSupport::readFile(outFile));
    }

    fs::path folder_;
};

// Repeatable content that starts 0, 16, 32, 49: for i = 3, 393 >> 3 is 49.
Data sample(std::size_t size)
{
    Data data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>((i * 131) >> 3);
    return data;
}

// 32, 48 and 64 digits select AES-128, AES-192 and AES-256 on both sides; the last is in upper
// case, which both must read alike.
const char* const keys[] = {
    "00112233445566778899aabbccddeeff",
    "00112233445566778899aabbccddeeff0011223344556677",
    "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF",
};

}

TEST_F(TNZelvoEncryptionWithNode, OpensWhatWeSeal)
{
    for (const char* keyHex : keys) {
        for (std::size_t size : { 0, 1, 100000 }) {
            SCOPED_TRACE(std::string(keyHex) + ", " + std::to_string(size) + " bytes");
            Data plain = sample(size);
            EXPECT_EQ(run(openScript, keyHex, encrypted(plain, EncryptionKey { keyHex, "" })), plain);
        }
    }
}

TEST_F(TNZelvoEncryptionWithNode, SealsWhatWeOpen)
{
    for (const char* keyHex : keys) {
        for (std::size_t size : { 0, 1, 100000 }) {
            SCOPED_TRACE(std::string(keyHex) + ", " + std::to_string(size) + " bytes");
            Data plain = sample(size);
            Data envelope = run(sealScript, keyHex, plain);
            // Checks the length first, so that a script with another layout is reported as such
            // and not as a failure to open.
            ASSERT_EQ(envelope.size(), size + 28);
            EXPECT_EQ(decrypted(envelope, EncryptionKey { keyHex, "" }), plain);
        }
    }
}
