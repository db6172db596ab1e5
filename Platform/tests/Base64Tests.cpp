/*
 * Checks base64 both ways against pairs with zero, one and two padding characters, then checks
 * that malformed text decodes to nothing.
 */
#include "Platform/Base64.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    // The last pair reaches both symbols: FB FF BF splits into 62, 63, 62, 63, giving "+/+/".
    const std::pair<const char*, const char*> vectors[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
        { "\xfb\xff\xbf", "+/+/" },
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encoded(dataFromString(plain)), encoded);
        EXPECT_EQ(base64Decoded(encoded), dataFromString(plain)) << encoded;
    }
}

TEST(Base64, RejectsMalformedText)
{
    for (const char* text : { "Zg", "Zg=", "Zm9v\n", "Zm 9", "Z===", "=Zm9", "Zg==Zg==", "Zm-v", "Zm_v", "Zm9v====" })
        EXPECT_FALSE(base64Decoded(text)) << text;
}
