/*
 * Follows drags through an outline from writing the dragged rows to dropping them. A small outline
 * is built, pasteboardWriter() turns rows into mime data, and that data is then inspected, handed
 * to dropContext(), or sent to the viewport as enter, move and drop events. The types registered
 * beforehand decide what is written and accepted, so registration comes before the data is made.
 * Test items log or count the calls they get, which shows when values and promised files are
 * really produced.
 */
#include "support/ShownOutline.h"

#include "QZOutlineView/OutlineMimeData.h"
#include "QZOutlineView/OutlineVC.h"
#include "QZOutlineView/OutlineViewHandler.h"

#include "Platform/PropertyList.h"
#include "TestSupport/Files.h"

#include <fstream>

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace QZOutlineView;
using namespace QZOutlineView::testing;

namespace {

/// A folder whose model moves children when asked.
class MovingFolder : public Folder {
public:
    using Folder::Folder;
    void outlineViewInsertItem(const std::shared_ptr<ItemProtocol>& item, int index) override
    {
        // Clamps the position to the end: 4 becomes 3 when only three children are left.
        insert(item, std::size_t(std::min<int>(index, int(children.size()))));
    }
    void outlineViewRemoveItem(const std::shared_ptr<ItemProtocol>& item) override
    {
        // Works on a copy and publishes it through change(), so the model hears of the removal.
        auto after = children;
        std::erase(after, item);
        change(after);
    }
};

/// A row with custom drag types.
class TypedLeaf : public Leaf {
public:
    using Leaf::Leaf;
    std::vector<std::string> outlineViewItemCustomDragTypes() override { return { "text/plain", "application/x-page" }; }
    std::optional<Platform::PropertyList> outlineViewItemPasteboardPropertyList(const std::string& type) override
    {
        log.push_back("value " + type);
        return Platform::PropertyList(std::int64_t(7)); // no string, also for the text type
    }
    bool outlineViewItemAllowsInternalDrag() override { return internal; }
    std::vector<std::string> log;
    bool internal = true;
};

class PasteboardHandler : public OutlineViewHandler {
public:
    // Keeps a reference, so the list must outlive the handler.
    explicit PasteboardHandler(std::vector<std::string>& log) : log_(log) { }
    void updatePasteboardItem(const Item&, Platform::PropertyList::Dictionary&, const std::string& type) override { log_.push_back("update " + type); }

private:
    std::vector<std::string>& log_;
};

// One outline with a fixed tree: "group" holds "folder", which holds A to D. Counted from the top,
// the rows are group 0, folder 1, A 2, B 3, C 4 and D 5.
struct DragOutline {
    DragOutline()
    {
        folder = std::make_shared<MovingFolder>("folder", true);
        folder->children = leaves({ "A", "B", "C", "D" });
        group = std::make_shared<Folder>("group");
        group->children = { folder };
        vc.resize(300, 300);
        vc.setItems({ group });
        vc.show();
        // Lets the window lay itself out, so that row rectangles are valid when a test aims events
        // at them.
        QApplication::processEvents();
    }
    QModelIndex row(const std::string& identifier)
    {
        auto* model = static_cast<const OutlineItemModel*>(vc.outlineView().model());
        for (const TreeNode* node : vc.allTreeNodes())
            if (nameOf(*node) == identifier)
                return model->indexFor(*node);
        // An unknown identifier gives an invalid index.
        return {};
    }
    // Members are constructed in the order they are declared, so this one comes before vc: a
    // widget cannot be created before the application exists. The comma expression makes the call
    // and yields true.
    bool application = (TNZelvoUITesting::application(), true);
    std::shared_ptr<MovingFolder> folder;
    std::shared_ptr<Folder> group;
    OutlineVC vc;
};

}

TEST(OutlineVCDrag, RowsAreWrittenOnlyWithAnInternalType)
{
    DragOutline outline;
    auto typed = std::make_shared<TypedLeaf>("T");
    outline.folder->insert(typed, 4);
    std::vector<std::string> log;
    auto handler = std::make_shared<PasteboardHandler>(log);
    outline.vc.setHandler(handler);
    // The item has drag types of its own, yet without a registered internal type nothing is
    // written at all.
    EXPECT_EQ(outline.vc.pasteboardWriter({ outline.row("T") }), nullptr) << "no internal type, no drag";

    outline.vc.registerForInternalDragType("application/x-outline-row");
    for (bool internal : { true, false }) {
        SCOPED_TRACE(internal);
        typed->internal = internal;
        // Both lists are cleared on each pass, so the check after the loop sees the last pass
        // alone.
        log.clear();
        typed->log.clear();
        std::unique_ptr<QMimeData> data(outline.vc.pasteboardWriter({ outline.row("T") }));
        ASSERT_NE(data, nullptr);
        // The item's lines are appended after the handler's, so the final list is grouped by
        // source and not by time.
        for (const auto& line : typed->log)
            log.push_back(line);
        EXPECT_EQ(data->data("text/plain"), QByteArray()) << "a value that is no string writes the empty text";
        EXPECT_TRUE(data->hasFormat("text/plain"));
        EXPECT_EQ(Platform::PropertyList::read(Platform::dataFromString(data->data("application/x-page").toStdString())).integer(), 7);
        // An item that refuses internal drags still writes its custom types; only the row type is
        // left out.
        EXPECT_EQ(data->hasFormat("application/x-outline-row"), internal);
        if (internal) {
            // The payload carries the row counted from the top: T was inserted behind D, which is
            // row 5.
            EXPECT_EQ(OutlineMimeData::rowOfPayload(data->data("application/x-outline-row")), 6);
        }
    }
    // The handler is asked before each of the item's own values (the item logs into its own list).
    EXPECT_EQ(log, (std::vector<std::string> { "update text/plain", "update application/x-page", "value text/plain", "value application/x-page" }));
}

TEST(OutlineVCDrag, DropContextCountsOnlyOwnRowsAndLocalFiles)
{
    DragOutline first;
    DragOutline second;
    for (auto* outline : { &first, &second })
        outline->vc.registerForInternalDragType("application/x-outline-row");
    // Only the first outline takes URLs, and it is the one that receives the URL drop below.
    first.vc.registerForDraggedURLs();

    std::unique_ptr<QMimeData> own(first.vc.pasteboardWriter({ first.row("B") }));
    DropContext context = first.vc.dropContext(*own, nullptr, Qt::NoModifier);
    EXPECT_TRUE(context.fromThisOutline);
    EXPECT_EQ(context.draggedNodes.size(), 1u);

    // Same internal type and same identifier, but from the other outline, so neither of them can
    // decide where the rows came from.
    std::unique_ptr<QMimeData> foreign(second.vc.pasteboardWriter({ second.row("B") }));
    context = first.vc.dropContext(*foreign, nullptr, Qt::NoModifier);
    // The payload is still recognised as rows, though none of them is matched to a node here, and
    // the drop becomes a copy.
    ASSERT_TRUE(context.rows);
    EXPECT_FALSE(context.fromThisOutline);
    EXPECT_TRUE(context.draggedNodes.empty());
    EXPECT_EQ(OutlineDrop::validationOperation(context), Qt::CopyAction);

    QMimeData urls;
    urls.setUrls({ QUrl("https://example.com/a.html"), QUrl::fromLocalFile("/tmp/a.html") });
    context = first.vc.dropContext(urls, nullptr, Qt::ControlModifier);
    // Of the two URLs only the local file counts; the web address is dropped from the list.
    ASSERT_EQ(context.fileURLs.size(), 1u);
    EXPECT_EQ(context.fileURLs[0].path(), "/tmp/a.html");
    EXPECT_TRUE(context.copyModifier);
}

TEST(OutlineVCDrag, DropBelowTheLastRowMovesTheRowThere)
{
    DragOutline outline;
    outline.vc.registerForInternalDragType("application/x-outline-row");
    outline.vc.setSelectedItemIdentifiers({ "B" });
    std::unique_ptr<QMimeData> data(outline.vc.pasteboardWriter({ outline.row("B") }));
    QWidget* viewport = outline.vc.outlineView().viewport();
    QRect d = outline.vc.outlineView().visualRect(outline.row("D"));
    // One pixel above the lower edge of D, where a drop means below the row and not onto it.
    QPointF below(d.center().x(), d.bottom() - 1);

    // Moves and the drop go where the entering event was taken.
    QDragEnterEvent enter(below.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(below.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    auto target = outline.vc.outlineView().dropTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->first, outline.row("folder"));
    // Counted with B still in place: A is 0 and D is 3, so 4 means behind D. Once B is taken out,
    // the end of the list is 3, and B lands there.
    EXPECT_EQ(target->second, 4);

    QDropEvent drop(below, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(identifiers(outline.folder->children), (std::vector<std::string> { "A", "C", "D", "B" }));
    // The drop clears the target, so no drop mark stays behind.
    EXPECT_FALSE(outline.vc.outlineView().dropTarget());
}

TEST(OutlineVCDrag, DropOnALeafIsRefusedAtTheRootLevelToo)
{
    DragOutline outline;
    outline.vc.registerForInternalDragType("application/x-outline-row");
    std::unique_ptr<QMimeData> data(outline.vc.pasteboardWriter({ outline.row("B") }));
    QWidget* viewport = outline.vc.outlineView().viewport();
    QRect group = outline.vc.outlineView().visualRect(outline.row("group"));
    // Two refused places: the middle of leaf C, which would mean dropping onto it, and one pixel
    // under the top of the group, which would mean the root level above it.
    for (QPoint at : { outline.vc.outlineView().visualRect(outline.row("C")).center(), QPoint(group.center().x(), group.top() + 1) }) {
        // Each place gets its own enter event, because moves are delivered where the last enter
        // was taken.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        EXPECT_FALSE(move.isAccepted());
        EXPECT_FALSE(outline.vc.outlineView().dropTarget());
    }
}

namespace {

// An item that is its own promise delegate. It counts its writes and hands out whatever name holds
// at the time, so a test can change the name later.
class PromisingLeaf : public Leaf, public FilePromiseProviderDelegate {
public:
    using Leaf::Leaf;
    bool outlineViewItemCreatesFilePromise() override { return true; }
    std::optional<Platform::UTType> outlineViewItemFilePromiseType() override { return Platform::UTType::fromIdentifier("public.plain-text"); }
    std::vector<std::string> outlineViewItemCustomDragTypes() override { return { "application/x-page" }; }
    std::optional<Platform::PropertyList> outlineViewItemPasteboardPropertyList(const std::string&) override { return Platform::PropertyList(std::string("p")); }
    std::string filePromiseFileName(const std::string& type) override { return name; }
    void writePromiseTo(const Platform::URL& url) override
    {
        ++writes;
        std::ofstream(url.path()) << "promised";
    }
    std::string name = "page.txt";
    int writes = 0;
};

}

TEST(OutlineVCDrag, PromisedFilesAreWrittenOnceWhenFirstAskedFor)
{
    DragOutline outline;
    auto promising = std::make_shared<PromisingLeaf>("P");
    outline.folder->insert(promising, 0);
    std::vector<std::string> log;
    outline.vc.setHandler(std::make_shared<PasteboardHandler>(log));
    outline.vc.registerForInternalDragType("application/x-outline-row");
    outline.vc.registerForDraggedFiles();
    std::unique_ptr<QMimeData> data(outline.vc.pasteboardWriter({ outline.row("P") }));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(log.empty()) << "the handler is not asked for a promise";
    EXPECT_TRUE(data->hasFormat("application/x-page"));
    // Making the mime data and asking for its formats must not produce the file yet.
    EXPECT_EQ(promising->writes, 0) << "nothing written before it is asked for";

    // Asking for the URLs is what triggers the write. The second request below must return the
    // same URLs without writing again.
    auto urls = data->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(TestSupport::readFile(urls[0].toLocalFile().toStdString()), "promised");
    EXPECT_EQ(data->urls(), urls);
    // Checked before the receiver is used, because receiving the promise writes once more.
    EXPECT_EQ(promising->writes, 1);
    // Removes the promised file together with the folder it was written into.
    std::filesystem::remove_all(std::filesystem::path(urls[0].toLocalFile().toStdString()).parent_path());

    // Inside the process the drop gets a receiver that writes where it is told.
    DropContext context = outline.vc.dropContext(*data, nullptr, Qt::NoModifier);
    ASSERT_EQ(context.receivers.size(), 1u);
    EXPECT_EQ(context.receivers[0]->fileTypes(), std::vector<std::string> { "public.plain-text" });
    TestSupport::ScratchFolder folder;
    auto written = context.receivers[0]->receivePromisedFile(Platform::URL::fileURL(folder.path, Platform::URL::DirectoryHint::isDirectory));
    EXPECT_EQ(written.path(), (folder.path / "page.txt").string());
    // The promise arrives as a receiver and must not be listed as a plain file too, or the drop
    // would see it twice.
    EXPECT_TRUE(context.fileURLs.empty());

    // Changed after the context was made, so the receiver must read the name when it is asked to
    // write. A name that leads out of the target folder has to throw.
    promising->name = "../escape.txt";
    EXPECT_THROW(context.receivers[0]->receivePromisedFile(Platform::URL::fileURL(folder.path, Platform::URL::DirectoryHint::isDirectory)), std::runtime_error);
}
