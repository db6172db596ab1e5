#pragma once

#include "TNZelvoInspector/ItemContextModel.h"

#include <Platform/Image.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions {
class TNResource;
}

namespace TNZelvoInspector {

using ModelCreator = std::function<std::shared_ptr<ItemContextModel>(const VCModelParams&)>;

/// Row identifier ("CheckboxesVC" ... "ThemeBorderRadiusVC") to the creator of its model, filled by the
/// explicit registerBuiltins calls of the kinds. Used on the main thread.
class ModelRegistry {
public:
    /// The inspector's registry.
    static ModelRegistry& shared();

    /// Replaces any creator of the identifier.
    void registerCreator(std::string identifier, ModelCreator creator);
    void removeCreator(std::string_view identifier);
    /// Null when none is registered.
    const ModelCreator* creator(std::string_view identifier) const;

private:
    std::map<std::string, ModelCreator, std::less<>> creators_;
};

/// Registers the model of every built-in row kind with `registry`, replacing earlier creators of those kinds.
void registerBuiltins(ModelRegistry& registry = ModelRegistry::shared());

/// The row identifier of the property's kind, kinds tried in the factory's order (buttons by style, theme
/// spacing "single" compared exactly); none for a date property or one without a kind.
std::optional<std::string> itemIdentifier(const TNElement::TNElementPropertyProtocol& property);

/// The property's model from the creator registered for its row; none without a property, kind or creator.
std::shared_ptr<ItemContextModel> makeContextModel(const VCModelParams& params, const ModelRegistry& registry = ModelRegistry::shared());

/// makeContextModel, then the group key, the hover report and, for image and link models, their host
/// requests.
std::shared_ptr<ItemContextModel> makeItemModel(const VCModelParams& params, const ModelRegistry& registry = ModelRegistry::shared());

/// The host requests of an image model, all through the record's hooks.
struct ImageModelCallbacks {
    std::function<void(std::shared_ptr<Platform::FileWrapper>, std::string preferredFilename, ResourceCompletion)> acceptImageData;
    std::function<void(FilePromiseHandle, ResourceCompletion)> acceptFilePromise;
    std::function<void(Platform::URL, ResourceCompletion)> acceptURL;
    std::function<void(std::string resourceId, ResourceCompletion)> ensureResourceExistsInProject;
    std::function<std::optional<Platform::Image>(const std::string&)> imageForId;
    std::function<std::shared_ptr<TNZelvoExtensions::TNResource>(const std::string&)> resourceForId;
    std::function<void(const std::string&)> revealResource;
    /// Passes on an error the host throws.
    std::function<Platform::Task<std::optional<Platform::Image>>(std::string)> asyncImageForId;
};

/// The host requests of a link model.
struct LinkModelCallbacks {
    std::function<void(std::optional<TNZelvoExtensions::TNLinkInfo>, std::function<void(const std::optional<TNZelvoExtensions::TNLinkInfo>&)>)>
        showLinkPanel;
    std::function<std::optional<std::string>(const std::optional<TNZelvoExtensions::TNLinkInfo>&)> linkDescription;
};

/// Implemented by the image model, which receives its host requests from makeItemModel.
class TakesImageCallbacks {
public:
    virtual ~TakesImageCallbacks() = default;
    virtual void setImageCallbacks(ImageModelCallbacks callbacks) = 0;
};

/// Implemented by the link model.
class TakesLinkCallbacks {
public:
    virtual ~TakesLinkCallbacks() = default;
    virtual void setLinkCallbacks(LinkModelCallbacks callbacks) = 0;
};

/// The accept string sent with the image requests: none when the resource kind accepts everything.
std::optional<std::string> acceptString(const TNElement::TNElementPropertyProtocol& property);
ImageModelCallbacks makeImageCallbacks(const VCModelParams& params, std::optional<std::string> accepts);
LinkModelCallbacks makeLinkCallbacks(const VCModelParams& params);

}
