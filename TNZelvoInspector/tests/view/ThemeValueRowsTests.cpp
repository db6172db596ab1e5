/*
 * Runs the theme pop-up rows for fonts, typography and text styles, made and configured through
 * the row registry. Each test fills the theme's custom and base lists before making a row, then
 * compares the pop-up with them and sends activated to see what value reaches the page. Changes to
 * the context or theme are followed by processEvents, because the row takes them up in a later
 * turn of the event loop. The last test sends such a change from another thread.
 */
#include "support/RowFixture.h"
#include "support/ThemeValueProperties.h"

#include <TNZelvoInspector/ThemeColorContextModel.h>
#include <TNZelvoInspector/ThemePopupContextModels.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>
#include <TNZelvoInspector/view/ThemePopupVCs.h>

#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <thread>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;

namespace {

// Owns the widgets, so the references handed out by row() last as long as the fixture. As a member
// of the derived struct the list is destroyed before the base's members.
struct ThemeRowFixture : RowFixtureBase {
    std::vector<std::unique_ptr<QWidget>> widgets;

    std::shared_ptr<ItemContextModel> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property)
    {
        return makeItemModel(environment.params(std::move(property), context, page, { std::make_shared<TestNode>() }), models);
    }

    // The registry finds the widget by the model's own identifier, so Row has to name the class
    // registered for that identifier.
    template <class Row>
    Row& row(const std::shared_ptr<ItemContextModel>& model)
    {
        widgets.emplace_back(rows.kind(model->itemIdentifier())->make(nullptr));
        auto* made = dynamic_cast<Row*>(widgets.back().get());
        EXPECT_TRUE(made) << model->itemIdentifier();
        rows.configureItem(*made, model, rowEnvironment);
        // Takes the height from the model, then shows the row and processes events, so that queued
        // work is done before the test reads it.
        made->resize(300, int(model->height(300)));
        made->show();
        QApplication::processEvents();
        return *made;
    }
};

// Reads the mark QComboBox itself puts on an inserted separator.
bool isSeparator(QComboBox& box, int index) { return box.itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"); }

}

// The custom "body" shares its name with a base family and is left out, which gives "Display", a
// separator, "heading" and "body". The stored "body" therefore selects index 3, the base entry.
TEST(ThemePopupRows, FontEntriesSelectionAndWrites)
{
    ThemeRowFixture fixture;
    auto theme = fixture.environment.theme;
    theme->fontFamilies = { family("body"), family("Display") };
    theme->baseFontFamilies = { family("heading"), family("body") };
    fixture.context->setValue<std::optional<ContextValue>>("key", responsive({ { "base", "body" } }));
    auto model = fixture.model(themeProperty("themeFont"));
    auto& row = fixture.row<ThemeFontVC>(model);
    EXPECT_EQ(fixture.widgets.back()->objectName(), "help.inspector.key");
    auto* popup = row.popupButton();
    ASSERT_EQ(popup->count(), 4);
    EXPECT_EQ(popup->itemText(0), "Display");
    EXPECT_TRUE(isSeparator(*popup, 1));
    EXPECT_EQ(popup->itemText(3), "body");
    EXPECT_EQ(popup->currentIndex(), 3);

    // A prefix without an entry reads "" and selects the separator's place.
    fixture.context->setValue<std::optional<ContextValue>>("key", responsive({ { "md", "heading" } }));
    QApplication::processEvents();
    EXPECT_EQ(popup->currentIndex(), 1);
    EXPECT_TRUE(fixture.page->calls.empty()) << "showing a value writes nothing";

    fixture.context->setValue<std::optional<ContextValue>>("key", responsive({ { "base", "heading" } }));
    QApplication::processEvents();
    EXPECT_EQ(popup->currentIndex(), 2);
    theme->fontFamilies = {};
    // Replacing the list does not tell the row; this signal does. One separator and two base
    // families remain, so "heading" moves from index 2 to 1.
    theme->fontFamiliesChanged.send(theme);
    QApplication::processEvents();
    EXPECT_EQ(popup->count(), 3);
    EXPECT_TRUE(isSeparator(*popup, 0)) << "no custom families: the separator first";
    EXPECT_EQ(popup->currentIndex(), 1) << "the rebuilt pop-up keeps the value selected";
    EXPECT_TRUE(fixture.page->calls.empty());

    // Index 2 is "body" in the rebuilt list; before the change it was "heading".
    emit popup->activated(2);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].value, responsive({ { "base", "body" } }));
    emit popup->activated(0);
    EXPECT_EQ(fixture.page->calls.size(), 1u) << "a separator is never written";
    EXPECT_EQ(model->height(300), 22);
}

TEST(ThemePopupRows, TypographyNoneAndTextStyleIds)
{
    ThemeRowFixture fixture;
    auto theme = fixture.environment.theme;
    theme->typographies = {};
    theme->baseTypographies = { TNTailwind::Typography::make("article") };
    auto& typography = fixture.row<ThemeTypographyVC>(fixture.model(themeProperty("themeTypography")));
    // The two empty keys are neighbouring separators, since there are no custom typographies to
    // stand between them.
    EXPECT_EQ(typography.valueIndex(), (std::vector<std::string> { "None", "", "", "article" }));
    emit typography.popupButton()->activated(0);
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].value, responsive({ { "base", "None" } })) << "\"None\" stores \"None\"";

    auto odd = textStyle("Huge");
    theme->fontStyles = { textStyle("md"), odd };
    theme->baseFontStyles = { textStyle("sm"), textStyle("md") };
    auto& styles = fixture.row<ThemeTextStyleVC>(fixture.model(themeProperty("themeTextStyle")));
    // The custom "md" is dropped in favour of the base one, leaving "Huge" above the separator.
    // Its key is read from the object because the test does not choose the id.
    EXPECT_EQ(styles.valueIndex(), (std::vector<std::string> { odd->id, "", "sm", "md" }));
    EXPECT_EQ(styles.popupButton()->itemText(0), "Huge");
    emit styles.popupButton()->activated(0);
    EXPECT_EQ(fixture.page->calls.back().value, responsive({ { "base", odd->id } })) << "the style's id, not its name";
}

// Counts the separator too: two items with "sm", three once "lg" has been taken up.
TEST(ThemePopupRows, AThemeChangeFromAWorkerIsReceivedOnTheGuiThread)
{
    ThemeRowFixture fixture;
    auto theme = fixture.environment.theme;
    theme->fontStyles = {};
    theme->baseFontStyles = { textStyle("sm") };
    auto& row = fixture.row<ThemeTextStyleVC>(fixture.model(themeProperty("themeTextStyle")));
    EXPECT_EQ(row.popupButton()->count(), 2);
    // The new list is in place before the thread starts, so the worker does nothing but send.
    theme->baseFontStyles = { textStyle("sm"), textStyle("lg") };
    std::thread worker([&] { theme->fontStylesChanged.send(theme); });
    // After join the send has finished, so an unchanged count shows that the rebuild was queued
    // and not merely still on its way.
    worker.join();
    EXPECT_EQ(row.popupButton()->count(), 2) << "not rebuilt on the worker";
    QApplication::processEvents();
    EXPECT_EQ(row.popupButton()->count(), 3);
}
