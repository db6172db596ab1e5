#pragma once
// The state of one theme colour control: the chosen strip and shade, the shade under a drag, the enabled and
// read-only flags, whether the chooser is shown, and the hooks through which the control reports picks and asks
// for the chooser. Interface thread only; no locks of its own.

#include "TNTailwind/theme/ColorStrip.h"

#include <Platform/ObservableObject.h>
#include <Platform/Published.h>
#include <TNZelvoExtensions/Brightness.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>

#include <functional>
#include <memory>
#include <optional>

namespace TNTailwind {

/// Every write of a published field, also of an equal value, announces objectWillChange, delivers the new value
/// to the field's publisher, and only then stores it: a subscriber works with the delivered value. The callbacks
/// are plain fields; assigning them notifies nobody.
class InspectorColorModel final : public Platform::ObservableObject {
public:
    using Brightness = TNZelvoExtensions::Brightness;
    using EditPhase = TNZelvoExtensions::EditPhase;

    /// Starts from a fresh no-colour strip at 500, then assigns the arguments (a null strip keeps the
    /// no-colour strip).
    explicit InspectorColorModel(std::shared_ptr<ColorStrip> colorStrip = ColorStrip::none(),
        Brightness brightness = Brightness::fiveHunred);

    Platform::Published<bool> enabled { *this, true };
    Platform::Published<bool> readOnly { *this, false };
    Platform::Published<std::shared_ptr<ColorStrip>> colorStrip { *this, ColorStrip::none() };
    /// The committed shade: changed by clicks and drag ends, never by drag steps.
    Platform::Published<Brightness> brightness { *this, Brightness::fiveHunred };
    /// The shade under the thumb during a drag; absent at rest.
    Platform::Published<std::optional<Brightness>> brightnessDragging { *this, std::nullopt };
    Platform::Published<bool> popoverVisible { *this, false };

    /// Each pick: drag steps as changing, clicks and drag ends as committed.
    std::function<void(Brightness, EditPhase)> valueChanged;
    std::function<void()> showColorPicker;
    std::function<void()> closeColorPicker;

    // The user's steps, as the colour views report them.

    /// A click on a swatch: the shade is committed (also when already selected) and reported.
    void pickBrightness(Brightness shade);
    /// One movement of a thumb drag: the shade under the thumb, reported as changing.
    void dragBrightness(Brightness shade);
    /// The end of a drag: the final shade is committed and reported.
    void endDrag(Brightness shade);
    /// A strip chosen in the chooser: only `colorStrip` changes; nothing is reported through valueChanged.
    void chooseColorStrip(std::shared_ptr<ColorStrip> strip);
    /// The chooser button: closes a shown chooser, opens a hidden one; an unset callback does nothing.
    void toggleColorPicker();

    /// The shade the control shows: the dragged one during a drag, else the committed one.
    Brightness displayedBrightness() const { return brightnessDragging.value().value_or(brightness.value()); }
};

}
