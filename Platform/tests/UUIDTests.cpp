#include "Platform/JSONCoding.h"
#include "Platform/UUID.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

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

// Random bytes are fetched in blocks per thread: threads never share them, and a forked child does not hand out
// the identifiers its parent will.
TEST(UUID, RandomAcrossThreadsAndForks)
{
    std::mutex mutex;
    std::unordered_set<UUID> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            std::vector<UUID> made;
            for (int i = 0; i < 2000; ++i)
                made.push_back(UUID::random());
            std::lock_guard lock(mutex);
            for (const UUID& uuid : made)
                EXPECT_TRUE(seen.insert(uuid).second) << uuid.uuidString();
        });
    }
    for (auto& thread : threads)
        thread.join();

    (void)UUID::random(); // this thread's block is filled before the fork
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UUID made = UUID::random();
        ssize_t written = write(pipeEnds[1], made.bytes().data(), made.bytes().size());
        _exit(written == static_cast<ssize_t>(made.bytes().size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    UUID::Bytes fromChild {};
    ASSERT_EQ(read(pipeEnds[0], fromChild.data(), fromChild.size()), static_cast<ssize_t>(fromChild.size()));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(UUID(fromChild), UUID::random()) << "the child took the parent's next bytes";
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
