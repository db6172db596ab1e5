/*
 * Checks the path of a colour from the shared colour panel through the well and ShadowModel into
 * one layer. Two layers are used so that a colour landing on the wrong one is noticed.
 */
#include "support/PaneFixture.h"

#include <TNTailwindUI/ShadowColorWell.h>

#include <TNZelvoExtensionsUI/ColorWell.h>

#include <QColorDialog>

#include <gtest/gtest.h>

using namespace TNTailwind;
using namespace TNTailwindUI;

TEST(ShadowColorWell, PanelColoursReachTheSelectedLayerOnly)
{
    TNZelvoUITesting::application();
    auto well = std::make_shared<QtEditorColorWell>();
    auto model = ShadowModel::make(well, std::make_shared<QtEditorColorPanel>());
    auto first = std::make_shared<ShadowModel::Shadow>(false, Platform::Color { 0, 0, 0, 1 }, std::string("primary"), 15, 0, 3);
    auto second = std::make_shared<ShadowModel::Shadow>(true, Platform::Color { 0, 1, 0, 1 }, std::nullopt, 15, 0, 3);
    model->shadows = ShadowModel::Layers { first, second };
    int publishes = 0;
    auto token = model->shadowValueChanged.sink([&](const auto&) { ++publishes; });

    // Selecting sets the well without reporting it.
    model->select(second);
    EXPECT_EQ(well->color(), (Platform::Color { 0, 1, 0, 1 }));
    EXPECT_EQ(publishes, 0);

    // The second layer is still selected, so this call has to move the selection before the panel
    // reports a colour.
    model->editColor(first);
    auto& panel = TNZelvoExtensionsUI::ColorPanel::dialog();
    EXPECT_TRUE(well->well().isActive());
    panel.setCurrentColor(QColor(255, 0, 0));
    // The layer began with the id "primary"; a freely picked colour clears it.
    EXPECT_FALSE(first->colorId.value());
    EXPECT_EQ(first->color.value(), (Platform::Color { 1, 0, 0, 1 }));
    EXPECT_EQ(second->color.value(), (Platform::Color { 0, 1, 0, 1 }));
    EXPECT_GE(publishes, 2); // the colour id, then the colour; the panel may report its move more than once
    // The dialog is shared, so it is released and hidden for later users.
    well->well().deactivate();
    panel.hide();
}
