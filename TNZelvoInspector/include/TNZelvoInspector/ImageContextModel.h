#pragma once

#include "TNZelvoInspector/ItemContextModel.h"
#include "TNZelvoInspector/ModelFactory.h"

#include <Platform/Image.h>
#include <Platform/Task.h>
#include <Platform/URL.h>

#include <optional>
#include <string>
#include <vector>

namespace TNZelvoInspector {

/// The row of a resource property: one resource identifier per element instance (not responsive). Every
/// resource operation is a host request; new identifiers come back through the requests' completions, which
/// hold the model until the host answers, and the last to arrive stays. Used on the main thread.
class ImageContextModel : public ItemContextModel, public TakesImageCallbacks {
public:
    std::string itemIdentifier() const override { return "ImageVC"; }
    double height(double) const override { return 92; }

    ImageModelCallbacks callbacks;
    std::optional<std::string> dataCollectionId;
    std::optional<std::string> dataCollectionItemId;
    /// The resource or its picture may have changed.
    Platform::PassthroughSubject<void> resourceChangedPublisher;
    Platform::AnyCancellable contextValueChangedSub;

    void setImageCallbacks(ImageModelCallbacks newCallbacks) override { callbacks = std::move(newCallbacks); }

    std::string title() const;
    const std::string& propertyName() const { return propertyName_; }
    /// The host's picture of the stored id, synchronously; none without a context or host answer.
    std::optional<Platform::Image> value() const;
    /// None without a context; otherwise the stored string ("" when none is stored).
    std::optional<std::string> resourceId() const;
    /// The host's picture of `id`, asked on the main executor; none for no id. A host error passes on.
    Platform::Task<std::optional<Platform::Image>> getImage(std::optional<std::string> id) const;

    void acceptImage(const Platform::URL& url);
    /// Promises are opaque here: no drag on this platform carries one, the host interface keeps the request.
    void acceptFilePromise(const std::vector<FilePromiseHandle>& items);
    void acceptURLs(const std::vector<Platform::URL>& urls);
    /// "" is written at once; another id goes through the host's ensure-exists request, and only the id its
    /// completion carries is written.
    void setResourceId(const std::string& id);

    void updateContext(std::shared_ptr<TNZelvoIL::Context> context) override;

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;

private:
    ResourceCompletion storeCompletion();
    void write(const std::string& id);
    std::string propertyName_;
};

}
