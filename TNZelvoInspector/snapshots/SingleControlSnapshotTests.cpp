// Pictures of the single-control rows (select, segmented, sliders, links, collections, static items) and of the
// compact pop-up in its three looks, light and dark, compared with the references kept in tests/view/snapshots.

#include "support/SingleControlProperties.h"

#include <TNZelvoInspector/LinkContextModel.h>
#include <TNZelvoInspector/StaticContextModels.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>
#include <TNZelvoInspector/view/SingleControlVCs.h>
#include <TNZelvoInspector/view/ZelvoNSPopup.h>

#include <TNZelvoExtensionsUI/ColorRoles.h>
#include <TNZelvoIL/DataCollection.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

using namespace TNZelvoInspector;
using namespace TNZelvoInspectorTests;
using namespace TNZelvoUITesting;

namespace {

// Lays single-control rows out in one column, and compact pop-ups side by side in a window, and
// compares each arrangement as one picture. For the column, property descriptions become models,
// the model's identifier picks the row widget, and the model's height decides how far down the
// next row starts. Most rows read one shared context, which is filled first. The pop-up test uses
// neither models nor registries and sets the widgets directly.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoInspector/tests/view/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNZelvoInspector";

// Sets the appearance named by the parameter before each test and goes back to light after it, so
// cases do not affect each other.
class SingleControlSnapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        application();
        setAppearance(GetParam());
    }
    void TearDown() override { setAppearance(Appearance::light); }
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

/// A rounded accent rectangle behind a linked pop-up, as its embedding views draw it.
class AccentBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The accent is worked out from the palette at each paint, so the box follows the palette
        // it has at that moment.
        painter.setBrush(TNZelvoExtensionsUI::accentColor(palette()));
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }
};

}

TEST_P(SingleControlSnapshots, Rows)
{
    InspectorEnvironment environment;
    auto context = Context::make();
    ModelRegistry models;
    registerBuiltins(models);
    RowRegistry rows;
    registerBuiltinRows(rows);
    RowEnvironment rowEnvironment;
    auto page = std::make_shared<TestPage>();
    page->recording = false;

    context->setValue<std::optional<ContextValue>>("align", responsive({ { "base", "c" } }));
    ResponsiveContextValue size;
    size.setFloat("base", 24);
    context->setValue<std::optional<ContextValue>>("size", ContextValue::responsive(size));
    // Three entries with the first one current; the collection row added after the loop shows this
    // state. It lives in the shared context, so it has to be filled before the models are made
    // from it.
    auto slides = context->dataCollection("slides");
    for (int i = 0; i < 3; ++i)
        slides->addItem();
    slides->setCurrentItemIndex(0);

    // The order matters: the loop below singles out entries by position, counting from 1. The
    // seventh is the second link and the eighth is the collection. Inserting an entry before them
    // means changing those numbers too.
    const std::vector<std::shared_ptr<const TNElement::TNElementPropertyProtocol>> properties = {
        choiceProperty("select", { { "Left", "l" }, { "-", "" }, { "Centre", "c" } }, true, "Select"),
        choiceProperty("segmented", { { "Left", "l" }, { "Centre", "c" }, { "Right", "r" } }, true, "Titles"),
        choiceProperty("segmented", { { "", "l", "text.alignleft" }, { "", "c", "textformat.size" }, { "", "r", "no.such.symbol" } }, true, "Symbols"),
        sliderProperty({ .min = 0, .max = 100, .round = true, .ticks = 5, .units = "px" }),
        sliderProperty({ .stops = { { { "s", "Small" }, { "m", "Medium" }, { "l", "Large" } } } }),
        linkProperty(),
        linkProperty("Opens in a new window"),
        collectionProperty("Empty"),
        staticProperty("heading", "Heading"),
        staticProperty("information", "Information text that is long enough to wrap onto a second line in this row."),
        staticProperty("divider"),
        staticProperty("detail", "Details"),
    };
    QWidget column;
    column.setAutoFillBackground(true);
    std::vector<std::shared_ptr<ItemContextModel>> kept;
    int y = 0;
    int index = 0;
    for (const auto& property : properties) {
        // The index is raised here, before it is compared, so the first property has index 1. The
        // eighth gets a fresh context in which no "slides" entries were added, which is what makes
        // its collection empty.
        auto params = environment.params(property, ++index == 8 ? Context::make() : context, page);
        auto model = makeItemModel(params, models);
        ASSERT_TRUE(model);
        // Has to be set before height() is called below, because the height of this text depends
        // on how it wraps at the row's width.
        if (auto information = std::dynamic_pointer_cast<InformationContextModel>(model))
            information->textMeasurer = &InformationVC::measure;
        // Of the two links only the seventh entry gets a description, so the picture holds one
        // link with a target text and one without.
        if (auto link = std::dynamic_pointer_cast<LinkContextModel>(model); link && index == 7)
            link->callbacks.linkDescription = [](const auto&) -> std::optional<std::string> { return "Page: Home"; };
        model->topPadding = 4;
        model->bottomPadding = 4;
        // The model says which kind of row it needs, so the loop has no list of row classes of its
        // own.
        QWidget* row = rows.kind(model->itemIdentifier())->make(&column);
        // Asks for the height at the same 320 the row is given, then adds the two paddings of 4
        // set above: a content height of 20 gives a row of 28.
        const int height = int(model->height(320) + 8);
        row->setGeometry(0, y, 320, height);
        rows.configureItem(*row, model, rowEnvironment);
        y += height;
        kept.push_back(model);
    }
    // A collection at the first of three entries.
    auto collection = makeItemModel(environment.params(collectionProperty("Slides"), context, page), models);
    // Made outside the loop because it uses the shared context with its three slides. Its row is
    // placed by hand with a fixed height of 28, without asking the model.
    collection->topPadding = collection->bottomPadding = 4;
    QWidget* row = rows.kind("CollectionVC")->make(&column);
    row->setGeometry(0, y, 320, 28);
    rows.configureItem(*row, collection, rowEnvironment);
    y += 28;
    kept.push_back(collection);

    column.resize(320, y);
    column.show();
    // Runs after the rows are bound and shown, so updates they queued are handled before the
    // picture.
    environment.drain();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(column, "single-rows" + suffix(), references, pictures));
}

TEST_P(SingleControlSnapshots, Popups)
{
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(260, 30);
    // Pairs of title and value; the selections below are given by value, so "sm" picks Small and
    // "md" picks Medium.
    const std::vector<ZelvoNSPopup::PopupValue> entries { { "Small", "sm" }, { "Medium", "md" } };

    auto* plain = new ZelvoNSPopup(&window);
    plain->setItems(entries);
    plain->setSelection("sm");
    plain->setGeometry(5, 5, 70, 20);

    auto* box = new AccentBox(&window);
    box->setGeometry(90, 5, 76, 20);
    // The box is the parent, so the geometry below is relative to it: 70 wide at x 3 leaves 3 of
    // the 76 wide box free on either side.
    auto* linked = new ZelvoNSPopup(box);
    linked->setItems(entries);
    linked->setSelection("md");
    linked->setLinked(true);
    linked->setGeometry(3, 0, 70, 20);

    // Linked as well as disabled, but placed straight on the window with no accent box behind it.
    auto* disabled = new ZelvoNSPopup(&window);
    disabled->setItems(entries);
    disabled->setSelection("sm");
    disabled->setLinked(true);
    disabled->setEnabled(false);
    disabled->setGeometry(180, 5, 70, 20);

    window.show();
    processEventsFor(0);
    EXPECT_TRUE(matchesSnapshot(window, "popups" + suffix(), references, pictures));
}

// Two tests in two appearances give four cases.
INSTANTIATE_TEST_SUITE_P(Appearances, SingleControlSnapshots, ::testing::Values(Appearance::light, Appearance::dark));
