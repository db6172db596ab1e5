/*
 * Renders the outline offscreen of any host and compares it with stored reference pictures. One
 * test draws a bare view with sample rows in light and dark appearance; the other takes a whole
 * controller through a filter with matches, a filter without, and a drag hovering over a row. Both
 * let events run for a short while before each comparison, so that pending layout and painting are
 * done. The fixture prepares the application and icon font first, and puts the light appearance
 * back afterwards.
 */
#include "support/ShownOutline.h"

#include "QZOutlineView/OutlineMimeData.h"
#include "QZOutlineView/OutlineVC.h"
#include "view/OutlineCellDelegate.h"

#include <QDropEvent>
#include <QFontDatabase>
#include <QLabel>

#include <gtest/gtest.h>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;
using namespace TNZelvoUITesting;

namespace {

// References are read from the source tree, while the second folder lies in the build tree.
const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "QZOutlineView/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/QZOutlineView";

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        // A static local, so the font is registered once per process however many tests run;
        // addApplicationFont gives -1 on failure. The application has to exist before the font
        // database is used.
        static bool font = QFontDatabase::addApplicationFont(ZELVO_SOURCE_DIR "/node_modules/font-awesome/fonts/fontawesome-webfont.ttf") >= 0;
        ASSERT_TRUE(font);
    }
    // The appearance outlasts a test, and the loop in OutlineRows ends on dark.
    void TearDown() override { setAppearance(Appearance::light); }
};

class HeaderItem : public Folder {
public:
    using Folder::Folder;
    std::string outlineViewItemTitle() const override { return "Pages of the site"; }
    // The QPointer does not own the widget and turns null when it is destroyed; the test keeps the
    // widget itself.
    QPointer<QWidget> outlineViewItemOptionsView() override { return options; }
    QPointer<QWidget> options;
};

class Options : public QLabel, public ItemOptionsProtocol {
public:
    Options() : QLabel("+")
    {
        setAlignment(Qt::AlignCenter);
        setFixedSize(20, 18);
        setStyleSheet("border: 1px solid gray; border-radius: 4px;");
    }
};

// The order matters: OutlineRows reaches the loading row as items[1]. The other rows cover a
// supplied image, a picture that never arrives, icon snippets in a title, and a coloured title too
// long for the view.
std::vector<std::shared_ptr<PictureItem>> rows()
{
    auto image = std::make_shared<PictureItem>("image", "Index page.html");
    image->image = solidImage(QColor(0x30, 0x80, 0xd0));
    auto loading = std::make_shared<PictureItem>("loading", "Loading picture");
    auto warning = std::make_shared<PictureItem>("warning", "Missing picture");
    auto glyphs = std::make_shared<PictureItem>("glyphs", "<i class=\"fa fa-home\"></i> Home <i class=\"fa fa-star\"></i>");
    glyphs->hasImage = false;
    auto match = std::make_shared<PictureItem>("match", "Tab Bar and a title long enough to lose its middle part");
    match->hasImage = false;
    match->color = QColor(0xb0, 0x30, 0x30);
    std::vector<std::shared_ptr<PictureItem>> all { image, loading, warning, glyphs, match };
    for (auto& item : all)
        item->searchable = "ab"; // every row stays under the filter; only one title shows the match
    return all;
}

/// A folder that takes no drop itself: its parent is offered the gap after it.
class RefusingFolder : public Folder {
public:
    using Folder::Folder;
    bool outlineViewItemValidateDrop(const DraggingInfo&, int) override { return false; }
};

}

TEST_F(Snapshots, OutlineRows)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        setAppearance(appearance);
        Options options;
        auto header = std::make_shared<HeaderItem>("header");
        header->options = &options;
        auto items = rows();
        header->children.assign(items.begin(), items.end());
        ShownOutline outline({}, QSize(260, 200));
        outline.view.cellDelegate().enableFontAwesome = true;
        // One hour between steps, far longer than the test runs, so the spinner cannot advance
        // before the picture is taken.
        outline.view.cellDelegate().spinnerInterval = 3600 * 1000; // the first phase only
        outline.model.setItems({ header }, std::string("ab"));
        outline.view.expandAll();
        outline.view.resize(260, 200);
        processEventsFor(50);
        // Sent after the rows have been laid out, so the row changes to its loading state while
        // shown; the events processed next let it repaint.
        items[1]->loading.send(true);
        processEventsFor(30);
        std::string name = appearance == Appearance::light ? "rows-light" : "rows-dark";
        EXPECT_TRUE(matchesSnapshot(outline.view, name, references, pictures));
    }
}

TEST_F(Snapshots, ControllerSearchNothingFoundAndDropTarget)
{
    AnimationClock clock(AnimationClock::Mode::instant); // the field's clear button fades in
    // The executor is installed before the controller is made and, being declared earlier, is
    // removed only after the controller is destroyed.
    auto executor = std::make_shared<QtLoopExecutor>();
    Platform::ScopedMainExecutor main(executor);
    auto group = std::make_shared<Folder>("Site");
    auto folder = std::make_shared<RefusingFolder>("Blog", true);
    folder->children = leaves({ "First post", "Second post", "Tabs and bars" });
    group->children = { folder, std::make_shared<Leaf>("About"), std::make_shared<Leaf>("Contact") };
    OutlineVC vc;
    vc.resize(240, 220);
    vc.setItems({ group });
    vc.show();
    processEventsFor(50);

    // Of the titles here, only "First post" and "Second post" contain "po".
    vc.setFilter(std::string("po"));
    processEventsFor(50);
    EXPECT_TRUE(matchesSnapshot(vc, "controller-filtered", references, pictures));

    vc.setFilter(std::string("nothing like it"));
    processEventsFor(50);
    EXPECT_TRUE(matchesSnapshot(vc, "controller-nothing-found", references, pictures));

    // Dropping the filter brings the whole tree back, so the indexes below must be taken after
    // this: row 0 under "Site" is "Blog" and row 1 is "About".
    vc.setFilter(std::nullopt);
    vc.registerForInternalDragType("application/x-outline-row");
    auto* model = static_cast<const OutlineItemModel*>(vc.outlineView().model());
    QModelIndex blog = model->index(0, 0, model->index(0, 0));
    QModelIndex about = model->index(1, 0, model->index(0, 0));
    // The registration above is what makes rows draggable. The returned data is held here, since
    // the events below only borrow the pointer.
    std::unique_ptr<QMimeData> data(vc.pasteboardWriter({ about }));
    // A drop on "Blog", which refuses it, goes to the gap after it in "Site".
    QRect first = vc.outlineView().visualRect(blog);
    // The centre of the row proposes a drop on it rather than in a gap beside it. The enter event
    // goes first, as in a real drag, and both go to the viewport, where a scroll area receives its
    // drag events.
    QDragEnterEvent enter(first.center(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vc.outlineView().viewport(), &enter);
    QDragMoveEvent move(first.center(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vc.outlineView().viewport(), &move);
    processEventsFor(50);
    // No leave or drop event has been sent, so the target is still shown when the picture is
    // taken.
    EXPECT_TRUE(matchesSnapshot(vc, "controller-drop-target", references, pictures));
}
