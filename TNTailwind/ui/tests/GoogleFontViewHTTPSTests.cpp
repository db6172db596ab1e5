// The web-font browser against a catalogue and style files served over loopback HTTPS.

#include "support/LoopbackCatalogue.h"
#include "support/PaneFixture.h"

#include <TNTailwindUI/GoogleFontView.h>

#include <TNTailwind/theme/FontFamily.h>

#include <TestSupport/Diagnostics.h>

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;

namespace {

// Tests the condition before waiting, so one that already holds costs no time. The check after the
// loop covers whatever the last step of 10 ms brought in.
bool waitFor(const std::function<bool()>& done, int milliseconds = 10000)
{
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (done())
            return true;
        processEventsFor(10);
    }
    return done();
}

// Reads the names from the list's model and not from painted rows, so entries scrolled out of
// sight are included.
std::vector<std::string> rows(GoogleFontView& view)
{
    std::vector<std::string> result;
    auto* model = view.list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        result.push_back(model->index(row, 0).data().toString().toStdString());
    return result;
}

// Starts with no catalogue font and only a name, which the view has to match against the catalogue
// once that has loaded.
std::shared_ptr<FontFamily> family(std::string names)
{
    auto made = std::make_shared<FontFamily>("body", std::shared_ptr<const GoogleFont>());
    made->setFontNames(std::move(names));
    return made;
}

}

TEST(GoogleFontViewHTTPS, UnreachableThenRefresh)
{
    PaneEnvironment environment;
    // Capturing starts before the first request, so the search for the key at the end covers the
    // output of the failed attempt and of the successful one.
    TestSupport::CapturedLines output;
    LoopbackCatalogue catalogue;
    // Stopped before the view exists, so its very first request finds no server.
    catalogue.stop();
    GoogleFontView view(catalogue.fonts(), family("Deja Sans"));
    view.resize(760, 600);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.state() == GoogleFontView::State::failed; }));
    processEventsFor(1);
    EXPECT_TRUE(view.failureLabel()->isVisible());
    EXPECT_EQ(view.failureLabel()->text(), "Google Fonts failed to load");
    EXPECT_EQ(view.refreshButton()->text(), "Refresh");

    catalogue.start();
    ASSERT_TRUE(catalogue.isListening());
    QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view.state() == GoogleFontView::State::loaded && !rows(view).empty(); }));
    EXPECT_EQ(rows(view), (std::vector<std::string> { "Deja Sans", "Broken", "Deja Serif" }));
    // The title widget may not exist yet while the detail side is being filled, so the pointer is
    // tested before its text.
    ASSERT_TRUE(waitFor([&] { return view.detailTitle() && view.detailTitle()->text() == "Deja Sans"; }));
    const auto requests = catalogue.requests();
    ASSERT_FALSE(requests.empty());
    // rfind with position 0 matches only at the start, making this a prefix test: the target may
    // go on with a query.
    EXPECT_EQ(requests.front().target.rfind(LoopbackCatalogue::cataloguePath, 0), 0u);
    EXPECT_EQ(output.take().find(LoopbackCatalogue::apiKey), std::string::npos); // the key is never printed
}

TEST(GoogleFontViewHTTPS, OnlyPreviewsInViewRequestTheirFilesOnceEach)
{
    PaneEnvironment environment;
    TestSupport::CapturedLines output;
    LoopbackCatalogue catalogue;
    GoogleFontView view(catalogue.fonts(), family("Deja Sans"));
    view.resize(760, 190); // room for the title and about one preview
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.previews().size() == 4 && view.previews()[0]->sample(); }));
    std::vector<std::string> titles;
    for (auto* preview : view.previews())
        titles.push_back(preview->title().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string> { "Normal", "Italic", "Bold", "Bold Italic" })); // "menu" is no style
    EXPECT_EQ(view.list()->model()->index(0, 0).data(Qt::UserRole).toString(), "4 styles");
    processEventsFor(100);
    auto before = catalogue.fileRequests();
    // Four styles are listed, but the low window shows only the upper ones, so at least one file
    // must not have been asked for.
    EXPECT_LT(before.size(), 4u);
    // Downloads run side by side: the order in which they arrive is not fixed.
    EXPECT_EQ(std::count(before.begin(), before.end(), "DejaVuSans.ttf"), 1);
    // Bold Italic is the last of the four and lies furthest below the visible part.
    EXPECT_EQ(std::count(before.begin(), before.end(), "DejaVuSans-BoldOblique.ttf"), 0);

    auto previews = view.previews();
    auto* scroller = view.previewScroller();
    ASSERT_TRUE(waitFor([&] {
        // Set again on every poll, because the maximum can grow as loaded samples change the
        // height of the content.
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        return std::all_of(previews.begin(), previews.end(), [](auto* preview) { return preview->sample() != nullptr; });
    }));
    // Going back to the top brings the first previews into view a second time. Exactly four
    // requests in the list below means that none of them was downloaded again.
    scroller->verticalScrollBar()->setValue(0);
    processEventsFor(100);
    auto after = catalogue.fileRequests();
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, (std::vector<std::string> { "DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans.ttf" }));
    EXPECT_EQ(previews.back()->sample()->rawFont().styleName(), "Bold Oblique");

    // A style file that is no font: "trying to load" stays, and one line says why.
    output.take();
    // Row 1 is "Broken", whose only style file isn't a font.
    view.list()->setCurrentIndex(view.list()->model()->index(1, 0));
    ASSERT_TRUE(waitFor([&] {
        auto files = catalogue.fileRequests();
        return std::count(files.begin(), files.end(), "not-a-font.ttf") == 1;
    }));
    ASSERT_TRUE(waitFor([&] { return output.lines().size() == 1; }));
    // One line has arrived; the extra time would let a repeated message show up and fail the exact
    // comparison below.
    processEventsFor(200);
    EXPECT_EQ(output.take(), "Unsucessfully registered font\n");
    ASSERT_EQ(view.previews().size(), 1u);
    EXPECT_EQ(view.previews()[0]->sample(), nullptr);
    EXPECT_EQ(view.previews()[0]->placeholder()->text(), "trying to load");
}

TEST(GoogleFontViewHTTPS, ClosingDuringDownloadsIsClean)
{
    PaneEnvironment environment;
    LoopbackCatalogue catalogue;
    auto fonts = catalogue.fonts();
    for (int i = 0; i < 3; ++i) {
        auto view = std::make_unique<GoogleFontView>(fonts, family("Deja Sans"));
        view->resize(760, 900);
        view->show();
        // Waits until the first preview has begun loading, so that the view is closed with work
        // under way.
        waitFor([&] { return !view->previews().empty() && view->previews()[0]->hasStartedLoading(); });
        // The font source is shared and outlives each view, so replies can still arrive for a view
        // that is gone. The short run after this gives them the chance.
        view.reset();
        processEventsFor(50);
    }
    processEventsFor(300);
}
