// Pictures of the theme shadow row (named, and custom with its editor) and of an inspector holding every theme row,
// light and dark, compared with the references kept in tests/view/snapshots.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/ThemeShadowContextModel.h>
#include <TNZelvoInspector/view/InspectorCollectionVC.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/ThemeShadowVC.h>

#include <Platform/UserDefaults.h>
#include <TNTailwind/theme/BorderStep.h>
#include <TNTailwind/theme/ColorStrip.h>
#include <TNTailwind/theme/FontFamily.h>
#include <TNTailwind/theme/FontStyle.h>
#include <TNTailwind/theme/Shadow.h>
#include <TNTailwind/theme/Typography.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;
using namespace TNZelvoUITesting;
using TNZelvoExtensions::TNThemeShadowValue;

namespace {

// Tests theme rows at two levels: shadow rows configured one by one, and a complete inspector that
// builds its rows from a decoded property group. Both start by filling the environment's theme,
// because stored values name theme entries by id or name. Property descriptions are put together
// as JSON text, and their keys have to match the keys set in the context. The inspector gets its
// theme and screen publishers through a hook and builds its rows once everything it needs has been
// assigned.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoInspector/tests/view/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNZelvoInspector";

// The appearance is set before the test body makes its widgets and returns to light afterwards,
// whichever case ran.
class ThemeRowSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        application();
        setAppearance(GetParam());
    }
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

// Uses kind twice, as the value of "kind" and as the key of the object holding its settings. A
// payload has to begin with a comma, since it follows "propertyName" directly; an empty one leaves
// that as the only setting. For "edge" and "themeBorderWidth" the end reads
// "themeBorderWidth":{"propertyName":"edge"}}. Nothing is escaped, so the arguments must not
// contain quotes.
std::string themeProperty(const std::string& key, const std::string& title, const std::string& kind, const std::string& payload = "")
{
    return R"({"identifier":")" + key + R"(","title":")" + title + R"(","responsive":true,"kind":")" + kind + R"(",")" + kind
        + R"(":{"propertyName":")" + key + "\"" + payload + "}}";
}

// Takes the offsets before the radius, while the constructor wants the radius first, so the order
// changes here. layer(false, 0, 3, 8, 0.4) gives an outer black layer with radius 8, x 0, y 3 and
// alpha 0.4.
std::shared_ptr<TNThemeShadowValue::Shadow> layer(bool inner, double x, double y, double radius, double alpha)
{
    return std::make_shared<TNThemeShadowValue::Shadow>(inner, Platform::Color { 0, 0, 0, alpha }, std::nullopt, radius, x, y);
}

/// A theme with the steps and shadows the rows name.
void fillTheme(TNTailwind::ZelvoTheme& theme)
{
    // The step "2" is the one the border row refers to by id for its top side.
    theme.borderWidths.set({ std::make_shared<TNTailwind::BorderWidth>("0", 0.0), std::make_shared<TNTailwind::BorderWidth>("2", 0.125) });
    theme.borderRadii.set({ std::make_shared<TNTailwind::BorderRadius>("md", 0.375), std::make_shared<TNTailwind::BorderRadius>("lg", 0.5) });
    auto glow = std::make_shared<TNTailwind::Shadow>("Glow", std::vector<std::shared_ptr<TNTailwind::ShadowLayer>> {});
    // Sets the id by hand so that it is known in advance: the named shadow value below refers to
    // "glow", not to the name "Glow".
    glow->id = "glow";
    theme.shadows.set({ glow });
    theme.baseShadows.set({ std::make_shared<TNTailwind::Shadow>("sm", std::vector<std::shared_ptr<TNTailwind::ShadowLayer>> {}),
        std::make_shared<TNTailwind::Shadow>("md", std::vector<std::shared_ptr<TNTailwind::ShadowLayer>> {}) });
    // The inspector test reads the id of this first strip for its tint, so the list must not be
    // empty.
    theme.colorStrips = { std::make_shared<TNTailwind::ColorStrip>("Moss", "#448833") };
    // The theme's own fonts, typographies and text styles are emptied, so "body", "article" and
    // "lg" in the contexts can only match the base lists filled here.
    theme.fontFamilies = {};
    theme.baseFontFamilies = { std::make_shared<TNTailwind::FontFamily>("body", "Arial") };
    theme.typographies = {};
    theme.baseTypographies = { TNTailwind::Typography::make("article") };
    theme.fontStyles = {};
    theme.baseFontStyles = { std::make_shared<TNTailwind::FontStyle>("lg", 1.0) };
}

}

TEST_P(ThemeRowSnapshots, ShadowRows)
{
    InspectorEnvironment environment;
    fillTheme(*environment.theme);
    ModelRegistry models;
    registerBuiltins(models);
    RowEnvironment rows;
    auto page = std::make_shared<TestPage>();
    page->recording = false;

    QWidget column;
    column.setAutoFillBackground(true);
    int y = 0;
    // The first value names a theme shadow and has no layers. The second has no name but one outer
    // and one inner layer of its own, which makes it the custom case.
    for (const auto& value : { TNThemeShadowValue("glow", {}), TNThemeShadowValue(std::nullopt, { layer(false, 0, 3, 8, 0.4), layer(true, 2, 2, 4, 0.3) }) }) {
        auto context = Context::make();
        ResponsiveContextValue stored;
        stored.setShadow("base", value);
        context->setValue<std::optional<ContextValue>>("shade", ContextValue::responsive(stored));
        // The key "shade" appears in the property and in the context above; if they differed, the
        // model would not find the stored shadow.
        auto model = std::dynamic_pointer_cast<ThemeShadowContextModel>(
            makeItemModel(environment.params(property(themeProperty("shade", "Shadow", "themeShadow", R"(,"mode":"box")")), context, page), models));
        ASSERT_TRUE(model);
        auto* row = new ThemeShadowVC(&column);
        row->configure(model, rows);
        // Takes the height from the model, because the two rows can differ in height: the custom
        // one also holds its editor. The paddings are added separately.
        const int height = int(model->height(320) + model->topPadding + model->bottomPadding);
        row->setGeometry(0, y, 320, height);
        y += height;
    }
    column.resize(320, y);
    column.show();
    environment.drain();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(column, "shadow-rows" + suffix(), references, pictures));
}

TEST_P(ThemeRowSnapshots, InspectorOfEveryThemeRow)
{
    InspectorEnvironment environment;
    fillTheme(*environment.theme);
    ModelRegistry models;
    registerBuiltins(models);
    auto settings = std::make_shared<Platform::UserDefaults>();
    // Stored in a settings object made for this test and passed to the inspector below, before the
    // rows are built.
    settings->set(singleGroupModeKey, false);

    auto context = Context::make();
    ResponsiveContextValue offset, gap, edge, corners, shade;
    TNZelvoExtensions::TNThemeSpacingValue spacing;
    // Only the top and left sides are given a step, so the margin row shows filled and unfilled
    // sides together.
    spacing.topSpacingId = "4";
    spacing.leftSpacingId = "2";
    offset.setSpacing("base", spacing);
    TNZelvoExtensions::TNThemeSpacingValue single;
    single.singleId = "2";
    gap.setSpacing("base", single);
    TNZelvoExtensions::TNThemeBorderWidthValue width;
    width.topBorderWidthId = "2";
    edge.setBorderWidth("base", width);
    TNZelvoExtensions::TNThemeBorderRadiusValue radius;
    // Switches to custom numbers, so no radius step of the theme is named; two opposite corners
    // get 6 and the others stay as they were constructed.
    radius.useCustomBorderRadius = true;
    radius.topLeft = 6;
    radius.bottomRight = 6;
    corners.setBorderRadius("base", radius);
    shade.setShadow("base", TNThemeShadowValue(std::nullopt, { layer(false, 0, 3, 8, 0.4) }));
    // From here on the keys repeat the identifiers in the property list below, one value for each
    // row.
    context->setValue<std::optional<ContextValue>>("offset", ContextValue::responsive(offset));
    context->setValue<std::optional<ContextValue>>("gap", ContextValue::responsive(gap));
    context->setValue<std::optional<ContextValue>>("edge", ContextValue::responsive(edge));
    context->setValue<std::optional<ContextValue>>("corners", ContextValue::responsive(corners));
    context->setValue<std::optional<ContextValue>>("shade", ContextValue::responsive(shade));
    context->setValue<std::optional<ContextValue>>("family", responsive({ { "base", "body" } }));
    context->setValue<std::optional<ContextValue>>("type", responsive({ { "base", "article" } }));
    context->setValue<std::optional<ContextValue>>("style", responsive({ { "base", "lg" } }));
    // Stored directly and not per screen, in line with "responsive":false in the tint property.
    // The strip's id is read from the theme because fillTheme does not set one itself.
    context->setValue<std::optional<ContextValue>>(
        "tint", ContextValue::themeColor({ environment.theme->colorStrips.value().front()->id, TNZelvoExtensions::Brightness::fiveHunred }));

    // The tint entry is written out in full because themeProperty writes "responsive":true for
    // everything it makes.
    const std::vector<std::string> properties = {
        themeProperty("offset", "Margin", "themeSpacing", R"(,"mode":"translate","allowNegative":false)"),
        themeProperty("gap", "Gap", "themeSpacing", R"(,"mode":"single","allowNegative":true)"),
        themeProperty("edge", "Border", "themeBorderWidth"),
        themeProperty("corners", "Corners", "themeBorderRadius"),
        themeProperty("shade", "Shadow", "themeShadow", R"(,"mode":"box")"),
        themeProperty("family", "Font", "themeFont"),
        themeProperty("type", "Typography", "themeTypography"),
        themeProperty("style", "Text Style", "themeTextStyle"),
        R"({"identifier":"tint","title":"Tint","responsive":false,"kind":"themeColor","themeColor":{"propertyName":"tint"}})",
    };
    // Joins the entries with commas. The list is empty only before the first one, so no comma
    // leads or trails, which JSON would not allow.
    std::string list;
    for (const auto& entry : properties)
        list += (list.empty() ? "" : ",") + entry;
    auto group = std::make_shared<TNElement::PropertyGroup::Proxy>(Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyGroup>>(
        R"({"title":"Theme","icon":"square","properties":[)" + list + "]}"));

    QWidget window;
    window.setAutoFillBackground(true);
    // Declared after window, its parent, so it is destroyed first and removes itself from the
    // parent; in the other order the parent would try to delete an object on the stack.
    InspectorCollectionVC inspector(&window);
    // Only the address is given, so the registry has to outlive the inspector; it does, being
    // declared earlier in this test.
    inspector.model().registry = &models;
    inspector.model().settings = settings;
    auto page = std::make_shared<TestPage>();
    page->recording = false;
    inspector.page = page;
    inspector.context = context;
    inspector.defaultContext = Context::make();
    // Captures by reference, so it must not be called after the test's locals are gone. It answers
    // two kinds of request and returns an empty any for the rest. std::any_cast wants the exact
    // type held, so the theme and the publishers are returned just as the environment stores them.
    inspector.hook = [&](const InspectorHookAppKit& request) -> std::any {
        if (std::holds_alternative<InspectorHook::ZelvoTheme>(request))
            return environment.theme;
        if (std::holds_alternative<InspectorHook::CurrentResponsiveScreenPublisher>(request))
            return environment.publishers;
        return {};
    };
    inspector.groups = { { group } };
    window.resize(320, 680);
    // The window has no layout that would size its child, so the inspector is given the same 320
    // by 680 itself.
    inspector.resize(320, 680);
    // Comes after the registry, settings, page, contexts, hook and groups, so that building the
    // rows finds them in place.
    inspector.rebuildInspector();
    window.show();
    environment.drain();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(window, "theme-rows" + suffix(), references, pictures));
}

// Both tests run in both appearances, four cases in all.
INSTANTIATE_TEST_SUITE_P(Appearances, ThemeRowSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
