// Pictures of the image well (empty, with a picture, disabled, under an accepted drag), of the theme colour
// row (enabled and disabled) and the theme font pop-up, light and dark, compared with the references kept in
// tests/view/snapshots. The colour chooser's pictures are the theme editors' own (one chooser for both).

#include "support/ImageProperties.h"
#include "support/ThemeValueProperties.h"

#include <TNZelvoInspector/ImageContextModel.h>
#include <TNZelvoInspector/ThemePopupContextModels.h>
#include <TNZelvoInspector/view/ImageVC.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>
#include <TNZelvoInspector/view/ThemePopupVCs.h>

#include <TNZelvoUITesting/Harness.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;
using namespace TNZelvoUITesting;

namespace {

// Builds rows from property descriptions the way the inspector does and checks how they look, once
// in each appearance. A test fills a context and where needed the theme, makes a model through the
// model registry, makes the row widget from the row registry and joins the two with configureItem.
// Theme and context values are set before the model is made, and events are processed before the
// picture is compared. Pictures for the wells come from a coroutine, so that test pumps its queues
// several times. The fixture switches the appearance and puts light back afterwards.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoInspector/tests/view/snapshots";
// Lies under the build directory while the references lie under the source directory, so the two
// sets of pictures never share a folder.
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNZelvoInspector";

// The test parameter is the appearance, so a test body runs unchanged for both looks and only the
// suffix of the picture name differs.
class ThemeValueSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        // Comes before setAppearance and before the test body makes a widget, because Qt needs its
        // application object to exist by then.
        application();
        setAppearance(GetParam());
    }
    // Runs after light and dark cases alike, so a dark case does not leave its appearance behind
    // for the next test in the process.
    void TearDown() override { setAppearance(Appearance::light); }
    // Keeps the two runs apart: "image-wells" becomes "image-wells-light" or "image-wells-dark".
    // Whatever is not light gets "-dark", so a third appearance would need its own branch here.
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

// Makes a square test picture whose first byte per pixel grows with x and whose third grows with
// y, so a flipped or turned picture looks different. The integer division keeps the top value just
// under 255: with side 64 the last column gets 255 * 63 / 64 = 251.
Platform::Image gradient(int side)
{
    std::vector<std::uint8_t> pixels;
    // Four bytes are pushed per pixel, so side 64 reserves 64 * 64 * 4 = 16384 bytes and the loops
    // never reallocate.
    pixels.reserve(std::size_t(side * side * 4));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            pixels.push_back(std::uint8_t(255 * x / side));
            pixels.push_back(std::uint8_t(120));
            pixels.push_back(std::uint8_t(255 * y / side));
            pixels.push_back(255);
        }
    }
    return Platform::Image(side, side, std::move(pixels));
}

// Stands in for the host that loads pictures. The id is taken by value so that the coroutine frame
// owns its copy and does not depend on the request that carried it. An empty id gives an any
// without a value, and every other id gives the same 64 by 64 gradient.
Platform::Task<std::any> answerPicture(std::string id)
{
    if (id.empty())
        co_return std::any();
    co_return std::any(gradient(64));
}

}

TEST_P(ThemeValueSnapshots, ImageWells)
{
    InspectorEnvironment environment;
    ModelRegistry models;
    registerBuiltins(models);
    RowRegistry rows;
    registerBuiltinRows(rows);
    RowEnvironment rowEnvironment;
    auto page = std::make_shared<TestPage>();
    page->recording = false;

    QWidget column;
    column.setAutoFillBackground(true);
    // Holds a reference to each model until the picture has been taken, whatever the rows
    // themselves hold. It is declared after column, so its references go before column is
    // destroyed.
    std::vector<std::shared_ptr<ItemContextModel>> kept;
    std::vector<ImageVC*> wells;
    // The position decides the state each well ends in: 0 stays empty, 1 shows the picture, 2
    // shows it and is disabled below, 3 is empty and receives the drag. The indexes used on wells
    // further down rely on this order.
    const char* ids[] = { "", "picture", "picture", "" };
    int y = 0;
    for (const char* id : ids) {
        auto context = Context::make();
        context->setValue<std::string>("image", id);
        auto params = environment.params(imageProperty(), context, page);
        // Set on params before the model is made from them. std::get throws
        // std::bad_variant_access if the request holds something other than Image, so this hook
        // suits image models only.
        params.asyncHook = [](InspectorHookAppKit request) { return answerPicture(std::get<InspectorHook::Image>(request).id); };
        auto model = makeItemModel(params, models);
        ASSERT_TRUE(model);
        // The registry hands back a more general widget pointer; the cast gives access to the
        // image view and the two buttons that are changed later.
        auto* row = dynamic_cast<ImageVC*>(rows.kind("ImageVC")->make(&column));
        row->setGeometry(0, y, 320, 92);
        rows.configureItem(*row, model, rowEnvironment);
        wells.push_back(row);
        kept.push_back(model);
        y += 92;
    }
    column.resize(320, y);
    column.show();
    // Alternates between the environment's queue and Qt's events, because work done in one can
    // leave new work in the other. The counter is not used in the body: four is a number of rounds
    // and is not tied to the four wells.
    for (int i = 0; i < 4; ++i) {
        environment.drain();
        processEventsFor(0);
    }
    // Disables the widgets directly instead of through the model. This comes after the rounds
    // above, so updates handled there cannot undo it.
    wells[2]->imageView()->setEnabled(false);
    wells[2]->chooseButton()->setEnabled(false);
    wells[2]->clearButton()->setEnabled(false);
    // The drag event only points at this data and does not own it, so data has to be declared
    // first and outlive the event.
    QMimeData data;
    data.setData(ImageDropView::siteResourceFormat(), "R1");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the state can be checked on the next line. No leave or drop
    // event follows, which keeps the well in its drop-target look for the picture.
    QApplication::sendEvent(wells[3]->imageView(), &enter);
    // Stops here if the drag was refused; otherwise the comparison would be made with a plain
    // empty well.
    ASSERT_TRUE(wells[3]->imageView()->isDropTarget());
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(column, "image-wells" + suffix(), references, pictures));
}

TEST_P(ThemeValueSnapshots, ColourRows)
{
    InspectorEnvironment environment;
    ModelRegistry models;
    registerBuiltins(models);
    RowRegistry rows;
    registerBuiltinRows(rows);
    RowEnvironment rowEnvironment;
    auto page = std::make_shared<TestPage>();
    page->recording = false;
    auto theme = environment.theme;
    theme->colorStrips = { strip("Brand", "#2f6fde"), strip("Accent", "#e04a86") };
    // The enable rule holds while "mode" differs from "plain". The first context below leaves
    // "mode" unset and the second sets it to "plain", which is how one property gives an enabled
    // and a disabled row.
    const auto colour = property(R"({"identifier":"T","title":"Tint","responsive":false,)"
                                 R"("enable":{"property":"mode","op":"!=","round":false,"value":{"S":"plain"}},)"
                                 R"("kind":"themeColor","themeColor":{"propertyName":"key"}})");

    QWidget column;
    column.setAutoFillBackground(true);
    std::vector<std::shared_ptr<ItemContextModel>> kept;
    const bool enabled[] = { true, false };
    int y = 0;
    for (bool on : enabled) {
        auto context = Context::make();
        // The stored colour refers to a strip by its id, so the strips have to be in the theme
        // first. The enabled row takes strip 0, Brand, and the disabled row strip 1, Accent.
        context->setValue<std::optional<ContextValue>>("key",
            ContextValue::themeColor({ theme->colorStrips.value()[on ? 0 : 1]->id, TNZelvoExtensions::Brightness::sevenHunred }));
        if (!on)
            context->setValue<std::string>("mode", "plain");
        auto model = makeItemModel(environment.params(colour, context, page), models);
        ASSERT_TRUE(model);
        auto* row = rows.kind("ThemeColorVC")->make(&column);
        row->setGeometry(0, y, 300, 28);
        rows.configureItem(*row, model, rowEnvironment);
        kept.push_back(model);
        // Rows are 28 high and 32 apart, which leaves a gap of 4 under each and makes the column
        // 64 high.
        y += 32;
    }
    column.resize(300, y);
    column.show();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(column, "colour-rows" + suffix(), references, pictures));
}

TEST_P(ThemeValueSnapshots, FontPopupOpen)
{
    InspectorEnvironment environment;
    ModelRegistry models;
    registerBuiltins(models);
    RowRegistry rows;
    registerBuiltinRows(rows);
    RowEnvironment rowEnvironment;
    auto theme = environment.theme;
    theme->fontFamilies = { family("Display"), family("Serif Text") };
    // These lists are filled before the model is made. The context below stores "body", which
    // names an entry of this base list and not of the theme's own families.
    theme->baseFontFamilies = { family("heading"), family("body"), family("quote"), family("code") };
    auto context = Context::make();
    context->setValue<std::optional<ContextValue>>("key", responsive({ { "base", "body" } }));
    auto model = makeItemModel(environment.params(themeProperty("themeFont", true, "Font"), context, std::make_shared<TestPage>()), models);
    auto* row = dynamic_cast<ThemeFontVC*>(rows.kind("ThemeFontVC")->make(nullptr));
    // The row is made without a parent, so no other widget deletes it; this pointer does, also
    // when an assertion leaves the test early.
    std::unique_ptr<QWidget> owned(row);
    rows.configureItem(*row, model, rowEnvironment);
    row->resize(320, 22);
    row->show();
    processEventsFor(0);
    // The row is shown and its events are processed first, so the list opens from a button that is
    // already on screen.
    row->popupButton()->showPopup();
    // Waits with 50 where the other calls pass 0, to give the list's window time to appear.
    processEventsFor(50);
    // Qt puts a combo box's list in a top-level window of its own, so the picture is taken of that
    // window and not of the row.
    QWidget* list = row->popupButton()->view()->window();
    ASSERT_TRUE(list && list->isVisible());
    EXPECT_TRUE(matchesSnapshot(*list, "font-popup-open" + suffix(), references, pictures, 8));
    row->popupButton()->hidePopup();
}

// Runs the three tests above once per appearance, six cases in all.
INSTANTIATE_TEST_SUITE_P(Appearances, ThemeValueSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
