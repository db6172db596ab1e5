#pragma once

#include "TNZelvoInspector/ItemContextModel.h"
#include "TNZelvoInspector/SubContextModel.h"

#include <Platform/Color.h>

namespace TNElement {
class TNElementPropertyColorProtocol;
}

namespace TNZelvoInspector {

/// One colour well of a colours property. Colours are not responsive: read from the context, written straight
/// through the page.
class ColorContextModel : public SubContextModel {
public:
    std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> page;
    /// The colours property's title, the title of every write.
    std::string title;
    std::shared_ptr<const TNElement::TNElementPropertyColorProtocol> color;
    AsyncHook asyncHook;

    std::string propertyName() const override;
    std::string subtitle() const override;
    /// The context's colour under the key; black without a context.
    Platform::Color value() const;
    /// One page update under the key (nothing without a page); the context's change announces the new value.
    void setValue(const Platform::Color& value, TNZelvoExtensions::EditPhase phase);

private:
    ColorContextModel() = default;
    friend class ColorsContextModel;
};

/// The row of a colours property: one well per entry.
class ColorsContextModel : public ItemContextModel, public ListContextModelBase {
public:
    std::string itemIdentifier() const override { return "ColorsVC"; }
    /// 36 when an entry has a non-empty subtitle, else 24.
    double height(double forWidth) const override;

    std::string title() const override;
    const std::vector<std::shared_ptr<ColorContextModel>>& colorModels();
    void setColorModels(std::vector<std::shared_ptr<ColorContextModel>> models) { colorModels_ = std::move(models); }
    std::vector<std::shared_ptr<SubContextModel>> subModels() override;
    bool hasItemTitles() const;

    void enabledStateDidChange() override;

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);

private:
    std::optional<std::vector<std::shared_ptr<ColorContextModel>>> colorModels_;
};

}
