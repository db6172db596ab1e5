/*
 * Exercises the object that collects portal text and dropzone records, without rendering any
 * template. Text goes in by area name through the feedback object or straight into a portal,
 * either appended to the plain content or stored under an include-once key, and comes out joined
 * by allContent. Where a call must leave other areas or its source alone, a snapshot from state()
 * taken before it is compared with one taken after. Every test builds its own objects, so nothing
 * carries over between them.
 */
#include "TNZelvoIL/TNTemplateFeedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using namespace TNZelvoIL;
using Area = TNTemplatePortals::Area;

namespace {

// Every area's plain content and include-once entries, so a test can show that nothing else changed.
struct PortalState {
    std::string content;
    std::map<std::string, std::string> includeOnce;
    // Needed by EXPECT_EQ on whole snapshots; it compares both members, so a stray include-once
    // entry fails a test just as stray content does.
    friend bool operator==(const PortalState&, const PortalState&) = default;
};

// Copies the strings, so later writes to the portals do not alter a snapshot. Positions follow
// allAreas, and the area name test indexes the result with the numeric value of an Area, so
// allAreas has to list the areas in enum order starting at 0.
std::vector<PortalState> state(const TNTemplatePortals& portals)
{
    std::vector<PortalState> result;
    for (Area area : TNTemplatePortals::allAreas)
        result.push_back({ portals.portalFor(area)->content, portals.portalFor(area)->includeOnceContent });
    return result;
}

}

TEST(TNTemplateFeedback, AreaNamesMatchExactly)
{
    struct Row {
        const char* area;
        // nullopt marks a spelling that names no area.
        std::optional<Area> expected;
    };
    // Matching is case sensitive and does not trim: "bodyend" and " bodyEnd" are refused although
    // "bodyEnd" is accepted.
    const Row rows[] {
        { "pageStart", Area::pageStart }, { "pageEnd", Area::pageEnd }, { "headStart", Area::headStart },
        { "headEnd", Area::headEnd }, { "bodyStart", Area::bodyStart }, { "bodyEnd", Area::bodyEnd },
        { "BodyEnd", std::nullopt }, { "bodyend", std::nullopt }, { " bodyEnd", std::nullopt }, { "", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.area);
        EXPECT_EQ(TNTemplatePortals::area(row.area), row.expected);

        // A fresh object for each row keeps every area empty at the start, which the reset of the
        // named area further down depends on.
        TNTemplateFeedback feedback;
        auto before = state(*feedback.portals);
        feedback.appendPortalContent(row.area, "x");
        feedback.setIncludeOncePortalContent("k", row.area, "y");
        auto after = state(*feedback.portals);
        // For an unknown name both writes must be dropped without an exception, and comparing the
        // whole snapshot shows that the text did not land in some other area either.
        if (!row.expected) {
            EXPECT_EQ(after, before);
            continue;
        }
        auto index = static_cast<std::size_t>(*row.expected);
        EXPECT_EQ(after[index], (PortalState { "x", { { "k", "y" } } }));
        // The named area was empty before the writes, so clearing it here must give back the
        // earlier snapshot exactly; any remaining difference is a write to a wrong area.
        after[index] = {};
        EXPECT_EQ(after, before) << "only the named area changes";
        EXPECT_EQ(TNTemplatePortals::rawValue(*row.expected), row.area);
    }
}

TEST(TNTemplateFeedback, SixDistinctPortals)
{
    TNTemplatePortals portals;
    // Holds addresses, so two areas that shared one portal would collapse into one element and the
    // size would drop below 6.
    std::set<const TNTemplatePortals::Portal*> distinct;
    for (Area area : TNTemplatePortals::allAreas)
        distinct.insert(portals.portalFor(area).get());
    EXPECT_EQ(distinct.size(), 6u);
    // portalFor must hand out the portal itself and not a copy, otherwise this text would not show
    // up in the headEnd member.
    portals.portalFor(Area::headEnd)->append("through the returned object");
    EXPECT_EQ(portals.headEnd->content, "through the returned object");
}

TEST(TNTemplateFeedback, IncludeOnceKeysReplacePerArea)
{
    TNTemplateFeedback feedback;
    feedback.appendPortalContent("bodyEnd", "A");
    feedback.appendPortalContent("bodyEnd", "B");
    feedback.setIncludeOncePortalContent("k", "bodyEnd", "first");
    // Same key and same area: the later text replaces the earlier one, while plain content
    // accumulates to "AB". The same key in headEnd is a separate entry because each portal has its
    // own map.
    feedback.setIncludeOncePortalContent("k", "bodyEnd", "second");
    feedback.setIncludeOncePortalContent("k", "headEnd", "other area");
    EXPECT_EQ(feedback.portals->bodyEnd->content, "AB");
    EXPECT_EQ(feedback.portals->bodyEnd->includeOnceContent, (std::map<std::string, std::string> { { "k", "second" } }));
    EXPECT_EQ(feedback.portals->headEnd->includeOnceContent, (std::map<std::string, std::string> { { "k", "other area" } }));
}

TEST(TNTemplateFeedback, AllContent)
{
    struct Row {
        const char* description;
        std::string content;
        std::map<std::string, std::string> includeOnce;
        bool insertNewLines;
        std::string expected;
    };
    // The line feed stands only between entries, never between content and the first entry:
    // content "X" with a=1 and b=2 gives "X1\n2". In the sorting row the non-ASCII key comes last
    // because its UTF-8 bytes are greater than those of ASCII letters when strings are compared
    // bytewise.
    const Row rows[] {
        { "entries sorted by key, joined by line feeds", "X", { { "b", "2" }, { "a", "1" } }, true, "X1\n2" },
        { "joined by nothing", "X", { { "b", "2" }, { "a", "1" } }, false, "X12" },
        { "no entries: the content alone", "X", {}, true, "X" },
        { "no content: entries alone, no leading separator", "", { { "a", "1" } }, true, "1" },
        { "keys sort by code point, upper case first", "", { { "b", "3" }, { "B", "2" }, { "\u00e9", "4" }, { "A", "1" } }, false, "1234" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        TNTemplatePortals::Portal portal;
        // The members are set directly, so this test depends on neither append nor setIncludeOnce.
        portal.content = row.content;
        portal.includeOnceContent = row.includeOnce;
        EXPECT_EQ(portal.allContent(row.insertNewLines), row.expected);
    }
}

TEST(TNTemplateFeedback, MergingPortals)
{
    TNTemplatePortals target;
    target.bodyEnd->append("T");
    // One key that no source has and one that both sources have, to tell keeping an entry from
    // replacing it.
    target.bodyEnd->setIncludeOnce("keep", "target's");
    target.bodyEnd->setIncludeOnce("k", "target's k");

    TNTemplatePortals empty;
    auto before = state(target);
    empty.mergeInto(target);
    EXPECT_EQ(state(target), before) << "an empty source changes nothing";

    TNTemplatePortals first;
    first.bodyEnd->append("1");
    first.bodyEnd->setIncludeOnce("k", "first");
    first.headStart->append("head");
    TNTemplatePortals second;
    second.bodyEnd->append("2");
    second.bodyEnd->setIncludeOnce("k", "second");
    auto firstBefore = state(first);

    // The order of these two merges decides the result: contents are appended in turn, "T" then
    // "1" then "2", and for the shared key "k" the last merge wins with "second".
    first.mergeInto(target);
    second.mergeInto(target);

    EXPECT_EQ(state(first), firstBefore) << "the source is unchanged";
    EXPECT_EQ(target.bodyEnd->content, "T12");
    EXPECT_EQ(target.bodyEnd->includeOnceContent, (std::map<std::string, std::string> { { "k", "second" }, { "keep", "target's" } }));
    EXPECT_EQ(target.headStart->content, "head");
    // These four areas received nothing from any source, so a merge that mixed up areas would show
    // here.
    for (Area area : { Area::pageStart, Area::pageEnd, Area::headEnd, Area::bodyStart }) {
        EXPECT_EQ(target.portalFor(area)->content, "") << TNTemplatePortals::rawValue(area);
        EXPECT_TRUE(target.portalFor(area)->includeOnceContent.empty()) << TNTemplatePortals::rawValue(area);
    }
}

TEST(TNTemplateFeedback, ProcessTransformsContentsNotKeys)
{
    TNTemplatePortals portals;
    for (Area area : TNTemplatePortals::allAreas) {
        // Each area holds its own name as content, so a result written back to the wrong area
        // cannot go unnoticed.
        portals.portalFor(area)->append(std::string(TNTemplatePortals::rawValue(area)));
        portals.portalFor(area)->setIncludeOnce("key", "once");
    }
    auto before = state(portals);
    portals.process([](const std::string& text) { return text; });
    EXPECT_EQ(state(portals), before);

    portals.process([](const std::string& text) {
        std::string upper = text;
        // The parameter is unsigned char because std::toupper is undefined for negative values,
        // which a plain char may hold.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        return upper;
    });
    for (Area area : TNTemplatePortals::allAreas) {
        std::string name(TNTemplatePortals::rawValue(area));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(portals.portalFor(area)->content, name);
        // The key stays in lower case while its text becomes "ONCE": the function is applied to
        // the stored texts only.
        EXPECT_EQ(portals.portalFor(area)->includeOnceContent, (std::map<std::string, std::string> { { "key", "ONCE" } }));
    }

    TNTemplatePortals::Portal empty;
    int calls = 0;
    // Counts the calls. With no include-once entries the plain content is the one text to
    // transform, so exactly one call is due.
    empty.process([&](const std::string& text) {
        ++calls;
        return text + "!";
    });
    EXPECT_EQ(calls, 1) << "the transform runs for empty content too";
    EXPECT_EQ(empty.content, "!");
}

TEST(TNTemplateFeedback, Dropzones)
{
    using TNZelvoExtensions::DropzoneMeta;
    TNTemplateFeedback feedback;
    feedback.addDropzone("zone", "First", true, std::nullopt, std::nullopt);
    // The same id again replaces the whole record: the expected value below takes nothing from the
    // first call, so three calls leave two entries.
    feedback.addDropzone("zone", "Second", false, "base", std::vector<std::int64_t> { 1, 2 });
    feedback.addDropzone("other", "Other", false, std::nullopt, std::nullopt);
    EXPECT_EQ(feedback.dropzones->dropzones.size(), 2u);
    EXPECT_EQ(feedback.dropzones->dropzones.at("zone"), (DropzoneMeta { "Second", false, false, "base", std::vector<std::int64_t> { 1, 2 } }));
    for (const auto& [id, meta] : feedback.dropzones->dropzones)
        EXPECT_FALSE(meta.showAddButton) << id;

    TNTemplateDropzones target;
    // Collides with a source entry. The source wins, so the title becomes "Second", while an entry
    // found only in the target stays. That gives three ids: "zone", "other" and "only in target".
    target.dropzones["zone"] = DropzoneMeta { "Target's", true, true, std::nullopt, std::nullopt };
    target.dropzones["only in target"] = DropzoneMeta { "Stays", true, false, std::nullopt, std::nullopt };
    // A copy, so that the comparison after the merge can show that the source kept its entries.
    auto source = feedback.dropzones->dropzones;
    feedback.dropzones->mergeInto(target);
    EXPECT_EQ(feedback.dropzones->dropzones, source);
    EXPECT_EQ(target.dropzones.size(), 3u);
    EXPECT_EQ(target.dropzones.at("zone").title, "Second");
    EXPECT_EQ(target.dropzones.at("only in target").title, "Stays");
}
