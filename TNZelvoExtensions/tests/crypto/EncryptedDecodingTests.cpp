/*
 * Covers decode<T>, which takes either sealed or plain JSON together with a key. When neither
 * reading works, the caller gets the DecodingError of the plain reading, with the error of the
 * sealed attempt nested inside it. failureOf separates the two, so that the tests can check the
 * kind, path and message of each.
 */
#include "TNZelvoExtensions/EncryptedDecoding.h"

#include <gtest/gtest.h>

using namespace TNZelvoExtensions;
using Platform::Data;
using Platform::DecodingError;

namespace {

struct Info {
    std::string name;
    int version;

    // Both fields are required and version must be a number. The failure tests rely on this: "3"
    // as text gives typeMismatch, and leaving version out gives keyNotFound.
    static Info decode(const Platform::Decoder& decoder)
    {
        auto c = decoder.container();
        return { c.decode<std::string>("name"), c.decode<int>("version") };
    }
};

const EncryptionKey key { "8f0e1d2c3b4a59687766554433221100ffeeddccbbaa99887766554433221100", "" };
const EncryptionKey otherKey { "0000000000000000000000000000000000000000000000000000000000000000", "" };
const Data plainInfo = Platform::dataFromString(R"({"name":"Pack","version":3})");

// The primary error and the nested error of the sealed attempt.
struct Failure {
    DecodingError plain;
    // Stays null when the caught error has nothing nested in it. Its type varies: CryptoError if
    // opening failed, DecodingError if the opened document did not fit.
    std::exception_ptr sealed;
};

Failure failureOf(const Data& data, const EncryptionKey& encryptionKey)
{
    try {
        decode<Info>(data, encryptionKey);
    } catch (const DecodingError& error) {
        // The copy keeps only the DecodingError part, so the nested error has to be taken from the
        // caught reference `error` and not from failure.plain.
        Failure failure { error, nullptr };
        try {
            std::rethrow_if_nested(error);
        } catch (...) {
            failure.sealed = std::current_exception();
        }
        return failure;
    }
    // An unexpected success must not pass unnoticed: this exception leaves the test body and
    // GoogleTest reports a failure.
    throw std::logic_error("decoding succeeded");
}

}

TEST(EncryptedDecoding, ReadsSealedWithItsKeyAndPlainWithAnyKey)
{
    Info sealed = decode<Info>(encrypted(plainInfo, key), key);
    EXPECT_EQ(sealed.name, "Pack");
    EXPECT_EQ(sealed.version, 3);

    // Plain JSON has to be readable whatever the key text is, even when it could never serve as a
    // key.
    for (const auto& anyKey : { key, otherKey, EncryptionKey { "", "" }, EncryptionKey { "not hex at all", "" } }) {
        SCOPED_TRACE(anyKey.key);
        EXPECT_EQ(decode<Info>(plainInfo, anyKey).name, "Pack");
    }
}

TEST(EncryptedDecoding, WrongKeyReportsThePlainErrorWithTheSealedOneNested)
{
    Failure failure = failureOf(encrypted(plainInfo, key), otherKey);
    EXPECT_EQ(failure.plain.kind(), DecodingError::Kind::dataCorrupted);
    // The message of the outer error also names the cause of the sealed failure, so what() alone
    // tells a reader about both attempts.
    EXPECT_NE(std::string(failure.plain.what()).find("AES-GCM authentication failed"), std::string::npos) << failure.plain.what();
    // Has to be an ASSERT, because std::rethrow_exception must not be given a null pointer.
    ASSERT_TRUE(failure.sealed);
    try {
        std::rethrow_exception(failure.sealed);
    } catch (const CryptoError& error) {
        EXPECT_EQ(error.kind(), CryptoError::Kind::authenticationFailure);
    }
}

TEST(EncryptedDecoding, SealedContentOfTheWrongShapeStillReportsThePlainError)
{
    // Opens fine, but "version" is text: the caller sees the plain reading's error about the raw
    // sealed bytes, and the nested error says where the opened document went wrong.
    Data sealed = encrypted(Platform::dataFromString(R"({"name":"Pack","version":"3"})"), key);
    Failure failure = failureOf(sealed, key);
    EXPECT_EQ(failure.plain.kind(), DecodingError::Kind::dataCorrupted);
    ASSERT_TRUE(failure.sealed);
    try {
        std::rethrow_exception(failure.sealed);
    } catch (const DecodingError& error) {
        // A CryptoError here would escape the handler and fail the test, so this also proves that
        // the envelope was opened.
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(Platform::describe(error.codingPath()), "version");
    }
    EXPECT_NE(std::string(failure.plain.what()).find("opened, but typeMismatch at version"), std::string::npos) << failure.plain.what();
}

TEST(EncryptedDecoding, PlainJsonOfTheWrongShapeKeepsItsKindAndPath)
{
    Failure failure = failureOf(Platform::dataFromString(R"({"name":"Pack"})"), key);
    EXPECT_EQ(failure.plain.kind(), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(Platform::describe(failure.plain.codingPath()), "version");
    ASSERT_TRUE(failure.sealed);
    try {
        std::rethrow_exception(failure.sealed);
    } catch (const CryptoError& error) {
        // The 15 bytes of this JSON are fewer than the 28 that nonce and tag take up, so the
        // sealed attempt fails on size before any authentication.
        EXPECT_EQ(error.kind(), CryptoError::Kind::incorrectParameterSize);
    }
}
