#pragma once

// Resource properties and a host that records the image requests, for the image model and row tests.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/InspectorHookAppKit.h>

#include <string>
#include <vector>

namespace TNZelvoInspectorTests {

/// A resource property under "image"; `rule` is the inside of the resource object after the name.
inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> imageProperty(const std::string& rule = R"("types":[])",
    const std::string& title = "Picture")
{
    return property(R"({"identifier":"R","title":")" + title + R"(","responsive":false,"kind":"resource","resource":{"propertyName":"image",)" + rule
        + "}}");
}

/// Every synchronous request the model sent, and the completions the host has not called yet.
struct ImageHost {
    std::vector<TNZelvoInspector::InspectorHookAppKit> requests;
    std::vector<TNZelvoInspector::ResourceCompletion> pending;
    /// Answers of resourceForId by id.
    std::map<std::string, std::shared_ptr<TNZelvoExtensions::TNResource>> resources;

    TNZelvoInspector::Hook hook()
    {
        return [this](const TNZelvoInspector::InspectorHookAppKit& request) -> std::any {
            namespace Hook = TNZelvoInspector::InspectorHook;
            requests.push_back(request);
            if (auto ensure = std::get_if<Hook::EnsureResourceExistsInProject>(&request))
                pending.push_back(ensure->completion);
            if (auto url = std::get_if<Hook::AddResourceURL>(&request))
                pending.push_back(url->completion);
            if (auto promise = std::get_if<Hook::AddFilePromise>(&request))
                pending.push_back(promise->completion);
            if (auto lookup = std::get_if<Hook::ResourceForId>(&request)) {
                auto found = resources.find(lookup->id);
                return found == resources.end() ? std::any() : std::any(found->second);
            }
            return {};
        };
    }

    template <class Case>
    std::vector<Case> sent() const
    {
        std::vector<Case> found;
        for (const auto& request : requests)
            if (auto typed = std::get_if<Case>(&request))
                found.push_back(*typed);
        return found;
    }
};

}
