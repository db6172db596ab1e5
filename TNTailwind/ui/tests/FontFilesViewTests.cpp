/*
 * Tests the pane that lists a font family's resource files, filled by drag and drop. A drop writes
 * an identifier to the family, the view rebuilds its rows from the family's list, and each row
 * looks its identifier up to choose a title and a preview. The lookup is a stub with a fixed
 * answer for each kind of resource, so no project is needed. Previews load in the background,
 * which is why some checks poll for a result.
 */
#include "support/PaneFixture.h"

#include <TNTailwindUI/FontFilesView.h>
#include <TNTailwindUI/GoogleFontView.h>

#include <TNTailwind/theme/FontFamily.h>

#include <TNZelvoExtensions/PasteboardTypes.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QRawFont>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace TNTailwind;
using namespace TNTailwindUI;
using namespace TNTailwindUITests;
using namespace TNZelvoUITesting;

namespace {

// Reads the font whole. If the file isn't installed the result is empty, no sample ever appears,
// and the preview test stops at its first wait.
Platform::Data dejaVuBytes()
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return Platform::Data(std::istreambuf_iterator<char>(file), {});
}

// The host: a font with its bytes, an image, a valid font without bytes, a valid font with bad bytes, and
// nothing for anything else.
FontResourceLookup hostLookup()
{
    // Read once and captured by value, so the returned lookup keeps its own bytes and can outlive
    // this function.
    auto font = dejaVuBytes();
    return [font](const std::string& id) -> std::optional<FontResourceInfo> {
        if (id == "font")
            return FontResourceInfo { true, "DejaVu Sans", font };
        if (id == "image")
            return FontResourceInfo { false, "photo.png", std::nullopt };
        if (id == "no-bytes")
            return FontResourceInfo { true, "Bytes Later", std::nullopt };
        if (id == "bad-bytes")
            return FontResourceInfo { true, "Broken", Platform::dataFromString("not a font") };
        return std::nullopt;
    };
}

QString resourceType()
{
    const auto type = TNZelvoExtensions::PasteboardType::tnSiteResource;
    return QString::fromUtf8(type.data(), qsizetype(type.size()));
}

// Enters and drops resource identifiers (one per line) with the given actions; whether the entry was accepted.
bool drop(QWidget& target, const QString& lines, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    // The events keep only a pointer to this data, so it must live until both have been delivered.
    QMimeData data;
    data.setData(resourceType(), lines.toUtf8());
    QDragEnterEvent enter(QPoint(10, 10), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &enter);
    // What the platform does: a drag the target refused gets no drop; a disabled target gets no drag events.
    if (!target.isEnabled() || !enter.isAccepted())
        return false;
    // Built with the same data and actions as the entry, as in a real drag where the offer doesn't
    // change on the way.
    QDropEvent dropped(QPointF(10, 10), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &dropped);
    return true;
}

// Lists the identifiers in display order, duplicates included, so that a comparison covers both
// order and count.
std::vector<std::string> ids(const FontFilesView& view)
{
    std::vector<std::string> result;
    for (const auto& row : view.rows())
        result.push_back(row.resourceId);
    return result;
}

struct Pane {
    PaneEnvironment environment;
    std::shared_ptr<FontFamily> family = std::make_shared<FontFamily>("body", "Arial");
    std::unique_ptr<FontFilesView> view;

    // The family is switched to resource files before the view is made, so the view never sees it
    // as a named font.
    Pane()
    {
        family->kind = FontFamily::FontKind::resources;
        view = std::make_unique<FontFilesView>(family, hostLookup());
        view->resize(600, 700);
        view->show();
        processEventsFor(1);
    }
    ~Pane() { view.reset(); }
};

// Polls up to 500 times in steps of 10, about five seconds, and stops as soon as the condition
// holds. The last call reports whether it was met.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        processEventsFor(10);
    return done();
}

}

TEST(FontFilesView, EmptyStateDropsAndRemoval)
{
    Pane pane;
    EXPECT_TRUE(pane.view->emptyState()->isVisible());
    QStringList texts;
    for (auto* label : pane.view->emptyState()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList { "First, add fonts to your project resources", "Then drag and drop the resources here" }));

    EXPECT_TRUE(drop(*pane.view, "font\nimage\nno-bytes")); // three dragged: the first is taken
    EXPECT_EQ(pane.family->resources.value(), (std::vector<std::string> { "font" }));
    EXPECT_FALSE(pane.view->emptyState()->isVisible());
    EXPECT_TRUE(drop(*pane.view, "image"));
    EXPECT_TRUE(drop(*pane.view, "font")); // a duplicate is listed twice
    EXPECT_EQ(ids(*pane.view), (std::vector<std::string> { "font", "image", "font" }));

    // Only a copy is taken: a source that offers only a move is refused.
    EXPECT_FALSE(drop(*pane.view, "no-bytes", Qt::MoveAction));
    EXPECT_EQ(pane.family->resources.value().size(), 3u);

    const auto& rows = pane.view->rows();
    EXPECT_EQ(rows[0].remove->accessibleName(), "Remove DejaVu Sans");
    EXPECT_EQ(rows[0].remove->toolTip(), "Remove font");
    rows[2].remove->click(); // the first occurrence goes
    processEventsFor(1);
    EXPECT_EQ(ids(*pane.view), (std::vector<std::string> { "image", "font" }));
    // The first row is fetched anew on each pass, since every removal changes the list.
    for (int i = 0; i < 2; ++i) {
        pane.view->rows()[0].remove->click();
        processEventsFor(1);
    }
    EXPECT_TRUE(pane.view->rows().empty());
    EXPECT_TRUE(pane.view->emptyState()->isVisible());
}

TEST(FontFilesView, PreviewStates)
{
    Pane pane;
    for (const char* id : { "font", "image", "no-bytes", "bad-bytes", "unknown" })
        pane.family->addResource(id);
    pane.view->refresh();
    const auto& rows = pane.view->rows();
    ASSERT_EQ(rows.size(), 5u);
    // Waits for the one preview that can succeed; the checks below would otherwise read it while
    // it is still loading.
    ASSERT_TRUE(waitFor([&] { return rows[0].preview->sample() != nullptr; }));
    EXPECT_EQ(rows[0].preview->title(), "DejaVu Sans");
    EXPECT_EQ(rows[0].preview->sample()->rawFont().familyName(), "DejaVu Sans");
    // The broken bytes give no sample to wait for, so this leaves time for that attempt to fail
    // before the states are read.
    processEventsFor(100);
    struct Expected {
        FontResourcePreviewState state;
        const char* text;
        const char* title;
        const char* removeName;
    };
    // Missing bytes and unreadable bytes end in the same state, and both keep the resource's
    // title. An identifier the lookup doesn't know has no title, so its remove button falls back
    // to the general "Remove font". The first entry has no text because it shows a sample instead
    // of a placeholder.
    const Expected expected[] = {
        { FontResourcePreviewState::shown, nullptr, "DejaVu Sans", "Remove DejaVu Sans" },
        { FontResourcePreviewState::invalid, "Invalid font resource", "photo.png", "Remove photo.png" },
        { FontResourcePreviewState::validWithoutFont, "trying to load", "Bytes Later", "Remove Bytes Later" },
        { FontResourcePreviewState::validWithoutFont, "trying to load", "Broken", "Remove Broken" },
        { FontResourcePreviewState::waiting, "trying to load", "", "Remove font" },
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].preview->state(), expected[i].state) << i;
        if (expected[i].text)
            EXPECT_EQ(rows[i].preview->placeholder()->text(), expected[i].text) << i;
        EXPECT_EQ(rows[i].preview->title(), expected[i].title) << i;
        EXPECT_EQ(rows[i].remove->accessibleName(), expected[i].removeName) << i;
    }
}

TEST(FontFilesView, DisabledPaneAndAnotherFamily)
{
    Pane pane;
    pane.view->setEnabled(false);
    EXPECT_FALSE(drop(*pane.view, "font"));
    // A drop that reaches a disabled pane all the same is ignored.
    QMimeData data;
    data.setData(resourceType(), "font");
    // Sent directly, because the helper above returns before the drop when its target is disabled.
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(pane.view.get(), &dropped);
    EXPECT_TRUE(pane.family->resources.value().empty());
    pane.view->setEnabled(true);

    auto other = std::make_shared<FontFamily>("headings", "Arial");
    other->kind = FontFamily::FontKind::resources;
    other->addResource("image");
    pane.view->setFamily(other);
    // Read without processing events: switching families replaces the rows at once.
    EXPECT_EQ(ids(*pane.view), (std::vector<std::string> { "image" }));
    EXPECT_TRUE(drop(*pane.view, "font"));
    EXPECT_EQ(other->resources.value(), (std::vector<std::string> { "image", "font" }));
    // After the switch, drops go to the new family alone; the earlier one is still empty.
    EXPECT_TRUE(pane.family->resources.value().empty());
}
