/*
 * Checks how a decoded property is turned into an item model, and how models and callbacks talk to
 * the host through hooks. The factory tests go from property to identifier to registered creator,
 * and either step may give nothing. The host request tests install a recording or failing hook,
 * call the callbacks built from it, and inspect the requests that arrive. Answers come back as
 * untyped values, so several tests check that an answer of the wrong type is treated as no answer.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoExtensions/TNResource.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

using namespace TNZelvoInspectorTests;
using TNZelvoInspector::InspectorHookAppKit;
using TNZelvoInspector::ModelRegistry;
namespace Hook = TNZelvoInspector::InspectorHook;

namespace {

// The first factory test registers a creator for each of these. SwitchesVC, ButtonsVC and
// ThemeSpacingVC do not occur among that test's expected rows; the test of button styles and
// spacing modes covers their identifiers.
const char* const allIdentifiers[] = { "CheckboxesVC", "SwitchesVC", "ButtonsVC", "ColorsVC", "CollectionVC", "DetailVC", "DividerVC",
    "HeadingVC", "InformationVC", "ImageVC", "InputsVC", "LinkVC", "MultiVC", "NumbersVC", "SegmentedVC", "SelectVC", "SliderVC",
    "ThemeColorVC", "ThemeFontVC", "ThemeTextStyleVC", "ThemeTypographyVC", "ThemeSpacingSingleVC", "ThemeSpacingVC", "ThemeShadowVC",
    "ThemeBorderWidthVC", "ThemeBorderRadiusVC" };

/// The property info document of the element tests' independent writer: one property of every kind.
std::vector<std::shared_ptr<const TNElement::TNElementPropertyProtocol>> documentProperties()
{
    // The document is produced when the test runs, so python3 must be on the path.
    // ZELVO_SOURCE_DIR has to be a string literal, because it is joined to its neighbours at
    // compile time.
    std::string command = "python3 " ZELVO_SOURCE_DIR "/TNElement/tests/property/write_property_info.py";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer {};
    while (pipe && !feof(pipe)) {
        std::size_t read = fread(buffer.data(), 1, buffer.size(), pipe);
        output.append(buffer.data(), read);
        // A read of zero bytes also ends the loop, since after a read error feof would stay false
        // and the loop would not finish.
        if (read == 0)
            break;
    }
    if (pipe)
        pclose(pipe);
    auto info = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyInfo>>(std::string_view(output));
    std::vector<std::shared_ptr<const TNElement::TNElementPropertyProtocol>> properties;
    // Flattening keeps the order of the groups and of the properties within them. The caller
    // relies on this, because it matches properties to expected rows by index.
    for (const auto& group : info->groups) {
        for (const auto& property : TNElement::PropertyGroup::Proxy(group).properties())
            properties.push_back(property);
    }
    return properties;
}

}

TEST(ModelFactory, OneRowPerKindOverADecodedDocument)
{
    InspectorEnvironment environment;
    ModelRegistry registry;
    for (const char* identifier : allIdentifiers)
        TestKindModel::registerIn(registry, identifier);
    // Without this creator the link property still has an identifier but yields no model, which
    // separates the two ways of ending up without a row.
    registry.removeCreator("LinkVC");

    auto properties = documentProperties();
    // This has to stop the test on a mismatch: the loop below indexes the 24 expected entries by
    // property number, and a longer list would read past their end.
    ASSERT_EQ(properties.size(), 24u);
    // In the document's order: P1 buttons (checkbox) ... P24 theme border radius; P4 is a date, P10 a link.
    const std::optional<std::string> expected[] = { "CheckboxesVC", "ColorsVC", "CollectionVC", std::nullopt, "DetailVC", "DividerVC",
        "HeadingVC", "InformationVC", "InputsVC", std::nullopt, "MultiVC", "NumbersVC", "ImageVC", "SegmentedVC", "SelectVC", "SliderVC",
        "ThemeColorVC", "ThemeFontVC", "ThemeTextStyleVC", "ThemeTypographyVC", "ThemeSpacingSingleVC", "ThemeShadowVC",
        "ThemeBorderWidthVC", "ThemeBorderRadiusVC" };
    for (std::size_t i = 0; i < properties.size(); ++i) {
        auto model = TNZelvoInspector::makeItemModel(environment.params(properties[i], Context::make()), registry);
        // A null model is mapped to an empty optional, so rows without a model can be compared in
        // the same way as the others.
        EXPECT_EQ(model ? std::optional(model->itemIdentifier()) : std::nullopt, expected[i]) << "property " << i + 1;
    }
    // Indices count from 0, so 9 is P10, the link, and 3 is P4, the date.
    EXPECT_EQ(TNZelvoInspector::itemIdentifier(*properties[9]), "LinkVC") << "a link row, but no creator for it";
    EXPECT_FALSE(TNZelvoInspector::itemIdentifier(*properties[3])) << "a date has no row";
}

TEST(ModelFactory, ButtonStylesAndSpacingModes)
{
    struct Row {
        const char* description;
        std::string json;
        std::string identifier;
    };
    // The style is pasted into the JSON between two raw string pieces, so it must not contain
    // characters that need escaping.
    auto buttons = [](const char* style) {
        return std::string(R"({"identifier":"B","responsive":false,"kind":"buttons","buttons":{"propertyName":"b","buttons":[],"radio":true,"style":")")
            + style + R"("}})";
    };
    auto spacing = [](const char* mode) {
        return std::string(R"({"identifier":"S","responsive":true,"kind":"themeSpacing","themeSpacing":{"propertyName":"pad","mode":")") + mode
            + R"(","allowNegative":false}})";
    };
    // Both radio and button end up at ButtonsVC, although the JSON sets the radio flag in all four
    // button rows, so the style decides. For spacing, just the exact text single selects the
    // single row; Single with a capital falls through to ThemeSpacingVC like padding does.
    const Row rows[] = {
        { "radio buttons are plain buttons", buttons("radio"), "ButtonsVC" },
        { "button style", buttons("button"), "ButtonsVC" },
        { "checkbox style", buttons("checkbox"), "CheckboxesVC" },
        { "switch style", buttons("switch"), "SwitchesVC" },
        { "spacing mode single", spacing("single"), "ThemeSpacingSingleVC" },
        { "the mode is compared exactly", spacing("Single"), "ThemeSpacingVC" },
        { "any other mode", spacing("padding"), "ThemeSpacingVC" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(TNZelvoInspector::itemIdentifier(*property(row.json)), row.identifier) << row.description;
}

TEST(ModelFactory, ItemModelGetsItsGroupKeyAndHoverReport)
{
    InspectorEnvironment environment;
    ModelRegistry registry;
    // No identifier is passed, so the test kind registers under its default one. That has to be
    // the identifier of a segmented property, or the factory would return no model here.
    TestKindModel::registerIn(registry);
    std::vector<InspectorHookAppKit> requests;
    auto params = environment.params(segmentedProperty("align"), Context::make());
    params.group = "group:Layout";
    // The hook stores a copy of the request and returns an empty value, which means no answer.
    params.hook = [&](const InspectorHookAppKit& request) {
        requests.push_back(request);
        return std::any();
    };
    auto model = TNZelvoInspector::makeItemModel(params, registry);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->groupPropertyName, "group:Layout");
    // The hover report leaves the model through the hook that came with the params, so it shows up
    // as a request in the vector.
    model->updateHoverState("align", true);
    ASSERT_EQ(requests.size(), 1u);
    auto hover = std::get_if<Hook::ResponsiveHoverPropertyName>(&requests[0]);
    ASSERT_TRUE(hover);
    EXPECT_EQ(hover->name, "align");
    EXPECT_TRUE(hover->hovering);

    EXPECT_FALSE(TNZelvoInspector::makeItemModel(environment.params(segmentedProperty("align"), Context::make()), ModelRegistry()))
        << "no creator, no model";
}

TEST(HostRequests, DefaultsAnswerNothingAndCastsRefuseOtherTypes)
{
    EXPECT_FALSE(TNZelvoInspector::defaultHook()(Hook::ZelvoTheme {}).has_value());
    EXPECT_FALSE(TNZelvoInspector::themeAnswer(TNZelvoInspector::defaultHook()(Hook::ZelvoTheme {})));
    // The default asynchronous hook yields a task, so it has to be spawned and waited for before
    // its empty answer can be seen.
    auto handle = Platform::spawn(TNZelvoInspector::defaultAsyncHook()(Hook::Image { "x" }));
    EXPECT_FALSE(handle.wait().has_value());

    EXPECT_FALSE(TNZelvoInspector::imageAnswer(std::any(std::string("not a picture"))));
    // The matching type does pass, which shows that the refusals around it come from the type
    // check and not from a cast that refuses everything.
    EXPECT_TRUE(TNZelvoInspector::imageAnswer(std::any(Platform::Image(1, 1, { 0, 0, 0, 255 }))));
    EXPECT_FALSE(TNZelvoInspector::stringAnswer(std::any(42)));
    EXPECT_EQ(TNZelvoInspector::stringAnswer(std::any(std::string("Home page"))), "Home page");
    EXPECT_FALSE(TNZelvoInspector::resourceAnswer(std::any(std::string("id"))));
    EXPECT_FALSE(TNZelvoInspector::appearancePublishersAnswer(std::any(1.5)));
    EXPECT_FALSE(TNZelvoInspector::themeAnswer(std::any(std::string("theme"))));
}

TEST(HostRequests, ImageRequestsCarryTheAcceptString)
{
    struct Row {
        const char* description;
        std::string resource;
        std::optional<std::string> accepts;
    };
    const Row rows[] = {
        { "a rule that accepts everything sends none", R"("types":[])", std::nullopt },
        { "included and excluded types", R"("types":[],"accepts":"image/*","excludes":"gif")", "image/*,!.gif" },
    };
    for (const auto& row : rows) {
        auto resourceProperty = property(R"({"identifier":"R","responsive":false,"kind":"resource","resource":{"propertyName":"image",)"
            + row.resource + "}}");
        EXPECT_EQ(TNZelvoInspector::acceptString(*resourceProperty), row.accepts) << row.description;

        std::vector<InspectorHookAppKit> requests;
        TNZelvoInspector::VCModelParams params;
        params.hook = [&](const InspectorHookAppKit& request) {
            requests.push_back(request);
            // The hook gives this same string to each request. For imageForId it is the wrong
            // type, so the callback must turn it into no image.
            return std::any(std::string("not a picture"));
        };
        // The accept string is handed over once, when the callbacks are made, and is expected
        // again in the three requests that add or ensure a resource.
        auto callbacks = TNZelvoInspector::makeImageCallbacks(params, TNZelvoInspector::acceptString(*resourceProperty));
        callbacks.acceptImageData(nullptr, "photo.png", [](const std::optional<std::string>&) { });
        callbacks.acceptURL(Platform::URL::fileURL("/tmp/photo.png"), [](const std::optional<std::string>&) { });
        callbacks.ensureResourceExistsInProject("R1", [](const std::optional<std::string>&) { });
        EXPECT_FALSE(callbacks.imageForId("R1")) << "an answer that is no picture is none";
        // Four calls must give exactly four requests, in call order. The checks below depend on
        // that, as they pick requests by position, and std::get throws if the kind at a position
        // is a different one.
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(std::get<Hook::AddImage>(requests[0]).accepts, row.accepts);
        EXPECT_EQ(std::get<Hook::AddImage>(requests[0]).preferredFilename, "photo.png");
        EXPECT_EQ(std::get<Hook::AddResourceURL>(requests[1]).accepts, row.accepts);
        EXPECT_EQ(std::get<Hook::EnsureResourceExistsInProject>(requests[2]).accepts, row.accepts);
        EXPECT_EQ(std::get<Hook::Image>(requests[3]).id, "R1");
    }
}

TEST(HostRequests, LinkDescriptionIsAStringOrNothing)
{
    TNZelvoInspector::VCModelParams params;
    // The hook captures this variable by reference, so assigning a new answer later changes what
    // the next call receives. It starts as an int, which is not a valid description.
    std::any answer = 3;
    params.hook = [&](const InspectorHookAppKit& request) {
        EXPECT_TRUE(std::holds_alternative<Hook::LinkDescription>(request));
        return answer;
    };
    auto callbacks = TNZelvoInspector::makeLinkCallbacks(params);
    EXPECT_FALSE(callbacks.linkDescription(std::nullopt));
    answer = std::string("Contact page");
    EXPECT_EQ(callbacks.linkDescription(std::nullopt), "Contact page");
}

namespace {

// A type of its own makes the later throw check precise, since no unrelated runtime error can
// satisfy it.
struct HostFailure : std::runtime_error {
    HostFailure() : std::runtime_error("host failed") { }
};

Platform::Task<std::any> failingAnswer()
{
    throw HostFailure();
    // Control does not get here, but the co_return makes this function a coroutine. The error is
    // therefore raised inside the task and not in an ordinary function call.
    co_return std::any();
}

}

TEST(HostRequests, AThrownErrorReachesTheImageCallerAndIsDroppedForInvalidation)
{
    InspectorEnvironment environment;
    TNZelvoInspector::VCModelParams params;
    bool ranOnMain = false;
    params.asyncHook = [&](InspectorHookAppKit) {
        ranOnMain = Platform::isMainThread();
        return failingAnswer();
    };
    auto callbacks = TNZelvoInspector::makeImageCallbacks(params, std::nullopt);
    // The main-thread mark is cleared before the spawn, so the request starts off the main thread
    // and ranOnMain can become true just if the hook is moved there.
    Platform::markMainThread(false);
    auto image = Platform::spawn(callbacks.asyncImageForId("R1"));
    // The work needs the main loop to run, so the test drives the loop until the task is finished
    // instead of blocking in wait.
    ASSERT_TRUE(environment.loop().runUntil([&] { return image.isFinished(); }));
    Platform::markMainThread(true);
    EXPECT_TRUE(ranOnMain) << "the host's hook starts on the main executor";
    EXPECT_THROW(image.wait(), HostFailure);

    // The same failing hook is used, but this helper swallows the error, so waiting for its task
    // ends normally.
    auto invalidate = Platform::spawn(TNZelvoInspector::sendOnMainIgnoringErrors(params.asyncHook, Hook::InvalidateNodes {}));
    ASSERT_TRUE(environment.loop().runUntil([&] { return invalidate.isFinished(); }));
    EXPECT_NO_THROW(invalidate.wait());
}
