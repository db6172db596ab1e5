/*
 * Keeps one live element for each admitted subfolder of a watched folder. Listing changes reach
 * folderChanged, which treats the name "shared" apart and turns other folders into entries of
 * devComponents_, announced through elementsDidChange_. The shared folder's hook script is pushed
 * into the elements when it changes, and a new element receives it before it is announced. The
 * map, the shared folder, its subscriptions and the pack features are guarded by mutex_, while
 * events and calls into elements happen after the lock is released. Instances come from make,
 * which starts monitoring once a shared_ptr owns the object.
 */
#include "TNElement/DevComponents.h"

#include "DevFolderSupport.h"

#include "TNElement/DevSharedFolder.h"
#include "TNElement/DevSharedHooks.h"

#include <TNZelvoExtensions/DirectoryMonitor.h>

#include <Platform/SerialExecutor.h>

namespace TNElement::Dev {

// The queue takes its executor from the completed context_, which itself needs url_, so the class
// has to declare url_, context_ and changes_ in that order.
Components::Components(Platform::URL url, PackContext context)
    : url_(std::move(url))
    , context_(context.completed(url_))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

Components::~Components() = default;

std::shared_ptr<Components> Components::make(Platform::URL url, PackContext context)
{
    auto components = std::shared_ptr<Components>(new Components(std::move(url), std::move(context)));
    components->startMonitoring();
    components->changes_->created();
    return components;
}

std::map<Platform::URL, std::shared_ptr<Element>> Components::devComponents() const
{
    std::lock_guard lock(mutex_);
    return devComponents_;
}

std::shared_ptr<SharedFolder> Components::shared() const
{
    std::lock_guard lock(mutex_);
    return shared_;
}

std::vector<Feature> Components::packFeatures() const
{
    std::lock_guard lock(mutex_);
    return packFeatures_;
}

void Components::setPackFeatures(std::vector<Feature> features)
{
    std::lock_guard lock(mutex_);
    packFeatures_ = std::move(features);
}

// Storing features with setPackFeatures does not reach existing elements; this call does that. It
// loops over copies, so mutex_ is free while each element stores the list and notifies its own
// subscribers.
void Components::updatePackFeatures()
{
    const auto features = packFeatures();
    for (const auto& [url, element] : devComponents())
        element->setPackFeatures(features);
}

void Components::startMonitoring()
{
    {
        std::lock_guard lock(mutex_);
        if (dirMonitor_)
            return;
    }
    auto monitor = TNZelvoExtensions::directoryMonitor(url_, TNZelvoExtensions::DirectoryMonitor::Entries::directoriesOnly);
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        dirMonitor_ = monitor;
    }
    followFolder(*monitor, *this, *changes_, [](Components& self, const ListingChange& change) { self.folderChanged(change.removed, change.inserted); });
}

void Components::folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted)
{
    // Removals run before insertions, so a folder named in both lists is dropped first and then
    // built anew.
    for (const auto& url : removed) {
        if (url.lastPathComponent() == "shared") {
            std::shared_ptr<SharedFolder> dropped;
            Platform::AnyCancellable js, templates;
            {
                std::lock_guard lock(mutex_);
                // State is only moved out under the lock; cancelling and releasing follow outside
                // it.
                dropped = std::exchange(shared_, nullptr);
                js = std::move(sharedJSChangedSub_);
                templates = std::move(sharedTemplatesChangedSub_);
            }
            js.cancel();
            templates.cancel();
            // Without a shared script the elements fall back to their own hooks.
            propagateSharedHooksJS(std::nullopt);
        } else {
            removeElement(url);
        }
    }
    for (const auto& url : inserted) {
        if (!context_.admits(url))
            continue;
        if (url.lastPathComponent() == "shared")
            setUpShared(url);
        else
            addElement(url);
    }
}

void Components::setUpShared(const Platform::URL& url)
{
    auto shared = SharedFolder::make(url, context_);
    std::weak_ptr<Components> weak = weak_from_this();
    // The subscriptions are stored in this object, so their callbacks hold it weakly; a strong
    // pointer would form a cycle and keep it alive.
    auto templatesSub = shared->sharedContentChanged().sink([weak] {
        if (auto self = weak.lock())
            self->sharedTemplatesDidChange_.send();
    });
    auto jsSub = shared->sharedHooksJSChanged().sink([weak](const std::optional<std::string>& script) {
        if (auto self = weak.lock())
            self->propagateSharedHooksJS(script);
    });
    // A script already cached may not come as a change event, so it is read here and handed out
    // below, after the new folder is stored.
    auto hooks = shared->hooks();
    std::optional<std::string> script = hooks ? hooks->cachedJS() : std::nullopt;
    {
        std::shared_ptr<SharedFolder> replaced;
        Platform::AnyCancellable replacedJS, replacedTemplates;
        {
            std::lock_guard lock(mutex_);
            replaced = std::exchange(shared_, std::move(shared));
            replacedJS = std::exchange(sharedJSChangedSub_, std::move(jsSub));
            replacedTemplates = std::exchange(sharedTemplatesChangedSub_, std::move(templatesSub));
        }
        replacedJS.cancel();
        replacedTemplates.cancel();
    }
    propagateSharedHooksJS(script);
}

void Components::addElement(const Platform::URL& url)
{
    auto element = Element::make(url, context_);
    std::optional<std::string> script;
    std::vector<Feature> features;
    {
        std::lock_guard lock(mutex_);
        if (shared_)
            if (auto hooks = shared_->hooks())
                script = hooks->cachedJS();
        // Script and features are copied under one lock, then applied to the element before it
        // enters the map.
        features = packFeatures_;
    }
    // A new element takes the pack's features at once, not only at the next reading of the pack's info.
    if (!features.empty())
        element->setPackFeatures(std::move(features));
    element->setSharedHooksJS(std::move(script));
    std::shared_ptr<Element> replaced;
    {
        std::lock_guard lock(mutex_);
        // For a new URL the map supplies a null entry, so replaced is null. For a known one it
        // keeps the old element alive until the lock is released.
        replaced = std::exchange(devComponents_[url], element);
    }
    elementsDidChange_.send({ ElementChange::insertion(element) });
}

void Components::removeElement(const Platform::URL& url)
{
    std::shared_ptr<Element> element;
    {
        std::lock_guard lock(mutex_);
        auto found = devComponents_.find(url);
        // A removed URL that has no element, such as one refused when inserted, ends here without
        // an event.
        if (found == devComponents_.end())
            return;
        element = std::move(found->second);
        devComponents_.erase(found);
    }
    elementsDidChange_.send({ ElementChange::removal(element) });
}

void Components::propagateSharedHooksJS(const std::optional<std::string>& script)
{
    for (const auto& [url, element] : devComponents())
        element->setSharedHooksJS(script);
}

}
