// Signature Version 4 against the published test suite (AKIDEXAMPLE, 20150830T123600Z, us-east-1, service
// "service"): canonical request, string to sign and Authorization header of every get-*, post-*,
// path-normalisation and session-token case. The expected signatures are the suite's, and agree with an
// independent implementation over Python's hmac.
#include "signing/SignatureV4.h"

#include <gtest/gtest.h>

using namespace QZCloudLink::detail;

namespace {

// One case of the suite. The first six fields are the request as the caller hands it over, the
// last five the texts expected from it. Rows are filled by position, so a new field has to be
// added to every row at the same place.
struct SuiteCase {
    const char* name;
    const char* method;
    // Neither normalised nor encoded: "/example space/" must be signed as "/example%20space/", and
    // "/example1/example2/../.." as "/".
    const char* path;
    // Pairs in the order the caller gives them, unencoded. Param2 before Param1 must come out as
    // Param1=value1&Param2=value2.
    Fields query;
    // A name may occur more than once, and the order of its values counts: My-Header1 with value4,
    // value1, value3, value2 is signed as "value4,value1,value3,value2", not sorted. Names may
    // come in either letter case.
    Fields headers;
    const char* body;
    const char* canonicalURI;
    const char* canonicalQuery;
    // One line per distinct name, with the name in lower case and the value trimmed. Runs of
    // spaces shrink to one, even between quotes: " \"a   b   c\"" becomes "\"a b c\"". A value
    // over several lines becomes "value1,value2,value3", while the letter case of a value is kept,
    // as VALUE1 shows. Each line ends in a line break, the last one included, and the test relies
    // on that when it puts the canonical request together.
    const char* canonicalHeaders;
    // The names of canonicalHeaders in the same order, joined by semicolons. Both fields must be
    // changed together when a case gains a header.
    const char* signedHeaders;
    // Depends on the canonical request alone once keys and scope are fixed. Cases that normalise
    // to the same request therefore share a value: get-relative, get-slash and get-slash-dot-slash
    // have that of get-vanilla.
    const char* signature;
};

// Headers for the cases that are about something else. The date has to equal the one in the test's
// scope, since it enters both the header lines and the string to sign. It is defined before suite
// because the rows are initialised from it, and initialisation within a file follows the order of
// definition.
const Fields vanilla { { "Host", "example.amazonaws.com" }, { "X-Amz-Date", "20150830T123600Z" } };

// The cases go from plain requests over query encoding, header folding and form bodies to the
// session token and path normalisation. In post-sts-header-before the token is one of the signed
// headers; in post-sts-header-after it is absent from the signing input, so the signature equals
// that of post-vanilla. The same value in post-header-key-case shows that the letter case of
// header names makes no difference.
const SuiteCase suite[] = {
    { "get-vanilla", "GET", "/", {},
        vanilla, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31" },
    { "get-vanilla-query", "GET", "/", {},
        vanilla, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31" },
    { "get-vanilla-empty-query-key", "GET", "/", {{"Param1", "value1"}},
        vanilla, "",
        "/", "Param1=value1", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "a67d582fa61cc504c4bae71f336f98b97f1ea3c7a6bfe1b6e45aec72011b9aeb" },
    { "get-vanilla-query-order-key-case", "GET", "/", {{"Param2", "value2"}, {"Param1", "value1"}},
        vanilla, "",
        "/", "Param1=value1&Param2=value2", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "b97d918cfa904a5beff61c982a1b6f458b799221646efd99d3219ec94cdf2500" },
    { "get-vanilla-query-unreserved", "GET", "/", {{"-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"}},
        vanilla, "",
        "/", "-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz=-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "9c3e54bfcdf0b19771a7f523ee5669cdf59bc7cc0884027167c21bb143a40197" },
    { "get-vanilla-utf8-query", "GET", "/", {{"\u1234", "bar"}},
        vanilla, "",
        "/", "%E1%88%B4=bar", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "2cdec8eed098649ff3a119c94853b13c643bcf08f8b0a1d91e12c9027818dd04" },
    { "get-unreserved", "GET", "/-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", {},
        vanilla, "",
        "/-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "07ef7494c76fa4850883e2b006601f940f8a34d404d0cfa977f52a65bbf5f24f" },
    { "get-utf8", "GET", "/\u1234", {},
        vanilla, "",
        "/%E1%88%B4", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "8318018e0b0f223aa2bbf98705b62bb787dc9c0e678f255a891fd03141be5d85" },
    { "get-header-key-duplicate", "GET", "/", {},
        {{"Host", "example.amazonaws.com"}, {"My-Header1", "value2"}, {"My-Header1", "value2"}, {"My-Header1", "value1"}, {"X-Amz-Date", "20150830T123600Z"}}, "",
        "/", "", "host:example.amazonaws.com\nmy-header1:value2,value2,value1\nx-amz-date:20150830T123600Z\n",
        "host;my-header1;x-amz-date", "c9d5ea9f3f72853aea855b47ea873832890dbdd183b4468f858259531a5138ea" },
    { "get-header-value-order", "GET", "/", {},
        {{"Host", "example.amazonaws.com"}, {"My-Header1", "value4"}, {"My-Header1", "value1"}, {"My-Header1", "value3"}, {"My-Header1", "value2"}, {"X-Amz-Date", "20150830T123600Z"}}, "",
        "/", "", "host:example.amazonaws.com\nmy-header1:value4,value1,value3,value2\nx-amz-date:20150830T123600Z\n",
        "host;my-header1;x-amz-date", "08c7e5a9acfcfeb3ab6b2185e75ce8b1deb5e634ec47601a50643f830c755c01" },
    { "get-header-value-trim", "GET", "/", {},
        {{"Host", "example.amazonaws.com"}, {"My-Header1", " value1"}, {"My-Header2", " \"a   b   c\""}, {"X-Amz-Date", "20150830T123600Z"}}, "",
        "/", "", "host:example.amazonaws.com\nmy-header1:value1\nmy-header2:\"a b c\"\nx-amz-date:20150830T123600Z\n",
        "host;my-header1;my-header2;x-amz-date", "acc3ed3afb60bb290fc8d2dd0098b9911fcaa05412b367055dee359757a9c736" },
    { "get-header-value-multiline", "GET", "/", {},
        {{"Host", "example.amazonaws.com"}, {"My-Header1", "value1\n  value2\n     value3"}, {"X-Amz-Date", "20150830T123600Z"}}, "",
        "/", "", "host:example.amazonaws.com\nmy-header1:value1,value2,value3\nx-amz-date:20150830T123600Z\n",
        "host;my-header1;x-amz-date", "ba17b383a53190154eb5fa66a1b836cc297cc0a3d70a5d00705980573d8ff790" },
    { "post-vanilla", "POST", "/", {},
        vanilla, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b" },
    { "post-vanilla-query", "POST", "/", {{"Param1", "value1"}},
        vanilla, "",
        "/", "Param1=value1", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "28038455d6de14eafc1f9222cf5aa6f1a96197d7deb8263271d420d138af7f11" },
    { "post-header-key-case", "POST", "/", {},
        {{"host", "example.amazonaws.com"}, {"x-amz-date", "20150830T123600Z"}}, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b" },
    { "post-header-key-sort", "POST", "/", {},
        {{"Host", "example.amazonaws.com"}, {"My-Header1", "value1"}, {"X-Amz-Date", "20150830T123600Z"}}, "",
        "/", "", "host:example.amazonaws.com\nmy-header1:value1\nx-amz-date:20150830T123600Z\n",
        "host;my-header1;x-amz-date", "c5410059b04c1ee005303aed430f6e6645f61f4dc9e1461ec8f8916fdf18852c" },
    { "post-header-value-case", "POST", "/", {},
        {{"Host", "example.amazonaws.com"}, {"My-Header1", "VALUE1"}, {"X-Amz-Date", "20150830T123600Z"}}, "",
        "/", "", "host:example.amazonaws.com\nmy-header1:VALUE1\nx-amz-date:20150830T123600Z\n",
        "host;my-header1;x-amz-date", "cdbc9802e29d2942e5e10b5bccfdd67c5f22c7c4e8ae67b53629efa58b974b7d" },
    { "post-x-www-form-urlencoded", "POST", "/", {},
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"Host", "example.amazonaws.com"}, {"X-Amz-Date", "20150830T123600Z"}}, "Param1=value1",
        "/", "", "content-type:application/x-www-form-urlencoded\nhost:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "content-type;host;x-amz-date", "ff11897932ad3f4e8b18135d722051e5ac45fc38421b1da7b9d196a0fe09473a" },
    { "post-x-www-form-urlencoded-parameters", "POST", "/", {},
        {{"Content-Type", "application/x-www-form-urlencoded; charset=utf8"}, {"Host", "example.amazonaws.com"}, {"X-Amz-Date", "20150830T123600Z"}}, "Param1=value1",
        "/", "", "content-type:application/x-www-form-urlencoded; charset=utf8\nhost:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "content-type;host;x-amz-date", "1a72ec8f64bd914b0e42e42607c7fbce7fb2c7465f63e3092b3b0d39fa77a6fe" },
    { "post-sts-header-before", "POST", "/", {},
        {{"Host", "example.amazonaws.com"}, {"X-Amz-Date", "20150830T123600Z"}, {"X-Amz-Security-Token", "AQoDYXdzEPT//////////wEXAMPLEtc764bNrC9SAPBSM22wDOk4x4HIZ8j4FZTwdQWLWsKWHGBuFqwAeMicRXmxfpSPfIeoIYRqTflfKD8YUuwthAx7mSEI/qkPpKPi/kMcGdQrmGdeehM4IC1NtBmUpp2wUE8phUZampKsburEDy0KPkyQDYwT7WZ0wq5VSXDvp75YU9HFvlRd8Tx6q6fE8YQcHNVXAkiY9q6d+xo0rKwT38xVqr7ZD0u0iPPkUL64lIZbqBAz+scqKmlzm8FDrypNC9Yjc8fPOLn9FX9KSYvKTr4rvx3iSIlTJabIQwj2ICCR/oLxBA=="}}, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\nx-amz-security-token:AQoDYXdzEPT//////////wEXAMPLEtc764bNrC9SAPBSM22wDOk4x4HIZ8j4FZTwdQWLWsKWHGBuFqwAeMicRXmxfpSPfIeoIYRqTflfKD8YUuwthAx7mSEI/qkPpKPi/kMcGdQrmGdeehM4IC1NtBmUpp2wUE8phUZampKsburEDy0KPkyQDYwT7WZ0wq5VSXDvp75YU9HFvlRd8Tx6q6fE8YQcHNVXAkiY9q6d+xo0rKwT38xVqr7ZD0u0iPPkUL64lIZbqBAz+scqKmlzm8FDrypNC9Yjc8fPOLn9FX9KSYvKTr4rvx3iSIlTJabIQwj2ICCR/oLxBA==\n",
        "host;x-amz-date;x-amz-security-token", "85d96828115b5dc0cfc3bd16ad9e210dd772bbebba041836c64533a82be05ead" },
    { "post-sts-header-after", "POST", "/", {},
        vanilla, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b" },
    { "get-relative", "GET", "/example/..", {},
        vanilla, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31" },
    { "get-relative-relative", "GET", "/example1/example2/../..", {},
        vanilla, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31" },
    { "get-slash", "GET", "//", {},
        vanilla, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31" },
    { "get-slash-dot-slash", "GET", "/./", {},
        vanilla, "",
        "/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31" },
    { "get-slash-pointless-dot", "GET", "/./example", {},
        vanilla, "",
        "/example", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "ef75d96142cf21edca26f06005da7988e4f8dc83a165a80865db7089db637ec5" },
    { "get-slashes", "GET", "//example//", {},
        vanilla, "",
        "/example/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "9a624bd73a37c9a373b5312afbebe7a714a789de108f0bdfe846570885f57e84" },
    { "get-space", "GET", "/example space/", {},
        vanilla, "",
        "/example%20space/", "", "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n",
        "host;x-amz-date", "652487583200325589f1fba4c7e578f72c47cb61beeca81406b39ddec1366741" },
};

}

TEST(SignatureV4, PublishedTestSuite)
{
    // The expected signatures hold for this key pair and this scope only; changing either one
    // invalidates all rows.
    const SigningKeys keys { "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY" };
    // The full timestamp goes into the string to sign, while its first eight digits, 20150830,
    // form the date of the credential scope.
    const SigningScope scope { "20150830T123600Z", "us-east-1", "service" };
    for (const auto& row : suite) {
        SCOPED_TRACE(row.name);
        Signature result = sign({ row.method, row.path, row.query, row.headers, row.body }, keys, scope);
        // Puts together the six parts: method, path, query, header lines, signed names and payload
        // hash. For get-vanilla this starts "GET\n/\n\nhost:", where the empty line is the absent
        // query. The header lines already end in a line break, so the one added after them leaves
        // an empty line before the signed names.
        std::string canonicalRequest = std::string(row.method) + "\n" + row.canonicalURI + "\n" + row.canonicalQuery + "\n"
            + row.canonicalHeaders + "\n" + row.signedHeaders + "\n" + sha256Hex(row.body);
        // The intermediate texts are compared before the signature, because a wrong signature
        // alone would not show which step went astray. None of these checks stops the test, so one
        // run reports every step that differs.
        EXPECT_EQ(result.canonicalRequest, canonicalRequest);
        // Four lines: the algorithm, the timestamp, the credential scope and the hash of the
        // canonical request. Any difference in the request therefore shows up here as a different
        // last line.
        EXPECT_EQ(result.stringToSign, "AWS4-HMAC-SHA256\n20150830T123600Z\n20150830/us-east-1/service/aws4_request\n" + sha256Hex(canonicalRequest));
        EXPECT_EQ(result.authorization, std::string("AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, SignedHeaders=")
                + row.signedHeaders + ", Signature=" + row.signature);
        EXPECT_EQ(result.signature, row.signature);
        // The calls' own signing, which keeps no intermediate text, gives the same value.
        EXPECT_EQ(authorization({ row.method, row.path, row.query, row.headers, row.body }, keys, scope), result.authorization);
    }
}

TEST(SignatureV4, HeaderNamesSortAndJoinByTheirLowerCase)
{
    // Upper case sorts before lower case byte by byte: "X-Zeta" would come before "x-alpha" unless compared lowered.
    const Fields headers { { "X-Zeta", "1" }, { "x-alpha", "2" }, { "Host", "h" }, { "my-header", "a" }, { "My-Header", "b" } };
    // The keys are arbitrary, since only the canonical request is looked at.
    Signature result = sign({ "GET", "/", {}, headers, "" }, { "AKID", "secret" }, { "20150830T123600Z", "us-east-1", "service" });
    // The line break at the front makes host the start of a line. The two spellings of my-header
    // fold into one line, with "a" before "b" as given, and the sorted names are repeated after
    // the empty line.
    EXPECT_NE(result.canonicalRequest.find("\nhost:h\nmy-header:a,b\nx-alpha:2\nx-zeta:1\n\nhost;my-header;x-alpha;x-zeta\n"), std::string::npos)
        << result.canonicalRequest;
}

// PublishedTestSuite computes its expected hashes with sha256Hex itself, so here the function is
// held against a fixed digest.
TEST(SignatureV4, EmptyPayloadHash)
{
    // The suite's canonical requests all end in the hash of their payload; the empty one is well known.
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(SignatureV4, PathsAreEncodedOnceMoreThanSent)
{
    // A path sent percent-encoded is signed with its '%' encoded again, as services other than S3 expect.
    struct Row {
        // The path as it stands in the request, with any percent-encoding already applied. An
        // empty one counts as "/".
        const char* sent;
        // In "/a/./b/../c" the single dot disappears and the double dot removes b, leaving "/a/c".
        // "/a/b/." keeps a slash at its end, and a double slash counts as one. Only whole segments
        // of one or two dots are special, so "/.a/b../..c" stays unchanged.
        const char* canonical;
    } rows[] = {
        { "/items/a%20b", "/items/a%2520b" },
        { "/prod/items/", "/prod/items/" },
        { "/a/./b/../c", "/a/c" },
        { "", "/" },
        { "/", "/" },
        { "/a//b", "/a/b" },
        { "/a/b/.", "/a/b/" },
        { "/a/..", "/" },
        { "/.a/b../..c", "/.a/b../..c" },
    };
    // Normalises first and encodes afterwards. The encoder treats a '%' like any other reserved
    // character and makes it "%25", which is how "a%20b" turns into "a%2520b"; the slashes come
    // through unescaped.
    for (const auto& row : rows)
        EXPECT_EQ(uriEncode(normalizedPath(row.sent), true), row.canonical) << row.sent;
}
