#pragma once

#include "TNElement/DevChange.h"
#include "TNElement/DevElement.h"
#include "TNElement/DevPackContext.h"

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/URL.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoExtensions {
class DirectoryMonitor;
}

namespace TNElement::Dev {

class ChangeQueue;
class SharedFolder;

using ElementChange = Change<std::shared_ptr<const TNElementProtocol>>;

/// The live "components" folder of a source pack: one element per sub-folder, and the "shared" folder,
/// whose hook script every element gets. Plain files in the folder are never looked at.
class Components : public std::enable_shared_from_this<Components> {
public:
    /// Reads every element and the shared folder before returning; what they send meanwhile reaches no
    /// subscriber. A folder that does not exist gives an object with no elements that watches nothing.
    static std::shared_ptr<Components> make(Platform::URL url, PackContext context = {});
    ~Components();

    const Platform::URL& url() const { return url_; }
    std::map<Platform::URL, std::shared_ptr<Element>> devComponents() const;
    std::shared_ptr<SharedFolder> shared() const;

    std::vector<Feature> packFeatures() const;
    /// Kept for the elements; handed to them by `updatePackFeatures`, and to every element added later.
    void setPackFeatures(std::vector<Feature> features);
    /// Gives every element the pack's features; each then signals a template change.
    void updatePackFeatures();

    /// One list of one change per element added or removed.
    const Platform::PassthroughSubject<std::vector<ElementChange>>& elementsDidChange() const { return elementsDidChange_; }
    /// The shared templates, assets or packaging rules changed.
    const Platform::PassthroughSubject<void>& sharedTemplatesDidChange() const { return sharedTemplatesDidChange_; }

private:
    Components(Platform::URL url, PackContext context);
    void startMonitoring();
    void folderChanged(const std::vector<Platform::URL>& removed, const std::vector<Platform::URL>& inserted);
    void setUpShared(const Platform::URL& url);
    void addElement(const Platform::URL& url);
    void removeElement(const Platform::URL& url);
    void propagateSharedHooksJS(const std::optional<std::string>& script);

    const Platform::URL url_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    Platform::PassthroughSubject<std::vector<ElementChange>> elementsDidChange_;
    Platform::PassthroughSubject<void> sharedTemplatesDidChange_;

    mutable std::mutex mutex_;
    std::shared_ptr<TNZelvoExtensions::DirectoryMonitor> dirMonitor_;
    std::shared_ptr<SharedFolder> shared_;
    Platform::AnyCancellable sharedJSChangedSub_;
    Platform::AnyCancellable sharedTemplatesChangedSub_;
    std::vector<Feature> packFeatures_;
    std::map<Platform::URL, std::shared_ptr<Element>> devComponents_;
};

}
