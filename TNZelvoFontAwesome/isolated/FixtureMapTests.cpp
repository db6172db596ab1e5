// A program of its own: the map loads once per process, here from a fixture folder.
#include "TNZelvoFontAwesome/FAMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

using TNZelvoFontAwesome::FAMap;

// Runs first (tests run in the order written): eight threads make the first call together.
TEST(FAMapFixture, ConcurrentFirstCallsLoadOnce)
{
    // Both vectors get their full size before the threads start: each thread writes only its own
    // element, so no lock is needed, and the elements are read after the joins.
    std::vector<const void*> maps(8);
    std::vector<std::int64_t> codes(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            codes[i] = FAMap::intForIconNamed("fa-home");
            maps[i] = &FAMap::iconMap();
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(codes[i], 0xf015);
        EXPECT_EQ(maps[i], maps[0]);
    }
    EXPECT_EQ(FAMap::iconMap().size(), 13u);
}

TEST(FAMapFixture, EntriesReadAsSignedHexadecimal)
{
    // Code 0 gives the one-byte text U+0000, while a code that is no Unicode scalar value gives
    // empty text. 55296 is 0xD800, the first surrogate, and 1114112 is 0x110000, one past the last
    // code point.
    struct Row {
        const char* name;
        std::int64_t code;
        std::string text;
    } rows[] = {
        { "fa-home", 61461, "\xEF\x80\x95" },
        { "upper", 61461, "\xEF\x80\x95" },
        { "plus", 61461, "\xEF\x80\x95" },
        { "minus", -16, "" },
        { "prefixed", 0, std::string(1, '\0') },
        { "spaced", 0, std::string(1, '\0') },
        { "empty", 0, std::string(1, '\0') },
        { "huge", 0, std::string(1, '\0') }, // past the 64-bit range
        { "largest", INT64_MAX, "" },
        { "smallest", INT64_MIN, "" },
        { "surrogate", 55296, "" },
        { "beyond", 1114112, "" },
        { "letter", 65, "A" },
        { "unknown name", 0, std::string(1, '\0') },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FAMap::intForIconNamed(row.name), row.code);
        EXPECT_EQ(FAMap::stringForIcon(row.name), row.text);
    }
}

int main(int argc, char** argv)
{
    // Has to come before the first lookup, because the map is then fixed for the life of the
    // process. The final 1 replaces a value already in the environment.
    setenv("ZELVO_RESOURCES_TNZELVOFONTAWESOME", ZELVO_SOURCE_DIR "/TNZelvoFontAwesome/tests/fixtures/map", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
