#pragma once

// An outline shown on the offscreen platform, with items that have pictures, publishers and options views.
#include "support/TestItems.h"

#include "QZOutlineView/OutlineItemModel.h"
#include "QZOutlineView/OutlineView.h"
#include "TNZelvoUITesting/Harness.h"

#include "TNZelvoExtensionsUI/JobRelay.h"

#include "Platform/MainExecutor.h"
#include "Platform/Task.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <coroutine>

namespace QZOutlineView::testing {

/// The main executor on Qt's event loop: jobs run on the application object's thread.
class QtLoopExecutor final : public Platform::Executor {
public:
    void execute(Job job) override { TNZelvoExtensionsUI::postToApplicationThread(std::move(job)); }
};

/// A picture made later, when the test opens the gate.
class ImageGate {
public:
    struct Awaiter {
        ImageGate& gate;
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { gate.waiting_ = waiting; }
        std::optional<QImage> await_resume() { return gate.value_; }
    };
    ImageGate() = default;
    ImageGate(const ImageGate&) = delete;
    ImageGate& operator=(const ImageGate&) = delete;
    /// A generation still waiting ends with no picture, so nothing waits on a gate that is gone.
    ~ImageGate() { open(std::nullopt); }
    Awaiter operator co_await() { return { *this }; }
    bool isWaiting() const { return bool(waiting_); }
    /// Resumes the waiting generation with `value`, here and now.
    void open(std::optional<QImage> value)
    {
        value_ = std::move(value);
        if (auto waiting = std::exchange(waiting_, nullptr))
            waiting.resume();
    }

private:
    std::coroutine_handle<> waiting_;
    std::optional<QImage> value_;
};

inline QImage solidImage(QColor color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

/// A leaf with everything a row can show.
class PictureItem : public ItemProtocol {
    std::string identifier_;

public:
    explicit PictureItem(std::string identifier, std::string title = {})
        : identifier_(std::move(identifier))
        , titles(title.empty() ? identifier_ : title)
    {
    }
    std::string outlineViewItemIdentifier() const override { return identifier_; }
    std::string outlineViewItemTitle() const override { return titles.value(); }
    void setOutlineViewItemTitle(const std::string& title) override { written.push_back(title); titles.send(title); }
    std::optional<Platform::AnyPublisher<std::string>> outlineViewTitlePublisher() override { return titles.eraseToAnyPublisher(); }
    std::optional<QColor> outlineViewItemTitleColor() override { return color; }
    std::string outlineViewItemSearchableText() override { return searchable.value_or(outlineViewItemTitle()); }
    std::optional<Platform::AnyPublisher<bool>> outlineViewItemImageIsLoadingPublisher() override { return loading.eraseToAnyPublisher(); }
    bool outlineViewItemHasImage() override { return hasImage; }
    std::optional<QImage> outlineViewItemImage() override { return image; }
    Platform::Task<std::optional<QImage>> outlineViewItemGenerateImage() override
    {
        ++generations;
        if (gate)
            co_return co_await *gate;
        co_return generated;
    }
    QPointer<QWidget> outlineViewItemOptionsView() override { return options; }

    Platform::CurrentValueSubject<std::string> titles;
    Platform::CurrentValueSubject<bool> loading { false };
    std::vector<std::string> written;
    std::optional<QColor> color;
    std::optional<std::string> searchable;
    bool hasImage = true;
    std::optional<QImage> image;
    std::optional<QImage> generated;
    ImageGate* gate = nullptr;
    int generations = 0;
    QPointer<QWidget> options;
};

/// An options view that counts what it hears.
class CountingOptions : public QWidget, public ItemOptionsProtocol {
public:
    CountingOptions() { setFixedSize(24, 20); }
    void outlineViewItemOptionsMouseOver() override { ++overs; }
    void outlineViewItemOptionsMouseOut() override { ++outs; }
    int overs = 0;
    int outs = 0;
};

/// One group row over `children`, expanded, in a shown and active window.
struct ShownOutline {
    explicit ShownOutline(std::vector<std::shared_ptr<ItemProtocol>> children, QSize size = QSize(300, 300))
        : application((TNZelvoUITesting::application(), true))
        , executor(std::make_shared<QtLoopExecutor>())
        , main(executor)
    {
        group = std::make_shared<Folder>("group");
        group->children = std::move(children);
        view.setModel(&model);
        model.setView(&view);
        model.setItems({ group });
        view.resize(size);
        view.show();
        view.expandAll();
        view.activateWindow();
        (void)QTest::qWaitForWindowActive(&view);
        QApplication::processEvents();
    }

    QModelIndex row(int index) { return model.index(index, 0, model.index(0, 0)); }

    bool application;
    std::shared_ptr<QtLoopExecutor> executor;
    Platform::ScopedMainExecutor main;
    std::shared_ptr<Folder> group;
    OutlineItemModel model;
    OutlineView view;
};

}
