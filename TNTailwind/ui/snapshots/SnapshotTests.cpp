// Pictures of the theme panes, light and dark, compared with the references kept in tests/snapshots: the
// spacing pane with a hovered row, a dimmed base row and the gauges; a border pane in base-editing mode; the
// screen editor; the shadow editor with two outer and one inner layer, once in the middle of a drag with Shift;
// the column of five layer swatches with the selection rings; the web-font browser loaded with its list and
// previews, loading, and failed; the font resources pane empty, and with two previews and an invalid resource.

#include "support/PaneFixture.h"
#include "support/ShadowFixture.h"

#include <TNTailwindUI/FontFilesView.h>
#include <TNTailwindUI/GoogleFontView.h>
#include <TNTailwindUI/ScreenEditorView.h>
#include <TNTailwindUI/ShadowEditor.h>
#include <TNTailwindUI/ThemeListEditorView.h>

#include <TNTailwind/theme/FontFamily.h>

#include <Platform/JSONCoding.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;

namespace {

// Reference pictures are read from the source tree; the second path, for this run's pictures, lies
// under the build tree.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNTailwind/ui/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNTailwindUI";

// Fixture shared by the pane tests; the parameter is the appearance that a run draws in.
class Snapshots : public ::testing::TestWithParam<Appearance> {
protected:
    void SetUp() override
    {
        // Qt widgets need an application object, so it is made before anything else in a test.
        application();
        setAppearance(GetParam());
        // Under an X server the pointer is real: kept off the panes, so only the row a test enters is hovered.
        QCursor::setPos(1020, 760);
    }
    // Undoes the appearance chosen in SetUp, which would otherwise carry over into the next test.
    void TearDown() override { setAppearance(Appearance::light); }
    // Appended to each picture name, so "spacing-pane" is compared as "spacing-pane-light" in one
    // run and "spacing-pane-dark" in the other.
    std::string suffix() const { return GetParam() == Appearance::light ? "-light" : "-dark"; }
};

}

TEST_P(Snapshots, SpacingPane)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    theme->addSpacing(std::make_shared<Spacing>("gutter", 1.5));
    theme->addSpacing(std::make_shared<Spacing>("4", 1.25)); // dims the base row "4"
    SpacingEditorView view(theme);
    view.resize(760, 740); // down to the dimmed base row "4" and the next
    view.show();
    processEventsFor(1);
    // The row is looked up by the spacing's id, after the events of show() have been processed.
    // The entry event is then sent to that row alone, which makes it the hovered one.
    auto* hovered = view.rowWidget(theme->spacings.value()[0]->id);
    sendEnter(*hovered);
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "spacing-pane" + suffix(), references, pictures));
}

TEST_P(Snapshots, BorderPaneInBaseEditingMode)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    // Replaces the base widths with three known steps, so the picture does not depend on the
    // widths the environment's theme starts with.
    theme->baseBorderWidths = steps<BorderWidth>({ { "DEFAULT", 0.0625 }, { "2", 0.125 }, { "4", 0.25 } });
    theme->addBorderWidth(std::make_shared<BorderWidth>("thick", 0.5));
    // The flag is set before the view is built, so the pane opens in base-editing mode instead of
    // switching to it.
    theme->canEditBaseSettings = true;
    BorderWidthEditorView view(theme);
    view.resize(760, 480);
    view.show();
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "border-width-base-editing" + suffix(), references, pictures));
}

TEST_P(Snapshots, ScreenEditor)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    // Relies on the environment's theme having a screen called "md": the result is used without a
    // check.
    theme->screen("md")->units = Screen::Units::px;
    ScreenEditorView view(theme);
    view.resize(820, 420);
    view.show();
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "screen-editor" + suffix(), references, pictures));
}

namespace {

// Adds a shadow to the theme and fills it with two outer layers and an inner one; true as the
// first argument marks the inner one. The second layer has negative offsets, so shadows fall to
// both sides of the box.
std::shared_ptr<Shadow> threeLayerShadow(ZelvoTheme& theme)
{
    auto shadow = theme.addShadow();
    shadow->name = "md";
    shadow->shadows = { themeLayer(false, 0, 10, 20, { 0, 0, 0, 0.35 }), themeLayer(false, -12, -6, 8, { 0.1, 0.3, 0.9, 0.6 }),
        themeLayer(true, 4, 4, 12, { 0.9, 0.2, 0.1, 0.5 }) };
    return shadow;
}

// Sends one mouse event straight to the widget. sendEvent delivers it at once, so the widget has
// handled it when this returns.
void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers)
{
    // Qt separates the button that caused an event from the buttons held down. A move is caused by
    // no button but has the left one held; a release is caused by the left one, which is then no
    // longer held.
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

}

TEST_P(Snapshots, ShadowEditor)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    EditedShadow edited(threeLayerShadow(*theme));
    // Selects the (0, 10) layer before the view is built, so the view opens with a selection.
    edited.model->select(edited.model->shadows.value()[0]);
    ShadowView view(edited.themeShadow, edited.model, theme);
    view.resize(560, 420);
    view.show();
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "shadow-editor" + suffix(), references, pictures));

    // Half-way through a drag with Shift: the layer, its handle and "X", "Y" on the step of 2.
    auto& preview = *view.editor()->preview();
    // Taken before the press; the positions of the drag are reckoned from this one point, so the
    // pointer travels exactly 31 to the right and 20 up.
    QPointF handle = preview.handleCentre();
    mouse(preview, QEvent::MouseButtonPress, handle, Qt::ShiftModifier);
    mouse(preview, QEvent::MouseMove, handle + QPointF(31, -20), Qt::ShiftModifier);
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(view, "shadow-editor-shift-drag" + suffix(), references, pictures));
    // Ends the drag only after the picture, at the same point as the move, so the view is not
    // destroyed with a button still held.
    mouse(preview, QEvent::MouseButtonRelease, handle + QPointF(31, -20), Qt::ShiftModifier);
}

TEST_P(Snapshots, ShadowLayerColumn)
{
    PaneEnvironment environment;
    auto theme = environment.theme();
    auto shadow = theme->addShadow();
    // The layers share the same offsets and blur, so apart from the inner one in the middle only
    // the colours tell the swatches apart. The last is white, which tests a swatch against a light
    // background.
    shadow->shadows = { themeLayer(false, 0, 1, 2, { 0, 0, 0, 1 }), themeLayer(false, 0, 1, 2, { 0.9, 0.2, 0.1, 1 }),
        themeLayer(true, 0, 1, 2, { 0.1, 0.6, 0.2, 1 }), themeLayer(false, 0, 1, 2, { 0.1, 0.3, 0.9, 1 }),
        themeLayer(false, 0, 1, 2, { 1, 1, 1, 1 }) };
    EditedShadow edited(shadow);
    // Index 2 is the green inner layer, the middle one of five, so the selected swatch has
    // neighbours on both sides.
    edited.model->select(edited.model->shadows.value()[2]);
    ShadowLayerList list(edited.model, theme);
    list.resize(40, 160);
    list.show();
    processEventsFor(1);
    EXPECT_TRUE(matchesSnapshot(list, "shadow-layer-column" + suffix(), references, pictures));
}

namespace {

// Builds a catalogue by decoding a JSON answer, so the decoder is exercised as well. The font
// files are local ones, so the previews need no network, but the DejaVu fonts have to be installed
// in this folder.
GoogleFontList dejaVuCatalogue()
{
    const std::string folder = "file:///usr/share/fonts/truetype/dejavu/";
    return Platform::JSONDecoder().decode<GoogleResponse>(R"({"kind":"k","items":[
        {"family":"Deja Sans","version":"v1","category":"sans-serif","files":{"regular":")" + folder + R"(DejaVuSans.ttf",
            "700":")" + folder + R"(DejaVuSans-Bold.ttf"}},
        {"family":"Deja Serif","version":"v1","category":"serif","files":{"regular":")" + folder + R"(DejaVuSerif.ttf"}},
        {"family":"Deja Mono","version":"v1","category":"monospace","files":{"regular":")" + folder + R"(DejaVuSansMono.ttf"}}]})").items;
}

}

TEST_P(Snapshots, WebFontBrowser)
{
    PaneEnvironment environment;
    auto family = std::make_shared<FontFamily>("body", std::shared_ptr<const GoogleFont>());
    // The family names "Deja Sans", the only one of the three catalogue entries with two files,
    // regular and 700.
    family->setFontNames("Deja Sans");
    // The loader returns the ready list, so the browser gets its catalogue without a request.
    GoogleFontView view(std::make_shared<GoogleFonts>([] { return dejaVuCatalogue(); }), family);
    view.resize(900, 560);
    view.show();
    // Polls instead of waiting a fixed time, because the samples arrive while events are
    // processed. After 500 rounds it gives up and the comparison is made regardless.
    for (int i = 0; i < 500; ++i) {
        auto previews = view.previews();
        // Two previews match the two files of "Deja Sans". The size is tested first, so the
        // indexing never goes past the end.
        if (previews.size() == 2 && previews[0]->sample() && previews[1]->sample())
            break;
        processEventsFor(10);
    }
    // A few more events after the last sample, so that it is also painted before the picture is
    // taken.
    processEventsFor(20);
    EXPECT_TRUE(matchesSnapshot(view, "web-font-browser" + suffix(), references, pictures));
}

// Holds the loader at a gate to picture the loading state, then opens the gate and lets the loader
// throw to picture the failed one.
TEST_P(Snapshots, WebFontBrowserLoadingAndFailed)
{
    PaneEnvironment environment;
    // The loader captures these locals by reference. They are declared before the fonts and the
    // view, so they are destroyed after them.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Has to run away from this thread: it waits for a flag that this thread sets only after the
    // first picture.
    auto fonts = std::make_shared<GoogleFonts>([&]() -> GoogleFontList {
        std::unique_lock lock(mutex);
        // The predicate covers a spurious wake-up and also a release that comes before the wait
        // has begun.
        released.wait(lock, [&] { return release; });
        throw GoogleFontsError("unreachable");
    });
    GoogleFontView view(fonts, std::make_shared<FontFamily>("body", std::shared_ptr<const GoogleFont>()));
    view.resize(600, 300);
    view.show();
    processEventsFor(20);
    // EXPECT lets the test go on after a mismatch. Leaving here would skip the release below and
    // keep the loader waiting.
    EXPECT_EQ(view.state(), GoogleFontView::State::loading);
    // The busy bar moves: compared with a wide tolerance.
    EXPECT_TRUE(matchesSnapshot(view, "web-font-browser-loading" + suffix(), references, pictures, 255 / 2));
    {
        // The flag is written under the mutex the loader checks it with, so the change cannot slip
        // in between its check and its wait. The lock ends with the block, before the
        // notification.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // Leaves as soon as the failure has reached the view, or after 500 rounds.
    for (int i = 0; i < 500 && view.state() != GoogleFontView::State::failed; ++i)
        processEventsFor(10);
    processEventsFor(20);
    EXPECT_TRUE(matchesSnapshot(view, "web-font-browser-failed" + suffix(), references, pictures));
}

TEST_P(Snapshots, FontResourcesPane)
{
    PaneEnvironment environment;
    // Reads a whole file into memory. A file that cannot be opened gives empty data and no error
    // here.
    auto bytes = [](const char* file) {
        std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + file, std::ios::binary);
        return Platform::Data(std::istreambuf_iterator<char>(in), {});
    };
    // The two fonts are read once, when the lambda is made, and kept inside it; later calls hand
    // out copies.
    FontResourceLookup lookup = [sans = bytes("DejaVuSans.ttf"), serif = bytes("DejaVuSerif.ttf")](const std::string& id) -> std::optional<FontResourceInfo> {
        if (id == "sans")
            return FontResourceInfo { true, "DejaVu Sans", sans };
        if (id == "serif")
            return FontResourceInfo { true, "DejaVu Serif", serif };
        // Whatever is not "sans" or "serif" is reported as invalid and without data; "photo" ends
        // up here.
        return FontResourceInfo { false, "photo.png", std::nullopt };
    };
    auto family = std::make_shared<FontFamily>("body", "Arial");
    // The family starts with the font name "Arial" and is switched to resources, of which it has
    // none yet: that is the empty pane.
    family->kind = FontFamily::FontKind::resources;
    FontFilesView view(family, lookup);
    view.resize(640, 520);
    view.show();
    processEventsFor(10);
    EXPECT_TRUE(matchesSnapshot(view, "font-resources-empty" + suffix(), references, pictures));

    for (const char* id : { "sans", "serif", "photo" })
        family->addResource(id);
    // The resources were added to the family directly, so the view is told to refresh before its
    // rows are read.
    view.refresh();
    for (int i = 0; i < 500; ++i) {
        // Only the first two rows are waited for: the third is the invalid resource, which has no
        // font data and so no sample to wait for.
        const auto& rows = view.rows();
        if (rows.size() == 3 && rows[0].preview->sample() && rows[1].preview->sample())
            break;
        processEventsFor(10);
    }
    processEventsFor(20);
    EXPECT_TRUE(matchesSnapshot(view, "font-resources" + suffix(), references, pictures));
}

// Runs the eight tests above twice, once in each appearance.
INSTANTIATE_TEST_SUITE_P(Appearances, Snapshots, ::testing::Values(Appearance::light, Appearance::dark));
