#include "Platform/JSONCoding.h"
#include "Platform/UUID.h"

#include <gtest/gtest.h>
#include <unordered_set>

using Platform::UUID;

TEST(UUID, RandomIsVersion4AndUpperCase)
{
    std::unordered_set<UUID> seen;
    for (int i = 0; i < 1000; ++i) {
        UUID uuid = UUID::random();
        std::string text = uuid.uuidString();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        EXPECT_EQ(UUID::parse(text), uuid);
        EXPECT_TRUE(seen.insert(uuid).second) << "repeated " << text;
    }
}

TEST(UUID, ParsesOnlyTheHyphenatedForm)
{
    auto lower = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(lower->bytes()[0], 0xE6);
    EXPECT_EQ(UUID().uuidString(), "00000000-0000-0000-0000-000000000000");

    for (const char* text : {
             "", "E621E1F8C36C495A93FC0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
             "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F ",
             "E621E1F-8C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC+0C247A3E6E5F" })
        EXPECT_FALSE(UUID::parse(text)) << text;
}

TEST(UUID, CodesAsItsString)
{
    auto uuid = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(uuid), "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"");
    EXPECT_EQ(Platform::JSONDecoder().decode<UUID>("\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\""), uuid);
    try {
        Platform::JSONDecoder().decode<std::vector<UUID>>(R"(["nope"])");
        FAIL();
    } catch (const Platform::DecodingError& error) {
        EXPECT_STREQ(error.what(), "dataCorrupted at [0]: Attempted to decode UUID from invalid UUID string \"nope\"");
    }
}
