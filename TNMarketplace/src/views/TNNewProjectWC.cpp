/*
 * Owns the new project window and its model, and links them to callbacks that the rest of the
 * program sets. make() constructs the controller and then calls wire(), which creates the window;
 * this cannot happen in the constructor because weak_from_this() works only once a shared_ptr owns
 * the object. The installed callbacks hold the controller weakly, so neither window nor model
 * keeps it alive.
 */
#include "TNMarketplace/TNNewProjectWC.h"

#include "TNMarketplace/MarketplaceSettings.h"
#include "TNMarketplace/MarketplacePictures.h"
#include "TNMarketplace/views/TNNewProjectWindow.h"

#include <Platform/MainExecutor.h>
#include <Platform/Publisher.h>
#include <Platform/TaskHandle.h>
#include <Platform/URL.h>

#include <QDesktopServices>
#include <QUrl>

namespace TNMarketplace {

std::shared_ptr<TNNewProjectWC> TNNewProjectWC::make(std::shared_ptr<Platform::Clock> clock)
{
    std::shared_ptr<TNNewProjectWC> controller(new TNNewProjectWC(std::move(clock)));
    controller->wire();
    return controller;
}

TNNewProjectWC::TNNewProjectWC(std::shared_ptr<Platform::Clock> clock)
    : model(MarketplaceModel::make(std::move(clock)))
{
}

// The window has no Qt parent, so it is deleted here. Its callbacks are cleared first so that none
// runs during the deletion.
TNNewProjectWC::~TNNewProjectWC()
{
    window_->onClose = nullptr;
    window_->onRefresh = nullptr;
    window_->onVisitMarketplace = nullptr;
    delete window_;
}

void TNNewProjectWC::wire()
{
    window_ = new TNNewProjectWindow(model, MarketplacePictures::make());
    std::weak_ptr<TNNewProjectWC> weak = weak_from_this();
    window_->onClose = [weak] {
        if (auto controller = weak.lock())
            controller->windowWillClose();
    };
    window_->onRefresh = [weak] {
        if (auto controller = weak.lock())
            controller->refresh();
    };
    window_->onVisitMarketplace = [weak] {
        if (auto controller = weak.lock())
            controller->visitMarketplace();
    };

    // The model's callbacks hold the controller weakly: the model never keeps it alive.
    model->openProject = [weak](const Marketplace::Addon& tile) {
        auto controller = weak.lock();
        // Cleared before the project opens, so that a window close brought about by opening it is
        // not reported through windowClosed.
        if (controller)
            controller->triggerWindowClosedEvent = false;
        // A tile without a project file is opened by its cloud id, one with a file as a pack
        // project. The callback is copied before the call, so it may replace the member it came
        // from.
        if (!tile.projectFile) {
            if (controller && controller->openCloudProject) {
                auto open = controller->openCloudProject;
                open(tile.zelvoCloudId);
            }
        } else if (controller && controller->openPackProject) {
            auto open = controller->openPackProject;
            open(*tile.projectFile);
        }
    };
    model->getPackProjectFiles = [weak]() -> std::optional<MarketplaceModel::PackProjectFiles> {
        auto controller = weak.lock();
        // An empty optional means that there is no source to ask, which is different from a source
        // that has no projects.
        if (!controller || !controller->getPackProjectFiles)
            return std::nullopt;
        auto list = controller->getPackProjectFiles;
        return list();
    };
}

void TNNewProjectWC::showWindow()
{
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TNNewProjectWC::windowWillClose()
{
    if (triggerWindowClosedEvent && windowClosed) {
        auto closed = windowClosed;
        closed();
    }
}

// This load is not tied to the view's own, so hiding the window does not cancel it.
void TNNewProjectWC::refresh()
{
    // The handle is dropped: the load runs to its end on its own.
    (void)Platform::spawn(model->load(), Platform::mainExecutor());
}

void TNNewProjectWC::visitMarketplace()
{
    std::string site = marketplaceSiteURL();
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    auto page = Platform::URL::parse(site + "/zelvo/projects");
    // The desktop would pass other schemes to whichever program handles them, so just web
    // addresses go on. An empty site leaves a bare path without a scheme and opens nothing.
    if (!page || (page->scheme() != "https" && page->scheme() != "http"))
        return;
    QDesktopServices::openUrl(QUrl(QString::fromStdString(page->absoluteString())));
}

void TNNewProjectWC::setPackProjectsChangedPublisher(std::optional<Platform::AnyPublisher<void>> publisher)
{
    model->setPackProjectsChangedPublisher(std::move(publisher));
}

}
