/*
 * Checks the log that gathers messages of element rendering, and the starting state of a render
 * result. Lines have a text, a kind and a time, are collected in a group, and the group is then
 * appended to the log as a copy. The log publishes its list of groups to subscribers on each
 * append and clear, and accepts appends from several threads.
 */
#include "TNElement/ElementLog.h"
#include "TNElement/RenderResult.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <unordered_set>

using namespace TNElement;
using Kind = ElementLog::Kind;
using Item = ElementLog::LogItem;
using Group = ElementLog::LogGroup;

TEST(TNRenderResult, StartsWithZeroTimings)
{
    TNRenderResult empty;
    // One sum covers the four timings, since a field left uninitialised would most likely show up
    // in it.
    EXPECT_EQ(empty.hooksNs + empty.templatesLoadNs + empty.templateRenderNs + empty.editorContentNs, 0u);
    EXPECT_FALSE(empty.error);
    EXPECT_FALSE(empty.templateResults);

    // A result built from an error alone starts with the same zero timings, so they can be added
    // up without looking at the error first.
    TNRenderResult failed(nullptr, nullptr, std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_TRUE(failed.error);
    EXPECT_FALSE(failed.editorContent);
    EXPECT_EQ(failed.hooksNs + failed.templatesLoadNs + failed.templateRenderNs + failed.editorContentNs, 0u);
}

TEST(ElementLog, KindsAndTheirLooks)
{
    struct Row {
        Kind kind;
        const char* raw;
        const char* image;
        Item::Color color;
    };
    // The three error kinds share one image and colour, so these can't be turned back into a kind;
    // the raw name can.
    const Row rows[] {
        { Kind::templateError, "templateError", "exclamationmark.octagon.fill", Item::Color::red },
        { Kind::exception, "exception", "exclamationmark.octagon.fill", Item::Color::red },
        { Kind::error, "error", "exclamationmark.octagon.fill", Item::Color::red },
        { Kind::warn, "warn", "exclamationmark.triangle.fill", Item::Color::yellow },
        { Kind::info, "info", "info.circle.fill", Item::Color::blue },
        { Kind::log, "log", "info.circle.fill", Item::Color::gray },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ElementLog::rawValue(row.kind), row.raw);
        EXPECT_EQ(ElementLog::kind(row.raw), row.kind);
        EXPECT_EQ(ElementLog::imageName(row.kind), row.image);
        EXPECT_EQ(ElementLog::imageColor(row.kind), row.color);
    }
    // Names are matched exactly: another case, a leading blank or an empty name gives no kind
    // instead of a default.
    for (const char* other : { "TemplateError", "WARN", "Log", "", "warning", " info" })
        EXPECT_FALSE(ElementLog::kind(other)) << other;
}

TEST(ElementLog, LineAndGroupEqualityAndHashing)
{
    const Platform::Date t1 { 100 }, t2 { 200 };
    struct Row {
        const char* description;
        Item a, b;
        bool equal;
    };
    // Each unequal row changes just one part, so a part forgotten in the comparison or in the hash
    // shows up under its own description.
    const Row items[] {
        { "same parts", Item("x", Kind::warn, t1), Item("x", Kind::warn, t1), true },
        { "other time", Item("x", Kind::warn, t1), Item("x", Kind::warn, t2), false },
        { "other kind", Item("x", Kind::warn, t1), Item("x", Kind::error, t1), false },
        { "other text", Item("x", Kind::warn, t1), Item("y", Kind::warn, t1), false },
    };
    for (const auto& row : items) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.description;
        if (row.equal)
            EXPECT_EQ(std::hash<Item>()(row.a), std::hash<Item>()(row.b)) << row.description;
        else
            EXPECT_NE(std::hash<Item>()(row.a), std::hash<Item>()(row.b)) << row.description;
    }

    // The time is set by hand, so whether two groups are equal does not depend on when the rows
    // are built.
    auto group = [](std::vector<Item> lines, Platform::Date at) {
        Group g;
        g.items = std::move(lines);
        g.timestamp = at;
        return g;
    };
    struct GroupRow {
        const char* description;
        Group a, b;
        bool equal;
    };
    const GroupRow groups[] {
        { "same lines and time", group({ Item("x", Kind::log, t1) }, t1), group({ Item("x", Kind::log, t1) }, t1), true },
        { "same lines, other time", group({ Item("x", Kind::log, t1) }, t1), group({ Item("x", Kind::log, t1) }, t2), false },
        { "one line more", group({ Item("x", Kind::log, t1) }, t1), group({ Item("x", Kind::log, t1), Item("x", Kind::log, t1) }, t1), false },
        { "lines in another order", group({ Item("x", Kind::log, t1), Item("y", Kind::log, t1) }, t1),
            group({ Item("y", Kind::log, t1), Item("x", Kind::log, t1) }, t1), false },
    };
    for (const auto& row : groups) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.description;
        // The set uses hash and equality together: equal groups collapse into one only if their
        // hashes agree too, and unequal ones stay two even if the hashes happen to meet.
        std::unordered_set<Group> set { row.a, row.b };
        EXPECT_EQ(set.size(), row.equal ? 1u : 2u) << row.description;
    }
}

TEST(ElementLog, GroupAppends)
{
    Group group;
    // Taken before the append, so it is a lower bound for the time the new line is given.
    const auto before = Platform::Date::now();
    group.append(Kind::warn, "w");
    // An absent line, an absent list and an empty list add nothing, so of four appends only the
    // first leaves a line.
    group.append(std::optional<Item>());
    group.append(std::optional<std::vector<Item>>());
    group.append(std::optional<std::vector<Item>>(std::vector<Item> {}));
    ASSERT_EQ(group.items.size(), 1u);
    EXPECT_EQ(group.items[0].kind, Kind::warn);
    EXPECT_GE(group.items[0].timestamp, before);

    const Item kept("k", Kind::error, Platform::Date { 5 });
    group.append(std::optional<Item>(kept));
    group.append(std::optional<std::vector<Item>>(std::vector<Item> { Item("a"), kept }));
    // One line from before, one single line and a list of two make four, in the order they were
    // appended.
    ASSERT_EQ(group.items.size(), 4u);
    EXPECT_EQ(group.items[1], kept);
    EXPECT_EQ(group.items[2].kind, Kind::info) << "a line made from its text alone is info";
    EXPECT_EQ(group.items[3], kept) << "lines keep their own timestamps";
}

TEST(ElementLog, PublishesEveryChange)
{
    ElementLog log;
    std::vector<std::size_t> sizes;
    auto subscription = log.groupsPublisher().sink([&](const std::vector<Group>& groups) { sizes.push_back(groups.size()); });
    // Clearing an empty log still publishes, which gives the second 0 in the sizes below.
    log.clear();
    Group group;
    group.append(Kind::log, "x");
    log.append(group);
    log.append(group);
    // Changes the local group only: the log keeps its one-line copies and publishes nothing. The
    // sizes therefore run 0 on subscribing, 0 for the first clear, 1 and 2 for the appends, and 0
    // for the last clear.
    group.append(Kind::log, "later");
    EXPECT_EQ(log.groups().size(), 2u);
    EXPECT_EQ(log.groups()[1].items.size(), 1u) << "the log holds a copy";
    log.clear();
    EXPECT_EQ(sizes, (std::vector<std::size_t> { 0, 0, 1, 2, 0 })) << "the current list first, then one list per change";
    EXPECT_TRUE(log.groups().empty());
}

TEST(ElementLog, AppendsFromManyThreads)
{
    ElementLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&log] {
            for (int i = 0; i < 50; ++i)
                log.append(Group {});
        });
    for (auto& thread : threads)
        thread.join();
    // Eight threads with 50 appends each make 400. If two appends overwrote each other, the count
    // would fall short.
    EXPECT_EQ(log.groups().size(), 400u);
}
