#include "support/InspectorFixture.h"

#include <TNZelvoInspector/SpacingModel.h>
#include <TNZelvoInspector/ThemeSpacingContextModel.h>
#include <TNZelvoInspector/view/SpacingPopup.h>
#include <TNZelvoInspector/view/SpacingView.h>
#include <TNZelvoInspector/view/ThemeSpacingVC.h>
#include <TNZelvoInspector/view/ZelvoNSPopup.h>

#include <TNZelvoUITesting/Harness.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::TNThemeSpacingValue;
using Side = SpacingModel::Side;

namespace {

std::shared_ptr<const TNElement::TNElementPropertyProtocol> spacingProperty(const std::string& mode)
{
    return property(R"({"identifier":"S","title":"Padding","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"pad","mode":")"
        + mode + R"(","allowNegative":false}})");
}

struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

struct RowFixture : ApplicationFirst {

    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry models;
    ThemeSpacingVC row;

    std::shared_ptr<ThemeSpacingContextModel> bind(const std::string& mode = "padding")
    {
        registerBuiltins(models);
        page->store = context;
        auto made = std::dynamic_pointer_cast<ThemeSpacingContextModel>(makeItemModel(environment.params(spacingProperty(mode), context, page), models));
        // What the row's binding does, in its order.
        row.model = made;
        row.themeDidChange(made->theme);
        row.updateSpacingModel(made->currentSpacingValue());
        row.enabledDidChange(made->enabled());
        return made;
    }

    void store(const TNThemeSpacingValue& value, const std::string& prefix = "base")
    {
        ResponsiveContextValue stored;
        stored.setSpacing(prefix, value);
        context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
    }
};

}

TEST(ThemeSpacingVC, BindingWritesNothingAndNegationIsKept)
{
    RowFixture fixture;
    TNThemeSpacingValue stored;
    stored.topSpacingId = "md";
    stored.topSpacingNegated = true;
    fixture.store(stored);
    fixture.bind("translate");
    EXPECT_TRUE(fixture.page->calls.empty()) << "loading is not an edit";
    EXPECT_TRUE(fixture.row.spacingModel()->allowNegatedValues());
    EXPECT_EQ(fixture.row.spacingView()->popup(Side::top)->popup()->selection(), "-md");

    fixture.row.spacingModel()->setSelection(Side::left, "lg");
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    auto written = fixture.page->calls[0].value->payload<ResponsiveContextValue>()->spacingValue("base");
    EXPECT_EQ(written.leftSpacingId, "lg");
    EXPECT_EQ(written.topSpacingNegated, true) << "another side's edit keeps the flag";
}

TEST(ThemeSpacingVC, LoadsCutNumbers)
{
    constexpr auto high = std::numeric_limits<std::int64_t>::max();
    struct Row {
        const char* description;
        std::optional<float> stored;
        std::int64_t loaded;
    };
    const Row rows[] = {
        { "12.7 cut toward zero", 12.7f, 12 },
        { "-3.9 cut toward zero", -3.9f, -3 },
        { "absent", std::nullopt, 0 },
        { "NaN", std::nanf(""), 0 },
        { "1e30 saturates", 1e30f, high },
    };
    for (const auto& row : rows) {
        RowFixture fixture;
        TNThemeSpacingValue value;
        value.useCustomSpacing = true;
        value.top = row.stored;
        fixture.store(value);
        fixture.bind();
        EXPECT_EQ(fixture.row.spacingModel()->top(), row.loaded) << row.description;
    }

    RowFixture linked;
    TNThemeSpacingValue value;
    value.linkVertical = true;
    value.top = 4;
    value.bottom = 8;
    linked.store(value);
    linked.bind();
    EXPECT_EQ(linked.row.spacingModel()->top(), 4);
    EXPECT_EQ(linked.row.spacingModel()->bottom(), 8) << "a load assigns, it does not link";
    EXPECT_TRUE(linked.row.spacingModel()->linkVertical());
    EXPECT_TRUE(linked.page->calls.empty());
}

TEST(ThemeSpacingVC, EditsReachTheHostOncePerChange)
{
    RowFixture fixture;
    // As the editor writes them: every number present.
    TNThemeSpacingValue a, b;
    a.top = a.bottom = a.left = a.right = b.top = b.bottom = b.left = b.right = 0.0f;
    a.rightSpacingId = "sm";
    b.rightSpacingId = "lg";
    ResponsiveContextValue stored;
    stored.setSpacing("base", a);
    stored.setSpacing("md", b);
    fixture.context->setValue<std::optional<ContextValue>>("pad", ContextValue::responsive(stored));
    fixture.environment.screenId.send("md");
    auto model = fixture.bind();
    ASSERT_EQ(model->responsiveHandler->prefix, "md");
    auto& editor = *fixture.row.spacingModel();
    EXPECT_EQ(editor.spacingId(Side::right), "lg");

    editor.setSelection(Side::right, "lg");
    EXPECT_TRUE(fixture.page->calls.empty()) << "the already selected step is not written";
    editor.setSelection(Side::right, "xl");
    editor.setSelection(Side::right, "sm");
    ASSERT_EQ(fixture.page->calls.size(), 2u) << "two different values are both written";
    auto written = *fixture.page->calls[1].value->payload<ResponsiveContextValue>();
    EXPECT_EQ(written.spacingValue("md").rightSpacingId, "sm");
    EXPECT_EQ(written.spacingValue("base"), a);

    // The host's store comes back as a value change; reloading it writes nothing.
    fixture.environment.drain();
    fixture.row.valueDidChange();
    EXPECT_EQ(fixture.page->calls.size(), 2u);

    fixture.row.prepareForReuse();
    editor.setSelection(Side::right, "4");
    EXPECT_EQ(fixture.page->calls.size(), 2u) << "after reuse the old model hears nothing from the editor";
}
