/*
 * Runs a GoogleFontView against a small catalogue built in memory, whose font files lie on the
 * local disk, and checks loading, selection, filtering, lazy previews, teardown and idleness. Each
 * test makes a Browser, which joins a fetch callback, a FontFamily and the shown view. List,
 * detail and previews change while the event loop runs, so the tests poll with waitFor before they
 * read them. Checks that something does not happen use a fixed stretch of event processing
 * instead.
 */
#include "support/PaneFixture.h"

#include <TNTailwindUI/GoogleFontView.h>

#include <TNTailwind/theme/FontFamily.h>

#include <Platform/JSONCoding.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;

namespace {

// Ends in a slash because file names are appended directly. Tests that expect a loaded sample need
// the DejaVu fonts installed in this directory.
const std::string dejavu = "file:///usr/share/fonts/truetype/dejavu/";

// Real font files on disk as the style files; one style file that is no font.
std::string catalogueJSON(const std::string& notAFont)
{
    return R"({"kind":"webfonts#webfontList","items":[
        {"family":"Deja Sans","version":"v1","category":"sans-serif","files":{
            "regular":")" + dejavu + R"(DejaVuSans.ttf","italic":")" + dejavu + R"(DejaVuSans-Oblique.ttf",
            "700":")" + dejavu + R"(DejaVuSans-Bold.ttf","700italic":")" + dejavu + R"(DejaVuSans-BoldOblique.ttf",
            "menu":")" + dejavu + R"(DejaVuSans.ttf"}},
        {"family":"Broken","version":"v1","category":"display","files":{"regular":"file://)" + notAFont + R"("}},
        {"family":"Deja Serif","version":"v1","category":"serif","files":{"regular":")" + dejavu + R"(DejaVuSerif.ttf"}}]})";
}

// The fetch callback captures this, so a Browser has to stay where it was built. Members are
// destroyed in reverse order, which keeps the flag and the path alive longer than the GoogleFonts
// that reads them.
struct Browser {
    PaneEnvironment environment;
    std::filesystem::path notAFont = std::filesystem::temp_directory_path() / "google-font-view-not-a-font.ttf";
    // Atomic, so that the callback may read it on another thread while a test changes it.
    std::atomic<bool> reachable { true };
    std::shared_ptr<GoogleFonts> fonts;
    std::shared_ptr<FontFamily> family;
    std::unique_ptr<GoogleFontView> view;

    explicit Browser(std::string names, bool startReachable = true)
        : reachable(startReachable)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a preview can try to read it.
        std::ofstream(notAFont) << "plain text";
        fonts = std::make_shared<GoogleFonts>([this]() -> GoogleFontList {
            // Read anew at each fetch, so a test can let the first one fail and a later one
            // succeed on the same GoogleFonts.
            if (!reachable)
                throw GoogleFontsError("unreachable");
            return Platform::JSONDecoder().decode<GoogleResponse>(catalogueJSON(notAFont.string())).items;
        });
        // Starts without a Google font, only with names. After loading, a name found in the
        // catalogue fills googleFont, while an unknown one leaves it null and the names untouched.
        family = std::make_shared<FontFamily>("body", std::shared_ptr<const GoogleFont>());
        family->setFontNames(std::move(names));
        view = std::make_unique<GoogleFontView>(fonts, family);
        view->resize(760, 900);
        view->show();
    }
    ~Browser()
    {
        view.reset();
        std::filesystem::remove(notAFont);
    }
    // Checks before it processes events, so a condition that already holds returns at once. The
    // limit counts nominal steps of 10 ms (5000 gives 500 rounds), not measured time. The last
    // check covers what the final round brought.
    bool waitFor(const std::function<bool()>& done, int milliseconds = 5000)
    {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            if (done())
                return true;
            processEventsFor(10);
        }
        return done();
    }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> result;
        auto* model = view->list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            result.push_back(model->index(row, 0).data().toString().toStdString());
        return result;
    }
};

}

TEST(GoogleFontView, FailureThenRefresh)
{
    Browser browser("Deja Sans", false);
    ASSERT_TRUE(browser.waitFor([&] { return browser.view->state() == GoogleFontView::State::failed; }));
    // No events are processed between this call and the checks, so the failure page has to be up
    // to date when refresh returns.
    browser.view->refresh();
    EXPECT_TRUE(browser.view->failureLabel()->isVisible());
    EXPECT_EQ(browser.view->failureLabel()->text(), "Google Fonts failed to load");
    EXPECT_EQ(browser.view->refreshButton()->text(), "Refresh");
    EXPECT_FALSE(browser.family->googleFont.value());

    // Must come before the click, because the fetch started by the button reads the flag and would
    // otherwise fail again.
    browser.reachable = true;
    QTest::mouseClick(browser.view->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(browser.waitFor([&] { return browser.view->state() == GoogleFontView::State::loaded && !browser.rows().empty(); }));
    // The order is that of the catalogue; sorted by name, "Broken" would come first.
    EXPECT_EQ(browser.rows(), (std::vector<std::string> { "Deja Sans", "Broken", "Deja Serif" }));
    EXPECT_TRUE(browser.view->list()->isVisible());
}

TEST(GoogleFontView, AttachedFontWithItsPreviewsInTheClientsOrder)
{
    Browser browser("Deja Sans");
    ASSERT_TRUE(browser.waitFor([&] { return browser.view->detailTitle() != nullptr; }));
    ASSERT_TRUE(browser.family->googleFont.value());
    EXPECT_EQ(browser.view->detailTitle()->text(), "Deja Sans");
    EXPECT_EQ(browser.view->list()->currentIndex().row(), 0);
    EXPECT_EQ(browser.view->list()->model()->index(0, 0).data(Qt::UserRole).toString(), "4 styles");
    std::vector<std::string> titles;
    for (auto* preview : browser.view->previews())
        titles.push_back(preview->title().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string> { "Normal", "Italic", "Bold", "Bold Italic" }));
    // The first preview is in view: it loads and shows the sample in its font.
    auto* first = browser.view->previews().front();
    ASSERT_TRUE(browser.waitFor([&] { return first->sample() != nullptr; }));
    EXPECT_TRUE(first->sample()->rawFont().isValid());
    // This name comes from inside the font file. The catalogue says "Deja Sans", so a match proves
    // that the file was loaded rather than its family name looked up.
    EXPECT_EQ(first->sample()->rawFont().familyName(), "DejaVu Sans");

    // The categories titled, the value kept as the catalogue writes it.
    auto* picker = browser.view->categoryPicker();
    QStringList categories;
    for (int i = 0; i < picker->count(); ++i)
        categories << picker->itemText(i);
    // After "All fonts" the categories follow in the order in which the catalogue first uses them,
    // which puts "Serif" at index 3.
    EXPECT_EQ(categories, (QStringList { "All fonts", "Sans-serif", "Display", "Serif" }));

    // Choosing a row sets the family's names at once.
    browser.view->list()->setCurrentIndex(browser.view->list()->model()->index(2, 0));
    EXPECT_EQ(browser.family->fontNames(), "Deja Serif");
    // The title may lag behind the names, and the pointer is tested first because the title can be
    // missing while no detail is shown.
    ASSERT_TRUE(browser.waitFor([&] { return browser.view->detailTitle() && browser.view->detailTitle()->text() == "Deja Serif"; }));
}

TEST(GoogleFontView, SearchAndCategories)
{
    Browser browser("nothing of the catalogue");
    ASSERT_TRUE(browser.waitFor([&] { return browser.rows().size() == 3; }));
    EXPECT_FALSE(browser.family->googleFont.value());
    EXPECT_EQ(browser.family->fontNames(), "nothing of the catalogue");
    EXPECT_FALSE(browser.view->detailTitle()); // "No selection"

    // Typed in capitals to show that the search ignores case.
    QTest::keyClicks(browser.view->searchField(), "DEJA");
    EXPECT_TRUE(browser.waitFor([&] { return browser.rows() == std::vector<std::string> { "Deja Sans", "Deja Serif" }; }));
    auto* picker = browser.view->categoryPicker();
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand after the index is set.
    picker->setCurrentIndex(3);
    emit picker->activated(3);
    EXPECT_TRUE(browser.waitFor([&] { return browser.rows() == std::vector<std::string> { "Deja Serif" }; }));
    // Back to "All fonts" with "DEJA" still in the search field: both filters apply together, so
    // two rows return and not three.
    picker->setCurrentIndex(0);
    emit picker->activated(0);
    EXPECT_TRUE(browser.waitFor([&] { return browser.rows() == std::vector<std::string> { "Deja Sans", "Deja Serif" }; }));
    browser.view->searchField()->selectAll();
    QTest::keyClick(browser.view->searchField(), Qt::Key_Backspace);
    EXPECT_TRUE(browser.waitFor([&] { return browser.rows().size() == 3; }));
}

TEST(GoogleFontView, OnlyPreviewsInViewLoadAndAFileThatIsNoFontKeepsWaiting)
{
    Browser browser("Deja Sans");
    browser.view->resize(760, 190); // room for the title and about one preview
    ASSERT_TRUE(browser.waitFor([&] { return browser.view->previews().size() == 4 && browser.view->previews()[0]->hasStartedLoading(); }));
    // Gives previews outside the visible part time to start by mistake before the check that the
    // last one has not.
    processEventsFor(50);
    auto previews = browser.view->previews();
    EXPECT_FALSE(previews.back()->hasStartedLoading());
    auto* scroller = browser.view->previewScroller();
    // Scrolled to the end (again as the loaded samples grow the content), the last preview comes into view.
    EXPECT_TRUE(browser.waitFor([&] {
        // The maximum is read again in each round, since it grows with the content and one jump
        // could stop short of the end.
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        return previews.back()->hasStartedLoading();
    }));
    EXPECT_TRUE(browser.waitFor([&] { return previews.back()->sample() != nullptr; }));

    // Row 1 is "Broken", whose single file holds plain text. The previews gathered above belong to
    // the former font and are not used from here on.
    browser.view->list()->setCurrentIndex(browser.view->list()->model()->index(1, 0));
    ASSERT_TRUE(browser.waitFor([&] { return browser.view->previews().size() == 1 && browser.view->previews()[0]->hasStartedLoading(); }));
    // A missing sample can't be waited for, so the load gets a fixed 300 ms in which to fail.
    processEventsFor(300);
    EXPECT_EQ(browser.view->previews()[0]->sample(), nullptr);
    EXPECT_EQ(browser.view->previews()[0]->placeholder()->text(), "trying to load");
}

TEST(GoogleFontView, ClosingDuringDownloadsIsClean)
{
    for (int i = 0; i < 3; ++i) {
        Browser browser("Deja Sans");
        // The result is ignored on purpose, as the view is destroyed whether or not a load has
        // begun. Events are then processed while fonts and family still live, so late results can
        // arrive. With no expectation in the test, a failure shows only as a crash or hang.
        browser.waitFor([&] { return !browser.view->previews().empty() && browser.view->previews()[0]->hasStartedLoading(); });
        browser.view.reset();
        processEventsFor(100);
    }
}

TEST(GoogleFontView, IdleOnceTheListAndPreviewsAreShown)
{
    // Installed on the application, it sees the events of all objects in the main thread. The
    // comparison adds 0 or 1, and returning false lets each event go on to its receiver.
    struct TimerCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Timer;
            return false;
        }
    };
    Browser browser("Deja Sans");
    ASSERT_TRUE(browser.waitFor([&] { return !browser.view->previews().empty() && browser.view->previews()[0]->sample(); }));
    processEventsFor(300);
    // A focused text field blinks its cursor by a timer, which would be counted as activity.
    if (auto* focused = QApplication::focusWidget())
        focused->clearFocus();
    TimerCounter counter;
    qApp->installEventFilter(&counter);
    processEventsFor(1000);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.count, 0); // the busy indicator has stopped with its page hidden
}
