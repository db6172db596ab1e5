#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <Platform/Cancellable.h>
#include <TNTailwind/Forward.h>
#include <TNZelvoExtensions/Forward.h>

#include <memory>

namespace TNZelvoInspector {

class SpacingModel;
class SpacingView;
class RowEnvironment;
class ThemeSpacingContextModel;
struct SpacingEdit;

/// The row of a four-side theme spacing property: the spacing editor over an editor model the row owns for
/// its whole life. Loading a stored value is never written back; every value the editor sends afterwards
/// (consecutive repeats dropped) goes to the item model with its phase.
class ThemeSpacingVC final : public InspectorItemVC {
public:
    explicit ThemeSpacingVC(QWidget* parent = nullptr);
    ~ThemeSpacingVC() override;

    std::shared_ptr<ThemeSpacingContextModel> model;
    const std::shared_ptr<SpacingModel>& spacingModel() const { return spacingModel_; }
    SpacingView* spacingView() const { return view_; }

    /// Binds the row to `model` from scratch: label and handlers, the theme's spacing changes (delivered a turn
    /// later on this thread), the stored value, the enabled state and the model's value changes. Every earlier
    /// subscription ends.
    void configure(const std::shared_ptr<ThemeSpacingContextModel>& model, RowEnvironment& environment);

    /// Loads a stored value into the editor model without writing it back, then listens to the editor again.
    void updateSpacingModel(const TNZelvoExtensions::TNThemeSpacingValue& value);

    // What the row's subscriptions call.
    void themeDidChange(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme);
    void enabledDidChange(bool enabled);
    /// Reloads the value at the item model's prefix.
    void valueDidChange();
    void spacingValueDidChange(const SpacingEdit& edit);

    /// Drops every subscription; the editor model keeps its state until the next load.
    void prepareForReuse();
    /// Tokens the binding keeps for the row (theme, enabled, value); dropped by prepareForReuse.
    Platform::AnyCancellable themeChangedSub;
    Platform::AnyCancellable modelSpacingChangedSub;
    Platform::AnyCancellable enabledChangedSub;

private:
    std::shared_ptr<SpacingModel> spacingModel_;
    SpacingView* view_;
    Platform::AnyCancellable spacingChangedSub_;
};

}
