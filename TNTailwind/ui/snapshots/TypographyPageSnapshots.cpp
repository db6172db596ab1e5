// Pictures of the typography page, light and dark: a custom typography with its Paragraph pane, the same with
// the List pane, nothing selected, and a base typography while base settings are locked (the disabled look).

#include "support/PaneFixture.h"

#include <TNTailwindUI/TypographyEditorView.h>

#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <QCursor>

#include <gtest/gtest.h>

using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;
using TNTailwind::TailwindEditorUIModel;

namespace {

// References from the source tree; the second folder is for this run's pictures and is part of the
// build tree.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNTailwind/ui/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNTailwindUI";

// Fixture for the single test below, which runs once in light and once in dark.
class TypographySnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        // The order matters: Qt has no widgets without an application.
        application();
        setAppearance(GetParam());
        QCursor::setPos(1020, 760);
    }
    // Puts the appearance back, as it outlasts the test.
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

// The theme and the model that the four pictures share. The theme is read from the environment
// during initialisation, so the environment is declared before it.
struct TypographyPages {
    PaneEnvironment environment;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme = environment.theme();
    std::shared_ptr<TailwindEditorUIModel> model = TailwindEditorUIModel::make();

    TypographyPages()
    {
        theme->colorStrips = { std::make_shared<TNTailwind::ColorStrip>("brand", "#336699") };
        theme->baseFontFamilies = { std::make_shared<TNTailwind::FontFamily>("body", "Georgia, serif") };
        theme->baseTypographies = { TNTailwind::Typography::make("article"), TNTailwind::Typography::make("prose") };
        // The custom typography departs from a new one in its body only: line height, weight,
        // family, alignment and italics, so these controls have something to show.
        auto custom = TNTailwind::Typography::make("Blog");
        custom->body->lineHeight = 1.6;
        custom->body->fontWeight = 500.0;
        // Refers by name to the base font family added above.
        custom->body->fontFamily = "body";
        custom->body->alignment = "left";
        custom->body->italic = true;
        theme->typographies = { custom };
        processEventsFor(5);
    }

    // Builds a new page from the current state of the model, so the selection has to be set before
    // the call.
    std::unique_ptr<TypographyEditorView> show()
    {
        auto view = std::make_unique<TypographyEditorView>(theme, model);
        view->resize(1000, 740);
        view->show();
        processEventsFor(20);
        return view;
    }
};

}

// Four pictures taken in a row on one model. Each page is destroyed before the model changes for
// the next, and what one step leaves in the model carries over to the following one.
TEST_P(TypographySnapshots, TypographyPage)
{
    TypographyPages pages;
    // No style is chosen here: the first picture shows the pane that a new model starts with.
    pages.model->selectedTypography = pages.theme->typographies.value()[0];
    auto paragraph = pages.show();
    EXPECT_TRUE(matchesSnapshot(*paragraph, "typography-page-paragraph" + suffix(), references, pictures));
    paragraph.reset();

    pages.model->selectedTypographyStyle = TailwindEditorUIModel::TypographyStyle::list;
    auto list = pages.show();
    EXPECT_TRUE(matchesSnapshot(*list, "typography-page-list" + suffix(), references, pictures));
    list.reset();

    // The list style is still set from the step before; only the typography is taken away.
    pages.model->selectedTypography = nullptr;
    auto none = pages.show();
    EXPECT_TRUE(matchesSnapshot(*none, "typography-page-no-selection" + suffix(), references, pictures));
    none.reset();

    // Returns from the list style left by the earlier step, so the locked page shows the body
    // controls.
    pages.model->selectedTypographyStyle = TailwindEditorUIModel::TypographyStyle::body;
    pages.model->selectedTypography = pages.theme->baseTypographies.value()[0];
    auto locked = pages.show();
    EXPECT_TRUE(matchesSnapshot(*locked, "typography-page-locked" + suffix(), references, pictures));
}

// Two runs of four pictures each.
INSTANTIATE_TEST_SUITE_P(Appearances, TypographySnapshots, ::testing::Values(Appearance::light, Appearance::dark));
