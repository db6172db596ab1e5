#pragma once

// What the inspector model tests share: a page that records its calls and may store them as a host does, a
// node with global-override values, a kind registered with one responsive and one override handler, properties
// from JSON, and an environment with a main loop the test drains by hand.

#include <TNZelvoInspector/ItemContextModel.h>
#include <TNZelvoInspector/ModelFactory.h>
#include <TNZelvoInspector/ModificationTest.h>
#include <TNZelvoInspector/ResponsivePropertyHandler.h>

#include <Platform/CurrentValueSubject.h>
#include <Platform/JSONCoding.h>
#include <Platform/MainExecutor.h>
#include <Platform/TaskHandle.h>
#include <TNElement/PropertyGroup.h>
#include <TNTailwind/ZelvoTheme.h>
#include <TNZelvoExtensions/TNResponsiveAppearancePublishers.h>
#include <TNZelvoExtensions/UpdateCollectionOperation.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoInspectorTests {

using TNZelvoExtensions::EditPhase;
using TNZelvoIL::Context;
using TNZelvoIL::ContextValue;
using TNZelvoIL::ResponsiveContextValue;

struct PageCall {
    std::string operation; // "update", "override", "globalValue", "collection"
    std::optional<ContextValue> value;
    std::string propertyName;
    std::string title;
    std::size_t nodeCount = 0;
    std::optional<std::string> dataCollectionId;
    std::optional<std::string> dataCollectionItemId;
    EditPhase phase = EditPhase::committed;
    bool flag = false;
    /// The operation of a "collection" call.
    std::optional<TNZelvoExtensions::UpdateCollectionOperation> collectionOperation = std::nullopt;
};

/// Records every call; with `store` set it writes updates and override switches into that context (or into the
/// collection item named by the ids), as the host does.
class TestPage final : public TNZelvoExtensions::TNInspectorPageProtocol {
public:
    std::vector<PageCall> calls;
    std::shared_ptr<Context> store;
    bool recording = true;

    void updateProperty(const std::optional<ContextValue>& value, const std::string& propertyName, const std::string& title,
        const TNZelvoExtensions::TNInspectorNodes& nodes, const std::optional<std::string>& dataCollectionId,
        const std::optional<std::string>& dataCollectionItemId, EditPhase phase) override
    {
        if (recording)
            calls.push_back({ "update", value, propertyName, title, nodes.size(), dataCollectionId, dataCollectionItemId, phase, false });
        if (!store)
            return;
        auto target = store;
        if (dataCollectionId && dataCollectionItemId) {
            if (auto item = store->dataCollection(*dataCollectionId)->dataItem(*dataCollectionItemId))
                target = item->context;
        }
        target->setValue<std::optional<ContextValue>>(propertyName, value);
    }
    void setGlobalOverride(const std::string& propertyName, bool overridden, const std::string& title,
        const TNZelvoExtensions::TNInspectorNodes& nodes) override
    {
        calls.push_back({ "override", std::nullopt, propertyName, title, nodes.size(), {}, {}, EditPhase::committed, overridden });
        if (overrideStore)
            overridden ? overrideStore->overrideProperty(propertyName) : overrideStore->clearOverriddenProperty(propertyName);
    }
    void updateGlobalOverrideProperty(const std::string& propertyName, bool value, const std::string& title,
        const TNZelvoExtensions::TNInspectorNodes& nodes) override
    {
        calls.push_back({ "globalValue", std::nullopt, propertyName, title, nodes.size(), {}, {}, EditPhase::committed, value });
    }
    void updateCollection(const TNZelvoExtensions::UpdateCollectionOperation& operation, const std::string& actionName,
        const TNZelvoExtensions::TNInspectorNodes& nodes) override
    {
        calls.push_back({ "collection", std::nullopt, actionName, "", nodes.size(), {}, {}, EditPhase::committed, false, operation });
    }

    /// Where override switches are applied; none by default.
    std::shared_ptr<Context> overrideStore;
};

class TestNode final : public TNZelvoExtensions::TNInspectorProtocol {
public:
    std::map<std::string, bool> globalValues;
    /// Every setValue, in order, with a shared log so calls of several nodes can be ordered.
    std::shared_ptr<std::vector<std::pair<const TestNode*, std::optional<ContextValue>>>> writes;
    void setValue(const std::optional<ContextValue>& value, const std::string&) override
    {
        if (writes)
            writes->emplace_back(this, value);
    }
    bool globalOverrideValue(const std::string& propertyName) const override
    {
        auto found = globalValues.find(propertyName);
        return found != globalValues.end() && found->second;
    }
};

inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> property(std::string_view json)
{
    auto decoded = Platform::JSONDecoder().decode<std::shared_ptr<const TNElement::Property>>(json);
    return std::make_shared<TNElement::Property::Proxy>(decoded);
}

/// A single-value property of the segmented kind under `name`.
inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> segmentedProperty(const std::string& name, bool responsive = true,
    const std::string& title = "Align")
{
    return property(R"({"identifier":"P-)" + name + R"(","title":")" + title + R"(","propertyName":")" + name + R"(","responsive":)"
        + (responsive ? "true" : "false") + R"(,"kind":"segmented","segmented":{"propertyName":")" + name + R"(","items":[]}})");
}

/// The kind the tests register: one responsive and one override handler on the property's first key; it counts
/// what its handlers and the model report.
class TestKindModel : public TNZelvoInspector::ItemContextModel {
public:
    static void registerIn(TNZelvoInspector::ModelRegistry& registry, const std::string& identifier = "SegmentedVC")
    {
        registry.registerCreator(identifier, [identifier](const TNZelvoInspector::VCModelParams& params) {
            return TNZelvoInspector::makeModel<TestKindModel>(params, identifier);
        });
    }

    std::string itemIdentifier() const override { return identifier_; }
    double height(double) const override { return 24; }
    void enabledStateDidChange() override { ++enabledStateChanges; }

    int valueChanges = 0;
    int enabledStateChanges = 0;
    std::vector<bool> hoverReports;

protected:
    TestKindModel(const TNZelvoInspector::VCModelParams& params, std::string identifier)
        : ItemContextModel(params)
        , identifier_(std::move(identifier))
    {
    }
    template <class T, class... Args>
    friend std::shared_ptr<T> TNZelvoInspector::makeModel(Args&&... args);

    void setUp() override
    {
        ItemContextModel::setUp();
        auto names = TNZelvoInspector::propertyNames(*property);
        if (names.empty())
            return;
        const std::string title = property->title().value_or("");
        std::weak_ptr<TestKindModel> weak = std::static_pointer_cast<TestKindModel>(shared_from_this());
        responsiveHandler = TNZelvoInspector::ResponsivePropertyHandler::make(*params, names.front(), title);
        responsiveHandler->enabled = property->responsive();
        responsiveHandler->valueChanged = [weak] {
            if (auto self = weak.lock())
                ++self->valueChanges;
        };
        responsiveHandler->updateHoverState = [weak](bool hovering) {
            if (auto self = weak.lock())
                self->hoverReports.push_back(hovering);
        };
        overrideHandler = TNZelvoInspector::GlobalOverrideHandler::make(*params, names.front(), title);
    }

private:
    std::string identifier_;
};

/// A main loop installed as the main executor (the test thread counts as the main thread), a web-font
/// catalogue that answers nothing, a theme with the default screens and a current-value screen publisher.
class InspectorEnvironment {
public:
    InspectorEnvironment()
        : previousMain_(Platform::setMainExecutor(loop_))
        , previousFonts_(TNTailwind::replaceSharedWebFontCatalogue(std::make_shared<TNTailwind::GoogleFonts>(
              []() -> TNTailwind::GoogleFontList { throw TNTailwind::GoogleFontsError("no catalogue in this test"); })))
    {
        Platform::markMainThread(true);
        theme = TNTailwind::ZelvoTheme::make();
        loop_->runUntil([&] { return theme->themeIsLoaded; });
    }
    ~InspectorEnvironment()
    {
        loop_->runPending();
        Platform::markMainThread(false);
        TNTailwind::replaceSharedWebFontCatalogue(previousFonts_);
        Platform::setMainExecutor(previousMain_);
    }
    InspectorEnvironment(const InspectorEnvironment&) = delete;
    InspectorEnvironment& operator=(const InspectorEnvironment&) = delete;

    int drain() { return loop_->runPending(); }
    Platform::MainLoopExecutor& loop() { return *loop_; }

    /// A record for `property` over `context` with the page and nodes given.
    TNZelvoInspector::VCModelParams params(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property,
        std::shared_ptr<Context> context, std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> page = nullptr,
        TNZelvoExtensions::TNInspectorNodes nodes = {}) const
    {
        TNZelvoInspector::VCModelParams record;
        record.page = std::move(page);
        record.nodes = std::move(nodes);
        record.context = std::move(context);
        record.property = std::move(property);
        record.theme = theme;
        record.screenChangedPublisher = publishers;
        return record;
    }

    std::shared_ptr<TNTailwind::ZelvoTheme> theme;
    Platform::CurrentValueSubject<std::optional<std::string>> screenId { std::nullopt };
    Platform::CurrentValueSubject<bool> darkMode { false };
    TNZelvoExtensions::TNResponsiveAppearancePublishers publishers { screenId.eraseToAnyPublisher(), darkMode.eraseToAnyPublisher() };

private:
    std::shared_ptr<Platform::MainLoopExecutor> loop_ = std::make_shared<Platform::MainLoopExecutor>();
    std::shared_ptr<Platform::Executor> previousMain_;
    std::shared_ptr<TNTailwind::GoogleFonts> previousFonts_;
};

/// A responsive value from prefix-to-string entries.
inline ContextValue responsive(std::map<std::string, std::string> entries)
{
    ResponsiveContextValue value;
    for (auto& [prefix, text] : entries)
        value.setString(prefix, text);
    return ContextValue::responsive(value);
}

}
