/*
 * Checks how a property turns the values stored in a context into class text, dictionaries or
 * single values. All but the last test decode a property from JSON, call computeValues with a
 * context and a lookup callback, and compare what comes back. Three table tests send their rows
 * through one shared helper, which repeats each row with inherited values. Others look at what
 * that helper flattens away, such as Boolean types, responsive data, dictionary entries and the
 * number of lookups. The last test covers the record names and ids that form the lookup keys.
 */
#include "ComputeFixture.h"

#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>
#include <TNZelvoIL/PageContextData.h>

#include <gtest/gtest.h>

#include <limits>

using namespace TNElement;
using namespace TNElementTests;
using TNZelvoExtensions::Brightness;
using TNZelvoExtensions::TNExportMode;
using TNZelvoExtensions::TNThemeBorderRadiusValue;
using TNZelvoExtensions::TNThemeBorderWidthValue;
using TNZelvoExtensions::TNThemeColorValue;
using TNZelvoExtensions::TNThemeShadowValue;
using TNZelvoExtensions::TNThemeSpacingValue;
using TNZelvoIL::Context;

namespace {

using Breakpoints = std::optional<std::vector<std::string>>;
// An absent breakpoint list, as opposed to an empty one. Rows that pass it expect output without a
// breakpoint prefix.
const Breakpoints none;

// Assembles a property by joining strings. Nothing is escaped, so a quote inside format or name
// would break the JSON. An empty format or name leaves its key out altogether, which means this
// helper can express an absent format but not an empty one.
std::string propertyJSON(const std::string& kind, const std::string& payload, bool responsive = false, const std::string& format = "",
    const std::string& name = "")
{
    std::string json = R"({"identifier":"P","responsive":)" + std::string(responsive ? "true" : "false");
    if (!name.empty())
        json += R"(,"propertyName":")" + name + "\"";
    if (!format.empty())
        json += R"(,"format":")" + format + "\"";
    // The payload is pasted in raw as a sibling of kind, so the caller writes its key and quotes.
    // It may hold two payloads separated by a comma, which is how a select that also carries
    // buttons is built further down.
    return json + R"(,"kind":")" + kind + R"(",)" + payload + "}";
}

// Gives the smallest payload, one that holds just a property name: named("themeFont", "font")
// yields "themeFont":{"propertyName":"font"}. Kinds that need a mode or limits spell out their
// payload instead.
std::string named(const std::string& kind, const std::string& name)
{
    return "\"" + kind + R"(":{"propertyName":")" + name + "\"}";
}

// The order is top, bottom, left, right, not the clockwise order of CSS. All four parameters have
// the same type, so swapped arguments would still compile. A side given as nullopt stays without
// an id, which lets a test see the fallback name for that side.
TNThemeSpacingValue spacingWithSides(std::optional<std::string> top, std::optional<std::string> bottom, std::optional<std::string> left,
    std::optional<std::string> right)
{
    TNThemeSpacingValue value;
    value.topSpacingId = std::move(top);
    value.bottomSpacingId = std::move(bottom);
    value.leftSpacingId = std::move(left);
    value.rightSpacingId = std::move(right);
    return value;
}

// One table entry for check. The expected map lists each result entry by name, so an entry with
// empty text differs from no entry: { { "w", "" } } demands that w is present, while {} demands an
// empty result.
struct Row {
    const char* description;
    std::string property;
    Context::Values values;
    Breakpoints breakpoints;
    std::map<std::string, std::string> expected;
};

// Runs each row twice: with the values on the instance's context, and inherited from its parent.
void check(const Row& row, const Resolver& resolver)
{
    auto subject = property(row.property);
    auto own = Context::make(row.values);
    // The inherited pass gets its own parent with the same values. The child itself stores
    // nothing, so whatever it computes has to come through the parent link.
    auto parent = Context::make(row.values);
    auto child = Context::make();
    child->setParentContext(parent);
    for (auto* context : { own.get(), child.get() }) {
        auto result = subject->computeValues(*context, row.breakpoints, TNExportMode::edit, resolver.valueFor());
        // Values are compared by their text alone. A Boolean or dictionary result needs a test of
        // its own, because this step drops the type.
        std::map<std::string, std::string> texts;
        for (const auto& [name, value] : result.result)
            texts[name] = value.stringValue();
        // Comparing whole maps also catches entries that should not be there. EXPECT keeps the
        // loop going, so one run can report both passes, and the suffix tells them apart.
        EXPECT_EQ(texts, row.expected) << row.description << (context == child.get() ? " (inherited)" : "");
    }
}

}

// Covers the kinds whose result is one class string under the payload's property name. The base
// value comes first without a prefix, later breakpoints follow as "md:..." or "lg:...", and a
// breakpoint that yields nothing leaves no gap or stray space.
TEST(PropertyCompute, ClassKinds)
{
    Resolver resolver;
    // The ids are chosen for their edge cases: capitals that fonts lower-case but text styles
    // keep, a number where text is expected, and an empty typography name. The id "nope", used by
    // one row, is left out on purpose so that its lookup gets no answer.
    resolver.answers = {
        { { "themeFont", "f1" }, Platform::AnyValue("Heading") },
        { { "themeFont", "f2" }, Platform::AnyValue("Body") },
        { { "themeFont", "serif" }, Platform::AnyValue("Serif") },
        { { "themeFontStyle", "lead" }, Platform::AnyValue("Lead") },
        { { "themeFontStyle", "number" }, Platform::AnyValue(std::int64_t(4)) },
        { { "themeTypography", "t1" }, Platform::AnyValue("") },
        { { "themeTypography", "t2" }, Platform::AnyValue("lg") },
        { { "themeSpacing", "s4" }, Platform::AnyValue("4") },
    };
    // Used twice with opposite outcomes. With allowNegative true and the format
    // "{{negate}}m-{{value}}" it gives "-m-4"; with allowNegative false and no format it gives
    // plain "4".
    TNThemeSpacingValue negated;
    negated.singleId = "s4";
    negated.singleSpacingNegated = true;
    // Custom spacing needs no lookup: the text 13px is wrapped in square brackets and comes out as
    // "[13px]".
    TNThemeSpacingValue custom;
    custom.useCustomSpacing = true;
    custom.custom = "13px";

    // With the format "text-{{value}}", base a and lg b become "text-a" and "lg:text-b"; md stores
    // nothing and is skipped. Base is visited before the list, so naming it there repeats it
    // without a prefix: "x x md:y". Rounding moves halves away from zero, so 2.5 gives 3 and -2.5
    // gives -3, hence "w--3" after the dash of the format. NaN and 1e30 have no usable rounded
    // form and drop out, while -0.4 gives "0" and not "-0". A round setting of 1 rounds, but "yes"
    // does not.
    const Row rows[] {
        { "left without breakpoints", propertyJSON("segmented", R"("segmented":{"propertyName":"align","items":[]})"),
            { { "align", responsive({ { "base", text("left") } }) } }, none, { { "align", "left" } } },
        { "select with a format, md skipped", propertyJSON("select", R"("select":{"propertyName":"size","items":[]})", false, "text-{{value}}"),
            { { "size", responsive({ { "base", text("a") }, { "lg", text("b") } }) } }, std::vector<std::string> { "md", "lg" },
            { { "size", "text-a lg:text-b" } } },
        { "base listed again is visited twice", propertyJSON("segmented", R"("segmented":{"propertyName":"a","items":[]})"),
            { { "a", responsive({ { "base", text("x") }, { "md", text("y") } }) } }, std::vector<std::string> { "base", "md" },
            { { "a", "x x md:y" } } },
        { "negate removed outside single spacing", propertyJSON("select", R"("select":{"propertyName":"a","items":[]})", false, "{{negate}}p-{{value}}"),
            { { "a", responsive({ { "base", text("x") } }) } }, none, { { "a", "p-x" } } },
        { "plain value gives the empty text", propertyJSON("segmented", R"("segmented":{"propertyName":"a","items":[]})"),
            { { "a", text("left") } }, none, { { "a", "" } } },
        { "payload name, not the property's", propertyJSON("select", R"("select":{"propertyName":"payload","items":[]})", false, "", "own"),
            { { "payload", responsive({ { "base", text("p") } }) }, { "own", responsive({ { "base", text("o") } }) } }, none, { { "payload", "p" } } },
        { "theme fonts lower-cased per breakpoint", propertyJSON("themeFont", named("themeFont", "font")),
            { { "font", responsive({ { "base", text("f1") }, { "md", text("f2") } }) } }, std::vector<std::string> { "md" },
            { { "font", "font-heading md:font-body" } } },
        { "font-serif", propertyJSON("themeFont", named("themeFont", "font")), { { "font", responsive({ { "base", text("serif") } }) } }, none,
            { { "font", "font-serif" } } },
        { "font with an unknown id keeps font-", propertyJSON("themeFont", named("themeFont", "font")),
            { { "font", responsive({ { "base", text("nope") } }) } }, none, { { "font", "font-" } } },
        { "font with negate format", propertyJSON("themeFont", named("themeFont", "font"), false, "{{negate}}p-{{value}}"),
            { { "font", responsive({ { "base", text("serif") } }) } }, none, { { "font", "p-font-serif" } } },
        { "text-Lead", propertyJSON("themeTextStyle", named("themeTextStyle", "style")), { { "style", responsive({ { "base", text("lead") } }) } }, none,
            { { "style", "text-Lead" } } },
        { "text style answered with a number", propertyJSON("themeTextStyle", named("themeTextStyle", "style")),
            { { "style", responsive({ { "base", text("number") } }) } }, none, { { "style", "text-" } } },
        { "empty typography name contributes nothing", propertyJSON("themeTypography", named("themeTypography", "t")),
            { { "t", responsive({ { "base", text("t1") }, { "md", text("t2") } }) } }, std::vector<std::string> { "md" }, { { "t", "md:prose-lg" } } },
        { "single spacing negated", propertyJSON("themeSpacing", R"("themeSpacing":{"propertyName":"m","mode":"single","allowNegative":true})", false, "{{negate}}m-{{value}}"),
            { { "m", responsive({ { "base", ContextValue::themeSpacing(negated) } }) } }, none, { { "m", "-m-4" } } },
        { "single spacing custom", propertyJSON("themeSpacing", R"("themeSpacing":{"propertyName":"m","mode":"single","allowNegative":false})"),
            { { "m", responsive({ { "base", ContextValue::themeSpacing(custom) }, { "md", ContextValue::themeSpacing(negated) } }) } },
            std::vector<std::string> { "md" }, { { "m", "[13px] md:4" } } },
        { "slider rounds half away from zero", propertyJSON("slider", R"("slider":{"propertyName":"w","min":0,"max":9,"round":true,"ticks":0,"units":"","snap":false})", false, "w-{{value}}"),
            { { "w", responsive({ { "base", ContextValue::float_(2.5f) }, { "md", ContextValue::float_(-2.5f) } }) } }, std::vector<std::string> { "md" },
            { { "w", "w-3 md:w--3" } } },
        { "slider without rounding keeps the text form", propertyJSON("slider", R"("slider":{"propertyName":"w","min":0,"max":9,"round":"yes","ticks":0,"units":"","snap":false})"),
            { { "w", responsive({ { "base", ContextValue::float_(3.0f) } }) } }, none, { { "w", "3.0" } } },
        { "slider 1e30 rounded contributes nothing", propertyJSON("slider", R"("slider":{"propertyName":"w","min":0,"max":9,"round":1,"ticks":0,"units":"","snap":false})"),
            { { "w", responsive({ { "base", ContextValue::float_(1e30f) }, { "md", ContextValue::float_(12.5f) } }) } }, std::vector<std::string> { "md" },
            { { "w", "md:13" } } },
        { "slider NaN rounded contributes nothing", propertyJSON("slider", R"("slider":{"propertyName":"w","min":0,"max":9,"round":true,"ticks":0,"units":"","snap":false})"),
            { { "w", responsive({ { "base", ContextValue::float_(std::numeric_limits<float>::quiet_NaN()) }, { "md", ContextValue::float_(-0.4f) } }) } },
            std::vector<std::string> { "md" }, { { "w", "md:0" } } },
        { "slider with negate format", propertyJSON("slider", R"("slider":{"propertyName":"w","min":0,"max":9,"round":true,"ticks":0,"units":"","snap":false})", false, "{{negate}}p-{{value}}"),
            { { "w", responsive({ { "base", ContextValue::float_(12.5f) } }) } }, none, { { "w", "p-13" } } },
        { "slider with no value at any breakpoint", propertyJSON("slider", R"("slider":{"propertyName":"w","min":0,"max":9,"round":true,"ticks":0,"units":"","snap":false})"),
            {}, std::vector<std::string> { "md" }, { { "w", "" } } },
        { "theme font with no value at any breakpoint", propertyJSON("themeFont", named("themeFont", "font")), {}, std::vector<std::string> { "md" },
            { { "font", "" } } },
    };
    // The resolver is shared by all rows. That is harmless here because its counts are not
    // checked, and the answers do not change between rows.
    for (const auto& row : rows)
        check(row, resolver);
}

// Covers the kinds that hand resolved names to a theme value, which then builds the classes. The
// expected texts call the same theme value methods, so these rows pin down which prefix, format
// and names are passed on, not how the classes are spelled.
TEST(PropertyCompute, SpacingBordersAndShadowsThroughTheThemeValues)
{
    Resolver resolver;
    // DEFAULT is the name to watch: for border width, border radius and shadow it must reach the
    // theme value as an empty string. The name "lg" passes through unchanged.
    resolver.answers = {
        { { "themeSpacing", "t" }, Platform::AnyValue("1") },
        { { "themeSpacing", "b" }, Platform::AnyValue("2") },
        { { "themeSpacing", "l" }, Platform::AnyValue("3") },
        { { "themeBorderWidth", "w" }, Platform::AnyValue("DEFAULT") },
        { { "themeBorderRadius", "r" }, Platform::AnyValue("DEFAULT") },
        { { "themeShadow", "s" }, Platform::AnyValue("DEFAULT") },
        { { "themeShadow", "big" }, Platform::AnyValue("lg") },
    };
    // The right side has no id, so its lookup finds no answer and the name falls back to "md".
    // That is why the expected calls end in "1", "2", "3", "md"; there "md" is a size name and has
    // nothing to do with the breakpoint.
    auto spacing = spacingWithSides("t", "b", "l", std::nullopt);
    TNThemeBorderWidthValue width;
    // One side is set and three are absent. The set side resolves from DEFAULT to an empty name,
    // and the absent ones fall back to "0".
    width.topBorderWidthId = "w";
    TNThemeBorderRadiusValue radius;
    // Follows the pattern of the border width, but absent corners fall back to "md" instead of
    // "0".
    radius.topLeftBorderRadiusId = "r";
    TNThemeShadowValue shadow;
    shadow.themeShadowName = "s";
    TNThemeShadowValue bigShadow;
    bigShadow.themeShadowName = "big";

    const Breakpoints md = std::vector<std::string> { "md" };
    // The responsive flag decides whether padding and margin look past base: without it the stored
    // md value is ignored, with it both class lists appear, joined by a space. Box shadow differs,
    // since its property is not responsive and md still contributes. The radius row stores md
    // alone, so nothing is emitted for base. An unknown mode such as inset falls back to padding.
    const Row rows[] {
        { "padding, base only when not responsive", propertyJSON("themeSpacing", R"("themeSpacing":{"propertyName":"p","mode":"padding","allowNegative":false})"),
            { { "p", responsive({ { "base", ContextValue::themeSpacing(spacing) }, { "md", ContextValue::themeSpacing(spacing) } }) } }, md,
            { { "p", spacing.classesForMode("padding", "", "1", "2", "3", "md") } } },
        { "margin per breakpoint when responsive", propertyJSON("themeSpacing", R"("themeSpacing":{"propertyName":"p","mode":"margin","allowNegative":false})", true),
            { { "p", responsive({ { "base", ContextValue::themeSpacing(spacing) }, { "md", ContextValue::themeSpacing(spacing) } }) } }, md,
            { { "p", spacing.classesForMode("margin", "", "1", "2", "3", "md") + " " + spacing.classesForMode("margin", "md:", "1", "2", "3", "md") } } },
        { "unknown mode gives padding classes", propertyJSON("themeSpacing", R"("themeSpacing":{"propertyName":"p","mode":"inset","allowNegative":false})"),
            { { "p", responsive({ { "base", ContextValue::themeSpacing(spacing) } }) } }, none,
            { { "p", spacing.classesForMode("padding", "", "1", "2", "3", "md") } } },
        { "border width DEFAULT and absent sides", propertyJSON("themeBorderWidth", named("themeBorderWidth", "bw"), false, "x-{{value}}"),
            { { "bw", responsive({ { "base", ContextValue::themeBorderWidth(width) } }) } }, md,
            { { "bw", width.classes("", std::string("x-{{value}}"), "", "0", "0", "0") } } },
        { "border radius DEFAULT and absent corners", propertyJSON("themeBorderRadius", named("themeBorderRadius", "br"), true),
            { { "br", responsive({ { "md", ContextValue::themeBorderRadius(radius) } }) } }, md,
            { { "br", radius.classes("md:", std::nullopt, "", "md", "md", "md") } } },
        { "box shadow with the default name", propertyJSON("themeShadow", R"("themeShadow":{"propertyName":"sh","mode":"box"})"),
            { { "sh", responsive({ { "base", ContextValue::themeShadow(shadow) }, { "md", ContextValue::themeShadow(bigShadow) } }) } }, md,
            { { "sh", shadow.classesForBoxShadow("", std::string()) + " md:" + bigShadow.classesForBoxShadow("", std::string("lg")) } } },
        { "text shadow", propertyJSON("themeShadow", R"("themeShadow":{"propertyName":"sh","mode":"text"})"),
            { { "sh", responsive({ { "base", ContextValue::themeShadow(bigShadow) } }) } }, none,
            { { "sh", bigShadow.classesForTextShadow("", std::string("lg")) } } },
    };
    for (const auto& row : rows)
        check(row, resolver);
}

// A colour has a light part and an optional dark part. This test needs page data on the context,
// which check cannot set up, so it runs its own loop.
TEST(PropertyCompute, ThemeColourWithAndWithoutDarkMode)
{
    Resolver resolver;
    resolver.answers = { { { "themeColor", "c1" }, Platform::AnyValue("brand") }, { { "themeColor", "c2" }, Platform::AnyValue("night") } };
    TNThemeColorValue color;
    // The light part resolves to "brand-500" and the dark part to "night-200", each made of the
    // looked-up name and the shade number.
    color.colorStripId = "c1";
    color.shade = Brightness::fiveHunred;
    color.darkColorStripId = "c2";
    color.darkShade = Brightness::twoHunred;

    // Three states of page data are told apart: pageData false sets none, pageData true with an
    // absent allowDarkMode sets data without the entry, and a present value is stored as it is,
    // even when it is not a Boolean.
    struct Case {
        const char* description;
        std::optional<Platform::AnyValue> allowDarkMode;
        bool pageData;
        std::string format;
        std::string expected;
    };
    // Only a Boolean false removes the dark part; a missing entry or the text "no" leaves it in.
    // With a format of several words each word needs its own prefix, so "bg-{{value}}
    // ring-{{value}}" gives "dark:bg-night-200 dark:ring-night-200" and not one leading "dark:".
    const Case cases[] {
        { "no page data", std::nullopt, false, "", "brand-500 dark:night-200" },
        { "page data without the entry", std::nullopt, true, "", "brand-500 dark:night-200" },
        { "dark mode allowed", Platform::AnyValue(true), true, "", "brand-500 dark:night-200" },
        { "dark mode off", Platform::AnyValue(false), true, "", "brand-500" },
        { "entry not a Boolean", Platform::AnyValue("no"), true, "", "brand-500 dark:night-200" },
        { "format with two classes", std::nullopt, false, "bg-{{value}} ring-{{value}}",
            "bg-brand-500 ring-brand-500 dark:bg-night-200 dark:ring-night-200" },
    };
    for (const auto& c : cases) {
        auto context = Context::make(Context::Values { { "tint", ContextValue::themeColor(color) } });
        if (c.pageData) {
            TNZelvoIL::PageContextData data;
            if (c.allowDarkMode)
                data.project["allowDarkMode"] = *c.allowDarkMode;
            // The page data has to be in place before computeValues runs, as the dark mode setting
            // is read from the context during that call.
            context->renderState.pageContextData = data;
        }
        auto subject = property(propertyJSON("themeColor", named("themeColor", "tint"), true, c.format));
        // The md breakpoint is passed although the stored colour is a plain value. The expected
        // texts show that it adds no "md:" classes.
        auto result = subject->computeValues(*context, std::vector<std::string> { "md" }, TNExportMode::edit, resolver.valueFor());
        EXPECT_EQ(result.result.at("tint").stringValue(), c.expected) << c.description;
        // The property is marked responsive, yet the stored colour is not a responsive value, so
        // there are no responsive values to report. The name is reported all the same.
        EXPECT_FALSE(result.responsiveValues) << c.description;
        EXPECT_EQ(result.responsivePropertyName, "tint") << c.description;
    }
}

// Covers kinds that hold several inputs, numbers or buttons, along with multi, which splits one
// stored text into words. Each item reports under its own name, and when the property itself has a
// name, that entry holds the item texts joined by spaces.
TEST(PropertyCompute, ListKinds)
{
    Resolver resolver;
    const Breakpoints md = std::vector<std::string> { "md" };
    const std::string twoInputs = R"("inputs":{"propertyName":"x","inputs":[{"id":"1","propertyName":"a"},{"id":"2","propertyName":"b"}]})";
    // The two items differ on purpose. For 7.5 the first rounds to "8", while the second keeps its
    // text and applies its own format, giving "w-7.5"; together they form "8 w-7.5".
    const std::string twoNumbers
        = R"("numbers":{"propertyName":"n","units":"","numbers":[{"id":"1","propertyName":"a","min":0,"max":9,"round":true},{"id":"2","propertyName":"b","min":0,"max":9,"round":false,"format":"w-{{value}}"}]})";
    // An input's format is applied to each word and each resulting piece is prefixed: "a b" with
    // "x-{{value}} y" at md gives "md:x-a md:y md:x-b md:y". A double space in a multi text does
    // not produce an empty class. Buttons that are not responsive read the value stored under the
    // property's name, here bold, and use the first button; a true state picks its value if there
    // is one, else its trueValue. Responsive buttons read their own names instead and are then
    // combined.
    const Row rows[] {
        { "plain input repeated under each prefix", propertyJSON("inputs", R"("inputs":{"propertyName":"x","inputs":[{"id":"1","propertyName":"a"}]})"),
            { { "a", text("Hi") } }, md, { { "a", "Hi md:Hi" } } },
        { "plain input without breakpoints", propertyJSON("inputs", R"("inputs":{"propertyName":"x","inputs":[{"id":"1","propertyName":"a"}]})"),
            { { "a", text("Hi") } }, none, { { "a", "Hi" } } },
        { "responsive input prefixes every piece of every word",
            propertyJSON("inputs", R"("inputs":{"propertyName":"x","inputs":[{"id":"1","propertyName":"a","format":"x-{{value}} y"}]})", true),
            { { "a", responsive({ { "md", text("a b") } }) } }, md, { { "a", "md:x-a md:y md:x-b md:y" } } },
        { "two inputs and their combination", propertyJSON("inputs", twoInputs, false, "", "all"), { { "a", text("a") }, { "b", text("b") } }, none,
            { { "a", "a" }, { "b", "b" }, { "all", "a b" } } },
        { "no inputs and a property name", propertyJSON("inputs", R"("inputs":{"propertyName":"x","inputs":[]})", false, "", "all"), {}, none,
            { { "all", "" } } },
        { "multi applies its format once", propertyJSON("multi", R"("multi":{"propertyName":"m","size":4})", false, "p-{{value}}"),
            { { "m", text("a") } }, none, { { "m", "p-a" } } },
        { "multi with a double space", propertyJSON("multi", R"("multi":{"propertyName":"m","size":4})", true),
            { { "m", responsive({ { "base", text("p-4  m-2") }, { "md", text("p-4 m-2") } }) } }, md, { { "m", "p-4 m-2 md:p-4 md:m-2" } } },
        { "multi with nothing stored", propertyJSON("multi", R"("multi":{"propertyName":"m","size":4})", true), {}, md, { { "m", "" } } },
        { "numbers round or keep their text", propertyJSON("numbers", twoNumbers, false, "", "all"),
            { { "a", responsive({ { "base", ContextValue::float_(7.5f) } }) }, { "b", responsive({ { "base", ContextValue::float_(7.5f) } }) } }, none,
            { { "a", "8" }, { "b", "w-7.5" }, { "all", "8 w-7.5" } } },
        { "buttons not responsive read the first button only",
            propertyJSON("buttons", R"("buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[{"id":"1","propertyName":"a","falseValue":"off","trueValue":"on","fontAwesomeIcon":0},{"id":"2","propertyName":"b","falseValue":"no","trueValue":"yes","fontAwesomeIcon":0}]})",
                false, "font-{{value}}", "bold"),
            { { "bold", responsive({ { "base", ContextValue::bool_(true) } }) } }, none, { { "bold", "font-on" } } },
        { "buttons not responsive prefer the button's value",
            propertyJSON("buttons", R"("buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[{"id":"1","propertyName":"a","falseValue":"off","trueValue":"on","value":"v","fontAwesomeIcon":0}]})",
                false, "", "bold"),
            { { "bold", responsive({ { "base", text("true") } }) } }, none, { { "bold", "v" } } },
        { "buttons without a property name give nothing",
            propertyJSON("buttons", R"("buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[{"id":"1","propertyName":"a","falseValue":"off","trueValue":"on","fontAwesomeIcon":0}]})"),
            { { "a", responsive({ { "base", ContextValue::bool_(true) } }) } }, none, {} },
        { "responsive buttons and their combination",
            propertyJSON("buttons", R"("buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[{"id":"1","propertyName":"a","falseValue":"a-off","trueValue":"a-on","fontAwesomeIcon":0},{"id":"2","propertyName":"b","falseValue":"b-off","trueValue":"b-on","fontAwesomeIcon":0}]})",
                true, "", "all"),
            { { "a", responsive({ { "base", ContextValue::bool_(true) } }) }, { "b", responsive({ { "base", ContextValue::bool_(false) }, { "md", ContextValue::bool_(true) } }) } },
            md, { { "a", "a-on" }, { "b", "b-off md:b-on" }, { "all", "a-on b-off md:b-on" } } },
    };
    for (const auto& row : rows)
        check(row, resolver);
}

// A button's falseValue may be a JSON Boolean instead of text. It has to come back as a Boolean,
// so the test compares context values and not their text.
TEST(PropertyCompute, ButtonsKeepABooleanFalseValue)
{
    Resolver resolver;
    auto subject = property(propertyJSON("buttons",
        R"("buttons":{"propertyName":"x","radio":false,"style":"switch","buttons":[{"id":"1","propertyName":"a","falseValue":false,"trueValue":true,"fontAwesomeIcon":0}]})", false,
        "", "shown"));
    // Nothing is stored, so the button counts as off and its falseValue is used. The entry is
    // still created under the property's name, shown.
    auto context = Context::make();
    auto result = subject->computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor());
    EXPECT_EQ(result.result.at("shown"), ContextValue::bool_(false));
    // This path reports no responsive property name, unlike the segmented and colour kinds.
    EXPECT_FALSE(result.responsivePropertyName);
}

// Besides the computed text, a result can carry the stored breakpoint map and the name it was
// stored under. The map depends on the responsive flag; the name does not.
TEST(PropertyCompute, ResponsiveValuesAndNames)
{
    Resolver resolver;
    // Kept in a variable because the expected map is later read back from this same value.
    auto stored = responsive({ { "base", text("left") } });
    auto context = Context::make(Context::Values { { "align", stored } });
    auto responsiveSubject = property(propertyJSON("segmented", R"("segmented":{"propertyName":"align","items":[]})", true));
    auto result = responsiveSubject->computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor());
    // The stored map is reported as it is, before a format or prefix is applied.
    EXPECT_EQ(result.responsiveValues, stored.payload<TNZelvoIL::ResponsiveContextValue>()->responsiveValues);
    EXPECT_EQ(result.responsivePropertyName, "align");

    // Same payload and context with the flag turned off, so a difference in the result can come
    // only from the flag.
    auto plainSubject = property(propertyJSON("segmented", R"("segmented":{"propertyName":"align","items":[]})", false));
    result = plainSubject->computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor());
    EXPECT_FALSE(result.responsiveValues);
    EXPECT_EQ(result.responsivePropertyName, "align");
}

// A link computes to a dictionary with href, target, title, a ready-made args string and an
// attributes array. The args string is HTML text, so quotes and angle brackets in a value must not
// be able to end the attribute early.
TEST(PropertyCompute, LinkDictionaryEscapesItsArguments)
{
    Resolver resolver;
    TNZelvoExtensions::TNLinkInfo link;
    link.linkType = TNZelvoExtensions::TNLinkInfo::LinkType::page("p1", std::nullopt);
    // This flag is what turns into the target "_blank".
    link.opensNewWindow = true;
    // Each attribute takes a different route. The title gets a dictionary key of its own, rel and
    // data-x go into args and attributes, and the names with a space or a quote are dropped, since
    // a name cannot be escaped the way a value can.
    link.attributes = { { "title", "T" }, { "rel", "nofollow" }, { "data-x", "a\" onclick=\"x()<b>&" }, { "bad name", "x" }, { "a\"b", "y" } };
    // The lookup id is the description of the link type, a colon and the absoluteURL flag, so it
    // has to match the payload below to the letter. An absent anchor is written as nil.
    resolver.answers = { { { "link", R"(page(pageId: "p1", anchor: nil):true)" }, Platform::AnyValue("https://example.com/p1") } };
    auto subject = property(propertyJSON("link", R"("link":{"propertyName":"href","absoluteURL":true})"));
    auto context = Context::make(Context::Values { { "href", ContextValue::link(link) } });
    auto result = subject->computeValues(*context, std::nullopt, TNExportMode::publish, resolver.valueFor());
    const auto* dictionary = result.result.at("href").payload<ContextValue::Dictionary>();
    // ASSERT stops the test here when the result is not a dictionary; the lines below would
    // otherwise dereference a null pointer.
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->at("href").stringValue(), "https://example.com/p1");
    EXPECT_EQ(dictionary->at("target").stringValue(), "_blank");
    EXPECT_EQ(dictionary->at("title").stringValue(), "T");
    // data-x precedes rel, although rel was listed first above. The ampersand that was already in
    // the value becomes &amp;, while the parentheses and the equals sign stay as they are.
    EXPECT_EQ(dictionary->at("args").stringValue(), R"(data-x="a&quot; onclick=&quot;x()&lt;b&gt;&amp;" rel="nofollow")");
    const auto* attributes = dictionary->at("attributes").payload<ContextValue::Array>();
    ASSERT_TRUE(attributes);
    // Five attributes went in and two remain: title has moved out and the two malformed names are
    // gone. The size must be asserted before index 1 is read.
    ASSERT_EQ(attributes->size(), 2u);
    EXPECT_EQ(attributes->at(1), ContextValue::dict({ { "key", text("rel") }, { "value", text("nofollow") } }));
    EXPECT_FALSE(result.responsivePropertyName);

    // Without an answer the href is empty.
    Resolver silent;
    // A missing answer does not remove the link. The dictionary is still built, with an empty
    // href.
    auto unresolved = subject->computeValues(*context, std::nullopt, TNExportMode::publish, silent.valueFor());
    EXPECT_EQ(unresolved.result.at("href").payload<ContextValue::Dictionary>()->at("href").stringValue(), "");
}

// A resource without a stored value still sends its question, with an empty id, so the callback
// gets the chance to supply something. Only the answer decides whether the result has an entry.
TEST(PropertyCompute, ResourceAsksEvenWithAnEmptyId)
{
    auto subject = property(propertyJSON("resource", R"("resource":{"propertyName":"img","types":[]})"));
    auto context = Context::make();
    Resolver silent;
    auto result = subject->computeValues(*context, std::nullopt, TNExportMode::edit, silent.valueFor());
    // No answer means no entry at all, unlike a link, which keeps its dictionary.
    EXPECT_TRUE(result.result.empty());
    EXPECT_EQ(silent.asked["resource"], 1);
    // Checking the ids as well as the count shows that the single question carried an empty id and
    // was not skipped.
    EXPECT_EQ(silent.ids, std::vector<std::string> { "" });

    Resolver answering;
    answering.answers = { { { "resource", "r1" }, Platform::AnyValue("img/r1.png") } };
    auto stored = Context::make(Context::Values { { "img", text("r1") } });
    // With r1 stored, the answer itself becomes the value, without a format or class prefix.
    result = subject->computeValues(*stored, std::nullopt, TNExportMode::edit, answering.valueFor());
    EXPECT_EQ(result.result.at("img"), text("img/r1.png"));
}

// Some kinds compute nothing by nature, and others, such as select or link, cannot compute without
// their payload. Both must give a default result instead of failing.
TEST(PropertyCompute, AbsentPayloadAndNonComputingKindsGiveEmptyResults)
{
    Resolver resolver;
    // A value is stored under the property's own name, so a kind that wrongly fell back to that
    // name would produce an entry and be noticed.
    auto context = Context::make(Context::Values { { "x", text("v") } });
    for (const char* kind : { "select", "colors", "date", "detail", "collection", "divider", "heading", "info", "themeColor", "link" }) {
        auto subject = property(std::string(R"({"identifier":"P","responsive":false,"propertyName":"x","kind":")") + kind + "\"}");
        auto result = subject->computeValues(*context, std::nullopt, TNExportMode::edit, resolver.valueFor());
        // The whole result is compared, so the responsive values and the responsive name must be
        // unset too.
        EXPECT_EQ(result, PropertyCompute::ComputeResult {}) << kind;
    }
    // A select carrying buttons computes as a select.
    auto both = property(propertyJSON("select",
        R"("select":{"propertyName":"x","items":[]},"buttons":{"propertyName":"x","radio":false,"style":"button","buttons":[{"id":"1","propertyName":"x","falseValue":"off","trueValue":"on","fontAwesomeIcon":0}]})",
        false, "", "x"));
    // Here kind decides which payload counts. The select gives the stored text "v", whereas the
    // buttons could offer only "on" or "off".
    auto stored = Context::make(Context::Values { { "x", responsive({ { "base", text("v") } }) } });
    EXPECT_EQ(both->computeValues(*stored, std::nullopt, TNExportMode::edit, resolver.valueFor()).result.at("x"), text("v"));
}

// Counts the questions each kind asks. Callers may pay for every lookup, so an extra or repeated
// question is a change in behaviour even when the computed text stays the same.
TEST(PropertyCompute, RequestsPerRecord)
{
    auto spacing = spacingWithSides("t", "b", "l", "r");
    // The width, shadow, link and colour keep their default contents. Questions are expected for
    // them anyway, which shows that an unset id does not suppress a lookup.
    TNThemeBorderWidthValue width;
    TNThemeShadowValue shadow;
    TNZelvoExtensions::TNLinkInfo link;
    TNThemeColorValue color;
    // The number of stored breakpoints differs by entry, and the counts follow from it: spacing
    // has three, border width and font have two, the shadow has one. The link and the colour are
    // plain values.
    Context::Values values {
        { "sp", responsive({ { "base", ContextValue::themeSpacing(spacing) }, { "md", ContextValue::themeSpacing(spacing) }, { "lg", ContextValue::themeSpacing(spacing) } }) },
        { "bw", responsive({ { "base", ContextValue::themeBorderWidth(width) }, { "md", ContextValue::themeBorderWidth(width) } }) },
        { "font", responsive({ { "base", text("f") }, { "md", text("g") } }) },
        { "sh", responsive({ { "base", ContextValue::themeShadow(shadow) } }) },
        { "href", ContextValue::link(link) },
        { "tint", ContextValue::themeColor(color) },
        { "choice", responsive({ { "base", text("x") }, { "md", text("y") } }) },
    };
    auto context = Context::make(values);
    // Base is not listed, yet it is visited as well. Spacing therefore covers base, md and lg.
    const Breakpoints breakpoints = std::vector<std::string> { "md", "lg" };

    struct Case {
        const char* description;
        std::string property;
        std::map<std::string, int> expected;
    };
    // Four sides at three breakpoints make 12 spacing questions; without the responsive flag only
    // base is read, leaving 4. Single mode asks once per breakpoint and reads all three even when
    // not responsive. Border width stores nothing at lg, so 4 sides at 2 breakpoints give 8. An
    // empty expected map means that no question of any record may be asked.
    const Case cases[] {
        { "spacing outside single: four per breakpoint", propertyJSON("themeSpacing", R"("themeSpacing":{"propertyName":"sp","mode":"gap","allowNegative":false})", true),
            { { "themeSpacing", 12 } } },
        { "spacing not responsive: base only", propertyJSON("themeSpacing", R"("themeSpacing":{"propertyName":"sp","mode":"gap","allowNegative":false})"),
            { { "themeSpacing", 4 } } },
        { "single spacing: one per breakpoint", propertyJSON("themeSpacing", R"("themeSpacing":{"propertyName":"sp","mode":"single","allowNegative":false})"),
            { { "themeSpacing", 3 } } },
        { "border width: four per breakpoint", propertyJSON("themeBorderWidth", named("themeBorderWidth", "bw"), true), { { "themeBorderWidth", 8 } } },
        { "font: one per name", propertyJSON("themeFont", named("themeFont", "font")), { { "themeFont", 2 } } },
        { "shadow: one per breakpoint", propertyJSON("themeShadow", R"("themeShadow":{"propertyName":"sh","mode":"drop"})"), { { "themeShadow", 1 } } },
        { "colour without dark parts: one", propertyJSON("themeColor", named("themeColor", "tint")), { { "themeColor", 1 } } },
        { "link: one", propertyJSON("link", R"("link":{"propertyName":"href"})"), { { "link", 1 } } },
        { "resource: one", propertyJSON("resource", R"("resource":{"propertyName":"r","types":[]})"), { { "resource", 1 } } },
        { "select: none", propertyJSON("select", R"("select":{"propertyName":"choice","items":[]})"), {} },
        { "multi: none", propertyJSON("multi", R"("multi":{"propertyName":"choice","size":1})", true), {} },
    };
    for (const auto& c : cases) {
        // A new resolver for each case starts the counts at zero; a shared one would add up the
        // questions of earlier cases.
        Resolver resolver;
        property(c.property)->computeValues(*context, breakpoints, TNExportMode::edit, resolver.valueFor());
        EXPECT_EQ(resolver.asked, c.expected) << c.description;
    }
}

// Record names and ids are the keys that a lookup callback sees, so their exact spelling is part
// of the contract. Tables like the ones above stop matching if it changes.
TEST(ComputedContextValue, RecordNamesAndIds)
{
    using Q = ComputedContextValue;
    TNZelvoExtensions::TNLinkInfo link;
    link.linkType = TNZelvoExtensions::TNLinkInfo::LinkType::url(Platform::URL::parse("https://example.com/a").value());
    // An absent name becomes an empty id, not a missing one, so a question can always be asked.
    EXPECT_EQ(Q { Q::ThemeShadowName { std::nullopt } }.recordId(), "");
    EXPECT_EQ(Q { Q::ThemeShadowName { std::nullopt } }.recordName(), "themeShadow");
    EXPECT_EQ(Q { Q::ThemeFontStyleName { "s" } }.recordName(), "themeFontStyle");
    EXPECT_EQ(Q { Q::ThemeBorderRadiusName { "r" } }.recordId(), "r");
    // The flag is part of the id, so the absolute and the relative form of one link are separate
    // lookups. The extra parentheses keep the comma inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Q { Q::Link { link, true } }.recordId()), "url(url: https://example.com/a):true");
    EXPECT_EQ((Q { Q::Link { link, false } }.recordId()), "url(url: https://example.com/a):false");
    link.linkType = TNZelvoExtensions::TNLinkInfo::LinkType::page("p", "top");
    // Page ids and anchors are quoted, unlike the URL above. A present anchor appears as "top",
    // where an absent one would read nil.
    EXPECT_EQ((Q { Q::Link { link, false } }.recordId()), R"(page(pageId: "p", anchor: "top"):false)");
    EXPECT_EQ(describe(TNZelvoExtensions::TNLinkInfo::LinkType::noLink()), "noLink");
}
