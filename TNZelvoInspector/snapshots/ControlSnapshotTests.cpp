// Pictures of the list rows and the multi-line row (with and without subtitles, enabled and disabled) and of the
// inspector with two groups in each highlight mode, light and dark, compared with the references kept in
// tests/view/snapshots.

#include "support/ControlProperties.h"

#include <TNZelvoInspector/GroupContextModel.h>
#include <TNZelvoInspector/view/InspectorCollectionVC.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>

#include <Platform/UserDefaults.h>
#include <TNZelvoFontAwesome/Resources.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QFontDatabase>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;
using namespace TNZelvoUITesting;

namespace {

// Same split as for the other pictures: references in the source tree, results under the build
// tree.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoInspector/tests/view/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNZelvoInspector";

class ControlSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        application();
        // The static makes the font load once per process, after `application()` since the font
        // database needs the application object. Qt returns -1 for a font it can't load; that
        // failure is remembered too, so later tests fail without another try.
        static bool registered = [] {
            auto file = TNZelvoFontAwesome::fontAwesomeDir_v4_7_0().fileSystemPath() / "fonts" / "fontawesome-webfont.ttf";
            return QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) >= 0;
        }();
        // A failure here ends the set-up and skips the test body, so no picture is compared
        // without the icon font.
        ASSERT_TRUE(registered);
        setAppearance(GetParam());
    }
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

// `properties` holds finished JSON objects, which are joined with commas and put in as they are;
// an empty list gives `"properties":[]`. The decoded group is wrapped in its proxy to get the
// protocol type the inspector takes.
std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> group(const std::string& title, const std::vector<std::string>& properties)
{
    std::string list;
    for (const auto& property : properties)
        list += (list.empty() ? "" : ",") + property;
    auto decoded = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::PropertyGroup>>(
        R"({"title":")" + title + R"(","icon":"square","properties":[)" + list + "]}");
    return std::make_shared<TNElement::PropertyGroup::Proxy>(decoded);
}

// The names { "i1", "i2" } give two inputs whose id and property name are equal, and the outer
// "propertyName" becomes "i1". At least one name is required, because `front()` of an empty vector
// is undefined. The title doubles as the identifier.
std::string inputsJSON(const std::vector<std::string>& names, const std::string& title)
{
    std::string list;
    for (const auto& name : names)
        list += (list.empty() ? "" : ",") + std::string(R"({"id":")") + name + R"(","propertyName":")" + name + R"("})";
    return R"({"identifier":")" + title + R"(","title":")" + title + R"(","responsive":true,"kind":"inputs","inputs":{"propertyName":")" + names.front()
        + R"(","inputs":[)" + list + "]}}";
}

}

// Binds all rows to one shared context, unlike the inspector test below, so each id has to be
// unique across the properties.
TEST_P(ControlSnapshots, ListRows)
{
    InspectorEnvironment environment;
    auto context = Context::make();
    context->setValue<std::string>("mode", "rich");
    ModelRegistry models;
    registerBuiltins(models);
    RowRegistry rows;
    registerBuiltinRows(rows);
    RowEnvironment rowEnvironment;

    // One true value serves a button, a checkbox and a switch; their neighbours in the same rows
    // have no stored value, so set and unset states appear side by side.
    ResponsiveContextValue on;
    on.setBool("base", true);
    context->setValue<std::optional<ContextValue>>("b2", ContextValue::responsive(on));
    context->setValue<std::optional<ContextValue>>("c1", ContextValue::responsive(on));
    context->setValue<std::optional<ContextValue>>("s1", ContextValue::responsive(on));
    context->setValue<std::optional<ContextValue>>("i1", responsive({ { "base", "Hello" } }));
    ResponsiveContextValue width;
    width.setFloat("base", 12.5f);
    context->setValue<std::optional<ContextValue>>("n1", ContextValue::responsive(width));
    // Colours are stored as plain `Platform::Color` values, not wrapped in a responsive context
    // value like the entries above.
    context->setValue<Platform::Color>("f1", Platform::Color { 0.2, 0.5, 0.9, 1 });
    context->setValue<Platform::Color>("f2", Platform::Color { 0.9, 0.3, 0.1, 0.5 });
    context->setValue<std::optional<ContextValue>>("text", responsive({ { "base", "Two lines\nof text" } }));

    // The order here is the order in the picture from top to bottom. Adding, removing or resizing
    // an entry moves all rows below it and so changes both the light and the dark reference.
    const std::vector<std::shared_ptr<const TNElement::TNElementPropertyProtocol>> properties = {
        buttonsProperty("radio", true, { { "b1", std::nullopt, 0xF036 }, { "b2", std::nullopt, 0xF037 }, { "b3", std::nullopt, 0xF038 } }, true, false, "Align"),
        buttonsProperty("button", false, { { "b4", "Bold", 0xF032 }, { "b5", "Italic", 0xF033 } }, true, false, "Style"),
        buttonsProperty("checkbox", false, { { "c1", "Shadow" }, { "c2", std::nullopt, 0xF00C } }, true, false, "Options"),
        buttonsProperty("switch", false, { { "s1" }, { "s2" } }, true, false, "Switches"),
        buttonsProperty("switch", false, { { "s3", "Sticky" }, { "s4", "Hidden" } }, true, true, "Disabled"),
        listProperty("inputs", { { "i1" }, { "i2" } }, true, false, "Text"),
        listProperty("inputs", { { "i3", "First" }, { "i4", "Last" } }, true, true, "Names"),
        listProperty("numbers", { { "n1" }, { "n2" } }, true, false, "Size"),
        listProperty("numbers", { { "n3", "Width" }, { "n4", "Height" } }, true, false, "Frame"),
        listProperty("colors", { { "f1" }, { "f2" } }, false, false, "Colours"),
        listProperty("colors", { { "f3", "Text" }, { "f4", "Back" } }, false, true, "Off"),
        multiProperty(3),
    };
    QWidget column;
    column.setAutoFillBackground(true);
    std::vector<std::shared_ptr<ItemContextModel>> kept;
    int y = 0;
    for (const auto& property : properties) {
        auto model = makeItemModel(environment.params(property, context, std::make_shared<TestPage>()), models);
        model->topPadding = 4;
        model->bottomPadding = 4;
        // The row kind is looked up by the model's identifier and used at once, so
        // `registerBuiltinRows` must have registered a kind for each model made here.
        QWidget* row = rows.kind(model->itemIdentifier())->make(&column);
        rows.configureItem(*row, model, rowEnvironment);
        // The 8 is the top and bottom padding of 4 set above. The sum is cut to whole pixels, so a
        // model height of 26.5 gives a row of 34.
        const int height = int(model->height(320) + 8);
        row->setGeometry(0, y, 320, height);
        y += height;
        kept.push_back(model);
    }
    // The mode changes from "rich" only after all rows are bound, so whatever depends on it has to
    // follow a change in the context, not just read it while binding. The events are drained
    // afterwards to let that happen before the picture.
    context->setValue<std::string>("mode", "plain");
    column.resize(320, y);
    column.show();
    environment.drain();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(column, "list-rows" + suffix(), references, pictures));
}

// Takes one picture per highlight mode. Context, defaults and settings are made anew each time, so
// nothing carries over from one mode to the next.
TEST_P(ControlSnapshots, InspectorHighlightModes)
{
    for (int mode : { 0, 1, 2 }) {
        InspectorEnvironment environment;
        auto context = Context::make();
        auto defaults = Context::make();
        // "i1" and "i3" differ from their defaults while "i2" is set in neither context, so the
        // first group shows a changed input beside an untouched one.
        defaults->setValue<std::optional<ContextValue>>("i1", responsive({ { "base", "a" } }));
        context->setValue<std::optional<ContextValue>>("i1", responsive({ { "base", "changed" } }));
        defaults->setValue<std::optional<ContextValue>>("i3", responsive({ { "base", "a" } }));
        context->setValue<std::optional<ContextValue>>("i3", responsive({ { "base", "changed" } }));
        // The key contains the title of the second group below; the two have to be renamed
        // together.
        context->setValue<bool>("group:Spacing", false);
        ModelRegistry models;
        registerBuiltins(models);
        auto settings = std::make_shared<Platform::UserDefaults>();
        settings->set(singleGroupModeKey, false);
        settings->set(modifiedHighlightModeKey, mode);

        QWidget window;
        window.setAutoFillBackground(true);
        // The inspector is a local with a parent, so it must be declared after the window: it is
        // destroyed first and leaves the window's children. The other way round, the window would
        // delete an object on the stack.
        InspectorCollectionVC inspector(&window);
        // The registry is handed over as a raw pointer and has to outlive the inspector, which its
        // earlier declaration ensures.
        inspector.model().registry = &models;
        inspector.model().settings = settings;
        inspector.page = std::make_shared<TestPage>();
        inspector.context = context;
        inspector.defaultContext = defaults;
        // Answers the theme and screen publisher requests and returns an empty `std::any` for the
        // others. The lambda captures `environment` by reference, which is fine as it is declared
        // before the inspector.
        inspector.hook = [&](const InspectorHookAppKit& request) -> std::any {
            if (std::holds_alternative<InspectorHook::ZelvoTheme>(request))
                return environment.theme;
            if (std::holds_alternative<InspectorHook::CurrentResponsiveScreenPublisher>(request))
                return environment.publishers;
            return {};
        };
        inspector.groups = { { group("Content", { inputsJSON({ "i1", "i2" }, "Title") }), group("Spacing", { inputsJSON({ "i3" }, "Margin") }) } };
        window.resize(320, 160);
        inspector.resize(320, 160);
        // Comes after the registry, settings, contexts, hook and groups are all in place, since
        // the rebuild works from them.
        inspector.rebuildInspector();
        window.show();
        environment.drain();
        processEventsFor(0);
        // A mismatch is recorded without stopping the loop, so the remaining modes are still
        // compared. Mode 1 in dark is named "inspector-highlight-1-dark".
        EXPECT_TRUE(matchesSnapshot(window, "inspector-highlight-" + std::to_string(mode) + suffix(), references, pictures));
    }
}

// Every test above runs twice, which makes two list pictures and six inspector pictures.
INSTANTIATE_TEST_SUITE_P(Appearances, ControlSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
