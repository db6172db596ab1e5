#include "Platform/Diagnostics.h"
#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <TestSupport/Files.h>

using Platform::UserDefaults;

TEST(UserDefaults, KeepsJSONTypesAcrossReopening)
{
    TestSupport::ScratchFolder folder;
    auto file = folder / "config/UserDefaults.json";
    {
        UserDefaults store(file);
        EXPECT_FALSE(store.object("flag"));
        EXPECT_FALSE(store.boolForKey("flag"));
        store.set("flag", true);
        store.set("count", 3);
        store.set("one", "1");
    }
    UserDefaults again(file);
    EXPECT_TRUE(again.boolForKey("flag"));
    EXPECT_EQ(*again.object("count"), 3);
    // A text "1" stays a text: it is no boolean.
    EXPECT_FALSE(again.boolForKey("one"));
    EXPECT_TRUE(again.object("one")->is_string());
    again.removeObject("flag");
    EXPECT_FALSE(UserDefaults(file).object("flag"));
}

TEST(UserDefaults, PublishesEachKeysChanges)
{
    UserDefaults store;
    std::vector<std::optional<nlohmann::ordered_json>> seen;
    auto subscription = store.publisher("key").sink([&](const std::optional<nlohmann::ordered_json>& value) { seen.push_back(value); });
    store.set("other", 1);
    store.set("key", false);
    store.removeObject("key");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], nlohmann::ordered_json(false));
    EXPECT_FALSE(seen[1]);
}

TEST(UserDefaults, AFileThatIsNoObjectReadsEmpty)
{
    TestSupport::ScratchFolder folder;
    auto file = folder.write("UserDefaults.json", "[1, 2");
    std::vector<std::string> lines;
    Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
    UserDefaults store(file);
    EXPECT_FALSE(store.object("anything"));
    EXPECT_EQ(lines.size(), 1u);
}
