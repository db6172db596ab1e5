#pragma once

#include "TNZelvoInspector/KindContextModel.h"
#include "TNZelvoInspector/SelectContextModel.h"

#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <string>
#include <vector>

namespace TNZelvoInspector {

/// The row of a four-side theme spacing property (any mode but "single"): the spacing value at the
/// handler's prefix, written back from the spacing editor.
class ThemeSpacingContextModel : public KindContextModel {
public:
    std::string itemIdentifier() const override { return "ThemeSpacingVC"; }
    double height(double) const override { return 95; }

    /// The stored value changed from outside the editor (either handler reported).
    Platform::PassthroughSubject<void> spacingChanged;

    /// Negated steps are offered in mode "translate" only.
    virtual bool allowNegatedValues() const;
    /// The value at the handler's prefix; a missing or other kind of entry reads as the default value.
    TNZelvoExtensions::TNThemeSpacingValue currentSpacingValue() const;
    /// Writes at the handler's prefix. Nothing without a context, and nothing when the value equals the one
    /// stored there, unless it is the committed edit closing changing ones already written (one undo step).
    void setCurrentSpacingValue(const TNZelvoExtensions::TNThemeSpacingValue& value,
        TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);

protected:
    using KindContextModel::KindContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
    void handlersReportedChange() override { spacingChanged.send(); }

private:
    bool changeOpen_ = false;
};

/// The row of a theme spacing property in mode "single": one step of the theme (optionally negated) or a
/// custom text, in the same value.
class ThemeSpacingSingleContextModel final : public ThemeSpacingContextModel {
public:
    std::string itemIdentifier() const override { return "ThemeSpacingSingleVC"; }
    double height(double) const override { return 22; }

    /// The payload's allowNegative.
    bool allowNegatedValues() const override;
    /// The theme's steps in display order, then (negation allowed) their negated twins: display name and
    /// standardized name.
    std::vector<SelectOption> items() const;

    /// A value's popup selection: its singleId ("md" when absent), "-" in front when negated.
    static std::string selectionValue(const TNZelvoExtensions::TNThemeSpacingValue& value);

protected:
    using ThemeSpacingContextModel::ThemeSpacingContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
};

}
