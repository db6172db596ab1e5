#include <TNZelvoIL/ContextValueTable.h>

#include <Platform/JSONCoding.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace TNZelvoIL;

namespace {

ContextValue number(std::int64_t value)
{
    return ContextValue::integer(value);
}

}

// Each write applied to the table and to the map it stands in for leaves both with the same entries in the
// same order and gives the same answer.
TEST(ContextValueTable, EveryWriteAgreesWithTheMap)
{
    using Map = ContextValueTable::Map;
    struct Row {
        const char* description;
        std::function<bool(ContextValueTable&)> table;
        std::function<bool(Map&)> map;
    };
    // The same write on both, for the calls the table shares with the map.
    auto both = [](const char* description, auto write) { return Row { description, write, write }; };
    const Row rows[] = {
        both("try_emplace of a new key in the middle", [](auto& values) { return values.try_emplace("b2", number(9)).second; }),
        both("try_emplace keeps a present value", [](auto& values) { return values.try_emplace("b", number(9)).second; }),
        { "try_emplace_last after every key", [](auto& t) { return t.try_emplace_last("z", number(9)).second; },
            [](auto& m) { return m.try_emplace("z", number(9)).second; } },
        { "try_emplace_last of a key that is not last", [](auto& t) { return t.try_emplace_last("a0", number(9)).second; },
            [](auto& m) { return m.try_emplace("a0", number(9)).second; } },
        { "try_emplace_last of the last key", [](auto& t) { return t.try_emplace_last("c", number(9)).second; },
            [](auto& m) { return m.try_emplace("c", number(9)).second; } },
        both("insert_or_assign replaces", [](auto& values) { return values.insert_or_assign("a", number(9)).second; }),
        both("insert_or_assign inserts first", [](auto& values) { return values.insert_or_assign("", number(9)).second; }),
        both("erase of a present key", [](auto& values) { return values.erase("b") == 1; }),
        both("erase of a missing key", [](auto& values) { return values.erase("bb") == 1; }),
        both("erase at a found entry", [](auto& values) { values.erase(values.find("c")); return true; }),
        both("clear", [](auto& values) { values.clear(); return values.empty(); }),
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Map map { { "a", number(1) }, { "b", number(2) }, { "c", ContextValue::string("three") } };
        ContextValueTable table { map };
        EXPECT_EQ(row.table(table), row.map(map));
        // In key order, as the map iterates.
        EXPECT_EQ(std::vector<ContextValueTable::value_type>(table.begin(), table.end()),
            std::vector<ContextValueTable::value_type>(map.begin(), map.end()));
        EXPECT_EQ(table.toMap(), map);
        for (const auto& [key, value] : map) {
            auto found = table.find(key);
            ASSERT_NE(found, table.end()) << key;
            EXPECT_EQ(found->second, value);
        }
        EXPECT_EQ(table.contains("missing"), false);
    }
}

// Stored files hold a context's values as the map wrote them: the table writes the same JSON.
TEST(ContextValueTable, EncodesAsTheMap)
{
    const ContextValueTable::Map map { { "title", ContextValue::string("Hi") }, { "a", number(1) }, { "hidden", ContextValue::bool_(true) } };
    Platform::JSONEncoder encoder;
    EXPECT_EQ(encoder.encodeToString(ContextValueTable(map)), encoder.encodeToString(map));
}
