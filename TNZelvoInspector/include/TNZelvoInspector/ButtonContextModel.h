#pragma once

#include "TNZelvoInspector/SubContextModel.h"

#include <cstdint>
#include <optional>

namespace TNElement {
class TNElementPropertyButtonProtocol;
}

namespace TNZelvoInspector {

/// The three controls of a sub-button: a push button, a checkbox, a switch.
enum class SubButtonKind { button, checkbox, switch_ };

/// One sub-button of a buttons property: a Bool per screen prefix under its own key. Checkboxes and switches
/// differ in their title, in having no toggle state of their own and, when the sub-button controls a global
/// override, in their handlers.
class ButtonContextModel : public SubContextModel {
public:
    /// (sub-button, written value, prefix written to); called after every write.
    using UpdateValue = std::function<void(const TNElement::TNElementPropertyButtonProtocol&, bool, std::optional<std::string>)>;

    /// Made by the list models.
    static std::shared_ptr<ButtonContextModel> make(SubButtonKind kind, const VCModelParams& params,
        std::shared_ptr<const TNElement::TNElementPropertyButtonProtocol> button, bool allowsDeselection, UpdateValue updateValue);

    const SubButtonKind kind;
    const std::shared_ptr<const TNElement::TNElementPropertyButtonProtocol> button;
    /// False gives radio behaviour: every write passes validatedValue, which turns it into true.
    const bool allowsDeselection;
    UpdateValue updateValue;

    std::string propertyName() const override;
    std::string subtitle() const override;
    /// A button's is the icon's character (UTF-8); a checkbox's or switch's is the subtitle when it has one,
    /// even an empty one, else the icon's character. A code point that is no Unicode scalar gives "".
    std::string title() const;
    std::int64_t icon() const;
    /// A button other than "tnClearTextFormatting" keeps its on or off state; the others are momentary.
    bool toggleable() const;

    /// The Bool at the handler's prefix; for a switch that controls a global override, the first node's state.
    bool value() const;
    /// What a write of `proposed` stores.
    bool validatedValue(bool proposed) const { return allowsDeselection ? proposed : true; }
    /// Writes validatedValue(proposed) through the handler as one committed edit, then calls updateValue.
    void setValue(bool proposed);

protected:
    ButtonContextModel(SubButtonKind kind, std::shared_ptr<const TNElement::TNElementPropertyButtonProtocol> button, bool allowsDeselection,
        UpdateValue updateValue);
};

/// The one-character UTF-8 text of a code point; "" for a code point that is no Unicode scalar; 0 gives "\0".
std::string iconGlyph(std::int64_t codePoint);

}
