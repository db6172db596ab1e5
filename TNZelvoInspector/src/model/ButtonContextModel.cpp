/*
 * Models one button, checkbox or switch and the boolean property behind it. make builds the model
 * and runs setUp before handing it out; value and setValue then use responsiveHandler without a
 * null check. A write is validated, stored through that handler and finally reported to
 * updateValue, which lets the owning row react.
 */
#include "TNZelvoInspector/ButtonContextModel.h"

#include <TNElement/PropertyKindProtocols.h>

namespace TNZelvoInspector {

std::string iconGlyph(std::int64_t codePoint)
{
    // Negative values, surrogates and anything above the Unicode range have no UTF-8 form and give
    // an empty string. Zero passes and gives a string of one null byte.
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    const auto c = static_cast<std::uint32_t>(codePoint);
    std::string text;
    if (c < 0x80) {
        text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0xF00C becomes EF 80 8C.
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (c >> 18)));
        text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return text;
}

ButtonContextModel::ButtonContextModel(SubButtonKind kind, std::shared_ptr<const TNElement::TNElementPropertyButtonProtocol> button,
    bool allowsDeselection, UpdateValue updateValue)
    : kind(kind)
    , button(std::move(button))
    , allowsDeselection(allowsDeselection)
    , updateValue(std::move(updateValue))
{
}

std::shared_ptr<ButtonContextModel> ButtonContextModel::make(SubButtonKind kind, const VCModelParams& params,
    std::shared_ptr<const TNElement::TNElementPropertyButtonProtocol> button, bool allowsDeselection, UpdateValue updateValue)
{
    std::shared_ptr<ButtonContextModel> model(new ButtonContextModel(kind, std::move(button), allowsDeselection, std::move(updateValue)));
    // The button parameter was moved into the model above, so everything from here on must read
    // model->button.
    model->nodes = params.nodes;
    model->context = params.context;
    // Only a switch is marked as controlling the override. A checkbox on such a property also
    // loses the override handler, but is set up with ControlsGlobalOverride::no.
    const bool controlsOverride = kind == SubButtonKind::switch_ && model->button->controlsGlobalOverride();
    // A checkbox or switch that switches a global override has no override of its own to show.
    const bool overrideHandler = kind == SubButtonKind::button || !model->button->controlsGlobalOverride();
    model->setUp(params, model->title(), overrideHandler ? Handlers::responsiveAndOverride : Handlers::responsive,
        controlsOverride ? ControlsGlobalOverride::yes : ControlsGlobalOverride::no);
    return model;
}

std::string ButtonContextModel::propertyName() const { return button->propertyName(); }

std::string ButtonContextModel::subtitle() const { return button->subtitle().value_or(""); }

std::string ButtonContextModel::title() const
{
    // A plain button shows its glyph even if it has a subtitle. For the other kinds a subtitle
    // that is present wins, even when it is empty.
    if (kind != SubButtonKind::button) {
        if (auto text = button->subtitle())
            return *text;
    }
    return iconGlyph(button->fontAwesomeIcon());
}

std::int64_t ButtonContextModel::icon() const { return button->fontAwesomeIcon(); }

bool ButtonContextModel::toggleable() const { return button->propertyName() != "tnClearTextFormatting"; }

bool ButtonContextModel::value() const { return responsiveHandler->boolValue(responsiveHandler->prefix); }

void ButtonContextModel::setValue(bool proposed)
{
    // The handler and the callback both get the validated value, which may differ from the
    // proposed one. Storing comes first, so the callback runs with this button's own value already
    // written.
    const bool value = validatedValue(proposed);
    responsiveHandler->setBool(responsiveHandler->prefix, value, TNZelvoExtensions::EditPhase::committed);
    if (updateValue)
        updateValue(*button, value, responsiveHandler->prefix);
}

}
