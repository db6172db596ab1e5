/*
 * Sends mouse, keyboard and drag events to the shadow editor and compares three places: the layers
 * of the ShadowModel, the layers of the theme's shadow, and what the widgets show. The Editor
 * fixture adds a shadow to a theme, wraps it in an EditedShadow and shows a ShadowView on its
 * model. Model and theme are compared separately because they may differ: the model can keep a raw
 * number where the theme gets it rounded and limited. Widgets are mostly read after settle.
 */
#include "support/ShadowFixture.h"

#include <TNTailwindUI/ShadowEditor.h>

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/ColorWell.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;
using Layer = ShadowModel::Shadow;

namespace {

const Platform::Color black { 0, 0, 0, 1 };

// The view uses the model held by edited, and both work on the theme, so the view is destroyed
// first.
struct Editor {
    PaneEnvironment environment;
    std::shared_ptr<ZelvoTheme> theme = environment.theme();
    std::unique_ptr<EditedShadow> edited;
    std::unique_ptr<ShadowView> view;

    explicit Editor(std::vector<std::shared_ptr<ShadowLayer>> layers)
    {
        auto shadow = theme->addShadow();
        shadow->name = "md";
        // Name and layers are set before EditedShadow is built, so its model starts from the
        // complete shadow.
        shadow->shadows = std::move(layers);
        edited = std::make_unique<EditedShadow>(shadow);
        view = std::make_unique<ShadowView>(shadow, edited->model, theme);
        view->resize(620, 420);
        view->show();
        settle();
    }
    ~Editor() { view.reset(); }

    void settle() { processEventsFor(1); }
    ShadowModel& model() { return *edited->model; }
    ShadowLayerList& list() { return *view->editor()->list(); }
    ShadowPreview& preview() { return *view->editor()->preview(); }
    QLineEdit& xField() { return *preview().positionView()->xField(); }
    QLineEdit& yField() { return *preview().positionView()->yField(); }
    // Tests with a single layer use this without selecting anything, so they rely on the model
    // having a selection from the start.
    std::shared_ptr<Layer> selected() { return model().selectedShadow.value(); }
    // Theme layers are indexed in list order, first layer first, while the rows on screen run the
    // other way. An index out of range throws.
    const std::shared_ptr<ShadowLayer>& themeLayer(std::size_t index) { return edited->themeShadow->shadows.at(index); }
};

// Fills in the buttons as Qt does for real input: a move names no button but has the left one
// held, and a release names the left one with none held. The event is delivered directly and at
// once, so a position may lie outside the widget, as in a drag beyond the box.
void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

void type(QLineEdit& field, const QString& text)
{
    field.setFocus();
    field.selectAll();
    // With no text there are no keys to send, so the selected content is removed by Backspace.
    if (text.isEmpty())
        QTest::keyClick(&field, Qt::Key_Backspace);
    else
        QTest::keyClicks(&field, text);
}

// While a field is being edited it keeps the typed text. Return and the loss of focus end that, so
// that after a settle it shows the formatted value.
void finishEditing(QLineEdit& field)
{
    QTest::keyClick(&field, Qt::Key_Return);
    field.clearFocus();
}

// Gives the model's order as letters. Layers are recognised by id, and an id missing from names
// throws instead of passing unnoticed.
std::vector<std::string> order(ShadowModel& model, const std::map<std::string, std::string>& names)
{
    std::vector<std::string> result;
    for (const auto& layer : model.shadows.value())
        result.push_back(names.at(layer->id));
    return result;
}

}

TEST(ShadowEditor, AddButtonMenusAndNewLayers)
{
    Editor editor({ themeLayer(false, 0, 5, 10, black) });
    auto& list = editor.list();
    std::vector<std::string> texts;
    // The row is the parent of this menu, so the menu has to go first. Being declared after the
    // editor it is deleted before it, and the row of the original layer stays in the list
    // throughout the test.
    std::unique_ptr<QMenu> single(list.rows()[0]->makeMenu());
    for (auto* action : single->actions())
        if (!action->isSeparator())
            texts.push_back(action->text().toStdString());
    // With one layer left there is no "Remove", so the menu can't empty the list.
    EXPECT_EQ(texts, (std::vector<std::string> { "Change Color" }));

    // Goes from one layer to five, the most the editor offers: the button is there before each
    // click and hidden after the fourth.
    for (int count = 1; count < 5; ++count) {
        EXPECT_FALSE(list.addButton()->isHidden()) << count;
        QTest::mouseClick(list.addButton(), Qt::LeftButton, {}, list.addButton()->rect().center());
        editor.settle();
        ASSERT_EQ(editor.model().shadows.value().size(), std::size_t(count + 1));
        // The new layer is the last of the list: shown at the top, selected.
        auto newest = editor.model().shadows.value().back();
        EXPECT_EQ(editor.selected(), newest);
        EXPECT_EQ(list.rows().front()->layer(), newest);
        EXPECT_TRUE(list.rows().front()->isSelectedLayer());
        EXPECT_EQ(editor.edited->themeShadow->shadows.size(), std::size_t(count + 1));
    }
    EXPECT_TRUE(list.addButton()->isHidden());

    // The row owns its menu: removing the layer takes both.
    QPointer<QMenu> menu(list.rows()[2]->makeMenu());
    texts.clear();
    for (auto* action : menu->actions())
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string> { "Change Color", "-", "Remove" }));
    EXPECT_FALSE(menu->actions().front()->icon().isNull());
    EXPECT_FALSE(menu->actions().back()->icon().isNull());
    menu->actions().back()->trigger();
    editor.settle();
    EXPECT_EQ(editor.model().shadows.value().size(), 4u);
    EXPECT_EQ(list.rows().size(), 4u);
    EXPECT_FALSE(list.addButton()->isHidden());
    delete menu;
}

TEST(ShadowEditor, DraggingARowOntoAnotherReorders)
{
    struct Case {
        const char* dragged;
        const char* entered;
        std::vector<std::string> expected;
    };
    // The dragged layer takes the index of the one it enters. A at 0 onto C at 2 is taken out,
    // leaving B, C, D, and put in at 2: B, C, A, D. Going down, D at 3 onto B at 1 gives A, D, B,
    // C. A layer entering its own row changes nothing.
    const std::vector<Case> cases {
        { "A", "C", { "B", "C", "A", "D" } },
        { "D", "B", { "A", "D", "B", "C" } },
        { "B", "B", { "A", "B", "C", "D" } },
        // The bottom row (first layer) onto the top row (last layer) makes it the last layer.
        { "A", "D", { "B", "C", "D", "A" } },
    };
    for (const auto& test : cases) {
        Editor editor({ themeLayer(false, 1, 0, 1, black), themeLayer(false, 2, 0, 1, black), themeLayer(false, 3, 0, 1, black),
            themeLayer(false, 4, 0, 1, black) });
        std::map<std::string, std::string> names;
        std::map<std::string, std::shared_ptr<Layer>> byName;
        const char* letters[] = { "A", "B", "C", "D" };
        for (std::size_t i = 0; i < 4; ++i) {
            names[editor.model().shadows.value()[i]->id] = letters[i];
            byName[letters[i]] = editor.model().shadows.value()[i];
        }
        auto& list = editor.list();
        // Starts the drag in the list and hands over the data, which the test then owns. The drag
        // events keep only a raw pointer to it, so it has to outlive them.
        std::unique_ptr<QMimeData> data(list.beginDrag(byName.at(test.dragged)));
        auto* row = list.row(byName.at(test.entered)->id);
        QDragEnterEvent enter(row->rect().center(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(row, &enter);
        EXPECT_TRUE(enter.isAccepted());
        // Checked before the drop: entering a row is what reorders, and the drop only ends the
        // drag by clearing draggedLayer.
        EXPECT_EQ(order(editor.model(), names), test.expected) << test.dragged << " onto " << test.entered;
        editor.settle();
        // Shown reversed: the last layer at the top.
        std::vector<std::string> shown;
        for (auto* each : list.rows())
            shown.insert(shown.begin(), names.at(each->layer()->id));
        EXPECT_EQ(shown, test.expected);
        QDropEvent drop(row->rect().center(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list.row(byName.at(test.entered)->id), &drop);
        EXPECT_FALSE(list.draggedLayer());
    }

    // Other formats are refused.
    Editor editor({ themeLayer(false, 1, 0, 1, black), themeLayer(false, 2, 0, 1, black) });
    QMimeData text;
    text.setText("A");
    auto* row = editor.list().rows().front();
    // Move is offered as well as copy, so the refusal is due to the format and not to the action.
    QDragEnterEvent enter(row->rect().center(), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(row, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST(ShadowEditor, PositionFields)
{
    struct Case {
        QString text;
        double stored;
        QString shown;
        double themeValue;
    };
    // The model keeps the typed number, while field and theme get it limited to 50 and rounded to
    // 0.1: 80 stays 80 in the model but is shown and sent as 50, and -12.25 becomes -12.3.
    // Unreadable text counts as 0.
    const std::vector<Case> cases {
        { "abc", 0, "0.0", 0 },
        { "", 0, "0.0", 0 },
        { "80", 80, "50.0", 50 },
        // Not finite, or beyond the float range: stored as unreadable text.
        { "nan", 0, "0.0", 0 },
        { "1e39", 0, "0.0", 0 },
        { "-12.25", -12.25, "-12.3", -12.3 },
    };
    for (const auto& test : cases) {
        // The layer starts at x = 7, so an expected 0 shows that the input was really written and
        // not just ignored.
        Editor editor({ themeLayer(false, 7, 5, 10, black) });
        showActive(*editor.view);
        type(editor.xField(), test.text);
        EXPECT_EQ(editor.selected()->x.value(), test.stored) << test.text.toStdString();
        // No settle comes before this, so the theme has to follow each key at once, before the
        // editing is finished.
        EXPECT_NEAR(editor.themeLayer(0)->x.value(), test.themeValue, 1e-9) << test.text.toStdString();
        EXPECT_EQ(editor.xField().text(), test.text); // the field being edited keeps its text
        finishEditing(editor.xField());
        editor.settle();
        EXPECT_EQ(editor.xField().text(), test.shown) << test.text.toStdString();
    }
}

TEST(ShadowEditor, DragsOnThePreview)
{
    Editor editor({ themeLayer(false, 0, 0, 10, black) });
    auto& preview = editor.preview();
    const QPointF start = preview.handleCentre();
    // An offset of (0, 0) puts the handle on the centre of the box, from which the distances below
    // are measured.
    EXPECT_EQ(start, preview.boxCentre());

    // 15 points are 10 units with the box of 150; "X" follows during the drag.
    mouse(preview, QEvent::MouseButtonPress, start);
    mouse(preview, QEvent::MouseMove, start + QPointF(15, 0));
    editor.settle();
    EXPECT_EQ(editor.xField().text(), "10.0");
    EXPECT_NEAR(editor.themeLayer(0)->x.value(), 10, 1e-9);
    EXPECT_EQ(editor.selected()->x.value(), 0); // stored at the end
    // Far beyond the box: the layer and the handle stop at the edge.
    mouse(preview, QEvent::MouseMove, start + QPointF(200, 0));
    editor.settle();
    EXPECT_EQ(editor.xField().text(), "50.0");
    EXPECT_NEAR(preview.handleCentre().x(), preview.boxCentre().x() + 75, 1e-9);
    mouse(preview, QEvent::MouseButtonRelease, start + QPointF(200, 0));
    EXPECT_EQ(editor.selected()->x.value(), 50);
    // The release moves the result into x and clears the running offset; a leftover would be added
    // again to the next position.
    EXPECT_EQ(editor.selected()->xDrag, 0);

    // Not snapped when stored; shown and sent to the theme on the step of 0.1.
    editor.selected()->x = 0;
    const QPointF origin = preview.handleCentre();
    mouse(preview, QEvent::MouseButtonPress, origin);
    // 18.51 points divided by 1.5 are 12.34 units. The model keeps that value, while field and
    // theme get 12.3.
    mouse(preview, QEvent::MouseMove, origin + QPointF(18.51, 0));
    mouse(preview, QEvent::MouseButtonRelease, origin + QPointF(18.51, 0));
    editor.settle();
    EXPECT_NEAR(editor.selected()->x.value(), 12.34, 1e-9);
    EXPECT_EQ(editor.xField().text(), "12.3");
    EXPECT_NEAR(editor.themeLayer(0)->x.value(), 12.3, 1e-9);

    // A typed 80 becomes 50 at a press and release on the handle.
    showActive(*editor.view);
    type(editor.xField(), "80");
    finishEditing(editor.xField());
    editor.settle();
    QPointF handle = preview.handleCentre();
    // The handle of a stored 80 is drawn at the limit of 50. A drag of length zero therefore
    // stores 50, the position seen, and not the number typed.
    mouse(preview, QEvent::MouseButtonPress, handle);
    mouse(preview, QEvent::MouseButtonRelease, handle);
    EXPECT_EQ(editor.selected()->x.value(), 50);
}

TEST(ShadowEditor, ShiftDragsMoveInStepsOfTwo)
{
    Editor editor({ themeLayer(false, 0, 0, 10, black) });
    auto& preview = editor.preview();
    const QPointF start = preview.handleCentre();
    mouse(preview, QEvent::MouseButtonPress, start, Qt::ShiftModifier);
    std::vector<double> handles;
    // Units are rounded to the nearest multiple of two. 1 point is 0.67 units and gives 0; 2
    // points are 1.33 units and give 2, which is 3 points; 5 points are 3.33 units and give 4,
    // which is 6 points.
    for (double points : { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 }) {
        mouse(preview, QEvent::MouseMove, start + QPointF(0, points), Qt::ShiftModifier);
        handles.push_back(preview.handleCentre().y() - preview.boxCentre().y());
    }
    // 3 points are 2 units: the handle jumps by 3 points at the halves (1.5 points, 4.5 points).
    EXPECT_EQ(handles, (std::vector<double> { 0, 3, 3, 3, 6, 6 }));
    mouse(preview, QEvent::MouseButtonRelease, start + QPointF(0, 6), Qt::ShiftModifier);
    // The layer keeps the flag after the drag, so typed values are rounded to steps of two as
    // well: 3.3 is nearer to 4 than to 2 and shows as "4.0".
    EXPECT_TRUE(editor.selected()->round);

    showActive(*editor.view);
    type(editor.yField(), "3.3");
    finishEditing(editor.yField());
    editor.settle();
    EXPECT_EQ(editor.yField().text(), "4.0");
}

TEST(ShadowEditor, DoubleClickTurnsTheLayerInnerAndBack)
{
    Editor editor({ themeLayer(false, 4, 4, 6, black) });
    auto& preview = editor.preview();
    const QPointF handle = preview.handleCentre();
    EXPECT_TRUE(editor.model().innerShadowStyle.value().isPlainWhite());
    // The order in which Qt reports a double click: the second press arrives as the double click
    // event itself, between two releases.
    mouse(preview, QEvent::MouseButtonPress, handle);
    mouse(preview, QEvent::MouseButtonRelease, handle);
    mouse(preview, QEvent::MouseButtonDblClick, handle);
    mouse(preview, QEvent::MouseButtonRelease, handle);
    EXPECT_TRUE(editor.selected()->inner.value());
    // The only layer has moved from the outer shadows to the inner style, so one list is empty and
    // the other has one entry.
    EXPECT_TRUE(editor.model().outerShadows().empty());
    ASSERT_EQ(editor.model().innerShadowStyle.value().shadows.size(), 1u);
    EXPECT_TRUE(editor.themeLayer(0)->inner.value());
    EXPECT_EQ(editor.selected()->x.value(), 4); // the presses around it are drags of length zero

    // The old handle position still fits, because turning the layer inner left its offset
    // unchanged.
    mouse(preview, QEvent::MouseButtonPress, handle);
    mouse(preview, QEvent::MouseButtonRelease, handle);
    mouse(preview, QEvent::MouseButtonDblClick, handle);
    mouse(preview, QEvent::MouseButtonRelease, handle);
    EXPECT_FALSE(editor.selected()->inner.value());
    EXPECT_TRUE(editor.model().innerShadowStyle.value().isPlainWhite());
}

TEST(ShadowEditor, BlurSliderRecomputesTheFillOfInnerLayersOnly)
{
    Editor editor({ themeLayer(false, 0, 5, 10, black), themeLayer(true, 1, 1, 4, black) });
    auto* slider = editor.view->editor()->blurSlider();
    int fills = 0;
    auto token = editor.model().innerShadowStyle.publisher().sink([&](const auto&) { ++fills; });
    // Starts the count afresh after subscribing, so a value delivered by the subscription itself
    // would not be counted.
    fills = 0;

    editor.model().select(editor.model().shadows.value()[0]);
    editor.settle();
    // The slider works in whole numbers, so a radius is multiplied by the scale on its way in and
    // divided by it on the way out.
    EXPECT_EQ(slider->value(), 10 * ShadowBlurSlider::scale);
    slider->setValue(20 * ShadowBlurSlider::scale);
    EXPECT_EQ(editor.selected()->radius.value(), 20);
    EXPECT_EQ(editor.themeLayer(0)->radius.value(), 20);
    // The selected layer is an outer one, and its blur must not cause the inner fill to be
    // computed again.
    EXPECT_EQ(fills, 0);

    editor.model().select(editor.model().shadows.value()[1]);
    editor.settle();
    EXPECT_EQ(slider->value(), 4 * ShadowBlurSlider::scale);
    slider->setValue(30 * ShadowBlurSlider::scale);
    // Exactly one: the change of radius recomputes the fill, while selecting the inner layer and
    // moving the slider to its value did not.
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(editor.model().innerShadowStyle.value().shadows.at(0).radius, 30);
}

TEST(ShadowEditor, ThemeColoursAndTheName)
{
    Editor editor({ themeLayer(false, 0, 30, 0, black) });
    editor.theme->addColor();
    auto strip = editor.theme->colorStrips.value().back();
    strip->color = Platform::Color { 1, 0, 0, 1 };
    ASSERT_TRUE(editor.theme->colorStrip(strip->id));
    // From here the colour of the strip applies instead of the layer's own black, so black pixels
    // would show that the id was not looked up.
    editor.selected()->colorId = strip->id;
    editor.settle();

    auto& preview = editor.preview();
    // The picture is in device pixels while boxCentre is in widget coordinates; the two agree at a
    // device pixel ratio of 1.
    QImage picture = preview.grab().toImage();
    const QPointF centre = preview.boxCentre();
    // The cast shadow (blur 0) shows under the box's lower edge; the handle sits at (0, 30 units).
    QColor shadow = picture.pixelColor((centre + QPointF(0, 75 + 20)).toPoint());
    QColor handle = picture.pixelColor(preview.handleCentre().toPoint());
    QColor expected = TNZelvoExtensionsUI::toQColor(strip->color.value());
    EXPECT_EQ(shadow.rgb(), expected.rgb());
    EXPECT_EQ(handle.rgb(), expected.rgb());
    EXPECT_EQ(editor.list().rows().front()->grab().toImage().pixelColor(editor.list().rows().front()->rect().center()).rgb(), expected.rgb());

    showActive(*editor.view);
    // The name reaches the theme while it is being typed, without Return or a change of focus.
    type(*editor.view->nameField(), "deep");
    EXPECT_EQ(editor.edited->themeShadow->name.value(), "deep");
}

TEST(ShadowEditor, IdleShowsNoTimers)
{
    struct TimerCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Timer;
            return false;
        }
    };
    // One outer and one inner layer, so both ways of drawing a shadow are on screen while timers
    // are counted.
    Editor editor({ themeLayer(false, 0, 5, 10, black), themeLayer(true, 1, 1, 4, black) });
    processEventsFor(300);
    // The blinking cursor of a focused field runs on a timer and would spoil the count.
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    TimerCounter counter;
    qApp->installEventFilter(&counter);
    processEventsFor(1000);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.count, 0);
}

TEST(ShadowEditor, TheBlurSliderSitsUnderTheBoxByTheModelsSize)
{
    Editor editor({ themeLayer(false, 0, 5, 10, black) });
    auto* host = editor.view->editor();
    // Gives the distance from the centre of the box to the centre of the slider. boxCentre is in
    // the preview's coordinates, and adding pos brings it into those of the parent, in which the
    // slider's geometry is given.
    auto blurBelowBox = [&] {
        const QPointF box = QPointF(host->preview()->pos()) + host->preview()->boxCentre();
        return QRectF(host->blurSlider()->geometry()).center() - box;
    };
    ASSERT_EQ(editor.model().size.value(), 150);
    EXPECT_NEAR(blurBelowBox().x(), 0, 0.5);
    // Half the size plus 30: 75 + 30 = 105 here, and 100 + 30 = 130 for the size of 200 below. The
    // tolerance of 0.5 allows for geometry in whole pixels.
    EXPECT_NEAR(blurBelowBox().y(), 105, 0.5);
    editor.model().size = 200;
    editor.settle();
    EXPECT_NEAR(blurBelowBox().y(), 130, 0.5);
}
