/*
 * Exercises the step from one list of rows to the next, and the pool that hands out reusable
 * children. A reload sets the list at once, while prepareApply compares the new list with the
 * current one and reports that nothing changed, that rows were swapped in place, or that an
 * animation is needed. In the last case layOut computes start and end rectangles, and finishUpdate
 * commits the new list if it is given the current generation. Until then the old list stays in
 * items.
 */
#include <TNZelvoInspector/DataSourceModel.h>
#include <TNZelvoInspector/SubItemPool.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace TNZelvoInspector;

namespace {

/// A row of a fixed kind and height.
class Row final : public BaseContextModel {
public:
    std::string itemIdentifier() const override { return identifier_; }
    bool isVisible(const std::vector<std::string>&) override { return true; }
    std::vector<std::string> visibilityPropertyNames() const override { return {}; }
    double height(double) const override { return height_; }

private:
    // The constructor is private, so rows are made through makeModel, which the friend declaration
    // lets in.
    Row(std::string identifier, double height)
        : BaseContextModel(VCModelParams {})
        , identifier_(std::move(identifier))
        , height_(height)
    {
    }
    template <class T, class... Args>
    friend std::shared_ptr<T> TNZelvoInspector::makeModel(Args&&... args);

    std::string identifier_;
    double height_;
};

// Each call makes a new object, and lists are compared by object. Two rows of equal height and
// identifier are thus the same shape but not the same row.
RowModel row(double height = 20, std::string identifier = "InputsVC", double bottomPadding = 0)
{
    auto made = makeModel<Row>(std::move(identifier), height);
    made->bottomPadding = bottomPadding;
    return made;
}

using Model = DataSourceModel<int>;

}

// During the animation the removed a still has a state beside b, n and c. Finishing drops it,
// which leaves three states with n at index 1.
TEST(DataSourceModel, RemovalThenInsertionEndsWithTheNewModelSecond)
{
    auto a = row(), b = row(), c = row(), n = row(30);
    Model model;
    model.reload({ a, b, c }, 300);
    ASSERT_EQ(model.prepareApply({ b, n, c }, 300), Model::ApplyOutcome::animate);
    model.layOut(300, {});
    auto difference = model.finishUpdate(model.generation, 300);
    ASSERT_TRUE(difference);
    EXPECT_EQ(model.items, (RowModels { b, n, c }));
    EXPECT_EQ(model.itemStates.size(), 3u);
    EXPECT_EQ(model.itemStates[1].itemIndex, 1);
}

// The same objects count as unchanged. New objects with matching identifiers and heights replace
// the old ones immediately, without a new generation or a call to finishUpdate. A height of 41
// against 40 needs an animation, and two empty lists do not qualify for the in-place path.
TEST(DataSourceModel, EqualAndSameShapeLists)
{
    auto a = row(), b = row(40, "NumbersVC");
    Model model;
    model.reload({ a, b }, 300);
    EXPECT_EQ(model.prepareApply({ a, b }, 300), Model::ApplyOutcome::unchanged);
    const auto generation = model.generation;

    auto a2 = row(), b2 = row(40, "NumbersVC");
    EXPECT_EQ(model.prepareApply({ a2, b2 }, 300), Model::ApplyOutcome::inPlace);
    EXPECT_EQ(model.items, (RowModels { a2, b2 }));
    EXPECT_EQ(model.generation, generation) << "no animated update";

    EXPECT_EQ(model.prepareApply({ row(), row(41, "NumbersVC") }, 300), Model::ApplyOutcome::animate) << "another height";
    EXPECT_FALSE(canUpdateInPlace({}, {}));
    EXPECT_FALSE(canUpdateInPlace({ a }, { row(20, "ButtonsVC") }));
}

// A later prepareApply or a reload makes an earlier generation stale. Finishing with a stale one
// returns nothing and leaves items as they were, so a late animation callback cannot put back an
// outdated list.
TEST(DataSourceModel, OnlyTheNewestUpdateFinishes)
{
    auto a = row(), b = row(), c = row();
    Model model;
    model.reload({ a }, 300);
    model.prepareApply({ a, b }, 300);
    const auto first = model.generation;
    model.prepareApply({ a, b, c }, 300);
    EXPECT_FALSE(model.finishUpdate(first, 300));
    EXPECT_EQ(model.items, (RowModels { a }));
    ASSERT_TRUE(model.finishUpdate(model.generation, 300));
    EXPECT_EQ(model.items, (RowModels { a, b, c }));

    model.prepareApply({ c }, 300);
    const auto pending = model.generation;
    model.reload({ b }, 300);
    EXPECT_FALSE(model.finishUpdate(pending, 300)) << "a reload ends a pending update";
    EXPECT_EQ(model.items, (RowModels { b }));
}

TEST(DataSourceModel, AModelReinsertedWhileFadingOutKeepsItsState)
{
    auto a = row(), b = row(), c = row();
    Model model;
    model.reload({ a, b, c }, 300);
    model.prepareApply({ a, c }, 300);
    ASSERT_EQ(model.itemStates[1].kind, ItemStateKind::remove);
    model.itemStates[1].item = 7; // the widget shown for it
    // The list equals items again, since the removal was not finished, yet the state marked for
    // removal still has to be turned round. Reusing it keeps widget 7 and avoids a second state
    // for b.
    model.prepareApply({ a, b, c }, 300);
    ASSERT_EQ(model.itemStates.size(), 3u) << "no second state";
    EXPECT_EQ(model.itemStates[1].kind, ItemStateKind::insert);
    EXPECT_EQ(model.itemStates[1].item, 7);
    ASSERT_TRUE(model.finishUpdate(model.generation, 300));
    EXPECT_EQ(model.items, (RowModels { a, b, c }));
}

TEST(DataSourceModel, LayoutWalkOfOneRemovalAndOneInsertion)
{
    // Five rows of 10, 20, 30, 40 and 50 (the last with 5 below); the second is removed and a row of 25 is
    // inserted in fourth place.
    auto r0 = row(10), r1 = row(20), r2 = row(30), r3 = row(40), r4 = row(45, "InputsVC", 5), n = row(25);
    Model model;
    model.reload({ r0, r1, r2, r3, r4 }, 300);
    ASSERT_EQ(model.prepareApply({ r0, r2, r3, n, r4 }, 300), Model::ApplyOutcome::animate);
    model.layOut(300, {});

    struct Expected {
        ItemStateKind kind;
        double yStart, yEnd, fromHeight, toHeight;
    };
    // Start positions add up the old heights and end positions the new ones. The removed row takes
    // 20 at the start and 0 at the end, the inserted one 0 and 25. The last row therefore starts
    // at 10+20+30+40 = 100 and ends at 10+30+40+25 = 105, and its height of 50 includes the bottom
    // padding.
    const Expected rows[] = {
        { ItemStateKind::none, 0, 0, 10, 10 },
        { ItemStateKind::remove, 10, 10, 20, 0 },
        { ItemStateKind::none, 30, 10, 30, 30 },
        { ItemStateKind::none, 60, 40, 40, 40 },
        { ItemStateKind::insert, 100, 80, 0, 25 },
        { ItemStateKind::none, 100, 105, 50, 50 },
    };
    ASSERT_EQ(model.itemStates.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& state = model.itemStates[i];
        EXPECT_EQ(state.kind, rows[i].kind) << "row " << i;
        EXPECT_EQ(state.yStart, rows[i].yStart) << "row " << i;
        EXPECT_EQ(state.yEnd, rows[i].yEnd) << "row " << i;
        EXPECT_EQ(state.from, (Platform::Rect { { 0, rows[i].yStart }, { 300, rows[i].fromHeight } })) << "row " << i;
        EXPECT_EQ(state.to, (Platform::Rect { { 0, rows[i].yEnd }, { 300, rows[i].toHeight } })) << "row " << i;
    }

    // Mid-animation the rows start from where they show now.
    model.layOut(300, [](const ItemState<int>& state) -> std::optional<Platform::Rect> {
        // The reported rectangle replaces the computed start of y 100 and height 0, so a row
        // caught halfway does not jump.
        if (state.kind == ItemStateKind::insert)
            return Platform::Rect { { 0, 90 }, { 300, 12 } };
        return std::nullopt;
    });
    EXPECT_EQ(model.itemStates[4].from, (Platform::Rect { { 0, 90 }, { 300, 12 } }));
}

TEST(DataSourceModel, KindRawValues)
{
    EXPECT_EQ(rawValue(ItemStateKind::move), "move");
    EXPECT_EQ(itemStateKindFromRawValue("insert"), ItemStateKind::insert);
    EXPECT_FALSE(itemStateKindFromRawValue("Insert"));
}

// Recycling moves the children in use to the free list and drops those left there since the
// previous recycle. After the first recycle, first and second are taken again in their old order
// and third stays free; the second recycle then discards third and frees the other two.
TEST(SubItemPool, AChildUnusedForOneBuildLeavesAtTheNext)
{
    int made = 0;
    SubItemPool<std::shared_ptr<int>> pool([&] { return std::make_shared<int>(made++); });
    SubItemPool<std::shared_ptr<int>> other([&] { return std::make_shared<int>(100 + made++); });

    auto first = pool.dequeue(), second = pool.dequeue(), third = pool.dequeue();
    pool.recycle();
    EXPECT_EQ(pool.dequeue(), first);
    EXPECT_EQ(pool.dequeue(), second);
    EXPECT_NE(other.dequeue(), third) << "another inspector's pool makes its own";
    EXPECT_EQ(pool.free(), (std::vector<std::shared_ptr<int>> { third }));
    pool.recycle();
    EXPECT_EQ(pool.free(), (std::vector<std::shared_ptr<int>> { first, second })) << "the third has left";
    EXPECT_TRUE(pool.inUse().empty());
}
