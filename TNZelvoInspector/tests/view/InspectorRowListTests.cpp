/*
 * Drives InspectorRowList with models of known height, and in one test the child pools of
 * RowEnvironment. The list asks its models for heights, gives widgets to the rows near the
 * viewport and moves to a new set of models by reloadData(), which is immediate, or by apply(),
 * which can animate. Most animated tests create an AnimationClock and advance it by hand. They
 * then run the event loop, because the new list takes the old one's place when the animation group
 * has ended. The fixture records which widget was configured for which model.
 */
#include <TNZelvoInspector/view/InspectorRowList.h>

#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;

namespace {

/// A row kind whose height is fixed or follows the width; it counts the height questions.
class Row final : public BaseContextModel {
public:
    std::string itemIdentifier() const override { return identifier_; }
    bool isVisible(const std::vector<std::string>&) override { return true; }
    std::vector<std::string> visibilityPropertyNames() const override { return {}; }
    double height(double width) const override
    {
        ++questions;
        // A negative height stands for a tenth of the width: -1 gives 30 at width 300 and 50 at
        // width 500.
        return height_ < 0 ? width / 10 : height_;
    }
    // Mutable because height() is const yet has to count.
    mutable int questions = 0;

private:
    Row(std::string identifier, double height)
        : BaseContextModel(VCModelParams {})
        , identifier_(std::move(identifier))
        , height_(height)
    {
    }
    // The constructor is private, so makeModel() needs this friendship to create a row.
    template <class T, class... Args>
    friend std::shared_ptr<T> TNZelvoInspector::makeModel(Args&&... args);

    std::string identifier_;
    double height_;
};

// Each call makes a new model, and the tests compare models by identity, so two rows of equal
// height and kind are still different items.
std::shared_ptr<Row> row(double height = 20, std::string identifier = "InputsVC", double top = 0, double bottom = 0)
{
    auto made = makeModel<Row>(std::move(identifier), height);
    made->topPadding = top;
    made->bottomPadding = bottom;
    return made;
}

struct ListFixture {
    // The list sits behind a pointer so that the application can be created first; as a plain
    // member it would be constructed before this body runs.
    ListFixture()
    {
        TNZelvoUITesting::application();
        list = std::make_unique<InspectorRowList>();
        // A model's itemIdentifier() picks one of these factories, so a test must use one of the
        // two names.
        for (const char* identifier : { "InputsVC", "GroupVC" })
            list->registerRow(identifier, [](QWidget* parent) { return new QWidget(parent); });
        // Entries are appended and never taken out here, so a widget that has been reused appears
        // several times and its latest entry is the current one.
        list->configure = [this](QWidget& widget, const RowModel& model) { configured.emplace_back(&widget, model.get()); };
        list->resize(300, 400);
        list->show();
    }
    std::unique_ptr<InspectorRowList> list;
    std::vector<std::pair<QWidget*, const BaseContextModel*>> configured;
};

}

TEST(InspectorRowList, FullWidthRowsOfContentAndPaddings)
{
    ListFixture fixture;
    // The second height follows the width. At 300 the rows take 30, then 30 + 10, then 10 + 20 +
    // 10, so they start at 0, 30 and 70. At 500 the middle one grows to 50 + 10 = 60.
    auto group = row(30, "GroupVC"), first = row(-1, "InputsVC", 0, 10), second = row(20, "InputsVC", 10, 10);
    fixture.list->reloadData({ group, first, second });
    ASSERT_TRUE(fixture.list->rowWidget(2));
    EXPECT_EQ(fixture.list->rowWidget(0)->geometry(), QRect(0, 0, 300, 30));
    EXPECT_EQ(fixture.list->rowWidget(1)->geometry(), QRect(0, 30, 300, 40)) << "30 at width 300, plus 10 below";
    EXPECT_EQ(fixture.list->rowWidget(2)->geometry(), QRect(0, 70, 300, 40));

    const int asked = first->questions;
    fixture.list->resize(500, 400);
    EXPECT_GT(first->questions, asked) << "a new width asks every height again";
    EXPECT_EQ(fixture.list->rowWidget(1)->geometry(), QRect(0, 30, 500, 60));
}

TEST(InspectorRowList, ContextClicksAskTheProvider)
{
    ListFixture fixture;
    fixture.list->reloadData({ row(30, "GroupVC"), row(20) });
    std::vector<std::size_t> asked;
    int shown = 0;
    // Offers a menu for the header alone. For the other row it returns null, and then nothing may
    // be shown although the question was asked.
    fixture.list->menuFor = [&](std::size_t index) -> std::unique_ptr<QMenu> {
        asked.push_back(index);
        return index == 0 ? std::make_unique<QMenu>() : nullptr;
    };
    fixture.list->showMenu = [&](QMenu&, QPoint) { ++shown; };

    QWidget* header = fixture.list->rowWidget(0);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), header->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(header, &rightClick);
    EXPECT_EQ(shown, 1);
    QMouseEvent controlClick(QEvent::MouseButtonPress, QPointF(5, 5), header->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
        Qt::ControlModifier);
    QApplication::sendEvent(header, &controlClick);
    EXPECT_EQ(shown, 2);

    QContextMenuEvent onProperty(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(fixture.list->rowWidget(1), &onProperty);
    // The rows end at 30 + 20 = 50, so a click at 200 hits none of them and must return before the
    // provider is called.
    EXPECT_FALSE(fixture.list->openMenu(QPoint(5, 200), QPoint())) << "below the rows";
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(asked, (std::vector<std::size_t> { 0, 0, 1 })) << "empty space is never asked";
}

TEST(InspectorRowList, OnlyRowsNearTheViewportGetWidgetsAndReloadsReuseThem)
{
    ListFixture fixture;
    RowModels rows;
    // 200 rows of 30 are 6000 high against a viewport of 400, so about 14 are in view. Row 150
    // starts at 4500, far outside.
    for (int i = 0; i < 200; ++i)
        rows.push_back(row(30));
    fixture.list->reloadData(rows);
    const int made = fixture.list->createdRowCount();
    EXPECT_LT(made, 30) << "400 points of viewport and its margins";
    EXPECT_FALSE(fixture.list->rowWidget(150));

    RowModels changed = rows;
    // Both the removed row and the ones that move up are far below the viewport, so even an
    // animated change has no reason to make widgets.
    changed.erase(changed.begin() + 150);
    fixture.list->apply(changed, true);
    EXPECT_FALSE(fixture.list->isAnimating() && fixture.list->createdRowCount() > made) << "no widget far below the viewport";
    EXPECT_EQ(fixture.list->createdRowCount(), made);

    RowModels fresh;
    // 40 rows are 1200 high, still more than the viewport and its margins, so the reload needs as
    // many widgets as before and can take them all from the free ones.
    for (int i = 0; i < 40; ++i)
        fresh.push_back(row(30));
    fixture.list->reloadData(fresh);
    EXPECT_EQ(fixture.list->createdRowCount(), made) << "reloading reuses the widgets of the kind";
}

TEST(InspectorRowList, AnAnimatedApplyFinishesWithTheNewList)
{
    ListFixture fixture;
    // Takes the place of real time: the animation moves only when the test advances it.
    TNZelvoUITesting::AnimationClock clock;
    auto a = row(), b = row(), c = row(), n = row(40);
    fixture.list->reloadData({ a, b, c });
    // Row a goes, n comes, and b and c stay, so removal and insertion run in the same group.
    fixture.list->apply({ b, n, c }, true);
    EXPECT_TRUE(fixture.list->isAnimating());
    EXPECT_EQ(fixture.list->items(), (RowModels { a, b, c })) << "the list changes when the group ends";

    // The inserted row starts transparent at height 0 and grows.
    QWidget* inserted = nullptr;
    // The list still holds the old items during the animation, so the new row cannot be looked up
    // by index. The record of configure calls leads to its widget.
    for (const auto& [widget, model] : fixture.configured) {
        if (model == n.get())
            inserted = widget;
    }
    ASSERT_TRUE(inserted) << "a temporary row made like any row";
    clock.advance(0);
    EXPECT_EQ(inserted->height(), 0);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(inserted->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->opacity(), 0);
    // 75 ms lie within the animation, so the height is strictly between 0 and 40. The further 100
    // go past its end.
    clock.advance(75);
    EXPECT_GT(inserted->height(), 0);
    EXPECT_LT(inserted->height(), 40);
    clock.advance(100);
    // The end of the group is handled in the event loop, so isAnimating() and items() are read
    // after it has run.
    TNZelvoUITesting::processEventsFor(0);
    EXPECT_FALSE(fixture.list->isAnimating());
    EXPECT_EQ(fixture.list->items(), (RowModels { b, n, c }));
    ASSERT_TRUE(fixture.list->rowWidget(1));
    EXPECT_EQ(fixture.list->rowWidget(1)->geometry(), QRect(0, 20, 300, 40));
    EXPECT_FALSE(fixture.list->rowWidget(0)->graphicsEffect()) << "no opacity effect once the row rests";
}

TEST(InspectorRowList, UpdatesInARowAndReloads)
{
    ListFixture fixture;
    TNZelvoUITesting::AnimationClock clock;
    auto a = row(), b = row(), c = row();
    fixture.list->reloadData({ a });
    fixture.list->apply({ a, b }, true);
    // Arrives while the first change is still running, and its list must be the one that remains.
    fixture.list->apply({ a, b, c }, true);
    clock.advance(200);
    TNZelvoUITesting::processEventsFor(0);
    EXPECT_EQ(fixture.list->items(), (RowModels { a, b, c })) << "the second list stands";

    fixture.list->apply({ c }, true);
    // Reloads in the middle of the change to c. The clock then runs past the end, so a leftover
    // finish of that change would show up as c in place of b.
    fixture.list->reloadData({ b });
    EXPECT_FALSE(fixture.list->isAnimating()) << "a reload ends the animation";
    clock.advance(200);
    TNZelvoUITesting::processEventsFor(0);
    EXPECT_EQ(fixture.list->items(), (RowModels { b }));

    fixture.configured.clear();
    // Same kind and same height as b, so there is nothing to animate: the row is configured once
    // for the new model.
    auto b2 = row();
    fixture.list->apply({ b2 }, true);
    EXPECT_FALSE(fixture.list->isAnimating()) << "a model of the same shape is swapped in place";
    ASSERT_EQ(fixture.configured.size(), 1u);
    EXPECT_EQ(fixture.configured[0].second, b2.get());

    fixture.list->apply({ b2, a }, false);
    TNZelvoUITesting::processEventsFor(0);
    EXPECT_EQ(fixture.list->items(), (RowModels { b2, a })) << "not animated: done when the zero-length group ends";
}

namespace {

/// Counts the timer events of the whole application while it lives.
class TimerCounter : public QObject {
public:
    // Installed on the application object, so the count covers the timers of all main-thread
    // objects and not just the list's.
    TimerCounter() { qApp->installEventFilter(this); }
    ~TimerCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        // False lets the event go on to its receiver; otherwise the counter would stop the very
        // animation it observes.
        return false;
    }
};

}

TEST(InspectorRowList, IdleAfterAnAnimatedApply)
{
    ListFixture fixture;
    auto a = row(), b = row();
    fixture.list->reloadData({ a });
    {
        // No AnimationClock in this test, so the animation runs on real timers. Seeing some of
        // them first proves that a count of 0 below means idleness and not a blind counter.
        TimerCounter running;
        fixture.list->apply({ a, b }, true);
        TNZelvoUITesting::processEventsFor(InspectorRowList::animationMilliseconds + 200);
        EXPECT_GT(running.count, 0) << "the counter sees the animation's timer";
    }
    ASSERT_FALSE(fixture.list->isAnimating());
    // A fresh counter, so the events of the finished animation are not included.
    TimerCounter timers;
    TNZelvoUITesting::processEventsFor(1000);
    EXPECT_EQ(timers.count, 0) << "nothing keeps running once the rows rest";
}

#include <TNZelvoInspector/view/RowEnvironment.h>

TEST(RowEnvironment, PoolsBelongToTheirOwnerAndDropUnusedChildren)
{
    TNZelvoUITesting::application();
    auto make = [] { return new QWidget; };
    RowEnvironment one;
    auto two = std::make_unique<RowEnvironment>();
    // QPointer turns null when its widget is deleted, which is how the checks below tell a pooled
    // child from a deleted one.
    QPointer<QWidget> first = one.pool("ButtonVC", make).dequeue();
    QPointer<QWidget> second = one.pool("ButtonVC", make).dequeue();
    QPointer<QWidget> third = one.pool("ButtonVC", make).dequeue();
    QPointer<QWidget> elsewhere = two->pool("ButtonVC", make).dequeue();
    one.recycleAll();
    // The children come back in the order in which they were first handed out, so a rebuild with
    // the same rows gives each its former child. The third is left in the pool on purpose.
    EXPECT_EQ(one.pool("ButtonVC", make).dequeue(), first);
    EXPECT_EQ(one.pool("ButtonVC", make).dequeue(), second);
    EXPECT_NE(two->pool("ButtonVC", make).dequeue(), third) << "owners never share children";
    EXPECT_TRUE(third);
    // Ends a build that used the first and second child only. A child that stayed in the pool
    // since the previous call is deleted.
    one.recycleAll();
    EXPECT_FALSE(third) << "unused for a whole build, the third is deleted";
    // This widget was handed out and never recycled, and still it goes when its environment is
    // destroyed.
    two.reset();
    EXPECT_FALSE(elsewhere) << "pooled children die with their owner";
}

TEST(InspectorRowList, ARemovedRowShrinksAndOneBroughtBackFadesIn)
{
    ListFixture fixture;
    TNZelvoUITesting::AnimationClock clock;
    auto a = row(), b = row(30), c = row();
    fixture.list->reloadData({ a, b, c });
    QWidget* shown = fixture.list->rowWidget(1);
    ASSERT_TRUE(shown);
    fixture.list->apply({ a, c }, true);
    // Stops partway through the removal: the row is lower than 30 but not yet at 0, and it has
    // begun to fade.
    clock.advance(75);
    EXPECT_GT(shown->height(), 0);
    EXPECT_LT(shown->height(), 30) << "shrinking";
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(shown->graphicsEffect());
    ASSERT_TRUE(effect);
    const double halfway = effect->opacity();
    EXPECT_LT(halfway, 1);

    // Back before it is gone: the same widget grows and fades in again from where it is.
    fixture.list->apply({ a, b, c }, true);
    // A short step after the reversal. The effect is the same object and its opacity has not
    // fallen below the value noted before, so the fade continues and does not start again from 0;
    // 0.01 allows for rounding.
    clock.advance(10);
    EXPECT_EQ(shown->graphicsEffect(), effect);
    EXPECT_GE(effect->opacity(), halfway - 0.01);
    clock.advance(200);
    TNZelvoUITesting::processEventsFor(0);
    EXPECT_FALSE(fixture.list->isAnimating());
    EXPECT_EQ(fixture.list->items(), (RowModels { a, b, c }));
    EXPECT_EQ(fixture.list->rowWidget(1), shown) << "the row kept its widget";
    EXPECT_EQ(shown->geometry(), QRect(0, 20, 300, 30));

    // The same removal, this time left to finish. The widget is hidden, not deleted, so the
    // pointer to it can still be used.
    fixture.list->apply({ a, c }, true);
    clock.advance(200);
    TNZelvoUITesting::processEventsFor(0);
    EXPECT_EQ(fixture.list->items(), (RowModels { a, c }));
    EXPECT_FALSE(shown->isVisible()) << "a removed row's widget goes back to the free ones";
}
