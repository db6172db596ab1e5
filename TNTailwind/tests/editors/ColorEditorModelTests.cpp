/*
 * Pins down the colour editor's rules: which palette rows may be edited, where the shade pickers
 * sit, how renaming a strip ends, and what the chooser marks. Each case that needs a theme starts
 * from a fresh Fixture with two custom strips and one base strip, acts on a palette, strip or
 * title model as a user would, then reads the same strips back. Title models meet only through the
 * titleEditorId of the ColorEditorModel they are given, so starting one rename ends the other.
 * Shades are compared as lists of hex texts taken before and after a step.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/ColorEditorModel.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;
using TNZelvoExtensions::Brightness;
using Kind = ColorStripGroup::Kind;

namespace {

// Members are built in the order of declaration, so the ThemeEnvironment exists before the theme
// is made and is destroyed after it. The strips are shared with the theme's lists, so a change
// made through a model can be read from f.brand and the others without another lookup.
struct Fixture {
    ThemeEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = ZelvoTheme::make();
    std::shared_ptr<ColorStrip> brand = std::make_shared<ColorStrip>("Brand", "#336699");
    std::shared_ptr<ColorStrip> accent = std::make_shared<ColorStrip>("accent", "#CC5522");
    std::shared_ptr<ColorStrip> red = std::make_shared<ColorStrip>("red", "#E11D48");
    std::shared_ptr<ColorEditorModel> model = std::make_shared<ColorEditorModel>();
    Fixture()
    {
        theme->colorStrips = { brand, accent };
        theme->baseColorStrips = { red };
    }
    // Sets both flags together: true gives a base list that can be edited, false a locked one.
    // Cases that don't call this keep the values the theme was made with.
    void unlock(bool unlocked)
    {
        theme->canEditBaseSettings = unlocked;
        theme->isDevTheme = unlocked;
    }
};

// Keeps the list order, so a comparison checks where a strip was put as well as its name.
std::vector<std::string> names(const std::vector<std::shared_ptr<ColorStrip>>& strips)
{
    std::vector<std::string> result;
    for (const auto& strip : strips)
        result.push_back(strip->name.value());
    return result;
}

// Copies the hex texts in the map's own order, which makes the result a snapshot that a later
// regeneration can't alter. The shades are left out, so a comparison tells colours apart, not
// keys.
std::vector<std::string> hexes(const ColorStrip::SwatchMap& swatches)
{
    std::vector<std::string> result;
    for (const auto& [shade, swatch] : swatches)
        result.push_back(swatch.hex);
    return result;
}

}

TEST(ColorPaletteModel, GroupsFollowTheBaseLock)
{
    // Both passes run the same steps and differ only in the lock; the trace text tells which one
    // failed.
    for (bool unlocked : { false, true }) {
        SCOPED_TRACE(unlocked ? "unlocked" : "locked");
        Fixture f;
        f.unlock(unlocked);
        ColorPaletteModel palette(f.theme);
        auto groups = palette.groups();
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups[0].title, "Custom Colors");
        EXPECT_TRUE(groups[0].canAdd);
        // Both flags of a custom row stay true in either pass, while those of the base row further
        // down take the value of the lock.
        EXPECT_EQ(groups[0].rows, (std::vector<ColorStripRow> { { f.brand, true, true }, { f.accent, true, true } }));
        EXPECT_EQ(groups[1].title, "Theme Colors");
        EXPECT_FALSE(groups[1].addTitle);
        EXPECT_EQ(groups[1].canAdd, unlocked);
        EXPECT_EQ(groups[1].rows, (std::vector<ColorStripRow> { { f.red, unlocked, unlocked } }));

        // Adding, duplicating and removing as the theme does them; the base list only while unlocked.
        palette.add(Kind::custom);
        // With the lock on, this call and the removal of red below leave the base list at red
        // alone. Unlocked, the list goes from red to New Color and red, gains red Copy, then loses
        // red.
        palette.add(Kind::theme);
        palette.duplicate(*f.red);
        palette.remove(Kind::theme, *f.red);
        palette.duplicate(*f.brand);
        palette.remove(Kind::custom, *f.accent);
        if (unlocked) {
            // Both expected lists stand in name order, not in order of insertion: New Color was
            // added before Brand Copy was made, yet comes after it.
            EXPECT_EQ(names(f.theme->colorStrips.value()), (std::vector<std::string> { "Brand", "Brand Copy", "New Color" }));
            EXPECT_EQ(names(f.theme->baseColorStrips.value()), (std::vector<std::string> { "New Color", "red Copy" }));
        } else {
            // A locked base strip's duplicate becomes a custom strip of the same name.
            EXPECT_EQ(names(f.theme->colorStrips.value()), (std::vector<std::string> { "Brand", "Brand Copy", "New Color", "red" }));
            EXPECT_EQ(names(f.theme->baseColorStrips.value()), (std::vector<std::string> { "red" }));
        }
    }
}

TEST(ColorPaletteModel, AnnouncesListAndLockChangesBeforeTheyAreStored)
{
    Fixture f;
    ColorPaletteModel palette(f.theme);
    std::vector<bool> lockSeen;
    // Reads the palette back at the moment of each announcement, so lockSeen records what a
    // listener would get if it looked too early. The token holds the subscription for the rest of
    // the case.
    auto token = palette.willChange.sink([&] { lockSeen.push_back(palette.group(Kind::theme).canAdd); });
    f.theme->canEditBaseSettings = true;
    f.theme->addColor();
    // At least one announcement for the lock and one for the added strip; the exact number is left
    // open.
    ASSERT_GE(lockSeen.size(), 2u);
    EXPECT_FALSE(lockSeen.front()); // a rebuild is scheduled, not run inside the change
    EXPECT_TRUE(palette.group(Kind::theme).canAdd);
    // Two strips from the fixture plus the one from addColor, read without asking the palette to
    // refresh.
    EXPECT_EQ(palette.group(Kind::custom).rows.size(), 3u);
}

TEST(ColorStripRules, ShadeClicksAndPickerSlots)
{
    Fixture f;
    const auto before = hexes(f.brand->swatches.value());
    // At a width of 550 the eleven shades get 50 each. Shade 500 is slot 5 counted from zero, so
    // its centre is 25 + 5 * 50 = 275. While shades are generated there is one picker, marked as
    // base.
    EXPECT_EQ(colorPickerSlots(*f.brand, 550), (std::vector<ColorPickerSlot> { { Brightness::fiveHunred, true, 275, 16 } }));

    // True reports that the click had an effect: in generated mode the clicked shade becomes the
    // one the base colour stands for.
    EXPECT_TRUE(shadeClicked(*f.brand, Brightness::sevenHunred));
    EXPECT_EQ(f.brand->brightness.value(), Brightness::sevenHunred);
    EXPECT_NE(hexes(f.brand->swatches.value()), before); // regenerated: the base colour now stands for 700
    // Asked for again because the picker follows the base shade, from 275 to 25 + 7 * 50 = 375.
    auto slots = colorPickerSlots(*f.brand, 550);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(swatchSlot(slots[0].shade), 7); // the eighth slot
    EXPECT_DOUBLE_EQ(slots[0].centreX, 375);

    // In custom mode no shade is the base, so the click below returns false, brightness keeps the
    // 700 set above and the custom shades stay as they are.
    f.brand->useCustomSwatches = true;
    const auto custom = hexes(f.brand->customSwatches.value());
    EXPECT_FALSE(shadeClicked(*f.brand, Brightness::twoHunred));
    EXPECT_EQ(f.brand->brightness.value(), Brightness::sevenHunred);
    EXPECT_EQ(hexes(f.brand->customSwatches.value()), custom);
    slots = colorPickerSlots(*f.brand, 550);
    // An ASSERT, since the loop and slots[2] below index into the result and would read past the
    // end of a shorter one.
    ASSERT_EQ(slots.size(), 11u);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_FALSE(slots[i].base);
        EXPECT_DOUBLE_EQ(slots[i].centreX, 25 + 50.0 * i);
        EXPECT_DOUBLE_EQ(slots[i].centreY, 16);
    }

    // A custom shade's picker writes that shade only; the base colour and generated shades stay.
    const auto generated = hexes(f.brand->swatches.value());
    const auto base = f.brand->color.value();
    // Index 2 is shade 200, the third of the eleven; the slot tells which shade the picker belongs
    // to.
    writePickedColor(*f.brand, slots[2], Platform::Color { 1, 0, 0, 1 });
    EXPECT_EQ(pickerColor(*f.brand, slots[2]), (Platform::Color { 1, 0, 0, 1 }));
    EXPECT_EQ(hexes(f.brand->swatches.value()), generated);
    EXPECT_EQ(f.brand->color.value(), base);
    // The base picker regenerates.
    f.brand->useCustomSwatches = false;
    // With custom mode off the list is back to the single base slot. It is fetched anew because
    // the slots held above were made for custom mode.
    writePickedColor(*f.brand, colorPickerSlots(*f.brand, 550)[0], Platform::Color { 0, 0.5, 0, 1 });
    EXPECT_NE(hexes(f.brand->swatches.value()), generated);
}

TEST(ColorStripRules, ShownSwatches)
{
    Fixture f;
    // Custom mode with an empty map shows the generated shades.
    f.brand->useCustomSwatches = true;
    f.brand->customSwatches = {};
    EXPECT_EQ(shownSwatch(*f.brand, Brightness::threeHunred).hex, f.brand->swatches.value().at(Brightness::threeHunred).hex);
    // The fallback works shade by shade: once 300 has a colour of its own it is shown from the
    // custom map, while 400, which was not set, still comes from the generated shades.
    f.brand->setCustomSwatchColor(Platform::Color { 1, 0, 0, 1 }, Brightness::threeHunred);
    EXPECT_EQ(shownSwatch(*f.brand, Brightness::threeHunred).hex, f.brand->customSwatches.value().at(Brightness::threeHunred).hex);
    EXPECT_EQ(shownSwatch(*f.brand, Brightness::fourHunred).hex, f.brand->swatches.value().at(Brightness::fourHunred).hex);
}

TEST(ColorStripTitleModel, RenameMachine)
{
    Fixture f;
    // Both titles share f.model, and its titleEditorId can name one strip at a time, so the two
    // can't be renaming together.
    ColorStripTitleModel a(f.brand, f.model, true);
    ColorStripTitleModel b(f.accent, f.model, true);

    a.hover(true);
    // The pencil needs hover alone; once renaming starts the checkmark takes its place, though the
    // pointer is still there.
    EXPECT_EQ(a.icon(), ColorStripTitleModel::Icon::pencil);
    a.click();
    EXPECT_TRUE(a.isRenaming());
    EXPECT_EQ(a.icon(), ColorStripTitleModel::Icon::checkmark);
    // Goes into the strip at once, so a rename ended from outside has nothing left to save.
    a.edit("Bra");
    // Starting B ends A, which keeps what was typed.
    b.click();
    EXPECT_FALSE(a.isRenaming());
    EXPECT_TRUE(b.isRenaming());
    EXPECT_EQ(f.brand->name.value(), "Bra");
    // Leaves no rename open, so the rows below start with titleEditorId unset.
    b.submit();

    // Each entry of typed is the whole field text after a keystroke, not a single character;
    // escape chooses between cancel and submit.
    struct Row {
        const char* description;
        std::vector<std::string> typed;
        bool escape;
        std::string expected;
    };
    // "Bra" is a duplicate because the steps above left brand with that name. Neither an empty nor
    // a repeated name is refused or altered on submit.
    const std::vector<Row> rows {
        { "Escape after emptying restores", { "x", "" }, true, "accent" },
        { "Escape after typing restores", { "n", "ne", "new" }, true, "accent" },
        { "Return keeps an empty name", { "" }, false, "" },
        { "Return keeps a duplicate name", { "Bra" }, false, "Bra" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Put back for each row, since a submitted row leaves its own text behind. This is also
        // the name that cancel has to bring back.
        f.accent->name = "accent";
        ColorStripTitleModel title(f.accent, f.model, true);
        title.click();
        ASSERT_TRUE(title.isRenaming());
        for (const auto& text : row.typed) {
            title.edit(text);
            EXPECT_EQ(f.accent->name.value(), text); // each keystroke is stored
        }
        row.escape ? title.cancel() : title.submit();
        EXPECT_FALSE(f.model->titleEditorId.value());
        // This title was never hovered, so the end of its rename leaves no icon rather than the
        // pencil.
        EXPECT_EQ(title.icon(), ColorStripTitleModel::Icon::none);
        EXPECT_EQ(f.accent->name.value(), row.expected);
    }

    // A second click on the title ends renaming.
    a.click();
    a.click();
    EXPECT_FALSE(f.model->titleEditorId.value());
}

TEST(ColorStripTitleModel, NotEditableDoesNothing)
{
    Fixture f;
    // The last argument makes the title read-only: hover shows no pencil, a click leaves
    // titleEditorId unset and typed text doesn't reach the strip.
    ColorStripTitleModel title(f.red, f.model, false);
    title.hover(true);
    EXPECT_EQ(title.icon(), ColorStripTitleModel::Icon::none);
    title.click();
    EXPECT_FALSE(f.model->titleEditorId.value());
    title.edit("x");
    EXPECT_EQ(f.red->name.value(), "red");
    // Renamed elsewhere while read-only: the checkmark shows, never a field.
    f.model->titleEditorId = f.red->id;
    EXPECT_FALSE(title.isRenaming());
    EXPECT_EQ(title.icon(), ColorStripTitleModel::Icon::checkmark);
}

TEST(ColorEditorModel, ChooserSelectsAndHoversByStandardizedName)
{
    Fixture f;
    auto red2 = std::make_shared<ColorStrip>("red", "#FF0000");
    auto model = std::make_shared<ColorEditorModel>(ColorEditorStyle::inspector);
    std::vector<std::string> calls;
    // The callback only records the name, so the selection checked after the click was made by the
    // model itself.
    model->selectColorStrip = [&](const std::string& name) { calls.push_back(name); };

    model->chooserClicked(*f.red);
    EXPECT_EQ(calls, (std::vector<std::string> { "red" }));
    EXPECT_TRUE(model->isSelected(*red2)); // the same standardized name
    EXPECT_FALSE(model->isSelected(*f.brand));
    EXPECT_FALSE(model->selectedBrightness.value());
    // The ring without any indicator while no shade is selected.
    for (Brightness shade : Brightness::allCases)
        EXPECT_FALSE(model->drawsIndicator(*f.red, shade));
    model->chooserClicked(*f.brand);
    EXPECT_EQ(calls, (std::vector<std::string> { "red", f.brand->standardizedColorName() }));

    // The click on brand moved the selection, so red is put back by hand. With 700 selected on red
    // and the pointer on brand at 200, the rows cover both sources of an indicator.
    model->selectedColorStrip = "red";
    model->selectedBrightness = Brightness::sevenHunred;
    model->chooserEntered(*f.brand, Brightness::twoHunred);
    struct Row {
        std::shared_ptr<ColorStrip> strip;
        Brightness shade;
        bool indicator;
    };
    // Strip and shade must match as a pair: red at 700 from the selection, brand at 200 from the
    // pointer. Red at 200 and brand at 700 mix the two pairs and get none. red2 counts as red
    // because names are compared, not objects.
    for (const auto& row : std::vector<Row> { { f.red, Brightness::sevenHunred, true }, { red2, Brightness::sevenHunred, true },
             { f.red, Brightness::twoHunred, false }, { f.brand, Brightness::twoHunred, true }, { f.brand, Brightness::sevenHunred, false },
             { f.accent, Brightness::twoHunred, false } }) {
        SCOPED_TRACE(row.strip->name.value() + " " + row.shade.title());
        EXPECT_EQ(model->drawsIndicator(*row.strip, row.shade), row.indicator);
    }
    // The strip under the pointer shows no title while the other does. Entering red turns this
    // round, and red2 follows it through the shared name.
    EXPECT_FALSE(model->showsChooserTitle(*f.brand));
    EXPECT_TRUE(model->showsChooserTitle(*f.red));
    model->chooserEntered(*f.red, Brightness::fifty);
    EXPECT_TRUE(model->showsChooserTitle(*f.brand));
    EXPECT_FALSE(model->showsChooserTitle(*red2));
}

TEST(ColorEditorModel, StyleMeasures)
{
    EXPECT_EQ(colorEditorPadding(ColorEditorStyle::themeEditor), 12);
    EXPECT_EQ(colorEditorPadding(ColorEditorStyle::inspector), 10);
    EXPECT_EQ(colorEditorGroupSpacing(ColorEditorStyle::inspector), 10);
    EXPECT_EQ(colorSwatchRowHeight(ColorEditorStyle::inspector), 40);
    EXPECT_EQ(colorSwatchRowHeight(ColorEditorStyle::themeEditor), 46);
    // The first letter of each word is raised and the rest lowered, so DEEP becomes Deep. A hyphen
    // is kept and starts a new word, an accented first letter is raised too, and an empty name
    // stays empty.
    for (auto [name, title] : std::vector<std::pair<std::string, std::string>> {
             { "brand", "Brand" }, { "DEEP sea", "Deep Sea" }, { "new-color", "New-Color" }, { "émeraude vert", "Émeraude Vert" }, { "", "" } })
        EXPECT_EQ(capitalizedColorTitle(name), title) << name;
}
