#pragma once
// Connects one text style of a typography to the style editor's colour and margin controls: eight colour
// controls (text, link, link hover and link visited colour, light and dark) and the margin's spacing model. A
// binding loads the controls from the style without writing anything; afterwards every change the user makes in
// a control is written back into that style only. Interface thread only; no locks.

#include "TNTailwind/editors/InspectorColorModel.h"
#include "TNTailwind/editors/SpacingModel.h"
#include "TNTailwind/editors/ThemeColorValueBinding.h"

#include <Platform/Cancellable.h>

#include <array>
#include <memory>
#include <vector>

namespace TNTailwind {

class TypographyStyle;
class ZelvoTheme;

class ColorManager {
public:
    /// Unbound: no theme or style, every control on its own no-colour strip at 500, an empty margin model.
    ColorManager();
    ColorManager(const ColorManager&) = delete;
    ColorManager& operator=(const ColorManager&) = delete;

    /// Replaces the previous binding. The margin model is loaded from the style's margin (numbers cut toward
    /// zero, NaN as 0), or reset to the empty value when the style has none; the colour controls are loaded as
    /// ThemeColorValueBinding does. Writes and announces nothing.
    void bind(std::shared_ptr<ZelvoTheme> theme, std::shared_ptr<TypographyStyle> style);

    const std::shared_ptr<ZelvoTheme>& theme() const { return theme_; }
    const std::shared_ptr<TypographyStyle>& style() const { return style_; }

    const std::shared_ptr<InspectorColorModel> colorModel = std::make_shared<InspectorColorModel>();
    const std::shared_ptr<InspectorColorModel> colorModelDark = std::make_shared<InspectorColorModel>();
    const std::shared_ptr<InspectorColorModel> linkColorModel = std::make_shared<InspectorColorModel>();
    const std::shared_ptr<InspectorColorModel> linkColorModelDark = std::make_shared<InspectorColorModel>();
    const std::shared_ptr<InspectorColorModel> linkColorModelHover = std::make_shared<InspectorColorModel>();
    const std::shared_ptr<InspectorColorModel> linkColorModelHoverDark = std::make_shared<InspectorColorModel>();
    const std::shared_ptr<InspectorColorModel> linkColorModelVisited = std::make_shared<InspectorColorModel>();
    const std::shared_ptr<InspectorColorModel> linkColorModelVisitedDark = std::make_shared<InspectorColorModel>();
    const std::shared_ptr<TypographyEditor::SpacingModel> marginModel = std::make_shared<TypographyEditor::SpacingModel>();

private:
    std::shared_ptr<ZelvoTheme> theme_;
    std::shared_ptr<TypographyStyle> style_;
    std::vector<Platform::AnyCancellable> subs_;
    std::array<ThemeColorValueBinding, 4> colorBindings_;
};

}
