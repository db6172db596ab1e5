#pragma once

// The inspector's requests to the host: one record per case, handed to the host's synchronous `hook` or its
// asynchronous `asyncHook`. Each sender casts the answer to the type it expects; any other answer is none.

#include <Platform/Forward.h>
#include <Platform/Task.h>
#include <Platform/URL.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/TNLinkInfo.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace Platform {
class Image;
}
namespace TNZelvoExtensions {
class TNResource;
struct TNResponsiveAppearancePublishers;
}
namespace TNTailwind {
class ZelvoTheme;
}

namespace TNZelvoInspector {

/// The completion of an import request: the id of the resulting resource, or nothing.
using ResourceCompletion = std::function<void(const std::optional<std::string>&)>;
/// A file promise of a drop, opaque to the inspector.
using FilePromiseHandle = std::shared_ptr<void>;

namespace InspectorHook {

struct InvalidateNodes {
    TNZelvoExtensions::TNInspectorNodes nodes;
};
/// Not sent by the inspector.
struct SyncGlobals {
    TNZelvoExtensions::TNInspectorNodes nodes;
};
/// Answered with a Platform::Image.
struct Image {
    std::string id;
};
/// Answered with a std::shared_ptr<TNResource>.
struct ResourceForId {
    std::string id;
};
struct RevealResource {
    std::string id;
};
struct AddImage {
    std::shared_ptr<Platform::FileWrapper> wrapper;
    std::string preferredFilename;
    std::optional<std::string> accepts;
    ResourceCompletion completion;
};
struct AddFilePromise {
    FilePromiseHandle promise;
    std::optional<std::string> accepts;
    ResourceCompletion completion;
};
struct AddResourceURL {
    Platform::URL url;
    std::optional<std::string> accepts;
    ResourceCompletion completion;
};
struct EnsureResourceExistsInProject {
    std::string resourceId;
    std::optional<std::string> accepts;
    ResourceCompletion completion;
};
/// Not sent by the inspector.
struct RemoveImage {
    std::string id;
};
struct ShowLinkPanel {
    std::optional<TNZelvoExtensions::TNLinkInfo> linkInfo;
    std::function<void(const std::optional<TNZelvoExtensions::TNLinkInfo>&)> completion;
};
/// Answered with a std::string.
struct LinkDescription {
    std::optional<TNZelvoExtensions::TNLinkInfo> linkInfo;
};
struct DevAddGroup {
    std::string name;
};
struct ResponsiveHoverPropertyName {
    std::string name;
    bool hovering = false;
};
/// Answered with a std::shared_ptr<ZelvoTheme>.
struct ZelvoTheme { };
/// Answered with a TNResponsiveAppearancePublishers.
struct CurrentResponsiveScreenPublisher { };

}

using InspectorHookAppKit = std::variant<InspectorHook::InvalidateNodes, InspectorHook::SyncGlobals, InspectorHook::Image,
    InspectorHook::ResourceForId, InspectorHook::RevealResource, InspectorHook::AddImage, InspectorHook::AddFilePromise,
    InspectorHook::AddResourceURL, InspectorHook::EnsureResourceExistsInProject, InspectorHook::RemoveImage,
    InspectorHook::ShowLinkPanel, InspectorHook::LinkDescription, InspectorHook::DevAddGroup,
    InspectorHook::ResponsiveHoverPropertyName, InspectorHook::ZelvoTheme, InspectorHook::CurrentResponsiveScreenPublisher>;

/// Synchronous host request, called on the main thread. An empty std::any is no answer.
using Hook = std::function<std::any(const InspectorHookAppKit&)>;
/// Asynchronous host request; may throw, and the error reaches the sender.
using AsyncHook = std::function<Platform::Task<std::any>(InspectorHookAppKit)>;

/// What the host answers before it installs its own functions: nothing, for every case.
Hook defaultHook();
AsyncHook defaultAsyncHook();

// The casts of an answer: an answer of any other type (or none) is no answer.
std::shared_ptr<TNTailwind::ZelvoTheme> themeAnswer(const std::any& answer);
std::optional<TNZelvoExtensions::TNResponsiveAppearancePublishers> appearancePublishersAnswer(const std::any& answer);
std::optional<Platform::Image> imageAnswer(const std::any& answer);
std::shared_ptr<TNZelvoExtensions::TNResource> resourceAnswer(const std::any& answer);
std::optional<std::string> stringAnswer(const std::any& answer);

/// Starts the request on the main executor (hosts write their hooks for the main thread) and waits for its
/// answer; the host's error passes on. Without an installed main executor it starts on the calling thread.
Platform::Task<std::any> sendOnMain(AsyncHook asyncHook, InspectorHookAppKit request);
/// As sendOnMain, with the answer and any error dropped.
Platform::Task<void> sendOnMainIgnoringErrors(AsyncHook asyncHook, InspectorHookAppKit request);

}
