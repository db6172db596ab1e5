/*
 * Pins down which values a spacing model publishes, in what order, and how it turns ids and
 * negation into selection texts and popup entries. In the publishing test each row prepares a
 * fresh model, a recorder subscribes only then, and the steps run; the recorded values are
 * compared as one-line texts. Top and left keep negation in a separate flag, while bottom and
 * right keep the minus inside the id, a difference that shows in selections and links alike.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/SpacingModel.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace TNTailwind;
using TNTailwind::TypographyEditor::PopupValue;
using TNTailwind::TypographyEditor::SpacingModel;
using TNTailwind::testing::ThemeEnvironment;
using SpacingValue = TNZelvoExtensions::TNThemeSpacingValue;
using Side = SpacingModel::Side;

namespace {

// A published value as one line: mode, ids (top bottom left right, "~" for none), negations, numbers, links.
std::string describe(const SpacingValue& v)
{
    auto id = [](const std::optional<std::string>& s) { return s ? *s : std::string("~"); };
    auto flag = [](const std::optional<bool>& b) { return b ? (*b ? std::string("T") : std::string("F")) : std::string("~"); };
    auto number = [](const std::optional<float>& f) { return f ? std::to_string(static_cast<long long>(*f)) : std::string("~"); };
    std::ostringstream out;
    out << (v.useCustomSpacing ? "custom" : "theme") << " ids " << id(v.topSpacingId) << ' ' << id(v.bottomSpacingId) << ' ' << id(v.leftSpacingId)
        << ' ' << id(v.rightSpacingId) << " neg " << flag(v.topSpacingNegated) << flag(v.leftSpacingNegated) << " n " << number(v.top) << ' '
        << number(v.bottom) << ' ' << number(v.left) << ' ' << number(v.right) << " link " << flag(v.linkVertical) << flag(v.linkHorizontal);
    return out.str();
}

// The callback holds a pointer to this recorder, so copying or moving it would leave values going
// to the old object. The vector is declared before the token and thus exists before the
// subscription can deliver anything.
struct Published {
    std::vector<SpacingValue> values;
    Platform::AnyCancellable token;
    explicit Published(SpacingModel& model)
        : token(model.spacingValueChanged.sink([this](const SpacingValue& v) { values.push_back(v); }))
    {
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& v : values)
            out.push_back(describe(v));
        return out;
    }
};

}

TEST(TypographySpacingModel, EachStepPublishesTheseValues)
{
    struct Row {
        const char* description;
        std::function<void(SpacingModel&)> load;
        std::function<void(SpacingModel&)> steps;
        std::vector<std::string> published;
    };
    // Each text is a full snapshot, not a difference. A linked setter therefore shows an
    // in-between state: setTop(10) with bottom 3 publishes 10 3 and then 10 10, the first with the
    // link flag already true.
    const std::vector<Row> rows {
        { "a new model publishes nothing; theme, negation permission and flags publish nothing", [](auto&) { },
            [](auto& m) {
                m.allowNegatedValues = true;
                m.theme = nullptr;
                m.topSpacingNegated = true;
            },
            {} },
        { "a linked setTop(10): the named side first, then both",
            [](auto& m) {
                m.bottom = 3;
                m.linkVertical = true;
            },
            [](auto& m) { m.setTop(10); },
            { "theme ids ~ ~ ~ ~ neg ~~ n 10 3 0 0 link TF", "theme ids ~ ~ ~ ~ neg ~~ n 10 10 0 0 link TF" } },
        { "an unlinked setter publishes once", [](auto&) { }, [](auto& m) { m.setRight(-4); },
            { "theme ids ~ ~ ~ ~ neg ~~ n 0 0 0 -4 link FF" } },
        { "toggleLinkFromLeft from left 8 / sm: the flag, the number, the id",
            [](auto& m) {
                // Three publications result, one per change: the link flag with right still 0,
                // then right taking 8, then right taking the id sm.
                m.left = 8;
                m.leftSpacingId = "sm";
            },
            [](auto& m) { m.toggleLinkFromLeft(); },
            { "theme ids ~ ~ sm ~ neg ~~ n 0 0 8 0 link FT", "theme ids ~ ~ sm ~ neg ~~ n 0 0 8 8 link FT",
                "theme ids ~ ~ sm sm neg ~~ n 0 0 8 8 link FT" } },
        { "toggling the link off copies nothing",
            [](auto& m) {
                m.left = 8;
                m.linkHorizontal = true;
            },
            [](auto& m) { m.toggleLinkFromRight(); }, { "theme ids ~ ~ ~ ~ neg ~~ n 0 0 8 0 link FF" } },
        { "toggleLinkFromBottom copies bottom up, negation stays",
            [](auto& m) {
                // The id is copied to top with its minus, and the flag set here is left as it was,
                // so the last line holds both -lg and T.
                m.bottom = 5;
                m.bottomSpacingId = "-lg";
                m.topSpacingNegated = true;
            },
            [](auto& m) { m.toggleLinkFromBottom(); },
            { "theme ids ~ -lg ~ ~ neg T~ n 0 5 0 0 link TF", "theme ids ~ -lg ~ ~ neg T~ n 5 5 0 0 link TF",
                "theme ids -lg -lg ~ ~ neg T~ n 5 5 0 0 link TF" } },
        { "\"-lg\" on top stores the flag before the id; the linked bottom is not negated",
            [](auto& m) { m.linkVertical = true; }, [](auto& m) { m.setSelection(Side::top, "-lg"); },
            { "theme ids lg ~ ~ ~ neg T~ n 0 0 0 0 link TF", "theme ids lg lg ~ ~ neg T~ n 0 0 0 0 link TF" } },
        { "\"lg\" on left makes the flag present and false", [](auto&) { }, [](auto& m) { m.setSelection(Side::left, "lg"); },
            { "theme ids ~ ~ lg ~ neg ~F n 0 0 0 0 link FF" } },
        { "\"-lg\" on bottom is stored whole", [](auto&) { }, [](auto& m) { m.setSelection(Side::bottom, "-lg"); },
            { "theme ids ~ -lg ~ ~ neg ~~ n 0 0 0 0 link FF" } },
        { "the mode publishes; publishing twice sends two equal values", [](auto&) { },
            [](auto& m) {
                // Assigning the mode publishes by itself, and publishSpacingValue sends again
                // without comparing, hence two equal lines.
                m.useCustomSpacing = true;
                m.publishSpacingValue();
            },
            { "custom ids ~ ~ ~ ~ neg ~~ n 0 0 0 0 link FF", "custom ids ~ ~ ~ ~ neg ~~ n 0 0 0 0 link FF" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        SpacingModel model;
        row.load(model);
        Published published(model);
        row.steps(model);
        EXPECT_EQ(published.lines(), row.published);
        for (const auto& v : published.values) {
            // Numbers and link flags are present in each published value even when zero or false,
            // whereas ids and negations may be absent.
            EXPECT_TRUE(v.top && v.bottom && v.left && v.right && v.linkVertical && v.linkHorizontal);
            EXPECT_FALSE(v.singleId || v.singleSpacingNegated || v.custom);
        }
    }
}

TEST(TypographySpacingModel, SelectionTexts)
{
    struct Row {
        Side side;
        std::optional<std::string> id;
        std::optional<bool> negated;
        std::string expected;
    };
    // Without an id the text falls back to md, and a true flag puts a minus in front, giving -md.
    // For bottom, -lg comes back exactly as stored, since its minus is part of the id.
    const Row rows[] = {
        { Side::top, std::nullopt, std::nullopt, "md" },
        { Side::top, std::nullopt, true, "-md" },
        { Side::top, "lg", false, "lg" },
        { Side::left, "4", true, "-4" },
        { Side::bottom, std::nullopt, std::nullopt, "md" },
        { Side::bottom, "-lg", std::nullopt, "-lg" },
        { Side::right, "X1", std::nullopt, "X1" },
    };
    for (const auto& row : rows) {
        SpacingModel model;
        model.setSpacingId(row.side, row.id);
        if (row.side == Side::top)
            model.topSpacingNegated = row.negated;
        if (row.side == Side::left)
            model.leftSpacingNegated = row.negated;
        EXPECT_EQ(model.selection(row.side), row.expected) << row.expected;
    }
    SpacingModel model;
    model.setSelection(Side::top, "-lg");
    // The comparison is with an optional, so an absent flag would fail here and below: choosing lg
    // has to store false, not clear the flag.
    EXPECT_EQ(model.topSpacingNegated, true);
    EXPECT_EQ(model.topSpacingId.value(), "lg");
    model.setSelection(Side::top, "lg");
    EXPECT_EQ(model.topSpacingNegated, false);
    EXPECT_EQ(model.selection(Side::top), "lg");
    model.setSelection(Side::right, "-lg");
    EXPECT_EQ(model.selection(Side::right), "-lg");
}

TEST(TypographySpacingModel, AvailableSpacingsAndPopupItems)
{
    ThemeEnvironment environment;
    SpacingModel model;
    model.allowNegatedValues = true;
    // Without a theme there is nothing to negate, so both lists are empty even with negation
    // allowed.
    EXPECT_TRUE(model.availableSpacings().empty());
    EXPECT_TRUE(model.popupItems().empty());

    auto theme = ZelvoTheme::make();
    auto custom = std::make_shared<Spacing>("roomy", 3.0);
    theme->addSpacing(custom);
    theme->addSpacing(std::make_shared<Spacing>("md", 1.75));
    model.theme = theme;
    model.allowNegatedValues = false;
    auto scale = theme->sortedAllSpacings();
    auto n = scale.size();
    ASSERT_EQ(model.availableSpacings().size(), n);

    model.allowNegatedValues = true;
    auto spacings = model.availableSpacings();
    ASSERT_EQ(spacings.size(), 2 * n);
    // The first half is the plain scale, the second the same ids in the same order with the
    // negated flag set. The id itself gets no minus; that is added in the popup value.
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_FALSE(spacings[i]->negated);
        EXPECT_TRUE(spacings[n + i]->negated);
        EXPECT_EQ(spacings[n + i]->id, spacings[i]->id);
    }
    auto items = model.popupItems();
    ASSERT_EQ(items.size(), 2 * n);
    auto at = [&](const std::string& title) {
        for (const auto& item : items)
            if (item.title == title)
                return item;
        // A title that is not found gives a pair that matches no expectation, so the failure
        // message shows what was missing.
        return PopupValue { "missing", "missing" };
    };
    EXPECT_EQ(at("md"), (PopupValue { "md", "md" }));
    EXPECT_EQ(at("-md"), (PopupValue { "-md", "-md" }));
    // The title uses the name and the value uses the id, which need not be equal; the minus goes
    // before both.
    EXPECT_EQ(at("roomy"), (PopupValue { "roomy", custom->id }));
    EXPECT_EQ(at("-roomy"), (PopupValue { "-roomy", "-" + custom->id }));
    // Reading builds anew; the theme's list is untouched.
    EXPECT_EQ(theme->sortedAllSpacings().size(), n);
}
