/*
 * Checks that a set of five string maps compares, hashes and converts to JSON by its content.
 * Equality and hash must agree: both depend on which field holds an entry, but not on insertion
 * order. The JSON tests round-trip empty and filled values, then check that a missing, null or
 * wrongly typed map is refused with the right error kind and path.
 */
#include "TNZelvoExtensions/TNValueMappings.h"

#include <gtest/gtest.h>

using TNZelvoExtensions::TNValueMappings;

TEST(TNValueMappings, EqualityAndHashIgnoreInsertionOrder)
{
    TNValueMappings::Map forward, backward;
    forward.emplace("brand", "primary");
    forward.emplace("accent", "secondary");
    backward.emplace("accent", "secondary");
    backward.emplace("brand", "primary");

    TNValueMappings a(forward, {}, {}, {}, { { "r1", "img/a.png" } });
    TNValueMappings b(backward, {}, {}, {}, { { "r1", "img/a.png" } });
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<TNValueMappings>()(a), std::hash<TNValueMappings>()(b));

    // The key stays the same and only its path changes, so equality must look at values as well as
    // keys.
    b.resourcePaths["r1"] = "img/b.png";
    EXPECT_NE(a, b);
}

TEST(TNValueMappings, SameEntriesInDifferentFieldsDiffer)
{
    TNValueMappings inColor({ { "x", "y" } }, {}, {}, {}, {});
    TNValueMappings inFont({}, { { "x", "y" } }, {}, {}, {});
    EXPECT_NE(inColor, inFont);
    // Unequal values may share a hash in general; this pair must not, so the hash has to depend on
    // the field as well as the entry.
    EXPECT_NE(inColor.hashValue(), inFont.hashValue());
}

#include "JSONTesting.h"

using Platform::DecodingError;

TEST(TNValueMappings, JSONRoundTrip)
{
    TNValueMappings empty({}, {}, {}, {}, {});
    // Empty maps are still written, because a missing key is an error on decoding; the keys come
    // out in alphabetical order.
    EXPECT_EQ(encodeJSON(empty), R"({"color":{},"font":{},"pagePaths":{},"resourcePaths":{},"textSize":{}})");
    EXPECT_EQ(decodeJSON<TNValueMappings>(encodeJSON(empty)), empty);

    TNValueMappings full({ { "brand", "primary" } }, { { "f1", "inter" } }, { { "t1", "lg" } }, { { "p1", "index.html" } },
        { { "r1", "img/a.png" } });
    EXPECT_EQ(decodeJSON<TNValueMappings>(encodeJSON(full)), full);

    // A sixth key is read past and not written back.
    auto withExtra = decodeJSON<TNValueMappings>(
        R"({"extra":1,"color":{"a":"b"},"font":{},"textSize":{},"pagePaths":{},"resourcePaths":{}})");
    EXPECT_EQ(withExtra.color.at("a"), "b");
    EXPECT_EQ(encodeJSON(withExtra).find("extra"), std::string::npos);
}

TEST(TNValueMappings, JSONRejections)
{
    struct Row {
        const char* json;
        DecodingError::Kind kind;
        const char* path;
    };
    // A null map counts as a missing value, not a wrong type, and a bad entry adds its own key to
    // the path, as in color.a.
    const Row rows[] = {
        { R"({"color":{},"font":{},"textSize":{},"pagePaths":{}})", DecodingError::Kind::keyNotFound, "resourcePaths" },
        { R"({"color":{},"font":[],"textSize":{},"pagePaths":{},"resourcePaths":{}})", DecodingError::Kind::typeMismatch, "font" },
        { R"({"color":{"a":1},"font":{},"textSize":{},"pagePaths":{},"resourcePaths":{}})", DecodingError::Kind::typeMismatch, "color.a" },
        { R"({"color":null,"font":{},"textSize":{},"pagePaths":{},"resourcePaths":{}})", DecodingError::Kind::valueNotFound, "color" },
    };
    for (const auto& row : rows) {
        auto error = decodingError<TNValueMappings>(row.json);
        ASSERT_TRUE(error) << row.json;
        EXPECT_EQ(error->kind(), row.kind) << row.json;
        EXPECT_EQ(Platform::describe(error->codingPath()), row.path) << row.json;
    }
}
