/*
 * Checks a breakpoint item whose fields depend on each other: writing the units resets the
 * container width. Constructing, decoding and copying must not let that reaction replace a width
 * they were given, and there is a case for each. The remaining tests cover the width as CSS text,
 * the JSON defaults and the key derived from the name.
 */
#include "support/ItemTestSupport.h"

#include <TNTailwind/theme/Screen.h>

#include <gtest/gtest.h>

#include <limits>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::decodeItem;
using TNTailwind::testing::encodeItem;
using Units = Screen::Units;

namespace {

// Fills in the texts that do not matter to a test. Pixels and container width have the same type,
// so mind their order when calling.
std::shared_ptr<Screen> screen(Units units, std::int64_t pixels, std::int64_t maxWidth = 0)
{
    return std::make_shared<Screen>("Tablet", "md", "ipad", units, pixels, true, "Tablets", maxWidth);
}

}

TEST(Screen, InitialiserHoldsExactlyItsArguments)
{
    // With px, the reaction to a units write would turn the width into 768. That it stays 0 shows
    // the constructor does not trigger it.
    auto s = screen(Units::px, 768, 0);
    EXPECT_EQ(s->name.value(), "Tablet");
    EXPECT_EQ(s->classPrefix.value(), "md");
    EXPECT_EQ(s->sfIcon.value(), "ipad");
    EXPECT_EQ(s->description.value(), "Tablets");
    EXPECT_EQ(s->pixels.value(), 768);
    EXPECT_EQ(s->units.value(), Units::px);
    EXPECT_EQ(s->maxContainerWidth.value(), 0);
}

TEST(Screen, UnitsWriteResetsTheContainerWidthAndSends)
{
    struct Row {
        const char* description;
        std::int64_t pixels;
        std::int64_t before;
        Units units;
        std::int64_t width;
        std::size_t sends;
    };
    // Most rows send twice, once for the units and once for the width. With 0 pixels there is no
    // usable width, so it ends at 400 and a third send is counted.
    const Row rows[] = {
        { "px takes the pixels", 1024, 0, Units::px, 1024, 2 },
        { "px with pixels 0 gives 400", 0, 0, Units::px, 400, 3 },
        { "vw", 1024, 0, Units::vw, 100, 2 },
        { "percent", 1024, 0, Units::percent, 100, 2 },
        { "auto", 1024, 77, Units::automatic, 0, 2 },
        { "the same units reset a hand-set width", 1024, 1100, Units::px, 1024, 2 },
    };
    for (const auto& row : rows) {
        // The last row has to start in px with its hand-set 1100, so that it writes the units it
        // already has. The auto row does the same from automatic, where 77 goes to 0.
        auto s = screen(row.units == Units::px && row.before ? Units::px : Units::automatic, row.pixels, row.before);
        SendLog log;
        log.watch(s->screenChanged, "screenChanged");
        s->units = row.units;
        EXPECT_EQ(s->maxContainerWidth.value(), row.width) << row.description;
        EXPECT_EQ(log.sends.size(), row.sends) << row.description;
    }
}

TEST(Screen, ContainerMaxWidthValuePerUnit)
{
    struct Row {
        Units units;
        std::int64_t pixels;
        std::int64_t width;
        const char* text;
    };
    // Automatic ignores the container width and uses the pixels, or 100% when they are 0. The
    // other units ignore the pixels and append their suffix to the width, which is not limited: -5
    // gives "-5px".
    const Row rows[] = {
        { Units::automatic, 1024, 555, "1024px" },
        { Units::automatic, 0, 555, "100%" },
        { Units::percent, 1, 80, "80%" },
        { Units::vw, 1, 90, "90vw" },
        { Units::px, 1, 1280, "1280px" },
        { Units::px, 1, -5, "-5px" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(screen(row.units, row.pixels, row.width)->containerMaxWidthValue(), row.text);
}

TEST(Screen, CopyIsEnabledWiderAndRenamed)
{
    auto tablet = screen(Units::automatic, 768);
    // Disabled on purpose, because a copy is enabled whatever its source was.
    tablet->enabled = false;
    Screen copy(*tablet, RetainingName::no);
    EXPECT_EQ(copy.name.value(), "Tablet Copy");
    // The prefix gains a "2" only when the copy is renamed. The 100 extra pixels are added either
    // way: 768 + 100 = 868.
    EXPECT_EQ(copy.classPrefix.value(), "md2");
    EXPECT_EQ(copy.pixels.value(), 868);
    EXPECT_TRUE(copy.enabled.value());
    Screen kept(*tablet, RetainingName::yes);
    EXPECT_EQ(kept.name.value(), "Tablet");
    EXPECT_EQ(kept.classPrefix.value(), "md");
    EXPECT_EQ(kept.pixels.value(), 868);
    EXPECT_TRUE(kept.enabled.value());

    // The hand-set 1100 differs from the pixels, so a width recomputed from them while copying
    // would show.
    auto px = screen(Units::px, 1024, 1100);
    EXPECT_EQ(Screen(*px, RetainingName::no).maxContainerWidth.value(), 1100) << "the source's width overrides the reaction";

    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // Adding 100 to max - 50 would overflow a signed integer, which is undefined in C++, so the
    // sum stops at the maximum.
    EXPECT_EQ(Screen(*screen(Units::automatic, max - 50), RetainingName::no).pixels.value(), max);
}

TEST(Screen, JSON)
{
    auto empty = decodeItem<Screen>("{}");
    EXPECT_EQ(empty->name.value(), "No name");
    EXPECT_EQ(empty->sfIcon.value(), "warning");
    EXPECT_EQ(empty->description.value(), "No description");
    EXPECT_EQ(empty->classPrefix.value(), "");
    EXPECT_EQ(empty->pixels.value(), 1);
    EXPECT_TRUE(empty->enabled.value());
    EXPECT_EQ(empty->units.value(), Units::automatic);
    EXPECT_EQ(empty->maxContainerWidth.value(), 0);
    EXPECT_EQ(empty->id.size(), 36u);

    // Zero pixels are kept only for the name "mobile", spelled exactly so; under "Mobile" they are
    // raised to 1.
    EXPECT_EQ(decodeItem<Screen>(R"({"name":"mobile","pixels":0})")->pixels.value(), 0);
    EXPECT_EQ(decodeItem<Screen>(R"({"name":"Mobile","pixels":0})")->pixels.value(), 1);
    // Decoding px must not reset the width, which would otherwise become 900.
    EXPECT_EQ(decodeItem<Screen>(R"({"units":"px","maxContainerWidth":0,"pixels":900})")->maxContainerWidth.value(), 0);
    // Null is treated like a missing key and gives the default, but an unknown unit or a
    // fractional pixel count throws.
    EXPECT_EQ(decodeItem<Screen>(R"({"pixels":null,"enabled":null})")->pixels.value(), 1);
    EXPECT_TRUE(decodeItem<Screen>(R"({"pixels":null,"enabled":null})")->enabled.value());
    EXPECT_THROW(decodeItem<Screen>(R"({"units":"PX"})"), Platform::DecodingError);
    EXPECT_THROW(decodeItem<Screen>(R"({"pixels":1.5})"), Platform::DecodingError);

    auto s = screen(Units::percent, 640, 80);
    // A fixed id replaces the generated one so that the encoded text can be compared literally.
    s->id = "S";
    EXPECT_EQ(encodeItem(s),
        R"({"id":"S","name":"Tablet","classPrefix":"md","sfIcon":"ipad","description":"Tablets","units":"percent","pixels":640,"enabled":true,"maxContainerWidth":80})");
    // Comparing the encoded texts covers every field that is written, not just the id.
    auto back = decodeItem<Screen>(encodeItem(s));
    EXPECT_EQ(encodeItem(back), encodeItem(s));
}

TEST(Screen, StandardizedNameComparesExactly)
{
    // Both items have the prefix "sm", so the different keys can only come from the name, which is
    // compared with its case. Unit texts are matched just as strictly.
    Screen sm("sm", "sm", "", Units::automatic, 640, true, "", 0);
    Screen upper("SM", "sm", "", Units::automatic, 640, true, "", 0);
    EXPECT_EQ(sm.standardizedName(), "sm");
    EXPECT_EQ(upper.standardizedName(), upper.id);
    EXPECT_EQ(Screen::unitsFromRawValue("percent"), Units::percent);
    EXPECT_EQ(Screen::unitsFromRawValue("Percent"), std::nullopt);
}
