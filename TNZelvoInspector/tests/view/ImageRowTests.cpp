/*
 * Exercises the image row: loading its picture, clearing it, drag and drop, the context menu and
 * the open panel. ImageRowFixture builds a model with two hooks, one answered at once by the host
 * and one answered by a coroutine, and configures a single ImageVC with it. A picture request can
 * wait at a Gate that the test opens by hand, so the test decides in which order loads end. Loads
 * resume through the executor and the Qt event loop, so settle() comes between a step and the
 * check of the picture it leads to.
 */
#include "support/ImageProperties.h"
#include "support/RowFixture.h"

#include <TNZelvoInspector/ImageContextModel.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>
#include <TNZelvoInspector/view/ImageVC.h>

#include <Platform/MainExecutor.h>
#include <TNZelvoExtensions/TNResource.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QThread>
#include <QToolButton>

#include <coroutine>
#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
namespace Hook = TNZelvoInspector::InspectorHook;

namespace {

/// An answer the test releases by hand, resumed on the executor of the task that waits for it.
struct Gate {
    // Holds a single handle, so one gate serves one waiting task at a time.
    std::coroutine_handle<> waiter;
    Platform::Executor* executor = nullptr;
    bool open = false;

    struct Awaiter {
        Gate& gate;
        bool await_ready() const noexcept { return gate.open; }
        template <class Promise>
        void await_suspend(std::coroutine_handle<Promise> handle)
        {
            // Suspending just stores the handle and its executor; nothing runs again until
            // release(). The handle keeps its promise type here because contextOf() finds the
            // executor through it.
            gate.waiter = handle;
            gate.executor = Platform::contextOf(handle).executor;
        }
        void await_resume() const noexcept { }
    };
    Awaiter operator co_await() { return Awaiter { *this }; }

    void release()
    {
        // Set before the resume, so a task that reaches the gate later passes without suspending.
        // With no waiter yet, release() does nothing more than this. Exchanging the handle for an
        // empty one keeps a second release() from resuming the same coroutine twice.
        open = true;
        if (waiter)
            executor->resume(std::exchange(waiter, {}));
    }
};

// Makes a square of four-byte pixels that start at 255, so the fourth byte of each stays opaque. A
// red of 255 sets the two middle bytes to 0 and gives pure red; another value sets them to 255.
Platform::Image solid(int side, std::uint8_t red)
{
    std::vector<std::uint8_t> pixels(std::size_t(side * side * 4), 255);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i + 1] = pixels[i + 2] = red == 255 ? 0 : 255, pixels[i] = red;
    return Platform::Image(side, side, std::move(pixels));
}

/// Answers each picture request once its gate opens: a picture whose width names the id, or an error for "bad".
struct AsyncImageHost {
    std::map<std::string, std::shared_ptr<Gate>> gates;
    std::vector<std::string> asked;
    bool offGuiThread = false;

    // Takes the gate and the id by value, so both live in the coroutine frame and survive the
    // suspension whatever happens to the map or the request.
    static Platform::Task<std::any> answer(std::shared_ptr<Gate> gate, std::string id)
    {
        if (gate)
            co_await *gate;
        // Thrown after the gate, so a failure can be held back like a picture and reaches whoever
        // awaits the task.
        if (id == "bad")
            throw std::runtime_error("no such picture");
        // The width is the length of the id plus 1: "second!" gives 8, "abc" gives 4 and the empty
        // id gives 1, which still differs from the 0 that stands for no picture.
        co_return std::any(solid(int(id.size()) + 1, 255));
    }

    AsyncHook hook()
    {
        // The lambda captures this, so the host must outlive the models that hold the hook. It
        // notes the id when the request is made, before the returned task has to finish, and an id
        // without a gate is answered without waiting.
        return [this](InspectorHookAppKit request) {
            // Or-ing keeps the flag set once a single request has come from another thread.
            offGuiThread |= QThread::currentThread() != qApp->thread();
            const std::string id = std::get<Hook::Image>(request).id;
            asked.push_back(id);
            auto found = gates.find(id);
            return answer(found == gates.end() ? nullptr : found->second, id);
        };
    }
};

struct ImageRowFixture : RowFixtureBase {
    ImageHost host;
    AsyncImageHost images;
    bool hookOffGuiThread = false;
    std::unique_ptr<ImageVC> row;

    ImageRowFixture()
    {
        // Made without a parent, so the unique_ptr is the sole owner of the row.
        row.reset(dynamic_cast<ImageVC*>(rows.kind("ImageVC")->make(nullptr)));
    }

    std::shared_ptr<ImageContextModel> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property = imageProperty())
    {
        // Reads the fixture's context at the time of the call. A test that wants the row bound to
        // other data replaces fixture.context first and then calls model() again.
        auto params = environment.params(std::move(property), context, page, { std::make_shared<TestNode>() });
        params.hook = [this, hook = host.hook()](const InspectorHookAppKit& request) {
            hookOffGuiThread |= QThread::currentThread() != qApp->thread();
            return hook(request);
        };
        params.asyncHook = images.hook();
        return std::dynamic_pointer_cast<ImageContextModel>(makeItemModel(params, models));
    }

    ImageVC& bind(const std::shared_ptr<ImageContextModel>& model)
    {
        // Configures the same row widget each time, which is how the tests reproduce reuse. Qt
        // events run here but the executor is not drained, so a load queued by the binding has not
        // necessarily started when this returns.
        rows.configureItem(*row, model, rowEnvironment);
        row->resize(300, 92);
        row->show();
        QApplication::processEvents();
        return *row;
    }

    void settle()
    {
        // Draining the executor can post Qt events, and those can queue more work for the
        // executor, so one pass might stop halfway through a load. Five rounds carry the chains
        // used here to their end.
        for (int i = 0; i < 5; ++i) {
            environment.drain();
            QApplication::processEvents();
        }
    }

    int shownWidth() const { return row->image() ? row->image()->width() : 0; }
};

// The ids are separated by line breaks. The caller owns the returned data; enter() and drop() take
// it over and delete it.
QMimeData* resourceDrag(const std::string& ids)
{
    auto* data = new QMimeData;
    data->setData(ImageDropView::siteResourceFormat(), QByteArray::fromStdString(ids));
    return data;
}

QMimeData* urlDrag(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

/// The action a synthesised drag entering the well gets (none when refused).
Qt::DropAction enter(ImageDropView& well, QMimeData* data, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    // The event stores just the pointer, so the data has to stay alive until sendEvent() has
    // returned.
    std::unique_ptr<QMimeData> owned(data);
    QDragEnterEvent event(QPoint(10, 10), actions, data, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so an accepted event with an action can come from nothing but
    // the well's own handler.
    event.setDropAction(Qt::IgnoreAction);
    event.ignore();
    QApplication::sendEvent(&well, &event);
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
}

/// A drag that enters the well and is dropped there, as a real one is (the drop goes to the entered widget).
void drop(ImageDropView& well, QMimeData* data)
{
    std::unique_ptr<QMimeData> owned(data);
    QDragEnterEvent entered(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &entered);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &event);
}

}

TEST(ImageRow, OnlyTheNewestLoadShowsItsPicture)
{
    ImageRowFixture fixture;
    // The ids differ in length so that the width tells whose picture is shown: 6 for "first", 8
    // for "second!".
    fixture.images.gates["first"] = std::make_shared<Gate>();
    fixture.images.gates["second!"] = std::make_shared<Gate>();
    fixture.context->setValue<std::string>("image", "first");
    auto model = fixture.model();
    auto& row = fixture.bind(model);
    fixture.settle();
    EXPECT_FALSE(row.image()) << "the first load is still waiting";

    fixture.context->setValue<std::string>("image", "second!");
    fixture.settle();
    fixture.images.gates["second!"]->release();
    fixture.settle();
    EXPECT_EQ(fixture.shownWidth(), 8);
    // Opening the gates in the reverse order lets the older load finish last, the case in which a
    // late answer could overwrite the newer picture.
    fixture.images.gates["first"]->release();
    fixture.settle();
    EXPECT_EQ(fixture.shownWidth(), 8) << "the earlier load ends later and is dropped";
    EXPECT_EQ(row.imageView()->image().width(), 8);

    // This id has no gate, so its load fails during the next settle(). The picture of width 8 must
    // go and not stay as a stale one.
    fixture.context->setValue<std::string>("image", "bad");
    fixture.settle();
    EXPECT_FALSE(row.image()) << "a failed load shows none";
    EXPECT_FALSE(fixture.images.offGuiThread) << "every picture request ran on the GUI thread";
    EXPECT_FALSE(fixture.hookOffGuiThread);
}

TEST(ImageRow, ReuseDuringALoadKeepsWhatTheBindingSet)
{
    ImageRowFixture fixture;
    fixture.images.gates["slow"] = std::make_shared<Gate>();
    fixture.context->setValue<std::string>("image", "slow");
    auto& row = fixture.bind(fixture.model());
    fixture.settle();

    auto other = Context::make();
    fixture.context = other;
    // The new context holds no image, so the second binding asks for the empty id. Without this
    // gate the answer would be a picture of width 1, and the check that the row shows none could
    // not single out the cancelled load.
    fixture.images.gates[""] = std::make_shared<Gate>();
    fixture.bind(fixture.model());
    fixture.images.gates["slow"]->release();
    fixture.settle();
    EXPECT_FALSE(row.image()) << "the cancelled load never sets the picture";
    // The second load is still waiting at its gate here. Preparing for reuse has to cancel it as
    // well, so opening the gate afterwards leaves the row without a picture.
    row.prepareForReuse();
    fixture.images.gates[""]->release();
    fixture.settle();
    EXPECT_FALSE(row.image());
}

TEST(ImageRow, ALoadCancelledBeforeItRanAsksNothing)
{
    ImageRowFixture fixture;
    fixture.context->setValue<std::string>("image", "first");
    // No settle() between the two bindings: the first load is queued but has not run, and the
    // second binding cancels it before it can call the hook.
    fixture.bind(fixture.model());
    fixture.context = Context::make();
    fixture.bind(fixture.model());
    fixture.settle();
    EXPECT_EQ(fixture.images.asked, std::vector<std::string> { "" }) << "only the rebound row's picture is asked for";
}

TEST(ImageRow, ClearWritesTheEmptyIdAndReloads)
{
    ImageRowFixture fixture;
    fixture.context->setValue<std::string>("image", "abc");
    auto& row = fixture.bind(fixture.model());
    fixture.settle();
    EXPECT_EQ(fixture.shownWidth(), 4);
    // Forgets the request for "abc", so whatever is recorded from here on was caused by the click.
    fixture.images.asked.clear();
    row.clearButton()->click();
    fixture.settle();
    ASSERT_FALSE(fixture.page->calls.empty());
    EXPECT_EQ(fixture.page->calls.back().value, ContextValue::string(""));
    ASSERT_FALSE(fixture.images.asked.empty());
    EXPECT_EQ(fixture.images.asked.back(), "") << "the picture of the empty id is asked for again";
    // The host answers the empty id too, with a picture of width 0 + 1, so 1 shows that the reload
    // went through and 0 would mean that nothing was loaded.
    EXPECT_EQ(fixture.shownWidth(), 1);
}

TEST(ImageRow, DragsAreFilteredByTheAcceptRule)
{
    ImageRowFixture fixture;
    auto gif = TNZelvoExtensions::TNResource::make();
    gif->setName("clip.gif");
    auto png = TNZelvoExtensions::TNResource::make();
    png->setName("photo.png");
    fixture.host.resources = { { "gif", gif }, { "png", png } };
    // The rule takes images in general but excludes gif, so the two resources, told apart by the
    // extension in their names, fall on different sides of it.
    auto& row = fixture.bind(fixture.model(imageProperty(R"("types":[],"accepts":"image/*","excludes":"gif")")));
    auto& well = *row.imageView();

    struct Case {
        const char* description;
        // A function and not the data itself, because enter() deletes what it is given and the
        // cases run twice.
        std::function<QMimeData*()> data;
        Qt::DropAction expected;
    };
    // A resource the host cannot name gives the rule nothing to judge and is let in. With several
    // files, one refused file refuses the whole drag: a.png alone is taken, a.png together with
    // b.gif is not.
    const Case cases[] = {
        { "a resource the host does not know", [] { return resourceDrag("\nunknown\nother"); }, Qt::CopyAction },
        { "a known resource the rule takes", [] { return resourceDrag("png"); }, Qt::CopyAction },
        { "a known resource the rule refuses", [] { return resourceDrag("gif"); }, Qt::IgnoreAction },
        { "a file the rule takes", [] { return urlDrag({ QUrl::fromLocalFile("/tmp/a.png") }); }, Qt::CopyAction },
        { "a file the rule refuses", [] { return urlDrag({ QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.gif") }); },
            Qt::IgnoreAction },
        { "a web address", [] { return urlDrag({ QUrl("http://example.invalid/a.png") }); }, Qt::IgnoreAction },
        { "plain text", [] { auto* d = new QMimeData; d->setText("png"); return d; }, Qt::IgnoreAction },
    };
    for (const auto& c : cases)
        EXPECT_EQ(enter(well, c.data()), c.expected) << c.description;
    // The same resource was taken above when copying was among the offered actions, so the refusal
    // comes from the action alone.
    EXPECT_EQ(enter(well, resourceDrag("png"), Qt::MoveAction), Qt::IgnoreAction) << "only a copy is taken";

    // The same cases again on a disabled well, where even those accepted before must be refused.
    well.setEnabled(false);
    for (const auto& c : cases)
        EXPECT_EQ(enter(well, c.data()), Qt::IgnoreAction) << "disabled: " << c.description;
}

TEST(ImageRow, AcceptAllTakesAnyFileButNoWebAddress)
{
    ImageRowFixture fixture;
    auto& well = *fixture.bind(fixture.model()).imageView();
    EXPECT_EQ(enter(well, urlDrag({ QUrl::fromLocalFile("/tmp/notes.txt") })), Qt::CopyAction);
    // A text file has just been taken, so the type cannot be the reason here: the address is
    // refused because it is no local file, although it ends in .png.
    EXPECT_EQ(enter(well, urlDrag({ QUrl("https://example.invalid/a.png") })), Qt::IgnoreAction);
}

TEST(ImageRow, DropsGoThroughTheModel)
{
    ImageRowFixture fixture;
    auto& row = fixture.bind(fixture.model());
    auto& well = *row.imageView();
    // The leading line break gives an empty first entry, which is skipped. R7 is used and R8 is
    // left out, so a single request goes to the host.
    drop(well, resourceDrag("\nR7\nR8\n"));
    auto ensured = fixture.host.sent<Hook::EnsureResourceExistsInProject>();
    ASSERT_EQ(ensured.size(), 1u);
    EXPECT_EQ(ensured[0].resourceId, "R7") << "the first identifier";
    // The test plays the host: it confirms the resource through the completion, and the id is then
    // found in the context.
    ensured[0].completion("R7");
    EXPECT_EQ(fixture.context->value<std::string>("image"), "R7");

    // Each file becomes a request of its own, so the count is 2, and it must still be 2 after the
    // refused web address below.
    drop(well, urlDrag({ QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.png") }));
    EXPECT_EQ(fixture.host.sent<Hook::AddResourceURL>().size(), 2u);
    drop(well, urlDrag({ QUrl("http://example.invalid/a.png") }));
    EXPECT_EQ(fixture.host.sent<Hook::AddResourceURL>().size(), 2u) << "a refused drop adds nothing";
    // Runs the work the drops have queued while the fixture is still alive.
    fixture.settle();
}

TEST(ImageRow, TheMenuRevealsAStoredResourceOnly)
{
    ImageRowFixture fixture;
    auto& row = fixture.bind(fixture.model());
    auto& well = *row.imageView();
    // Sends the event straight to the well and returns the menu it shows, which is null when none
    // was opened.
    auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), well.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&well, &event);
        return well.shownMenu();
    };
    EXPECT_FALSE(rightClick()) << "no menu without an id";

    // Neither rebinding nor settling follows, so the menu has to look up the id at the moment of
    // the click.
    fixture.context->setValue<std::string>("image", "R3");
    QMenu* menu = rightClick();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Reveal Resource");
    menu->actions()[0]->trigger();
    auto revealed = fixture.host.sent<Hook::RevealResource>();
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0].id, "R3");
    // An open popup grabs mouse and keyboard in Qt, so it is closed before the test ends.
    menu->close();
    fixture.settle();
}

TEST(ImageRow, TheOpenPanelOffersTheRulesTypes)
{
    ImageRowFixture fixture;
    // Without a rule the panel falls back to images and videos. With one, a MIME type is passed on
    // as written and an extension is translated, as ".pdf" into "application/pdf".
    EXPECT_EQ(ImageVC::openPanelTypes({}), (std::vector<std::string> { "image/*", "video/*", "video/mp4" }));
    EXPECT_EQ(ImageVC::openPanelTypes(TNZelvoExtensions::ResourceAcceptRule(std::string("image/png,.pdf"), std::nullopt, std::nullopt)),
        (std::vector<std::string> { "image/png", "application/pdf" }));

    auto& row = fixture.bind(fixture.model());
    // A QPointer turns null if the dialog is deleted, so the test never holds a dangling pointer
    // to a panel it does not own.
    QPointer<QFileDialog> panel = row.chooseImage();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible()) << "the panel is open and the call returned";
    const QString filter = panel->nameFilters().join(' ');
    EXPECT_TRUE(filter.contains("*.png") && filter.contains("*.mp4") && filter.contains("*.webm")) << filter.toStdString();
    // Taken before the panel is cancelled, so the check compares against the writes so far and
    // does not assume there were none.
    const auto writes = fixture.page->calls.size();
    panel->reject();
    fixture.settle();
    EXPECT_EQ(fixture.page->calls.size(), writes) << "cancel changes nothing";
    EXPECT_TRUE(fixture.host.sent<Hook::AddResourceURL>().empty());
}
