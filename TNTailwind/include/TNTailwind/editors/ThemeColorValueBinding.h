#pragma once
// Binds one stored optional theme colour (a light strip and shade, a dark strip and shade) to a light and a dark
// colour control. Binding only loads the controls: nothing is written or announced until the user changes one,
// and then exactly the part that changed is written. Interface thread only.

#include "TNTailwind/editors/InspectorColorModel.h"

#include <Platform/Cancellable.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace TNTailwind {

class ZelvoTheme;

class ThemeColorValueBinding {
public:
    using Value = std::optional<TNZelvoExtensions::TNThemeColorValue>;
    /// The owner's field: its current value, and the store that announces the owner's change.
    using Get = std::function<Value()>;
    using Set = std::function<void(Value)>;

    ThemeColorValueBinding() = default;
    ThemeColorValueBinding(const ThemeColorValueBinding&) = delete;
    ThemeColorValueBinding& operator=(const ThemeColorValueBinding&) = delete;

    /// Ends the previous binding, loads both controls from the value (a side whose strip the theme lacks, or an
    /// absent side, shows the no-colour strip: at the stored shade when the strip is "none" or absent, else at
    /// 500) and follows the controls' later strip and shade changes. Each change stores the start value (the
    /// stored one, or for an absent value what the two controls show), then that value with the one changed
    /// part: two stores per change. A side whose strip the theme lacks keeps its stored id until that side's
    /// strip changes.
    void bind(const ZelvoTheme& theme, const std::shared_ptr<InspectorColorModel>& light,
        const std::shared_ptr<InspectorColorModel>& dark, Get get, Set set);
    /// Ends the binding; the controls keep what they show.
    void unbind();
    bool isBound() const { return !subs_.empty(); }

    /// The strip id a control's strip is stored under: its standardized name ("none" for no strip).
    static std::string storedId(const std::shared_ptr<ColorStrip>& strip);

private:
    std::vector<Platform::AnyCancellable> subs_;
};

}
