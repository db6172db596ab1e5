#pragma once

#include "TNZelvoInspector/ItemContextModel.h"
#include "TNZelvoInspector/SubContextModel.h"

namespace TNElement {
class TNElementPropertyInputProtocol;
class TNElementPropertyNumberProtocol;
}

namespace TNZelvoInspector {

/// One text field of an inputs property: the string at the handler's prefix; a plain string stored before the
/// property became responsive reads as its "base" value.
class InputContextModel : public SubContextModel {
public:
    static std::shared_ptr<InputContextModel> make(const VCModelParams& params, std::string title,
        std::shared_ptr<const TNElement::TNElementPropertyInputProtocol> input);

    std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> page;
    /// The list property's title, the handlers' title.
    const std::string title;
    const std::shared_ptr<const TNElement::TNElementPropertyInputProtocol> input;
    AsyncHook asyncHook;

    std::string propertyName() const override;
    std::string subtitle() const override;
    std::string value() const;
    /// Through the handler's string setter: the page stores it (nothing without a page).
    void setValue(std::string value, TNZelvoExtensions::EditPhase phase);

private:
    InputContextModel(std::string title, std::shared_ptr<const TNElement::TNElementPropertyInputProtocol> input);
};

/// One number field of a numbers property: the float at the handler's prefix.
class NumberContextModel : public SubContextModel {
public:
    static std::shared_ptr<NumberContextModel> make(const VCModelParams& params, std::string title,
        std::shared_ptr<const TNElement::TNElementPropertyNumberProtocol> number);

    const std::shared_ptr<const TNElement::TNElementPropertyNumberProtocol> number;

    std::string propertyName() const override;
    std::string subtitle() const override;
    float value() const;
    /// Through the handler's float setter; an absent number stores 0.
    void setValue(std::optional<double> value, TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);

private:
    explicit NumberContextModel(std::shared_ptr<const TNElement::TNElementPropertyNumberProtocol> number);
};

/// The row of an inputs property: one text field per input, side by side.
class InputsContextModel : public ItemContextModel, public ListContextModelBase {
public:
    std::string itemIdentifier() const override { return "InputsVC"; }
    /// 33 when an input has a non-empty subtitle, else 21.
    double height(double forWidth) const override;

    std::string title() const override;
    const std::vector<std::shared_ptr<InputContextModel>>& inputModels();
    void setInputModels(std::vector<std::shared_ptr<InputContextModel>> models) { inputModels_ = std::move(models); }
    std::vector<std::shared_ptr<SubContextModel>> subModels() override;
    bool hasItemTitles() const;

    void toggleResponsiveOverride() { toggleResponsiveOverrides(*this); }
    void toggleGlobalOverride() { toggleGlobalOverrides(*this); }
    void enabledStateDidChange() override;

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);

private:
    std::optional<std::vector<std::shared_ptr<InputContextModel>>> inputModels_;
};

/// The row of a numbers property: one number field per number, side by side.
class NumbersContextModel : public ItemContextModel, public ListContextModelBase {
public:
    std::string itemIdentifier() const override { return "NumbersVC"; }
    /// 33 when a number has a non-empty subtitle, else 21.
    double height(double forWidth) const override;

    std::string title() const override;
    const std::vector<std::shared_ptr<NumberContextModel>>& numberModels();
    void setNumberModels(std::vector<std::shared_ptr<NumberContextModel>> models) { numberModels_ = std::move(models); }
    std::vector<std::shared_ptr<SubContextModel>> subModels() override;
    bool hasItemTitles() const;

    void toggleResponsiveOverride() { toggleResponsiveOverrides(*this); }
    void toggleGlobalOverride() { toggleGlobalOverrides(*this); }
    void enabledStateDidChange() override;

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);

private:
    std::optional<std::vector<std::shared_ptr<NumberContextModel>>> numberModels_;
};

}
