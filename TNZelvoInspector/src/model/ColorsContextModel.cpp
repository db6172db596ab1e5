/*
 * Models a row of colour wells, one sub-model per colour entry. Sub-models are built on first use
 * and cached; each reads its colour straight from the context and writes it through the page. They
 * are set up with no handlers, so no screen prefix or override takes part in reading or writing
 * here.
 */
#include "TNZelvoInspector/ColorsContextModel.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoIL/Context.h>

#include <algorithm>
#include <cassert>

namespace TNZelvoInspector {

std::string ColorContextModel::propertyName() const { return color->propertyName(); }
std::string ColorContextModel::subtitle() const { return color->subtitle().value_or(""); }

Platform::Color ColorContextModel::value() const
{
    // Without a context there is nothing to read, so a fixed colour stands in.
    if (!context)
        return Platform::Color { 0, 0, 0, 1 };
    return context->value<Platform::Color>(color->propertyName());
}

void ColorContextModel::setValue(const Platform::Color& value, TNZelvoExtensions::EditPhase phase)
{
    // Without a page the write is dropped. The phase is passed on unchanged, so the host can tell
    // a running change from a committed one.
    if (page)
        page->updateProperty(TNZelvoIL::ContextValue::color(value), color->propertyName(), title, nodes, std::nullopt, std::nullopt, phase);
}

double ColorsContextModel::height(double) const { return hasItemTitles() ? 36 : 24; }
std::string ColorsContextModel::title() const { return property->title().value_or(""); }

bool ColorsContextModel::hasItemTitles() const
{
    // A single entry with a non-empty subtitle raises the whole row from 24 to 36.
    const auto colors = property->colors()->colors();
    return std::any_of(colors.begin(), colors.end(), [](const auto& color) {
        auto subtitle = color->subtitle();
        return subtitle && !subtitle->empty();
    });
}

const std::vector<std::shared_ptr<ColorContextModel>>& ColorsContextModel::colorModels()
{
    if (!colorModels_) {
        auto kind = property->colors();
        assert(kind && "a colours row is made for a colours property only");
        std::vector<std::shared_ptr<ColorContextModel>> models;
        for (const auto& entry : kind->colors()) {
            std::shared_ptr<ColorContextModel> model(new ColorContextModel());
            model->page = page;
            // The row's present context is used, which may differ from the one in params once a
            // collection item has been bound.
            model->context = context;
            model->nodes = nodes;
            model->asyncHook = asyncHook;
            model->title = title();
            model->color = entry;
            // Runs after the fields above are filled, so that setUp works on a complete model.
            model->setUp(*params, model->title, ColorContextModel::Handlers::none);
            model->setEnabled(enabled());
            models.push_back(std::move(model));
        }
        colorModels_ = std::move(models);
    }
    return *colorModels_;
}

std::vector<std::shared_ptr<SubContextModel>> ColorsContextModel::subModels()
{
    const auto& models = colorModels();
    return { models.begin(), models.end() };
}

void ColorsContextModel::enabledStateDidChange() { passEnabled(*this, enabled()); }

}
