/*
 * Checks how a link resolves its target window, when two links are equal, and how links travel
 * through JSON. A link type is written as an object with one key, the case name, whose value holds
 * that case's fields. The tests go from the link type alone to the whole link, and the rejection
 * table pins the error kind and the path at which decoding stops.
 */
#include "TNZelvoExtensions/TNLinkInfo.h"

#include "JSONTesting.h"

using namespace TNZelvoExtensions;
using Platform::DecodingError;
using LinkType = TNLinkInfo::LinkType;

TEST(TNLinkInfo, Target)
{
    struct Row {
        const char* name;
        bool opensNewWindow;
        std::map<std::string, std::string> attributes;
        const char* target;
    };
    // The attribute wins by being present, not by having content: an empty target suppresses
    // _blank even though a new window is asked for. Without the attribute, the flag chooses
    // between _blank and an empty string.
    const Row rows[] = {
        { "empty target attribute wins", true, { { "target", "" } }, "" },
        { "target attribute wins", false, { { "target", "frame" } }, "frame" },
        { "new window", true, { { "rel", "noopener" } }, "_blank" },
        { "same window", false, {}, "" },
    };
    // The parentheses around the braced link are needed, because the macro would otherwise split
    // its arguments at the commas inside the braces.
    for (const auto& row : rows)
        EXPECT_EQ((TNLinkInfo { LinkType::noLink(), row.opensNewWindow, row.attributes }.target()), row.target) << row.name;
}

TEST(TNLinkInfo, Equality)
{
    TNLinkInfo a { LinkType::page("p1", "top"), true, {} };
    // The two links receive their attributes in opposite order; the sorted map makes that order
    // irrelevant to equality.
    a.attributes["rel"] = "x";
    a.attributes["class"] = "y";
    TNLinkInfo b { LinkType::page("p1", "top"), true, {} };
    b.attributes["class"] = "y";
    b.attributes["rel"] = "x";
    EXPECT_EQ(a, b);
    // A missing anchor differs from a given one, and the case takes part in the comparison, so
    // equal text under plain and resource is still unequal.
    EXPECT_NE(LinkType::page("p1", "top"), LinkType::page("p1", std::nullopt));
    EXPECT_NE(LinkType::plain("a"), LinkType::resource("a"));
    EXPECT_EQ(LinkType::url(*Platform::URL::parse("https://a.example/x")), LinkType::url(*Platform::URL::parse("https://a.example/x")));
}

TEST(TNLinkInfo, LinkTypeJSON)
{
    struct Row {
        const char* json;
        LinkType expected;
        const char* written;
    };
    // Reading is looser than writing: unknown keys inside a case or beside it are dropped, and a
    // null anchor is treated as missing and not written back. The third column is therefore the
    // normal form, which may be shorter than the input.
    const Row rows[] = {
        { R"({"noLink":{}})", LinkType::noLink(), R"({"noLink":{}})" },
        { R"({"noLink":{"ignored":1}})", LinkType::noLink(), R"({"noLink":{}})" },
        { R"({"plain":{"text":"mailto:a@b.example"},"other":true})", LinkType::plain("mailto:a@b.example"),
            R"({"plain":{"text":"mailto:a@b.example"}})" },
        { R"({"page":{"pageId":"p1"}})", LinkType::page("p1", std::nullopt), R"({"page":{"pageId":"p1"}})" },
        { R"({"page":{"pageId":"p1","anchor":null}})", LinkType::page("p1", std::nullopt), R"({"page":{"pageId":"p1"}})" },
        { R"({"page":{"anchor":"top","pageId":"p1"}})", LinkType::page("p1", "top"), R"({"page":{"anchor":"top","pageId":"p1"}})" },
        { R"({"resource":{"resourceId":"r9"}})", LinkType::resource("r9"), R"({"resource":{"resourceId":"r9"}})" },
        { R"({"url":{"url":"https://example.com/a?b=1"}})", LinkType::url(*Platform::URL::parse("https://example.com/a?b=1")),
            R"({"url":{"url":"https://example.com/a?b=1"}})" },
    };
    for (const auto& row : rows) {
        auto value = decodeJSON<LinkType>(row.json);
        EXPECT_EQ(value, row.expected) << row.json;
        EXPECT_EQ(encodeJSON(value), row.written) << row.json;
    }
}

TEST(TNLinkInfo, JSONRejections)
{
    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
        const char* description; // checked when not empty
    };
    // Both no case key and two case keys are refused with the same message, while an unknown key
    // beside one case is accepted in the table above. The flag and the attributes are required,
    // with no default. In the path linkType.url.url the first url is the case and the second is
    // its field.
    const Row rows[] = {
        { R"({"linkType":{"page":{"pageId":"p"},"url":{"url":"https://a.example"}},"opensNewWindow":true,"attributes":{}})",
            DecodingError::Kind::typeMismatch, "linkType", "Invalid number of keys found, expected one." },
        { R"({"linkType":{},"opensNewWindow":true,"attributes":{}})", DecodingError::Kind::typeMismatch, "linkType",
            "Invalid number of keys found, expected one." },
        { R"({"linkType":{"noLink":true},"opensNewWindow":true,"attributes":{}})", DecodingError::Kind::typeMismatch, "linkType.noLink", "" },
        { R"({"linkType":{"noLink":{}},"opensNewWindow":true})", DecodingError::Kind::keyNotFound, "attributes", "" },
        { R"({"linkType":{"noLink":{}},"attributes":{}})", DecodingError::Kind::keyNotFound, "opensNewWindow", "" },
        { R"({"linkType":{"plain":{}},"opensNewWindow":true,"attributes":{}})", DecodingError::Kind::keyNotFound, "linkType.plain.text", "" },
        { R"({"linkType":{"url":{"url":"not a url"}},"opensNewWindow":true,"attributes":{}})", DecodingError::Kind::dataCorrupted,
            "linkType.url.url", "" },
        { R"({"linkType":{"noLink":{}},"opensNewWindow":true,"attributes":{"a":1}})", DecodingError::Kind::typeMismatch, "attributes.a", "" },
        { R"({"linkType":"noLink","opensNewWindow":true,"attributes":{}})", DecodingError::Kind::typeMismatch, "linkType", "" },
    };
    // Kind and path are compared together, since several rows share a kind and differ just in
    // where the decoder stopped.
    for (const auto& row : rows) {
        auto error = decodingError<TNLinkInfo>(row.json);
        ASSERT_TRUE(error) << row.json;
        EXPECT_EQ(error->kind(), row.kind) << row.json;
        EXPECT_EQ(Platform::describe(error->codingPath()), row.path) << row.json;
        // Looks at the first character, so rows with an empty text leave the message unchecked.
        if (*row.description) {
            EXPECT_EQ(error->debugDescription(), row.description);
        }
    }
}

TEST(TNLinkInfo, JSONRoundTrip)
{
    TNLinkInfo link { LinkType::page("home", "contact"), false, { { "rel", "nofollow" }, { "target", "_self" } } };
    auto json = encodeJSON(link);
    EXPECT_EQ(json, R"({"attributes":{"rel":"nofollow","target":"_self"},"linkType":{"page":{"anchor":"contact","pageId":"home"}},"opensNewWindow":false})");
    EXPECT_EQ(decodeJSON<TNLinkInfo>(json), link);
    // Empty attributes are written as {} and not omitted; the decoder insists on that key, so
    // leaving it out would break the round trip.
    TNLinkInfo none { LinkType::noLink(), true, {} };
    EXPECT_EQ(encodeJSON(none), R"({"attributes":{},"linkType":{"noLink":{}},"opensNewWindow":true})");
    EXPECT_EQ(decodeJSON<TNLinkInfo>(encodeJSON(none)), none);
    // Writing keeps the declared key order.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(none), R"({"linkType":{"noLink":{}},"opensNewWindow":true,"attributes":{}})");
}
