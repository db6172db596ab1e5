/*
 * Runs a row of buttons, checkboxes or switches, with one sub-model per button. The sub-models are
 * built on first use and cached. When one of them writes its value, its callback leads to
 * deselectOtherButtons, which in a radio group switches the siblings off through the page. Enabled
 * state travels the other way, from the row down to its sub-models.
 */
#include "TNZelvoInspector/ButtonsContextModel.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoIL/Context.h>

#include <algorithm>
#include <cassert>

namespace TNZelvoInspector {

ButtonsContextModel::ButtonsContextModel(const VCModelParams& params, SubButtonKind kind)
    : ItemContextModel(params)
    , kind_(kind)
    , buttons_(property->buttons())
{
    assert(buttons_ && "a buttons row is made for a buttons property only");
}

std::string ButtonsContextModel::itemIdentifier() const
{
    switch (kind_) {
    case SubButtonKind::checkbox:
        return "CheckboxesVC";
    case SubButtonKind::switch_:
        return "SwitchesVC";
    case SubButtonKind::button:
        break;
    }
    return "ButtonsVC";
}

double ButtonsContextModel::height(double) const
{
    // The width is ignored. Titles add 15 to a switch row and 12 to a button row, while a checkbox
    // row stays at 14 either way.
    switch (kind_) {
    case SubButtonKind::checkbox:
        return 14;
    case SubButtonKind::switch_:
        return hasItemTitles() ? 33 : 18;
    case SubButtonKind::button:
        break;
    }
    return hasItemTitles() ? 32 : 20;
}

std::string ButtonsContextModel::title() const { return property->title().value_or(""); }

const std::vector<std::shared_ptr<ButtonContextModel>>& ButtonsContextModel::buttonModels()
{
    // Built once and then reused, so callers keep seeing the same model objects until
    // setButtonModels replaces them.
    if (!buttonModels_) {
        const auto buttons = buttons_->buttons();
        // Computed once: a radio group of one button may still be switched off.
        const bool allowsDeselection = !buttons_->radio() || buttons.size() < 2;
        std::vector<std::shared_ptr<ButtonContextModel>> models;
        models.reserve(buttons.size());
        for (const auto& button : buttons)
            models.push_back(makeButtonModel(button, allowsDeselection));
        buttonModels_ = std::move(models);
    }
    return *buttonModels_;
}

void ButtonsContextModel::setButtonModels(std::vector<std::shared_ptr<ButtonContextModel>> models) { buttonModels_ = std::move(models); }

std::vector<std::shared_ptr<SubContextModel>> ButtonsContextModel::subModels()
{
    const auto& models = buttonModels();
    return { models.begin(), models.end() };
}

std::shared_ptr<ButtonContextModel> ButtonsContextModel::makeButtonModel(
    std::shared_ptr<const TNElement::TNElementPropertyButtonProtocol> button, bool allowsDeselection)
{
    // The row owns the sub-models and they own these callbacks, so a strong reference here would
    // form a cycle and neither would be freed.
    auto weak = weakSelf<ButtonsContextModel>();
    auto model = ButtonContextModel::make(kind_, *params, std::move(button), allowsDeselection,
        [weak](const TNElement::TNElementPropertyButtonProtocol& written, bool, const std::optional<std::string>& prefix) {
            if (auto self = weak.lock())
                self->deselectOtherButtons(written, prefix);
        });
    model->updateHoverState = [weak](const std::string& name, bool hovering) {
        // The row's own hover callback is looked up at call time, so one that is set or replaced
        // after the sub-models were built is still reached.
        auto self = weak.lock();
        if (self && self->updateHoverState)
            self->updateHoverState(name, hovering);
    };
    // This has to follow make, whose setUp call prepares the handler. The model also takes over
    // the row's present enabled state; later changes arrive through enabledStateDidChange.
    model->responsiveHandler->enabled = property->responsive();
    model->setEnabled(enabled());
    return model;
}

std::vector<std::string> ButtonsContextModel::buttonPropertyNames() const
{
    std::vector<std::string> names;
    for (const auto& button : buttons_->buttons())
        names.push_back(button->propertyName());
    return names;
}

bool ButtonsContextModel::hasItemTitles() const
{
    // The local copy makes begin and end come from the same container. One button with a non-empty
    // subtitle is enough to make the whole row taller.
    const auto buttons = buttons_->buttons();
    return std::any_of(buttons.begin(), buttons.end(), [](const auto& button) {
        auto subtitle = button->subtitle();
        return subtitle && !subtitle->empty();
    });
}

void ButtonsContextModel::enabledStateDidChange() { passEnabled(*this, enabled()); }

void ButtonsContextModel::deselectOtherButtons(const TNElement::TNElementPropertyButtonProtocol& except, const std::optional<std::string>& prefix)
{
    if (!context || !buttons_->radio())
        return;
    auto names = buttonPropertyNames();
    // Removes every entry with the written name, so a second button on the same property cannot
    // clear the value just set.
    std::erase(names, except.propertyName());
    if (!page)
        return;
    const std::string title = this->title();
    // Without a prefix the "base" entry is meant.
    const std::string at = prefix.value_or("base");
    // Every sibling goes through the page, switches too: a value written into the context directly would escape
    // the host's undo and save and leave the other selected nodes unchanged.
    for (const auto& name : names) {
        // The whole responsive value is read, changed at one prefix and written back, so entries
        // under other prefixes survive. If a is set at "md" in a group of a, b and c, then b and c
        // become false at "md" and keep what they hold at "base".
        auto value = context->value<TNZelvoIL::ResponsiveContextValue>(name);
        value.setBool(at, false);
        page->updateProperty(TNZelvoIL::ContextValue::responsive(value), name, title, nodes, std::nullopt, std::nullopt,
            TNZelvoExtensions::EditPhase::committed);
    }
}

}
