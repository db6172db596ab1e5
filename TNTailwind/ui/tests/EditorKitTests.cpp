/*
 * Checks two small building blocks on their own, without a theme or model: a section header whose
 * add button depends on its action, and a spacing bar read back from rendered pixels.
 */
#include <TNTailwindUI/EditorKit.h>

#include <TNZelvoUITesting/Harness.h>

#include <QToolButton>

#include <gtest/gtest.h>

using namespace TNTailwindUI;

TEST(EditorKit, SectionHeaderKeepsAddTitleAndShowsTheButtonOnlyWithAnAction)
{
    TNZelvoUITesting::application();
    int adds = 0;
    SectionHeaderView header("Title", "Description", QString("Add"), [&] { ++adds; });
    EXPECT_EQ(header.addTitle(), QString("Add"));
    EXPECT_FALSE(header.addButton()->isHidden());
    EXPECT_FALSE(header.addButton()->icon().isNull());
    header.addButton()->click();
    EXPECT_EQ(adds, 1);
    header.setAddItem({});
    EXPECT_TRUE(header.addButton()->isHidden());
    EXPECT_GT(header.titleLabel()->font().pointSizeF(), header.font().pointSizeF());
}

TEST(EditorKit, SpacingGaugeDrawsACentredClippedBar)
{
    TNZelvoUITesting::application();
    SpacingGauge gauge;
    gauge.resize(100, 20);
    struct Row {
        std::int64_t value;
        int x;
        bool blue;
    };
    // A value of 16 covers 16 of the 100 pixels around the middle, from (100 - 16) / 2 = 42 to 57,
    // so 41 and 58 are bare. 384 is cut to the widget's width, 0 to 99, and zero or less leaves
    // the middle empty.
    for (auto row : { Row { 16, 50, true }, Row { 16, 41, false }, Row { 16, 42, true }, Row { 16, 57, true }, Row { 16, 58, false },
             Row { 0, 50, false }, Row { 384, 0, true }, Row { 384, 99, true }, Row { -5, 50, false } }) {
        gauge.setValue(row.value);
        QImage image = gauge.grab().toImage();
        bool blue = image.pixelColor(row.x, 10) == SpacingGauge::barColor();
        EXPECT_EQ(blue, row.blue) << row.value << " at " << row.x;
    }
}
