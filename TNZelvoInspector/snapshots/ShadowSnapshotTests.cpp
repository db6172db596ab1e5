// Pictures of the inspector's shadow editor: three layers (outer and inner, one selected), one mid-drag and one
// disabled, light and dark, compared with the references kept in tests/view/snapshots.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/ShadowModel.h>
#include <TNZelvoInspector/view/ShadowView.h>

#include <TNTailwindUI/ShadowEditor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;
using namespace TNZelvoUITesting;

namespace {

// Puts three shadow editors under each other in one window and takes a single picture of them in
// different states. Each editor has its own model with the same layers and the first one selected;
// the last model is disabled before its view is made. Once the window is shown, a press and a move
// are sent to the middle editor's preview, the picture is compared while the button is still down,
// and the release follows.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoInspector/tests/view/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNZelvoInspector";

class ShadowSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        application();
        setAppearance(GetParam());
    }
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

}

TEST_P(ShadowSnapshots, ShadowEditor)
{
    InspectorEnvironment environment;
    auto theme = environment.theme;
    QWidget window;
    window.setAutoFillBackground(true);
    // Each editor has 5 above it and the last has 5 below, so three editors need 4 * 5 = 20 on top
    // of their own heights.
    window.resize(300, 3 * ShadowView::editorHeight + 20);
    std::vector<std::shared_ptr<ShadowModel>> models;
    std::vector<ShadowView*> views;
    for (int i = 0; i < 3; ++i) {
        auto model = ShadowModel::make();
        // New layer objects are made on each pass, so dragging in the middle editor cannot change
        // the layers of the other two.
        model->setShadows({ std::make_shared<ShadowModel::Shadow>(false, Platform::Color { 0, 0, 0, 0.35 }, std::nullopt, 8, 6, 6),
            std::make_shared<ShadowModel::Shadow>(true, Platform::Color { 0.2, 0.3, 0.9, 0.8 }, std::nullopt, 10, -4, 4),
            std::make_shared<ShadowModel::Shadow>(false, Platform::Color { 0.9, 0.3, 0.2, 0.6 }, std::nullopt, 20, -8, 10) });
        // Takes a layer from the model itself, so it has to follow setShadows; before that there
        // would be no layer at index 0.
        model->editor->select(model->shadows()[0]);
        if (i == 2)
            model->enabled = false;
        auto* view = new ShadowView(model, theme, &window);
        view->setGeometry(0, 5 + i * (ShadowView::editorHeight + 5), 300, ShadowView::editorHeight);
        views.push_back(view);
        models.push_back(model);
    }
    window.show();
    processEventsFor(0);
    // The middle editor mid-drag.
    auto& preview = *views[1]->preview();
    // Asked of the preview only after the window is shown and its events are processed, so the
    // press lands where the handle really is.
    const QPointF at = preview.handleCentre();
    QMouseEvent press(QEvent::MouseButtonPress, at, preview.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &press);
    // Moves 12 to the right and 8 up, since y grows downwards in Qt.
    const QPointF to = at + QPointF(12, -8);
    // A move is caused by no button, hence NoButton first; the held left button is given in the
    // second argument, and that marks this as a drag.
    QMouseEvent move(QEvent::MouseMove, to, preview.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &move);
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(window, "shadow-editor" + suffix(), references, pictures));
    // Ends the drag after the picture is taken, so the preview is not destroyed in the middle of
    // one.
    QMouseEvent release(QEvent::MouseButtonRelease, to, preview.mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &release);
}

// Gives two cases, and so two pictures, for the one test above.
INSTANTIATE_TEST_SUITE_P(Appearances, ShadowSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
