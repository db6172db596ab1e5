#pragma once

#include "TNZelvoInspector/ButtonContextModel.h"
#include "TNZelvoInspector/ItemContextModel.h"

namespace TNElement {
class TNElementPropertyButtonsProtocol;
}

namespace TNZelvoInspector {

/// The row of a buttons property: one sub-model per sub-button, a radio group kept with one button on, both
/// overrides toggled for all sub-buttons at once. The style decides the row kind: "ButtonsVC" (radio and
/// button), "CheckboxesVC", "SwitchesVC".
class ButtonsContextModel : public ItemContextModel, public ListContextModelBase {
public:
    std::string itemIdentifier() const override;
    /// 20 (32 with a non-empty subtitle) for buttons, 14 for checkboxes, 18 (33) for switches.
    double height(double forWidth) const override;

    std::string title() const override;
    SubButtonKind kind() const { return kind_; }
    /// Made on first read, then kept.
    const std::vector<std::shared_ptr<ButtonContextModel>>& buttonModels();
    void setButtonModels(std::vector<std::shared_ptr<ButtonContextModel>> models);
    std::vector<std::shared_ptr<SubContextModel>> subModels() override;

    std::vector<std::string> buttonPropertyNames() const;
    /// Whether a sub-button has a non-empty subtitle.
    bool hasItemTitles() const;

    void toggleResponsiveOverride() { toggleResponsiveOverrides(*this); }
    void toggleGlobalOverride() { toggleGlobalOverrides(*this); }
    void enabledStateDidChange() override;

    /// After a write of `except` at `prefix` in a radio group: every other key gets false at the prefix through
    /// the page, with the property's title and no data-collection ids.
    void deselectOtherButtons(const TNElement::TNElementPropertyButtonProtocol& except, const std::optional<std::string>& prefix);

protected:
    ButtonsContextModel(const VCModelParams& params, SubButtonKind kind);
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);

private:
    std::shared_ptr<ButtonContextModel> makeButtonModel(std::shared_ptr<const TNElement::TNElementPropertyButtonProtocol> button,
        bool allowsDeselection);

    SubButtonKind kind_;
    std::shared_ptr<const TNElement::TNElementPropertyButtonsProtocol> buttons_;
    std::optional<std::vector<std::shared_ptr<ButtonContextModel>>> buttonModels_;
};

/// The checkbox style's row.
class CheckboxesContextModel : public ButtonsContextModel {
public:
    const std::vector<std::shared_ptr<ButtonContextModel>>& checkboxModels() { return buttonModels(); }

protected:
    explicit CheckboxesContextModel(const VCModelParams& params)
        : ButtonsContextModel(params, SubButtonKind::checkbox)
    {
    }
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
};

/// The switch style's row.
class SwitchesContextModel : public ButtonsContextModel {
public:
    const std::vector<std::shared_ptr<ButtonContextModel>>& switchModels() { return buttonModels(); }

protected:
    explicit SwitchesContextModel(const VCModelParams& params)
        : ButtonsContextModel(params, SubButtonKind::switch_)
    {
    }
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
};

}
