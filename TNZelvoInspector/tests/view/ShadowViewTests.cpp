/*
 * Drives a real ShadowView with synthetic mouse, keyboard and signal input and checks what reaches
 * the shared ShadowModel. The fixture subscribes to the model and records the phase of each
 * reported edit; tests act on a widget or on the model, let the event loop run where the view has
 * to catch up, then compare layers, widgets and phases. A drag, a reordering or a blur move may
 * report several changing edits but has to end in exactly one committed edit.
 */
#include "support/InspectorFixture.h"

#include <TNZelvoInspector/ShadowModel.h>
#include <TNZelvoInspector/view/ShadowView.h>

#include <TNTailwindUI/ShadowEditor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
using TNZelvoExtensions::EditPhase;
using Layer = ShadowModel::Shadow;

namespace {

// Qt widgets need a QApplication first. Base classes are constructed before members, so deriving
// from this creates the application before the fixture's members.
struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

// Members are built in declaration order and destroyed in reverse: theme reads environment, and
// sub, whose callback captures this and appends to phases, goes away before phases and model do.
struct ShadowViewFixture : ApplicationFirst {
    InspectorEnvironment environment;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme = environment.theme;
    std::shared_ptr<ShadowModel> model = ShadowModel::make();
    std::unique_ptr<ShadowView> view;
    std::vector<EditPhase> phases;
    Platform::AnyCancellable sub = model->shadowEdited.sink([this](const ShadowEdit& edit) { phases.push_back(edit.phase); });

    explicit ShadowViewFixture(int layers = 1)
    {
        ShadowModel::Layers list;
        for (int i = 0; i < layers; ++i)
            list.push_back(std::make_shared<Layer>(false, Platform::Color { 0, 0, 0, 1 }, std::nullopt, 15, 0, 0));
        model->setShadows(list);
        view = std::make_unique<ShadowView>(model, theme);
        view->resize(300, ShadowView::editorHeight);
        view->show();
        settle();
        // Drops edits reported during setup, so a test counts only those it causes.
        phases.clear();
    }

    void settle() { QApplication::processEvents(); }
    std::shared_ptr<Layer> selected() { return model->selectedShadow(); }
    TNTailwindUI::ShadowPreview& preview() { return *view->preview(); }
    QLineEdit& xField() { return *view->positionView()->xField(); }
    int committed() const { return int(std::count(phases.begin(), phases.end(), EditPhase::committed)); }
};

// Delivers one left-button event before returning, with at in widget coordinates. Qt reports a
// move with no causing button but with the held one in buttons, and a release with that button
// already gone from buttons.
void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

void typeInto(QLineEdit& field, const QString& text)
{
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, text);
}

}

TEST(InspectorShadowView, TheAddButtonAndRowsFollowCountAndEnabledState)
{
    ShadowViewFixture four(4);
    EXPECT_TRUE(four.view->list()->addButton()->isVisibleTo(four.view.get()));
    four.model->addShadow();
    four.settle();
    EXPECT_FALSE(four.view->list()->addButton()->isVisibleTo(four.view.get())) << "five layers: no add button";
    EXPECT_EQ(four.view->list()->rows().size(), 5u);

    four.model->enabled = false;
    four.view->refreshEnabled();
    four.settle();
    for (auto* row : four.view->list()->rows())
        EXPECT_FALSE(row->isVisibleTo(four.view.get())) << "disabled: no rows";
    EXPECT_TRUE(four.view->positionView()->isVisibleTo(four.view.get())) << "the fields stay";
}

TEST(InspectorShadowView, ReorderingByTheMoveRule)
{
    struct Row {
        int dragged;
        int destination;
        std::vector<int> expected;
    };
    // The dragged layer ends at the destination's index: taking 0 out of 0, 1, 2 leaves 1, 2, and
    // inserting it at index 2 gives 1, 2, 0. Dropping a layer on itself keeps the order.
    const Row rows[] = { { 0, 2, { 1, 2, 0 } }, { 2, 0, { 2, 0, 1 } }, { 1, 1, { 0, 1, 2 } } };
    for (const auto& row : rows) {
        ShadowViewFixture fixture(3);
        const auto layers = fixture.model->shadows();
        auto& list = *fixture.view->list();
        // No QDrag runs here to take over the mime data, so the test owns it.
        std::unique_ptr<QMimeData> data(list.beginDrag(layers[std::size_t(row.dragged)]));
        list.dragEntered(*layers[std::size_t(row.destination)]);
        list.endDrag();
        std::vector<int> order;
        // Layers are recognised by pointer, so order lists the former index of each one.
        for (const auto& layer : fixture.model->shadows())
            order.push_back(int(std::find(layers.begin(), layers.end(), layer) - layers.begin()));
        EXPECT_EQ(order, row.expected) << row.dragged << " on " << row.destination;
        if (row.dragged != row.destination) {
            ASSERT_FALSE(fixture.phases.empty());
            EXPECT_EQ(fixture.committed(), 1) << "one committed edit per reordering";
            EXPECT_EQ(fixture.phases.back(), EditPhase::committed);
        }
        // A later drag that is not this list's own reorders nothing.
        const auto before = fixture.model->shadows();
        list.dragEntered(*before[0]);
        EXPECT_EQ(fixture.model->shadows(), before);
    }
}

TEST(InspectorShadowView, PositionFields)
{
    ShadowViewFixture fixture;
    struct Row {
        const char* typed;
        double stored;
        const char* shown;
    };
    // One fixture serves all rows, so each starts from the previous value: abc after 12.5 must
    // store 0, not leave 12.5. 80 is stored whole while the field shows the limit 50.0. 1e39 fits
    // a double but not a float, which ends near 3.4e38, and gives 0 like nan.
    const Row rows[] = { { "12.5", 12.5, "12.5" }, { "abc", 0, "0.0" }, { "80", 80, "50.0" }, { "nan", 0, "0.0" }, { "1e39", 0, "0.0" } };
    for (const auto& row : rows) {
        typeInto(fixture.xField(), row.typed);
        EXPECT_DOUBLE_EQ(fixture.selected()->x.value(), row.stored) << row.typed;
        fixture.view->setFocus();
        emit fixture.xField().editingFinished();
        fixture.settle();
        EXPECT_EQ(fixture.xField().text().toStdString(), row.shown) << row.typed;
    }
    // With round set, values show in steps of 2: 3 / 2 = 1.5 rounds up to 2, giving 4.0.
    fixture.selected()->round = true;
    fixture.selected()->x = 3;
    fixture.settle();
    EXPECT_EQ(fixture.xField().text(), "4.0") << "the coarse step shows 4";
    EXPECT_EQ(fixture.xField().width(), ShadowView::fieldWidth);
}

TEST(InspectorShadowView, HandleDragsInPreviewUnits)
{
    ShadowViewFixture fixture;
    auto& preview = fixture.preview();
    const QPointF start = preview.handleCentre();
    // Offsets count from the press point, not from the previous move. 80 px stand for 100 units,
    // so 8 px give 10, 40 px give 50, and 60 px would give 75 but stop at 50.
    mouse(preview, QEvent::MouseButtonPress, start);
    mouse(preview, QEvent::MouseMove, start + QPointF(8, 0));
    EXPECT_DOUBLE_EQ(ShadowModel::position(*fixture.selected(), preview.dragTranslation().x(), 0).first, 10) << "8 px is 10 units";
    mouse(preview, QEvent::MouseMove, start + QPointF(40, 0));
    EXPECT_DOUBLE_EQ(ShadowModel::position(*fixture.selected(), preview.dragTranslation().x(), 0).first, 50);
    mouse(preview, QEvent::MouseMove, start + QPointF(60, 0));
    EXPECT_DOUBLE_EQ(ShadowModel::position(*fixture.selected(), preview.dragTranslation().x(), 0).first, 50) << "kept at 50";
    // 2.5 px are 3.125 units; with Shift the nearest multiple of 2 is 4. The release, made without
    // Shift, stores 3.125.
    mouse(preview, QEvent::MouseMove, start + QPointF(2.5, 2.5), Qt::ShiftModifier);
    EXPECT_TRUE(fixture.selected()->round) << "Shift steps by 2";
    EXPECT_DOUBLE_EQ(ShadowModel::position(*fixture.selected(), preview.dragTranslation().x(), 0).first, 4);
    mouse(preview, QEvent::MouseMove, start + QPointF(2.5, 2.5));
    EXPECT_FALSE(fixture.selected()->round) << "released Shift switches back at the next move";
    EXPECT_TRUE(std::all_of(fixture.phases.begin(), fixture.phases.end(), [](EditPhase p) { return p == EditPhase::changing; }));
    mouse(preview, QEvent::MouseButtonRelease, start + QPointF(2.5, 2.5));
    EXPECT_DOUBLE_EQ(fixture.selected()->x.value(), 2.5 * 100 / 80) << "the release keeps the unsnapped sum";
    EXPECT_DOUBLE_EQ(fixture.selected()->y.value(), 2.5 * 100 / 80);
    EXPECT_EQ(fixture.committed(), 1) << "one committed edit per drag";
    EXPECT_EQ(fixture.phases.back(), EditPhase::committed);
}

TEST(InspectorShadowView, DoubleClickMenuAndBlur)
{
    ShadowViewFixture fixture;
    auto& preview = fixture.preview();
    const QPointF at = preview.handleCentre();
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, preview.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &twice);
    mouse(preview, QEvent::MouseButtonRelease, at);
    EXPECT_TRUE(fixture.selected()->inner.value()) << "a double click turns the layer inner";

    std::unique_ptr<QMenu> menu(fixture.view->list()->rows().front()->makeMenu());
    QStringList titles;
    for (auto* action : menu->actions())
        if (!action->isSeparator())
            titles << action->text();
    EXPECT_EQ(titles, QStringList { "Change Color" }) << "one layer: no removal";

    // Needs the layer to be inner already, which the double click above saw to; clearing phases
    // keeps that click's edits out of the count.
    const auto before = fixture.model->editor->innerShadowStyle.value();
    fixture.phases.clear();
    auto* slider = fixture.view->blurSlider();
    // Emitting the signals does not set QSlider's own pressed state, so this pair of signals alone
    // marks the two value changes as one gesture.
    emit slider->sliderPressed();
    slider->setValue(slider->maximum());
    slider->setValue(slider->maximum() / 2);
    emit slider->sliderReleased();
    EXPECT_NE(fixture.model->editor->innerShadowStyle.value(), before) << "an inner layer's blur repaints the fill";
    EXPECT_EQ(fixture.committed(), 1) << "one committed edit per slider move";
    EXPECT_EQ(fixture.phases.back(), EditPhase::committed);
}

TEST(InspectorShadowView, DisabledShowsTheWhiteBoxAndIgnoresThePointer)
{
    ShadowViewFixture fixture;
    // Radius 0 leaves no blur, so a drawn outer shadow would be a hard-edged shape shifted to the
    // right of the box.
    fixture.selected()->radius = 0;
    fixture.selected()->x = 20;
    fixture.model->enabled = false;
    fixture.view->refreshEnabled();
    fixture.settle();
    auto& preview = fixture.preview();
    QImage picture(preview.size(), QImage::Format_ARGB32_Premultiplied);
    // Starting transparent, a pixel that still has alpha 0 later was not painted.
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        preview.render(painter, 1);
    }
    const QPointF centre = preview.boxCentre();
    EXPECT_EQ(qAlpha(picture.pixel(int(centre.x() + 45), int(centre.y()))), 0) << "no outer shadow beside the box";
    EXPECT_EQ(picture.pixelColor(int(centre.x() - 20), int(centre.y() - 20)), QColor(Qt::white)) << "a white box";
    EXPECT_TRUE(fixture.view->positionView()->isVisibleTo(fixture.view.get()));

    fixture.phases.clear();
    const QPointF at = preview.handleCentre();
    mouse(preview, QEvent::MouseButtonPress, at);
    // On an enabled view 16 px would move the layer by 20 units, from 20 to 40.
    mouse(preview, QEvent::MouseMove, at + QPointF(16, 0));
    mouse(preview, QEvent::MouseButtonRelease, at + QPointF(16, 0));
    EXPECT_DOUBLE_EQ(fixture.selected()->x.value(), 20) << "nothing reacts";
    EXPECT_TRUE(fixture.phases.empty());
}
