/*
 * Turns a property that holds a list of text inputs or numbers into one row with a sub-model per
 * entry. The list models build their sub-models on first use and keep them. A sub-model reads and
 * writes its value through its responsive handler, under whatever prefix the handler holds at that
 * moment. Hover reports go up from the sub-models to the list, while the enabled state comes down
 * from it.
 */
#include "TNZelvoInspector/InputsContextModel.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>

#include <algorithm>
#include <cassert>

namespace TNZelvoInspector {

namespace {

// A missing subtitle and an empty one count the same, so neither makes the row taller.
template <class Items>
bool anySubtitle(const Items& items)
{
    return std::any_of(items.begin(), items.end(), [](const auto& item) {
        auto subtitle = item->subtitle();
        return subtitle && !subtitle->empty();
    });
}

/// The list model's part in a new sub-model: hover reports through the list, the property's responsive flag,
/// the list's enabled state.
template <class List>
void adopt(List& list, SubContextModel& model, std::weak_ptr<List> weak)
{
    // The list keeps its sub-models, so a strong capture here would form a cycle and neither side
    // would be freed. The list's own callback is looked up at call time, so it may be set after
    // the sub-models exist.
    model.updateHoverState = [weak](const std::string& name, bool hovering) {
        auto self = weak.lock();
        if (self && self->updateHoverState)
            self->updateHoverState(name, hovering);
    };
    // The handler must exist by now, so a sub-model is adopted only after its make has run setUp.
    model.responsiveHandler->enabled = list.property->responsive();
    // This sets the starting state only; later changes arrive through enabledStateDidChange.
    model.setEnabled(list.enabled());
}

}

// InputContextModel

InputContextModel::InputContextModel(std::string title, std::shared_ptr<const TNElement::TNElementPropertyInputProtocol> input)
    : title(std::move(title))
    , input(std::move(input))
{
}

std::shared_ptr<InputContextModel> InputContextModel::make(const VCModelParams& params, std::string title,
    std::shared_ptr<const TNElement::TNElementPropertyInputProtocol> input)
{
    std::shared_ptr<InputContextModel> model(new InputContextModel(std::move(title), std::move(input)));
    model->page = params.page;
    model->context = params.context;
    model->nodes = params.nodes;
    model->asyncHook = params.asyncHook;
    // The title argument has been moved into the model, so the model's own copy is read here.
    model->setUp(params, model->title, Handlers::responsiveAndOverride);
    // A text stored before the property became responsive shows as its "base" value.
    model->responsiveHandler->migrateStringValues = true;
    return model;
}

std::string InputContextModel::propertyName() const { return input->propertyName(); }
std::string InputContextModel::subtitle() const { return input->subtitle().value_or(""); }
// The prefix is read on each call, so after a change of prefix the same model gives the value
// stored for the new one.
std::string InputContextModel::value() const { return responsiveHandler->stringValue(responsiveHandler->prefix); }

void InputContextModel::setValue(std::string value, TNZelvoExtensions::EditPhase phase)
{
    responsiveHandler->setString(responsiveHandler->prefix, std::move(value), phase);
}

// NumberContextModel

NumberContextModel::NumberContextModel(std::shared_ptr<const TNElement::TNElementPropertyNumberProtocol> number)
    : number(std::move(number))
{
}

std::shared_ptr<NumberContextModel> NumberContextModel::make(const VCModelParams& params, std::string title,
    std::shared_ptr<const TNElement::TNElementPropertyNumberProtocol> number)
{
    std::shared_ptr<NumberContextModel> model(new NumberContextModel(std::move(number)));
    model->context = params.context;
    model->nodes = params.nodes;
    model->setUp(params, title, Handlers::responsiveAndOverride);
    return model;
}

std::string NumberContextModel::propertyName() const { return number->propertyName(); }
std::string NumberContextModel::subtitle() const { return number->subtitle().value_or(""); }
float NumberContextModel::value() const { return responsiveHandler->floatValue(responsiveHandler->prefix); }

// A cleared field writes 0 instead of removing the value. The number is narrowed to float, so
// digits beyond float precision are lost.
void NumberContextModel::setValue(std::optional<double> value, TNZelvoExtensions::EditPhase phase)
{
    responsiveHandler->setFloat(responsiveHandler->prefix, static_cast<float>(value.value_or(0)), phase);
}

// InputsContextModel

double InputsContextModel::height(double) const { return hasItemTitles() ? 33 : 21; }
std::string InputsContextModel::title() const { return property->title().value_or(""); }
bool InputsContextModel::hasItemTitles() const { return anySubtitle(property->inputs()->inputs()); }

// The reference points into the cache, which is filled once. A property with no inputs caches an
// empty list, so it isn't built again either.
const std::vector<std::shared_ptr<InputContextModel>>& InputsContextModel::inputModels()
{
    if (!inputModels_) {
        auto kind = property->inputs();
        assert(kind && params && "an inputs row is made for an inputs property only");
        std::vector<std::shared_ptr<InputContextModel>> models;
        auto weak = weakSelf<InputsContextModel>();
        for (const auto& input : kind->inputs()) {
            auto model = InputContextModel::make(*params, title(), input);
            adopt(*this, *model, weak);
            models.push_back(std::move(model));
        }
        // The cache is set only when the list is complete. If making a sub-model throws, it stays
        // unset and the next call starts over.
        inputModels_ = std::move(models);
    }
    return *inputModels_;
}

// Builds the sub-models if nobody has asked for them yet. The copy shares ownership with the
// cache.
std::vector<std::shared_ptr<SubContextModel>> InputsContextModel::subModels()
{
    const auto& models = inputModels();
    return { models.begin(), models.end() };
}

void InputsContextModel::enabledStateDidChange() { passEnabled(*this, enabled()); }

// NumbersContextModel

double NumbersContextModel::height(double) const { return hasItemTitles() ? 33 : 21; }
std::string NumbersContextModel::title() const { return property->title().value_or(""); }
bool NumbersContextModel::hasItemTitles() const { return anySubtitle(property->numbers()->numbers()); }

// Works as inputModels does: the first call builds and adopts the sub-models, later calls return
// the same objects, so handlers attached to them stay in place.
const std::vector<std::shared_ptr<NumberContextModel>>& NumbersContextModel::numberModels()
{
    if (!numberModels_) {
        auto kind = property->numbers();
        assert(kind && params && "a numbers row is made for a numbers property only");
        std::vector<std::shared_ptr<NumberContextModel>> models;
        auto weak = weakSelf<NumbersContextModel>();
        for (const auto& number : kind->numbers()) {
            auto model = NumberContextModel::make(*params, title(), number);
            adopt(*this, *model, weak);
            models.push_back(std::move(model));
        }
        numberModels_ = std::move(models);
    }
    return *numberModels_;
}

std::vector<std::shared_ptr<SubContextModel>> NumbersContextModel::subModels()
{
    const auto& models = numberModels();
    return { models.begin(), models.end() };
}

// Needed because adopt copies the enabled state just once, when a sub-model is made.
void NumbersContextModel::enabledStateDidChange() { passEnabled(*this, enabled()); }

}
